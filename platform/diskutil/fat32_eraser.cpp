#include "fat32_eraser.h"

#include "erase_commands.h"
#include "tool_runner.h"

Outcome eraseToFat32(const QString &target, const QString &identifier, const QString &volumeName,
                     const std::function<QString(const TablePartition &)> &nodeFor)
{
    QStringList progress{QStringLiteral("Creating the partition map")};
    const ToolResult written = ToolRunner::run(QStringLiteral("sfdisk"), writePartitionTableArguments(target),
                                               singleFat32PartitionScript());
    if (!written.succeeded())
        return Outcome::failed(progress, QStringLiteral("Error: sfdisk on %1: %2").arg(identifier, written.failureText()));

    const ToolResult readBack = ToolRunner::run(QStringLiteral("sfdisk"), readPartitionTableArguments(target));
    const std::optional<PartitionTable> table = parseSfdiskJson(readBack.out);
    if (!table || table->partitions.size() != 1)
        return Outcome::failed(progress, QStringLiteral("Error: the new partition map of %1 could not be read back").arg(identifier));

    const TablePartition &partition = table->partitions.first();
    const QString node = nodeFor(partition);
    const QString partitionName = partitionNodePath(identifier, partition.number);
    progress << QStringLiteral("Formatting %1 as MS-DOS (FAT32) with name %2").arg(partitionName, volumeName);

    const QStringList arguments = node.isEmpty()
        ? formatFat32InsideArguments(volumeName, target, partition.startSector, partition.sizeSectors)
        : formatFat32Arguments(volumeName, node);
    const ToolResult formatted = ToolRunner::run(QStringLiteral("mkfs.fat"), arguments);
    if (!formatted.succeeded())
        return Outcome::failed(progress, QStringLiteral("Error: mkfs.fat on %1: %2").arg(identifier, formatted.failureText()));
    return Outcome::done(progress);
}
