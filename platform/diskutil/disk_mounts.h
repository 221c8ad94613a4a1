#pragma once

#include "mount_table.h"
#include "sysfs_disks.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

// File systems that span several block devices, which neither the mount
// table nor the slaves links show whole.
struct PooledFileSystems
{
    QList<QStringList> btrfsMembers;       // block names per btrfs file system
    QHash<QString, QStringList> zfsPools;  // pool name -> its member block names
};

// Names of the whole disks the running system lives on: every disk with a
// file system mounted outside the places where desktops mount removable media
// (see isRemovableMediaPlace), or an active swap area; followed through
// partitions, the disks that dm (crypt, LVM) and md devices are built on, and
// the other members of a btrfs file system or ZFS pool. A system mount whose
// devices cannot be found (a device file sysfs does not show, a ZFS pool
// without known members) makes every disk a system disk.
QSet<QString> systemDiskNames(const QList<SysfsDisk> &disks, const QList<MountEntry> &mounts,
                              const QList<SwapEntry> &swaps, const PooledFileSystems &pooled = {});

// The mounts on a disk itself or on one of its partitions, in mount order.
QList<MountEntry> mountsOnDisk(const SysfsDisk &disk, const QList<MountEntry> &mounts);
