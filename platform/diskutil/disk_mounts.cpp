#include "disk_mounts.h"

#include <QHash>

namespace {

// Which block device (disk or partition name) a mount or swap path stands for.
class BlockIndex
{
public:
    explicit BlockIndex(const QList<SysfsDisk> &disks)
    {
        for (const SysfsDisk &disk : disks) {
            m_byNumber.insert(disk.majorMinor, disk.name);
            m_wholeDisk.insert(disk.name, disk.name);
            m_slaves.insert(disk.name, disk.slaves);
            if (!disk.mapperName.isEmpty())
                m_byMapperName.insert(disk.mapperName, disk.name);
            for (const SysfsPartition &part : disk.partitions) {
                m_byNumber.insert(part.majorMinor, part.name);
                m_wholeDisk.insert(part.name, disk.name);
            }
        }
    }

    QString nameOf(const QString &majorMinor, const QString &source) const
    {
        if (const auto found = m_byNumber.constFind(majorMinor); found != m_byNumber.cend())
            return *found;
        return nameOfPath(source);
    }

    QString nameOfPath(const QString &path) const
    {
        static const QString mapper = QStringLiteral("/dev/mapper/");
        if (path.startsWith(mapper))
            return m_byMapperName.value(path.mid(mapper.size()));
        if (path.startsWith(QLatin1String("/dev/")))
            return path.mid(5);
        return {};
    }

    bool knows(const QString &blockName) const { return m_wholeDisk.contains(blockName); }

    // Adds the whole disk of a block device, and what it is built on.
    void collectWholeDisks(const QString &blockName, QSet<QString> &into) const
    {
        const QString disk = m_wholeDisk.value(blockName);
        if (disk.isEmpty() || into.contains(disk))
            return;
        into.insert(disk);
        for (const QString &slave : m_slaves.value(disk))
            collectWholeDisks(slave, into);
    }

private:
    QHash<QString, QString> m_byNumber;
    QHash<QString, QString> m_byMapperName;
    QHash<QString, QString> m_wholeDisk;
    QHash<QString, QStringList> m_slaves;
};

} // namespace

QSet<QString> systemDiskNames(const QList<SysfsDisk> &disks, const QList<MountEntry> &mounts,
                              const QList<SwapEntry> &swaps, const PooledFileSystems &pooled)
{
    const BlockIndex index(disks);
    QSet<QString> names;
    bool everyDisk = false;
    const auto collectBtrfsMembers = [&](const QString &blockName) {
        for (const QStringList &members : pooled.btrfsMembers) {
            if (members.contains(blockName)) {
                for (const QString &member : members)
                    index.collectWholeDisks(member, names);
            }
        }
    };

    for (const MountEntry &mount : mounts) {
        if (isRemovableMediaPlace(mount.mountPoint))
            continue;
        if (mount.fsType == QLatin1String("zfs")) {
            const QStringList members = pooled.zfsPools.value(mount.source.section(QLatin1Char('/'), 0, 0));
            everyDisk |= members.isEmpty();
            for (const QString &member : members)
                index.collectWholeDisks(member, names);
            continue;
        }
        const QString blockName = index.nameOf(mount.majorMinor, mount.source);
        // A device file nothing in sysfs accounts for: the system may be on any disk.
        if (!index.knows(blockName) && mount.source.startsWith(QLatin1String("/dev/"))
            && !mount.fsType.startsWith(QLatin1String("fuse")))
            everyDisk = true;
        index.collectWholeDisks(blockName, names);
        // The mount table names one device of a btrfs file system; all of them hold it.
        if (mount.fsType == QLatin1String("btrfs"))
            collectBtrfsMembers(blockName);
    }
    for (const SwapEntry &swap : swaps) {
        if (!swap.isFile) {
            index.collectWholeDisks(index.nameOfPath(swap.path), names);
        } else if (const MountEntry *holder = mountHolding(mounts, swap.path)) {
            index.collectWholeDisks(index.nameOf(holder->majorMinor, holder->source), names);
        }
    }
    if (everyDisk) {
        for (const SysfsDisk &disk : disks)
            names.insert(disk.name);
    }
    return names;
}

QList<MountEntry> mountsOnDisk(const SysfsDisk &disk, const QList<MountEntry> &mounts)
{
    const BlockIndex index({disk});
    QList<MountEntry> found;
    for (const MountEntry &mount : mounts) {
        QSet<QString> owners;
        index.collectWholeDisks(index.nameOf(mount.majorMinor, mount.source), owners);
        if (owners.contains(disk.name))
            found.append(mount);
    }
    return found;
}
