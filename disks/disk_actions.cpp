#include "disk_actions.h"

#include "drive_entry.h"
#include "platform_settings.h"

namespace disks {

namespace {
// The utility's first word; a bundle path with blanks must stay one word.
QString utility(const PlatformSettings &settings)
{
    const QString &program = settings.diskutilCommand;
    return program.contains(QLatin1Char(' ')) ? QLatin1Char('"') + program + QLatin1Char('"') : program;
}
} // namespace

QString eraseForNoobsCommand(const PlatformSettings &settings, const QString &devicePath)
{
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

bool entriesHoldDevice(const QStringList &entries, const QString &devicePath)
{
    for (const QString &entry : entries)
        if (entryDevicePath(entry) == devicePath)
            return true;
    return false;
}

} // namespace disks
