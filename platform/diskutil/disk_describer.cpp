#include "disk_describer.h"

#include "disk_mounts.h"
#include "partition_types.h"
#include "probe_output.h"


namespace {

QString protocolOf(Bus bus)
{
    switch (bus) {
    case Bus::Usb: return QStringLiteral("USB");
    case Bus::Mmc: return QStringLiteral("SD");
    case Bus::Nvme: return QStringLiteral("PCI-Express");
    case Bus::Ata: return QStringLiteral("SATA");
    case Bus::Virtio: return QStringLiteral("Virtio");
    case Bus::Scsi: return QStringLiteral("SCSI");
    case Bus::Loop: return QStringLiteral("Disk Image");
    case Bus::DeviceMapper:
    case Bus::Md:
    case Bus::Zram:
    case Bus::OtherVirtual: return QStringLiteral("Virtual");
    case Bus::Other: break;
    }
    return QStringLiteral("Unknown");
}

bool isVirtualBus(Bus bus)
{
    return bus == Bus::DeviceMapper || bus == Bus::Md || bus == Bus::Zram || bus == Bus::OtherVirtual;
}

// eMMC is soldered to the board: an internal disk, however it is attached.
bool isSolderedMmc(const SysfsDisk &disk)
{
    return disk.bus == Bus::Mmc && disk.cardType == QLatin1String("MMC") && !disk.removableFlag;
}

QString mediaNameOf(const SysfsDisk &disk)
{
    switch (disk.bus) {
    case Bus::Mmc:
        if (isSolderedMmc(disk))
            return (disk.cardName + QStringLiteral(" eMMC Storage")).trimmed();
        return (disk.cardName + QStringLiteral(" SD Card")).trimmed();
    case Bus::Loop:
        return QStringLiteral("Disk Image");
    case Bus::DeviceMapper:
        return disk.mapperName.isEmpty() ? disk.name : disk.mapperName;
    case Bus::Zram:
        return QStringLiteral("Compressed RAM Disk");
    case Bus::Virtio:
        return QStringLiteral("Virtio Block Device");
    case Bus::Usb:
    case Bus::Scsi:
    case Bus::Ata: {
        const QString joined = (disk.vendor + QLatin1Char(' ') + disk.model).simplified();
        return joined.isEmpty() ? disk.name : joined;
    }
    default:
        break;
    }
    return disk.model.isEmpty() ? disk.name : disk.model.simplified();
}

} // namespace

DiskDescription describeDisk(const SysfsDisk &disk, bool holdsSystem,
                             const QHash<QString, QHash<QString, QString>> &udevRecords)
{
    DiskDescription d;
    d.identifier = disk.name;
    d.devicePath = SysRoot::devicePath(disk.name);
    d.mediaName = mediaNameOf(disk);
    d.protocol = protocolOf(disk.bus);
    d.sizeBytes = disk.sizeSectors * 512;
    d.internal = disk.bus != Bus::Usb;
    d.isVirtual = isVirtualBus(disk.bus);
    d.diskImage = disk.bus == Bus::Loop;
    d.readOnly = disk.readOnly;
    d.holdsSystem = holdsSystem;
    // An SD card in a built-in reader reports removable 0; the bus says otherwise.
    const bool removableMedium = disk.removableFlag || disk.bus == Bus::Usb
                                 || (disk.bus == Bus::Mmc && !isSolderedMmc(disk));
    d.removable = removableMedium && !holdsSystem && !d.isVirtual && !d.diskImage;
    d.ejectable = (d.removable || d.diskImage) && !holdsSystem;

    d.scheme = schemeName(udevRecords.value(disk.name).value(QStringLiteral("ID_PART_TABLE_TYPE")));
    for (const SysfsPartition &part : disk.partitions) {
        const QHash<QString, QString> record = udevRecords.value(part.name);
        const QString type = record.value(QStringLiteral("ID_PART_ENTRY_TYPE"));
        d.partitions.append({part.number, part.name, type.isEmpty() ? QString() : partitionTypeName(type),
                             decodeHexEscapes(record.value(QStringLiteral("ID_FS_LABEL_ENC"))),
                             part.sizeSectors * 512});
    }
    return d;
}

namespace {

// Multi-device file systems, from the kernel's btrfs list and udev's records
// of what each block device holds.
PooledFileSystems pooledFileSystems(const SysRoot &root, const QHash<QString, QHash<QString, QString>> &records)
{
    PooledFileSystems pooled;
    pooled.btrfsMembers = readBtrfsMembers(root);
    QHash<QString, QStringList> btrfsByUuid;
    for (auto record = records.cbegin(); record != records.cend(); ++record) {
        const QString type = record->value(QStringLiteral("ID_FS_TYPE"));
        if (type == QLatin1String("zfs_member"))
            pooled.zfsPools[record->value(QStringLiteral("ID_FS_LABEL"))].append(record.key());
        else if (type == QLatin1String("btrfs") && !record->value(QStringLiteral("ID_FS_UUID")).isEmpty())
            btrfsByUuid[record->value(QStringLiteral("ID_FS_UUID"))].append(record.key());
    }
    for (const QStringList &members : std::as_const(btrfsByUuid))
        pooled.btrfsMembers.append(members);
    return pooled;
}

} // namespace

QList<DiskDescription> describeDisks(const SysRoot &root)
{
    const QList<SysfsDisk> disks = readSysfsDisks(root);
    QHash<QString, QHash<QString, QString>> records;
    for (const SysfsDisk &disk : disks) {
        records.insert(disk.name, parseUdevRecord(SysRoot::readBytes(root.udevRecordPath(disk.majorMinor))));
        for (const SysfsPartition &part : disk.partitions)
            records.insert(part.name, parseUdevRecord(SysRoot::readBytes(root.udevRecordPath(part.majorMinor))));
    }

    const QList<MountEntry> mounts = parseMountInfo(SysRoot::readBytes(root.mountInfoPath()));
    QSet<QString> system = systemDiskNames(disks, mounts, parseSwaps(SysRoot::readBytes(root.swapsPath())),
                                           pooledFileSystems(root, records));
    // No mount table to read: nothing shows where the system lives, so it
    // may live anywhere (a Raspberry Pi's own card among them).
    if (mounts.isEmpty()) {
        for (const SysfsDisk &disk : disks)
            system.insert(disk.name);
    }

    QList<DiskDescription> described;
    for (const SysfsDisk &disk : disks) {
        QHash<QString, QHash<QString, QString>> own;
        own.insert(disk.name, records.value(disk.name));
        for (const SysfsPartition &part : disk.partitions)
            own.insert(part.name, records.value(part.name));
        described.append(describeDisk(disk, system.contains(disk.name), own));
    }
    return described;
}
