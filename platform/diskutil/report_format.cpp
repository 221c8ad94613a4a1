/*
 * Builds the "list" and "info" texts in the macOS disk utility's layout from DiskDescription
 * values. listingText prints, for each disk, a header from headerDescription and rows from
 * partitionRow. The same function prints the column headings, so they line up with the rows.
 * infoText prints labelled lines through property. Media and volume names are rewritten first, so
 * the lines that callers search for stay recognizable.
 */
#include "report_format.h"

#include "readable_size.h"

namespace {

QString yesNo(bool value)
{
    return value ? QStringLiteral("Yes") : QStringLiteral("No");
}

QString property(const QString &label, const QString &value)
{
    // The label and its colon are padded on the right to 25 characters after a three-blank indent,
    // so values start in one column; a longer label pushes its value further right.
    return QStringLiteral("   %1 %2\n").arg(label + QLatin1Char(':'), -25).arg(value);
}

// Callers drop a disk when a detail line other than "Virtual:" mentions
// "Virtual", so a physical disk's name must not say it with a capital V.
QString mediaNameFor(const DiskDescription &disk)
{
    // Only physical disks are rewritten, so "Virtual Card" prints as "virtual Card".
    if (disk.isVirtual || disk.diskImage)
        return disk.mediaName;
    QString name = disk.mediaName;
    return name.replace(QStringLiteral("Virtual"), QStringLiteral("virtual"));
}

// Callers take every line holding "/dev/" for a disk header; a volume label
// is the only free text on a partition row.
QString safeVolumeName(QString name)
{
    // A label "A/B" prints as "A:B".
    return name.replace(QLatin1Char('/'), QLatin1Char(':'));
}

} // namespace

QString headerDescription(const DiskDescription &disk)
{
    // A disk image says only "disk image", whatever its internal or virtual flags.
    if (disk.diskImage)
        return QStringLiteral("disk image");
    const QString location = disk.internal ? QStringLiteral("internal") : QStringLiteral("external");
    return location + (disk.isVirtual ? QStringLiteral(", virtual") : QStringLiteral(", physical"));
}

QString partitionRow(const QString &index, const QString &type, const QString &name,
                     QChar sizeMark, const QString &size, const QString &identifier)
{
    // A positive width right-aligns and a negative one left-aligns: the index takes 4, type 27,
    // name 23, then the mark, size 11, and the identifier unpadded.
    return QStringLiteral("%1:%2 %3%4%5%6")
        .arg(index, 4)
        .arg(type, 27)
        .arg(name, -23)
        .arg(sizeMark)
        .arg(size, -11)
        .arg(identifier);
}

QString listingText(const QList<DiskDescription> &disks)
{
    QString text;
    for (const DiskDescription &disk : disks) {
        // A blank line separates disks and never comes before the first one.
        if (!text.isEmpty())
            text += QLatin1Char('\n');
        text += QStringLiteral("%1 (%2):\n").arg(disk.devicePath, headerDescription(disk));
        text += partitionRow(QStringLiteral("#"), QStringLiteral("TYPE"), QStringLiteral("NAME"),
                             QLatin1Char(' '), QStringLiteral("SIZE"), QStringLiteral("IDENTIFIER"))
                + QLatin1Char('\n');
        // Row 0 is the whole disk: its scheme stands in the type column and its name is left
        // empty.
        const QChar wholeMark = (disk.isVirtual || disk.diskImage) ? QLatin1Char('+') : QLatin1Char('*');
        text += partitionRow(QStringLiteral("0"), disk.scheme, QString(), wholeMark,
                             readableSize(disk.sizeBytes), disk.identifier)
                + QLatin1Char('\n');
        for (const PartitionEntry &part : disk.partitions) {
            text += partitionRow(QString::number(part.number), part.typeName,
                                 safeVolumeName(part.volumeName), QLatin1Char(' '),
                                 readableSize(part.sizeBytes), part.identifier)
                    + QLatin1Char('\n');
        }
    }
    return text;
}

QString infoText(const DiskDescription &disk)
{
    QString text;
    text += property(QStringLiteral("Device Identifier"), disk.identifier);
    text += property(QStringLiteral("Device Node"), disk.devicePath);
    // Only whole disks are described, so "Whole" is always Yes and each disk is part of itself.
    text += property(QStringLiteral("Whole"), QStringLiteral("Yes"));
    text += property(QStringLiteral("Part of Whole"), disk.identifier);
    text += property(QStringLiteral("Device / Media Name"), mediaNameFor(disk));
    text += QLatin1Char('\n');
    // The content line is left out when the scheme is empty.
    if (!disk.scheme.isEmpty())
        text += property(QStringLiteral("Content (IOContent)"), disk.scheme);
    text += property(QStringLiteral("Protocol"), disk.protocol);
    text += QLatin1Char('\n');
    text += property(QStringLiteral("Disk Size"), sizeLineValue(disk.sizeBytes));
    text += QLatin1Char('\n');
    text += property(QStringLiteral("Read-Only Media"), yesNo(disk.readOnly));
    text += QLatin1Char('\n');
    text += property(QStringLiteral("Device Location"),
                     disk.internal ? QStringLiteral("Internal") : QStringLiteral("External"));
    text += property(QStringLiteral("Removable Media"),
                     disk.removable ? QStringLiteral("Removable") : QStringLiteral("Fixed"));
    text += property(QStringLiteral("Ejectable"), yesNo(disk.ejectable));
    text += QLatin1Char('\n');
    // Disk images answer Yes here too, matching their '+' mark in the listing.
    text += property(QStringLiteral("Virtual"), yesNo(disk.isVirtual || disk.diskImage));
    return text;
}
