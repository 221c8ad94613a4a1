#include "disk_backend.h"

#include <QDir>
#include <QFileInfo>

std::optional<DiskDescription> DiskBackend::find(const QString &device)
{
    const QString asPath = QDir::cleanPath(QFileInfo(device).absoluteFilePath());
    for (const DiskDescription &disk : disks()) {
        if (device == disk.devicePath || device == disk.identifier || asPath == disk.devicePath)
            return disk;
    }
    return std::nullopt;
}
