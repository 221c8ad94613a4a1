#pragma once

#include "disk_backend.h"
#include "mount_table.h"
#include "sys_root.h"
#include "sysfs_disks.h"

#include <optional>

// The machine's own disks, read from sysfs and the mount table. Unmounting and
// ejecting go through udisks2 when its service answers, else through umount,
// eject and losetup. A disk that the running system lives on is never
// unmounted, ejected or erased.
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
    bool udisksAnswers();
    Outcome powerOff(const DiskDescription &disk);
    bool letKernelGo(const DiskDescription &disk) const;
    QString waitForPartitionNode(const DiskDescription &disk, int number) const;

    SysRoot m_root;
    std::optional<bool> m_udisksAnswers;
};
