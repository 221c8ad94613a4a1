#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// One line of /proc/self/mountinfo, reduced to what finding a disk's mounts needs.
struct MountEntry
{
    QString majorMinor;   // "8:17"; "0:NN" for file systems without one device (btrfs, tmpfs)
    QString mountPoint;   // with the kernel's octal escapes undone
    QString source;       // "/dev/sdb1", "/dev/mapper/cryptroot", "tmpfs", "rpool/ROOT/debian"
    QString fsType;       // "ext4", "btrfs", "zfs", "overlay", ...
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

// Where desktops mount removable media for a user: under /media/ and
// /run/media/. A disk mounted anywhere else (/home/ada, /srv, /run/live/medium)
// was set up by the machine's owner and counts as part of the system.
bool isRemovableMediaPlace(const QString &mountPoint);
