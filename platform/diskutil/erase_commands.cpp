#include "erase_commands.h"

QByteArray singleFat32PartitionScript()
{
    return QByteArrayLiteral("label: dos\n,,c\n");
}

QStringList writePartitionTableArguments(const QString &target)
{
    return {QStringLiteral("--wipe"), QStringLiteral("always"), QStringLiteral("--wipe-partitions"),
            QStringLiteral("always"), QStringLiteral("--quiet"), target};
}

QStringList readPartitionTableArguments(const QString &target)
{
    return {QStringLiteral("--json"), target};
}

QStringList formatFat32Arguments(const QString &volumeName, const QString &partitionNode)
{
    return {QStringLiteral("-F"), QStringLiteral("32"), QStringLiteral("-n"), volumeName, partitionNode};
}

QStringList formatFat32InsideArguments(const QString &volumeName, const QString &wholeTarget,
                                       qint64 startSector, qint64 sizeSectors)
{
    // -I: the target holds a partition table on purpose. The block count is in KiB.
    return {QStringLiteral("-I"), QStringLiteral("-F"), QStringLiteral("32"), QStringLiteral("-n"), volumeName,
            QStringLiteral("--offset"), QString::number(startSector), wholeTarget,
            QString::number(sizeSectors / 2)};
}

QString partitionNodePath(const QString &devicePath, int number)
{
    const bool endsInDigit = !devicePath.isEmpty() && devicePath.back().isDigit();
    return devicePath + (endsInDigit ? QStringLiteral("p") : QString()) + QString::number(number);
}

std::optional<QString> fatVolumeName(const QString &requested)
{
    const QString name = requested.toUpper();
    if (name.isEmpty() || name.size() > 11)
        return std::nullopt;
    static const QString forbidden = QStringLiteral("\"*+,./:;<=>?[\\]|");
    for (const QChar c : name) {
        if (c.unicode() < 0x20 || c.unicode() > 0x7e || forbidden.contains(c))
            return std::nullopt;
    }
    return name;
}
