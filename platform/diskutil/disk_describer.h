#pragma once

#include "disk_description.h"
#include "sys_root.h"
#include "sysfs_disks.h"

#include <QHash>
#include <QList>

// Turns the kernel's facts about a whole disk into what "list" and "info" say.
// partitionRecords maps a block device name ("sdb", "sdb1") to its udev
// properties, where udev keeps a record; without one, types and names stay empty.
DiskDescription describeDisk(const SysfsDisk &disk, bool holdsSystem,
                             const QHash<QString, QHash<QString, QString>> &udevRecords);

// Every whole disk under a SysRoot, described, in name order.
QList<DiskDescription> describeDisks(const SysRoot &root);
