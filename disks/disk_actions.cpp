/*
 * Composes the disk utility's command lines for erasing a card for NOOBS, unmounting and ejecting,
 * and the texts shown when the utility fails, times out or is refused. Each command builder puts
 * the utility first, quoted when its path holds a blank. entriesHoldDevice compares drive entries
 * by the device path read back out of each entry.
 */
#include "disk_actions.h"

#include "drive_entry.h"
#include "platform_settings.h"

namespace disks {

namespace {
// The utility's first word; a bundle path with blanks must stay one word.
QString utility(const PlatformSettings &settings)
{
    const QString &program = settings.diskutilCommand;
    // For example, a program path containing a blank is wrapped in double quotes so the shell
    // keeps it as one word, while a path without a blank stays bare.
    return program.contains(QLatin1Char(' ')) ? QLatin1Char('"') + program + QLatin1Char('"') : program;
}
} // namespace

QString eraseForNoobsCommand(const PlatformSettings &settings, const QString &devicePath)
{
    // Erases the whole given device into one FAT32 volume named RASPBERRY on an MBR partition map.
    return utility(settings) + QStringLiteral(" quiet eraseDisk FAT32 \"RASPBERRY\" MBR ") + devicePath;
}

QString unmountDiskCommand(const PlatformSettings &settings, const QString &devicePath)
{
    return utility(settings) + QStringLiteral(" umountDisk ") + devicePath;
}

QString ejectCommand(const PlatformSettings &settings, const QString &devicePath)
{
    return utility(settings) + QStringLiteral(" eject ") + devicePath;
}

QString diskUtilityFailureText(const QString &diskutilPath, DiskQueryResult::Kind kind)
{
    const QString tool = QStringLiteral("The disk utility (") + diskutilPath + QStringLiteral(")");
    const QString consequence = QStringLiteral(", so no drives can be listed.");
    // Answered shares the "could not be run" wording with NotStarted by falling out of the switch.
    switch (kind) {
    case DiskQueryResult::Kind::TimedOut:
        return tool + QStringLiteral(" did not answer in time") + consequence;
    case DiskQueryResult::Kind::Failed:
        return tool + QStringLiteral(" reported a failure") + consequence;
    case DiskQueryResult::Kind::NotStarted:
    case DiskQueryResult::Kind::Answered:
        break;
    }
    return tool + QStringLiteral(" could not be run") + consequence;
}

QString diskCommandTimeoutText(const PlatformSettings &settings, const QString &verb, int limitMs)
{
    // Seconds round up: 15000 ms gives 15, and 1001 ms gives 2.
    return QStringLiteral("The disk utility (") + settings.diskutilCommand + QLatin1Char(' ') + verb
           + QStringLiteral(") did not finish within ") + QString::number((limitMs + 999) / 1000)
           + QStringLiteral(" seconds and was stopped.\n\nThe device may be busy or slow; take it out only once "
                            "nothing uses it.");
}

QString notPermittedText(const QString &devicePath)
{
    return QStringLiteral("Your account is not allowed to change the selected device (") + devicePath
           + QStringLiteral(").\n\nDesktop users change removable drives through udisks2; install and start it "
                            "(package udisks2), or ask the machine's administrator.");
}

bool entriesHoldDevice(const QStringList &entries, const QString &devicePath)
{
    // An empty list holds no device and gives false.
    for (const QString &entry : entries)
        if (entryDevicePath(entry) == devicePath)
            return true;
    return false;
}

} // namespace disks
