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

QString mediaNameOf(const SysfsDisk &disk)
{
    switch (disk.bus) {
    case Bus::Mmc:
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
    const bool removableMedium = disk.removableFlag || disk.bus == Bus::Usb || disk.bus == Bus::Mmc;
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

QList<DiskDescription> describeDisks(const SysRoot &root)
{
    const QList<SysfsDisk> disks = readSysfsDisks(root);
    const QSet<QString> system = systemDiskNames(disks, parseMountInfo(SysRoot::readBytes(root.mountInfoPath())),
                                                 parseSwaps(SysRoot::readBytes(root.swapsPath())));
    QList<DiskDescription> described;
    for (const SysfsDisk &disk : disks) {
        QHash<QString, QHash<QString, QString>> records;
        records.insert(disk.name, parseUdevRecord(SysRoot::readBytes(root.udevRecordPath(disk.majorMinor))));
        for (const SysfsPartition &part : disk.partitions)
            records.insert(part.name, parseUdevRecord(SysRoot::readBytes(root.udevRecordPath(part.majorMinor))));
        described.append(describeDisk(disk, system.contains(disk.name), records));
    }
    return described;
}
