/*
 * Talks to udisks2 over the system bus with blocking calls. blockPath turns a block device name
 * into an object path. property reads one value through the Properties interface and gives an
 * invalid QVariant on any error. call runs a method and sorts a D-Bus error name into a Reply.
 * formatFat32Mbr makes two calls in order: the partition table first, then the partition with its
 * file system.
 */
#include "udisks_client.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>

namespace {

const QString service = QStringLiteral("org.freedesktop.UDisks2");
const QString blockInterface = QStringLiteral("org.freedesktop.UDisks2.Block");
const QString propertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");
// Short operations get 30 seconds; formatting gets 600000 ms, which is ten minutes.
constexpr int shortCallMs = 30000;
constexpr int formatCallMs = 600000;

} // namespace

QString UDisksClient::blockPath(const QString &blockName)
{
    QString escaped;
    // udisks2 spells every character outside [A-Za-z0-9] as _XX in object paths.
    for (const char c : blockName.toUtf8()) {
        // Works on the UTF-8 bytes. For example "sdb1" stays as it is, while "dm-0" becomes
        // "dm_2d0" because '-' is byte 0x2d.
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
            escaped += QLatin1Char(c);
        else
            escaped += QStringLiteral("_%1").arg(uchar(c), 2, 16, QLatin1Char('0'));
    }
    return QStringLiteral("/org/freedesktop/UDisks2/block_devices/") + escaped;
}

QVariant UDisksClient::property(const QString &path, const QString &interface, const QString &name) const
{
    QDBusMessage get = QDBusMessage::createMethodCall(service, path, propertiesInterface, QStringLiteral("Get"));
    get << interface << name;
    const QDBusMessage reply = QDBusConnection::systemBus().call(get, QDBus::Block, shortCallMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {};
    // The Get reply holds the value wrapped in a D-Bus variant, and it is unwrapped here.
    return reply.arguments().constFirst().value<QDBusVariant>().variant();
}

bool UDisksClient::knows(const QString &blockName) const
{
    const QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected())
        return false;
    // The service may be started on demand; asking for a property starts it.
    return property(blockPath(blockName), blockInterface, QStringLiteral("Size")).isValid();
}

UDisksClient::Reply UDisksClient::call(const QString &path, const QString &interface, const QString &method,
                                       const QVariantList &arguments, int timeoutMs, QVariant *firstResult) const
{
    QDBusMessage message = QDBusMessage::createMethodCall(service, path, interface, method);
    message.setArguments(arguments);
    // A desktop's polkit agent may ask the user to confirm.
    message.setInteractiveAuthorizationAllowed(true);
    const QDBusMessage reply = QDBusConnection::systemBus().call(message, QDBus::Block, timeoutMs);
    if (reply.type() == QDBusMessage::ReplyMessage) {
        if (firstResult && !reply.arguments().isEmpty())
            *firstResult = reply.arguments().constFirst();
        return {Result::Done, {}};
    }
    const QString name = reply.errorName();
    // Refusals are tested first, then a missing service. Anything else is Failed and carries
    // udisks2's message, or the bare error name when that message is empty.
    if (name.startsWith(QLatin1String("org.freedesktop.UDisks2.Error.NotAuthorized"))
        || name == QLatin1String("org.freedesktop.DBus.Error.AccessDenied"))
        return {Result::NotAuthorized, reply.errorMessage()};
    if (name == QLatin1String("org.freedesktop.DBus.Error.ServiceUnknown")
        || name == QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner"))
        return {Result::Absent, reply.errorMessage()};
    return {Result::Failed, reply.errorMessage().isEmpty() ? name : reply.errorMessage()};
}

UDisksClient::Reply UDisksClient::unmount(const QString &blockName) const
{
    return call(blockPath(blockName), QStringLiteral("org.freedesktop.UDisks2.Filesystem"), QStringLiteral("Unmount"),
                {QVariantMap()}, shortCallMs);
}

UDisksClient::Reply UDisksClient::formatFat32Mbr(const QString &diskName, const QString &label) const
{
    const QString disk = blockPath(diskName);
    const Reply table = call(disk, blockInterface, QStringLiteral("Format"),
                             {QStringLiteral("dos"), QVariantMap()},
                             formatCallMs);
    // If writing the table fails, no partition is tried and the table's Reply is returned as it
    // is.
    if (!table.done())
        return table;
    // Offset 0 and size 0: udisks2 aligns the start and takes the whole disk.
    // "mkfs-args" asks for FAT32 even on small cards where udisks2 knows the
    // option (2.10 and later); older versions leave the choice to mkfs.fat,
    // which takes FAT32 from 512 MB up.
    const QVariantMap formatOptions{{QStringLiteral("label"), label},
                                    {QStringLiteral("mkfs-args"), QStringList{QStringLiteral("-F"), QStringLiteral("32")}}};
    // The arguments, in order, are: offset, size, partition type 0x0c, an empty name, empty
    // partition options, the vfat type, and its options.
    return call(disk, QStringLiteral("org.freedesktop.UDisks2.PartitionTable"), QStringLiteral("CreatePartitionAndFormat"),
                {QVariant::fromValue<quint64>(0), QVariant::fromValue<quint64>(0), QStringLiteral("0x0c"), QString(),
                 QVariantMap(), QStringLiteral("vfat"), formatOptions},
                formatCallMs);
}

UDisksClient::Reply UDisksClient::powerOff(const QString &diskName) const
{
    const QString disk = blockPath(diskName);
    // A loop device has no drive to power off, so it is deleted instead; the name alone decides
    // this.
    if (diskName.startsWith(QLatin1String("loop")))
        return call(disk, QStringLiteral("org.freedesktop.UDisks2.Loop"), QStringLiteral("Delete"), {QVariantMap()},
                    shortCallMs);
    const QVariant drive = property(disk, blockInterface, QStringLiteral("Drive"));
    const QString drivePath = drive.value<QDBusObjectPath>().path();
    // A missing Drive property gives an empty path, and "/" is the D-Bus null object path. Either
    // one means udisks2 has no drive object for this device.
    if (drivePath.isEmpty() || drivePath == QLatin1String("/"))
        return {Result::Failed, QStringLiteral("udisks2 knows no drive for %1").arg(diskName)};
    return call(drivePath, QStringLiteral("org.freedesktop.UDisks2.Drive"), QStringLiteral("PowerOff"), {QVariantMap()},
                shortCallMs);
}
