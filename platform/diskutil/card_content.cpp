/*
 * Runs sfdisk on the card file and, only when that succeeds and its JSON parses, fills in the
 * scheme and one entry per partition. The blkid offsets and the sizes are sector counts times the
 * table's sector size. volumeNameAt probes one offset with blkid and returns the LABEL key of its
 * key=value output.
 */
#include "card_content.h"

#include "erase_commands.h"
#include "partition_types.h"
#include "probe_output.h"
#include "tool_runner.h"

namespace {

QString volumeNameAt(const QString &file, qint64 offsetBytes)
{
    const ToolResult probed = ToolRunner::run(QStringLiteral("blkid"),
        {QStringLiteral("-p"), QStringLiteral("-o"), QStringLiteral("export"), QStringLiteral("-O"),
         QString::number(offsetBytes), file});
    return parseKeyValueLines(probed.out).value(QStringLiteral("LABEL"));
}

} // namespace

void addCardContent(DiskDescription &card)
{
    const ToolResult listed = ToolRunner::run(QStringLiteral("sfdisk"), readPartitionTableArguments(card.devicePath));
    const std::optional<PartitionTable> table = parseSfdiskJson(listed.out);
    // A failed run or unreadable output leaves the description as it was.
    if (!listed.succeeded() || !table)
        return;

    card.scheme = schemeName(table->label);
    for (const TablePartition &part : table->partitions) {
        card.partitions.append({part.number, partitionNodePath(card.identifier, part.number),
                                partitionTypeName(part.type),
                                volumeNameAt(card.devicePath, part.startSector * table->sectorSize),
                                part.sizeSectors * table->sectorSize});
    }
}
