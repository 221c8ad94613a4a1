#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// One line of /proc/self/mountinfo, reduced to what finding a disk's mounts needs.
struct MountEntry
{
    QString majorMinor;   // "8:17"; "0:NN" for file systems without one device (btrfs, tmpfs)
    QString mountPoint;   // with the kernel's octal escapes undone
    QString source;       // "/dev/sdb1", "/dev/mapper/cryptroot", "tmpfs"
};

// One active swap area from /proc/swaps.
struct SwapEntry
{
    QString path;         // "/dev/zram0", "/swapfile"
    bool isFile = false;
};

QList<MountEntry> parseMountInfo(const QByteArray &text);
QList<SwapEntry> parseSwaps(const QByteArray &text);

// The mount whose mount point holds the path (the longest one that does).
const MountEntry *mountHolding(const QList<MountEntry> &mounts, const QString &path);

// Mount points the running system lives on: "/", "/usr", "/var", "/home",
// "/efi", "/boot" and anything under "/boot" (EFI and firmware partitions).
bool isSystemMountPoint(const QString &mountPoint);
