#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

#include <optional>

// What partitioning tools report about a disk's contents, parsed into plain
// values. Each parser takes the tool's output as it came and never runs it.

struct TablePartition
{
    int number = 0;        // from the node's trailing digits ("card1" "4" -> 4)
    qint64 startSector = 0;
    qint64 sizeSectors = 0;
    QString type;          // "c", or a GPT type GUID
};

struct PartitionTable
{
    QString label;         // "dos", "gpt"
    int sectorSize = 512;
    QList<TablePartition> partitions;
};

// `sfdisk --json DEVICE`; nothing when the output holds no partition table.
std::optional<PartitionTable> parseSfdiskJson(const QByteArray &json);

// `blkid -o export`, also the KEY=VALUE lines of a card's .conf file: one
// pair a line, blank lines and lines starting with '#' skipped, keys and
// values trimmed.
QHash<QString, QString> parseKeyValueLines(const QByteArray &text);

// A udev database record (/run/udev/data/bMAJ:MIN): its "E:KEY=VALUE" lines.
QHash<QString, QString> parseUdevRecord(const QByteArray &text);

// Undo udev's "\x20"-style escapes (ID_FS_LABEL_ENC).
QString decodeHexEscapes(const QString &text);
