#pragma once

#include "mount_table.h"
#include "sysfs_disks.h"

#include <QList>
#include <QSet>
#include <QString>

// Names of the whole disks the running system lives on: those under a system
// mount point (see isSystemMountPoint) or an active swap area, followed
// through partitions and through the disks that dm and md devices are built on.
QSet<QString> systemDiskNames(const QList<SysfsDisk> &disks, const QList<MountEntry> &mounts,
                              const QList<SwapEntry> &swaps);

// The mounts on a disk itself or on one of its partitions, in mount order.
QList<MountEntry> mountsOnDisk(const SysfsDisk &disk, const QList<MountEntry> &mounts);
