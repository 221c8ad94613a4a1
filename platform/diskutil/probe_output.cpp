/*
 * Parses the text that sfdisk, blkid and udev produce into plain values: a partition table,
 * key/value maps and decoded labels. Each function works only on the bytes handed to it. It drops
 * lines or entries it cannot read rather than failing, and fills missing numbers with zero or a
 * default.
 */
#include "probe_output.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace {

// Partition numbers come from the node name: "/dev/sdb1" gives 1, "/dev/mmcblk0p2" gives 2, and a
// node with no trailing digits gives 0.
int trailingNumber(const QString &node)
{
    static const QRegularExpression digits(QStringLiteral("(\\d+)$"));
    const auto match = digits.match(node);
    return match.hasMatch() ? match.captured(1).toInt() : 0;
}

} // namespace

std::optional<PartitionTable> parseSfdiskJson(const QByteArray &json)
{
    const QJsonObject table = QJsonDocument::fromJson(json).object()
                                  .value(QLatin1String("partitiontable")).toObject();
    // Invalid JSON and JSON without a "partitiontable" object both end up as an empty object here.
    // Either way, no table is returned.
    if (table.isEmpty())
        return std::nullopt;

    PartitionTable result;
    result.label = table.value(QLatin1String("label")).toString();
    // Sizes stay in sectors. A missing sectorsize falls back to 512, and a missing start or size
    // reads as 0.
    result.sectorSize = table.value(QLatin1String("sectorsize")).toInt(512);
    for (const QJsonValue &value : table.value(QLatin1String("partitions")).toArray()) {
        const QJsonObject part = value.toObject();
        TablePartition entry;
        entry.number = trailingNumber(part.value(QLatin1String("node")).toString());
        entry.startSector = part.value(QLatin1String("start")).toInteger();
        entry.sizeSectors = part.value(QLatin1String("size")).toInteger();
        entry.type = part.value(QLatin1String("type")).toString();
        result.partitions.append(entry);
    }
    return result;
}

QHash<QString, QString> parseKeyValueLines(const QByteArray &text)
{
    QHash<QString, QString> pairs;
    for (const QByteArray &rawLine : text.split('\n')) {
        const QString line = QString::fromUtf8(rawLine).trimmed();
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        // A line with no '=' or with '=' first is skipped. Only the first '=' splits, so values
        // may hold more of them, and a repeated key keeps its last value.
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')) || equals <= 0)
            continue;
        pairs.insert(line.left(equals).trimmed(), line.mid(equals + 1).trimmed());
    }
    return pairs;
}

QHash<QString, QString> parseUdevRecord(const QByteArray &text)
{
    QHash<QString, QString> properties;
    for (const QByteArray &rawLine : text.split('\n')) {
        // Only "E:" property lines count. Keys and values are taken untrimmed.
        if (!rawLine.startsWith("E:"))
            continue;
        const QString line = QString::fromUtf8(rawLine.mid(2));
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals > 0)
            properties.insert(line.left(equals), line.mid(equals + 1));
    }
    return properties;
}

QString decodeHexEscapes(const QString &text)
{
    // Bytes are gathered before decoding, so a run such as "\xc3\xa9" becomes one character. A
    // backslash without valid hex digits after "x" is kept as it is.
    QByteArray bytes;
    const QByteArray raw = text.toUtf8();
    for (qsizetype i = 0; i < raw.size(); ++i) {
        bool ok = false;
        if (raw[i] == '\\' && i + 3 < raw.size() && raw[i + 1] == 'x') {
            const char value = char(raw.mid(i + 2, 2).toUInt(&ok, 16));
            if (ok) {
                bytes.append(value);
                i += 3;
                continue;
            }
        }
        bytes.append(raw[i]);
    }
    return QString::fromUtf8(bytes);
}
