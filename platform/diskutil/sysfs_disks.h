#pragma once

#include "sys_root.h"

#include <QList>
#include <QString>
#include <QStringList>

// The kernel's facts about whole disks, read from sys/block under a SysRoot.
// Nothing here decides what a disk is; disk_describer does that.

enum class Bus { Usb, Mmc, Nvme, Ata, Virtio, Scsi, Loop, DeviceMapper, Md, Zram, OtherVirtual, Other };

struct SysfsPartition
{
    QString name;          // "sdb1"
    QString majorMinor;    // "8:17"
    int number = 0;
    qint64 sizeSectors = 0;   // always 512-byte sectors in sysfs
};

struct SysfsDisk
{
    QString name;          // "sdb"
    QString majorMinor;
    Bus bus = Bus::Other;
    qint64 sizeSectors = 0;
    bool removableFlag = false;  // sysfs "removable": 0 for SD cards in built-in readers
    bool readOnly = false;
    QString vendor;        // device/vendor (SCSI, USB)
    QString model;         // device/model (SCSI, USB, NVMe)
    QString cardName;      // device/name (MMC/SD)
    QString cardType;      // device/type (MMC/SD): "SD" for a card, "MMC" for soldered eMMC
    QString backingFile;   // loop/backing_file
    QString mapperName;    // dm/name
    QStringList slaves;    // block devices a dm or md device is built on
    QList<SysfsPartition> partitions;
};

// Whole disks that hold a medium (size above 0), by name. Hidden disks and
// eMMC boot areas are left out.
QList<SysfsDisk> readSysfsDisks(const SysRoot &root);

// The members of every btrfs file system the kernel knows, from
// sys/fs/btrfs/UUID/devices.
QList<QStringList> readBtrfsMembers(const SysRoot &root);

// Which bus a disk sits on, from its name and its place in the device tree
// ("/sys/devices/pci0000:00/0000:00:14.0/usb2/2-1/.../block/sdb").
Bus busOf(const QString &name, const QString &devicePlace);
