#include "disk_actions.h"

#include "drive_entry.h"
#include "platform_settings.h"

namespace disks {

QString eraseForNoobsCommand(const PlatformSettings &settings, const QString &devicePath)
{
    return settings.diskutilCommand + QStringLiteral(" quiet eraseDisk FAT32 \"RASPBERRY\" MBR ") + devicePath;
}

QString unmountDiskCommand(const PlatformSettings &settings, const QString &devicePath)
{
    return settings.diskutilCommand + QStringLiteral(" umountDisk ") + devicePath;
}

QString ejectCommand(const PlatformSettings &settings, const QString &devicePath)
{
    return settings.diskutilCommand + QStringLiteral(" eject ") + devicePath;
}

bool entriesHoldDevice(const QStringList &entries, const QString &devicePath)
{
    for (const QString &entry : entries)
        if (entryDevicePath(entry) == devicePath)
            return true;
    return false;
}

} // namespace disks
