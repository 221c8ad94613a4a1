#include "machine_disks.h"

#include "disk_describer.h"
#include "disk_mounts.h"
#include "erase_commands.h"
#include "fat32_eraser.h"
#include "tool_runner.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <unistd.h>

namespace {

QString refusalForSystem(const QString &what, const DiskDescription &disk)
{
    return QStringLiteral("%1 of %2 failed: the running system lives on this disk").arg(what, disk.identifier);
}

// Without udisks2 only root may use the disk tools on a device.
Outcome lackingRights(const QString &what, const DiskDescription &disk, const QString &detail = {})
{
    return Outcome::refusedRights({}, QStringLiteral("%1 of %2 failed: not permitted for this account (%3)")
                                          .arg(what, disk.identifier,
                                               detail.isEmpty() ? QStringLiteral("udisks2 is not available, and the "
                                                                                 "disk tools need root")
                                                                : detail));
}

bool mayWrite(const QString &devicePath)
{
    return access(QFile::encodeName(devicePath).constData(), R_OK | W_OK) == 0;
}

QString blockNameOf(const MountEntry &mount)
{
    return mount.source.startsWith(QLatin1String("/dev/")) ? QFileInfo(mount.source).canonicalFilePath().mid(5)
                                                           : QString();
}

} // namespace

MachineDisks::MachineDisks(SysRoot root)
    : m_root(std::move(root))
{
}

QList<DiskDescription> MachineDisks::disks()
{
    return describeDisks(m_root);
}

std::optional<SysfsDisk> MachineDisks::sysfsDisk(const QString &name) const
{
    for (const SysfsDisk &disk : readSysfsDisks(m_root)) {
        if (disk.name == name)
            return disk;
    }
    return std::nullopt;
}

QList<MountEntry> MachineDisks::mountsOn(const QString &name) const
{
    const std::optional<SysfsDisk> disk = sysfsDisk(name);
    return disk ? mountsOnDisk(*disk, parseMountInfo(SysRoot::readBytes(m_root.mountInfoPath()))) : QList<MountEntry>();
}

bool MachineDisks::udisksKnows(const DiskDescription &disk)
{
    if (!m_udisksKnows.contains(disk.identifier))
        m_udisksKnows.insert(disk.identifier, m_udisks.knows(disk.identifier));
    return m_udisksKnows.value(disk.identifier);
}

Outcome MachineDisks::unmountDisk(const DiskDescription &disk)
{
    if (disk.holdsSystem)
        return Outcome::failed({}, refusalForSystem(QStringLiteral("Unmount"), disk));

    QList<MountEntry> mounts = mountsOn(disk.identifier);
    QString lastError;
    // Innermost first: later mounts may sit inside earlier ones.
    for (auto mount = mounts.crbegin(); mount != mounts.crend(); ++mount) {
        const QString block = blockNameOf(*mount);
        if (!block.isEmpty() && udisksKnows(disk)) {
            const UDisksClient::Reply reply = m_udisks.unmount(block);
            if (reply.done())
                continue;
            if (reply.result == UDisksClient::Result::NotAuthorized)
                return lackingRights(QStringLiteral("Unmount"), disk, QStringLiteral("udisks2: ") + reply.error);
            lastError = reply.error;
        }
        const ToolResult unmounted = ToolRunner::run(QStringLiteral("umount"), {mount->mountPoint});
        if (!unmounted.succeeded())
            lastError = unmounted.failureText();
    }

    mounts = mountsOn(disk.identifier);
    if (!mounts.isEmpty()) {
        if (geteuid() != 0 && !udisksKnows(disk))
            return lackingRights(QStringLiteral("Unmount"), disk);
        return Outcome::failed({}, QStringLiteral("Unmount of %1 failed: %2 stays mounted (%3)")
                                       .arg(disk.identifier, mounts.first().mountPoint, lastError));
    }
    return Outcome::done({QStringLiteral("Unmount of all volumes on %1 was successful").arg(disk.identifier)});
}

bool MachineDisks::letKernelGo(const DiskDescription &disk) const
{
    const QString device = QDir(m_root.blockDir()).filePath(disk.identifier + QStringLiteral("/device"));
    const auto writeTo = [](const QString &path, const QByteArray &text) {
        QFile file(path);
        return file.exists() && file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
    };
    // SCSI and USB disks can be deleted; an SD card is let go by its driver.
    return writeTo(device + QStringLiteral("/delete"), "1")
           || writeTo(device + QStringLiteral("/driver/unbind"), QFileInfo(device).canonicalFilePath().section('/', -1).toUtf8());
}

Outcome MachineDisks::powerOff(const DiskDescription &disk)
{
    if (udisksKnows(disk)) {
        const UDisksClient::Reply reply = m_udisks.powerOff(disk.identifier);
        if (reply.done())
            return Outcome::done();
        if (reply.result == UDisksClient::Result::NotAuthorized)
            return lackingRights(QStringLiteral("Eject"), disk, QStringLiteral("udisks2: ") + reply.error);
        // Root may still try the tools; anyone else has no other way.
        if (geteuid() != 0)
            return Outcome::failed({}, QStringLiteral("udisks2: ") + reply.error);
    }
    if (geteuid() != 0)
        return lackingRights(QStringLiteral("Eject"), disk);
    if (disk.diskImage) {
        const ToolResult detached = ToolRunner::run(QStringLiteral("losetup"), {QStringLiteral("-d"), disk.devicePath});
        return detached.succeeded() ? Outcome::done() : Outcome::failed({}, detached.failureText());
    }
    // eject knows CD, SCSI and floppy drives; it fails on SD cards in built-in readers.
    const ToolResult ejected = ToolRunner::run(QStringLiteral("eject"), {disk.devicePath});
    if (ejected.succeeded() || letKernelGo(disk))
        return Outcome::done();
    return Outcome::failed({}, ejected.started ? ejected.failureText()
                                               : QStringLiteral("no way to eject it here; install udisks2 or eject"));
}

Outcome MachineDisks::eject(const DiskDescription &disk)
{
    if (disk.holdsSystem)
        return Outcome::failed({}, refusalForSystem(QStringLiteral("Eject"), disk));
    if (!disk.ejectable)
        return Outcome::failed({}, QStringLiteral("Unable to eject %1: it is not ejectable media").arg(disk.identifier));
    const Outcome unmounted = unmountDisk(disk);
    if (!unmounted.ok)
        return unmounted;
    const Outcome poweredOff = powerOff(disk);
    if (poweredOff.notPermitted)
        return poweredOff;
    if (!poweredOff.ok)
        return Outcome::failed({}, QStringLiteral("Unable to eject %1: %2").arg(disk.identifier, poweredOff.error));
    return Outcome::done({QStringLiteral("Disk %1 ejected").arg(disk.devicePath)});
}

QString MachineDisks::waitForPartitionNode(const DiskDescription &disk, int number) const
{
    const QString node = partitionNodePath(disk.devicePath, number);
    const QString known = QDir(m_root.blockDir()).filePath(disk.identifier + QLatin1Char('/') + QFileInfo(node).fileName());
    // The kernel learns the new table from sfdisk or partx; the node follows shortly.
    ToolRunner::run(QStringLiteral("partx"), {QStringLiteral("-u"), disk.devicePath});
    const QDeadlineTimer deadline(5000);
    while (!deadline.hasExpired()) {
        if (QFileInfo::exists(known) && QFileInfo::exists(node))
            return node;
        QThread::msleep(100);
    }
    return {};
}

Outcome MachineDisks::eraseFat32Mbr(const DiskDescription &disk, const QString &volumeName)
{
    const std::optional<QString> label = fatVolumeName(volumeName);
    if (!label)
        return Outcome::failed({}, QStringLiteral("Error: \"%1\" is not a valid FAT32 volume name").arg(volumeName));
    if (disk.holdsSystem)
        return Outcome::failed({}, refusalForSystem(QStringLiteral("Erase"), disk));
    if (disk.readOnly)
        return Outcome::failed({}, QStringLiteral("Error: %1 is write-protected; nothing was erased").arg(disk.identifier));

    QStringList progress{QStringLiteral("Started erase on %1").arg(disk.identifier), QStringLiteral("Unmounting disk")};
    const Outcome unmounted = unmountDisk(disk);
    if (!unmounted.ok)
        return unmounted.notPermitted ? unmounted : Outcome::failed(progress, unmounted.error);

    if (udisksKnows(disk)) {
        progress << QStringLiteral("Creating the partition map");
        const UDisksClient::Reply reply = m_udisks.formatFat32Mbr(disk.identifier, *label);
        if (reply.result == UDisksClient::Result::NotAuthorized)
            return lackingRights(QStringLiteral("Erase"), disk, QStringLiteral("udisks2: ") + reply.error);
        if (reply.result == UDisksClient::Result::Failed)
            return Outcome::failed(progress, QStringLiteral("Error: udisks2 on %1: %2").arg(disk.identifier, reply.error));
        if (reply.done()) {
            progress << QStringLiteral("Formatting %1 as MS-DOS (FAT32) with name %2")
                            .arg(partitionNodePath(disk.identifier, 1), *label)
                     << QStringLiteral("Finished erase on %1").arg(disk.identifier);
            return Outcome::done(progress);
        }
    }
    if (!mayWrite(disk.devicePath))
        return lackingRights(QStringLiteral("Erase"), disk);

    Outcome outcome = eraseToFat32(disk.devicePath, disk.identifier, *label, [&](const TablePartition &partition) {
        return waitForPartitionNode(disk, partition.number);
    });
    outcome.progress = progress + outcome.progress;
    if (outcome.ok)
        outcome.progress << QStringLiteral("Finished erase on %1").arg(disk.identifier);
    return outcome;
}
