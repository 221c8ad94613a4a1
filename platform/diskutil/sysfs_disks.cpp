/*
 * Turns the sysfs block tree under a SysRoot into plain records. readSysfsDisks walks sys/block in
 * name order, drops disks with no medium, hidden ones and eMMC boot or RPMB areas, then fills each
 * SysfsDisk from the small files beside it and from its partition subfolders. busOf judges the bus
 * from the name first and then from the resolved device-tree path, so the order of its tests
 * settles any overlap. readBtrfsMembers lists, for each btrfs file system, the entries of its
 * devices folder.
 */
#include "sysfs_disks.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

// Name prefixes are tested before the path, so loop, dm-, md and zram devices never reach the path
// tests.
Bus busOf(const QString &name, const QString &devicePlace)
{
    if (name.startsWith(QLatin1String("loop")))
        return Bus::Loop;
    if (name.startsWith(QLatin1String("dm-")))
        return Bus::DeviceMapper;
    if (name.startsWith(QLatin1String("md")))
        return Bus::Md;
    if (name.startsWith(QLatin1String("zram")))
        return Bus::Zram;

    const QStringList segments = devicePlace.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    static const QRegularExpression usbRoot(QStringLiteral("^usb\\d+$"));
    static const QRegularExpression ataPort(QStringLiteral("^ata\\d+$"));
    static const QRegularExpression virtioDevice(QStringLiteral("^virtio\\d+$"));
    const auto anySegment = [&](const QRegularExpression &pattern) {
        return std::any_of(segments.begin(), segments.end(),
                           [&](const QString &segment) { return pattern.match(segment).hasMatch(); });
    };

    // USB comes first: in a path such as .../usb2/2-1/.../block/sdb the segment usb2 matches, so
    // the result is Usb even though the name sdb would also pass the SCSI name test further down.
    if (anySegment(usbRoot))
        return Bus::Usb;
    if (segments.contains(QLatin1String("mmc_host")) || name.startsWith(QLatin1String("mmcblk")))
        return Bus::Mmc;
    if (segments.contains(QLatin1String("nvme")) || name.startsWith(QLatin1String("nvme")))
        return Bus::Nvme;
    if (anySegment(ataPort))
        return Bus::Ata;
    if (anySegment(virtioDevice))
        return Bus::Virtio;
    if (segments.contains(QLatin1String("virtual")))
        return Bus::OtherVirtual;
    // This is reached only when no bus segment matched, so an sd or sr name here counts as SCSI by
    // its name alone.
    if (name.startsWith(QLatin1String("sd")) || name.startsWith(QLatin1String("sr")))
        return Bus::Scsi;
    return Bus::Other;
}

namespace {

QString textIn(const QString &dir, const QString &file)
{
    return SysRoot::readText(QDir(dir).filePath(file));
}

// mmcblk0boot0, mmcblk0boot1 and mmcblk0rpmb match the pattern and are left out, while mmcblk0 and
// mmcblk0p1 do not match and stay.
bool isLeftOut(const QString &name, const QString &dir)
{
    static const QRegularExpression emmcArea(QStringLiteral("^mmcblk\\d+(boot\\d+|rpmb)$"));
    return emmcArea.match(name).hasMatch() || textIn(dir, QStringLiteral("hidden")) == QLatin1String("1");
}

QList<SysfsPartition> partitionsIn(const QString &diskDir)
{
    QList<SysfsPartition> partitions;
    const QDir dir(diskDir);
    // A subfolder counts as a partition only when its "partition" file has text; other subfolders
    // are skipped.
    for (const QString &entry : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString partDir = dir.filePath(entry);
        const QString number = textIn(partDir, QStringLiteral("partition"));
        if (number.isEmpty())
            continue;
        partitions.append({entry, textIn(partDir, QStringLiteral("dev")), number.toInt(),
                           textIn(partDir, QStringLiteral("size")).toLongLong()});
    }
    // The sort is by partition number, not by folder name, so sdb2 comes before sdb10.
    std::sort(partitions.begin(), partitions.end(),
              [](const SysfsPartition &a, const SysfsPartition &b) { return a.number < b.number; });
    return partitions;
}

} // namespace

QList<SysfsDisk> readSysfsDisks(const SysRoot &root)
{
    QList<SysfsDisk> disks;
    const QDir blockDir(root.blockDir());
    // Entries of sys/block are links into the device tree; System keeps them listed.
    for (const QString &name : blockDir.entryList(QDir::Dirs | QDir::System | QDir::NoDotAndDotDot, QDir::Name)) {
        const QString dir = blockDir.filePath(name);
        SysfsDisk disk;
        disk.name = name;
        disk.sizeSectors = textIn(dir, QStringLiteral("size")).toLongLong();
        // A size that is missing or not a number reads as 0, so such a disk is dropped before any
        // other file is read.
        if (disk.sizeSectors <= 0 || isLeftOut(name, dir))
            continue;
        disk.majorMinor = textIn(dir, QStringLiteral("dev"));
        // canonicalFilePath follows the sys/block link into the device tree. When the link cannot
        // be resolved it gives empty text, and only the name tests are left.
        disk.bus = busOf(name, QFileInfo(dir).canonicalFilePath());
        disk.removableFlag = textIn(dir, QStringLiteral("removable")) == QLatin1String("1");
        disk.readOnly = textIn(dir, QStringLiteral("ro")) == QLatin1String("1");
        disk.vendor = textIn(dir, QStringLiteral("device/vendor"));
        disk.model = textIn(dir, QStringLiteral("device/model"));
        disk.cardName = textIn(dir, QStringLiteral("device/name"));
        disk.cardType = textIn(dir, QStringLiteral("device/type"));
        disk.backingFile = textIn(dir, QStringLiteral("loop/backing_file"));
        disk.mapperName = textIn(dir, QStringLiteral("dm/name"));
        disk.slaves = QDir(QDir(dir).filePath(QStringLiteral("slaves")))
                          .entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
        disk.partitions = partitionsIn(dir);
        disks.append(disk);
    }
    return disks;
}

QList<QStringList> readBtrfsMembers(const SysRoot &root)
{
    QList<QStringList> filesystems;
    const QDir btrfsDir(root.btrfsDir());
    for (const QString &uuid : btrfsDir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        const QDir devices(btrfsDir.filePath(uuid + QStringLiteral("/devices")));
        const QStringList members = devices.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
        // File systems with no listed devices are dropped, so each inner list has at least one
        // member.
        if (!members.isEmpty())
            filesystems.append(members);
    }
    return filesystems;
}
