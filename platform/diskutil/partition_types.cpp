/*
 * Turns the scheme and type names that sfdisk and udev report into the names the macOS disk
 * utility prints. An MBR type is a hex id looked up in a switch, and a GPT type is a GUID looked
 * up in a table. partitionTypeName tells the two apart by shape, and anything unknown comes back
 * in a printable form rather than empty.
 */
#include "partition_types.h"

#include <QHash>

QString schemeName(const QString &label)
{
    if (label == QLatin1String("dos"))
        return QStringLiteral("FDisk_partition_scheme");
    if (label == QLatin1String("gpt"))
        return QStringLiteral("GUID_partition_scheme");
    return {};
}

namespace {

QString mbrTypeName(uint id)
{
    switch (id) {
    case 0x01: return QStringLiteral("DOS_FAT_12");
    case 0x04:
    case 0x06:
    case 0x0e: return QStringLiteral("DOS_FAT_16");
    case 0x07: return QStringLiteral("Windows_NTFS");
    case 0x0b:
    case 0x0c: return QStringLiteral("Windows_FAT_32");
    case 0x05:
    case 0x0f: return QStringLiteral("DOS_Extended");
    case 0x82: return QStringLiteral("Linux_Swap");
    case 0x83: return QStringLiteral("Linux");
    case 0x8e: return QStringLiteral("Linux_LVM");
    case 0xee: return QStringLiteral("GUID_partition_scheme");
    case 0xef: return QStringLiteral("EFI");
    // Unknown ids print as "0x" and at least two lowercase hex digits, so 9 gives "0x09" and 0x1b
    // gives "0x1b".
    default: return QStringLiteral("0x%1").arg(id, 2, 16, QLatin1Char('0'));
    }
}

QString gptTypeName(const QString &guid)
{
    static const QHash<QString, QString> names{
        {QStringLiteral("c12a7328-f81f-11d2-ba4b-00a0c93ec93b"), QStringLiteral("EFI")},
        {QStringLiteral("ebd0a0a2-b9e5-4433-87c0-68b6b72699c7"), QStringLiteral("Microsoft Basic Data")},
        {QStringLiteral("e3c9e316-0b5c-4db8-817d-f92df00215ae"), QStringLiteral("Microsoft Reserved")},
        {QStringLiteral("0fc63daf-8483-4772-8e79-3d69d8477de4"), QStringLiteral("Linux Filesystem")},
        {QStringLiteral("4f68bce3-e8cd-4db1-96e7-fbcaf984b709"), QStringLiteral("Linux Filesystem")},
        {QStringLiteral("0657fd6d-a4ab-43c4-84e5-0933c84b4f4f"), QStringLiteral("Linux Swap")},
        {QStringLiteral("e6d6d379-f507-44c2-a23c-238f2a3df928"), QStringLiteral("Linux LVM")},
        {QStringLiteral("a19d880f-05fc-4d3b-a006-743f0f84911e"), QStringLiteral("Linux RAID")},
        {QStringLiteral("48465300-0000-11aa-aa11-00306543ecac"), QStringLiteral("Apple_HFS")},
        {QStringLiteral("7c3457ef-0000-11aa-aa11-00306543ecac"), QStringLiteral("Apple_APFS")},
        {QStringLiteral("21686148-6449-6e6f-744e-656564454649"), QStringLiteral("BIOS Boot")},
    };
    // The table keys are lowercase, so the lookup matches input in any case; an unknown GUID comes
    // back uppercased.
    return names.value(guid.toLower(), guid.toUpper());
}

} // namespace

QString partitionTypeName(const QString &type)
{
    const QString trimmed = type.trimmed();
    // A GUID is recognized only by its shape: 36 characters holding exactly four dashes.
    if (trimmed.size() == 36 && trimmed.count(QLatin1Char('-')) == 4)
        return gptTypeName(trimmed);
    bool ok = false;
    const uint id = trimmed.toUInt(&ok, 16); // toUInt with base 16 accepts a "0x" prefix
    // Text that is not hex comes back trimmed but otherwise unchanged, while "c", "0xc" and "0x0c"
    // all reach the switch as 12.
    if (!ok || trimmed.isEmpty())
        return trimmed;
    return mbrTypeName(id);
}
