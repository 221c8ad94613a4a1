#pragma once

#include "disk_backend.h"
#include "mount_table.h"
#include "sys_root.h"
#include "sysfs_disks.h"
#include "udisks_client.h"

#include <QHash>

#include <optional>

// The machine's own disks, read from sysfs and the mount table. Unmounting,
// erasing and ejecting go through udisks2 when it runs and knows the disk (so
// a desktop user may change removable drives), else through umount, sfdisk,
// mkfs.fat, eject and losetup, which need root. A disk that the running
// system lives on is never unmounted, ejected or erased.
class MachineDisks : public DiskBackend
{
public:
    explicit MachineDisks(SysRoot root = SysRoot());

    QList<DiskDescription> disks() override;
    Outcome unmountDisk(const DiskDescription &disk) override;
    Outcome eject(const DiskDescription &disk) override;
    Outcome eraseFat32Mbr(const DiskDescription &disk, const QString &volumeName) override;

private:
    std::optional<SysfsDisk> sysfsDisk(const QString &name) const;
    QList<MountEntry> mountsOn(const QString &name) const;
    bool udisksKnows(const DiskDescription &disk);
    Outcome powerOff(const DiskDescription &disk);
    bool letKernelGo(const DiskDescription &disk) const;
    QString waitForPartitionNode(const DiskDescription &disk, int number) const;

    SysRoot m_root;
    UDisksClient m_udisks;
    QHash<QString, bool> m_udisksKnows;
};
