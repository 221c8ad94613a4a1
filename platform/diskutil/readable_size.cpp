/*
 * Formats byte counts in decimal units with one decimal. For example, 67108864 bytes steps from
 * 67108.9 KB to "67.1 MB". sizeLineValue adds the exact byte count beside it.
 */
#include "readable_size.h"

#include <array>

QString readableSize(qint64 bytes)
{
    if (bytes < 1000)
        return QStringLiteral("%1 B").arg(bytes);

    static constexpr std::array units{"KB", "MB", "GB", "TB", "PB", "EB"};
    double value = double(bytes) / 1000.0;
    size_t unit = 0;
    // Step up while the rounded figure would reach 1000 ("1000.0 MB" is "1.0 GB").
    while (value >= 999.95 && unit + 1 < units.size()) {
        value /= 1000.0;
        ++unit;
    }
    return QStringLiteral("%1 %2").arg(value, 0, 'f', 1).arg(QLatin1String(units[unit]));
}

QString sizeLineValue(qint64 bytes)
{
    QString text = QStringLiteral("%1 (%2 Bytes)").arg(readableSize(bytes)).arg(bytes);
    // A multiple of 512 adds the unit count, so 1024 bytes gives "exactly 2".
    if (bytes % 512 == 0)
        text += QStringLiteral(" (exactly %1 512-Byte-Units)").arg(bytes / 512);
    return text;
}
