// The shape of "list" and "info" output, held against recorded macOS output.

#include "readable_size.h"
#include "report_format.h"

#include <QFile>
#include <QtTest>

namespace {

// Reads a recorded output file from the fixtures' recorded folder and splits it into lines. A
// missing or unreadable file gives an empty list, so every containment check against it then fails
// rather than crashing.
QStringList recordedLines(const QString &name)
{
    QFile file(QStringLiteral(TINBROOK_TEST_FIXTURES "/recorded/") + name);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
}

// A line's label is its text up to and including the first colon, trimmed. For example, "   Device
// Node:   /dev/disk2" gives "Device Node:". A line without a colon gives an empty label, which the
// info test skips.
QString labelOf(const QString &line)
{
    const qsizetype colon = line.indexOf(QLatin1Char(':'));
    return colon < 0 ? QString() : line.left(colon + 1).trimmed();
}

// A removable, ejectable, external USB disk. Tests start from it and change only the fields they
// need.
DiskDescription usbStick()
{
    DiskDescription d;
    d.identifier = QStringLiteral("disk2");
    d.devicePath = QStringLiteral("/dev/disk2");
    d.mediaName = QStringLiteral("Innostor");
    d.protocol = QStringLiteral("USB");
    d.sizeBytes = 15806234624;
    d.internal = false;
    d.removable = true;
    d.ejectable = true;
    return d;
}

} // namespace

class ReportFormatTest : public QObject
{
    Q_OBJECT
private slots:
    // Sizes use decimal units and one decimal place, and the rows require rounding to happen
    // before the unit is chosen. So 999950000 bytes is 999.95 MB, which rounds to 1000.0 and is
    // then shown as 1.0 GB, while 999949999 stays 999.9 MB.
    void readableSizes_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("expected");
        QTest::newRow("zero") << qint64(0) << "0 B";
        QTest::newRow("below a kilobyte") << qint64(999) << "999 B";
        QTest::newRow("one kilobyte") << qint64(1000) << "1.0 KB";
        QTest::newRow("64 MiB card") << qint64(67108864) << "67.1 MB";
        QTest::newRow("rounds down below the next unit") << qint64(999949999) << "999.9 MB";
        QTest::newRow("rounding up reaches the next unit") << qint64(999950000) << "1.0 GB";
        QTest::newRow("recorded SD reader") << qint64(4075290624) << "4.1 GB";
        QTest::newRow("recorded USB SSD") << qint64(500107862016) << "500.1 GB";
        QTest::newRow("terabyte disk") << qint64(1000204886016) << "1.0 TB";
    }
    void readableSizes()
    {
        QFETCH(qint64, bytes);
        QFETCH(QString, expected);
        QCOMPARE(readableSize(bytes), expected);
    }

    // 67108864 bytes is exactly 131072 units of 512 bytes, so the count is added. 1000001 is 1953
    // × 512 + 65, so it gets no count.
    void sizeLineCarriesExactCounts()
    {
        QCOMPARE(sizeLineValue(67108864), QStringLiteral("67.1 MB (67108864 Bytes) (exactly 131072 512-Byte-Units)"));
        // No whole number of 512-byte units: no "exactly" claim.
        QCOMPARE(sizeLineValue(1000001), QStringLiteral("1.0 MB (1000001 Bytes)"));
    }

    // Each row built from its pieces must equal the recorded macOS row.
    void partitionRowsMatchRecordedColumns_data()
    {
        // Each row names the recording it must appear in verbatim, so column widths, padding and
        // the mark before the size are checked against real output rather than restated here.
        QTest::addColumn<QString>("recording");
        QTest::addColumn<QStringList>("pieces"); // index, type, name, mark, size, identifier
        QTest::newRow("column heading") << "diskutil-list-1013-apfs-usb-fat32.txt"
                                        << QStringList{"#", "TYPE", "NAME", " ", "SIZE", "IDENTIFIER"};
        QTest::newRow("physical whole disk") << "diskutil-list-1013-apfs-usb-fat32.txt"
                                             << QStringList{"0", "FDisk_partition_scheme", "", "*", "16.1 GB", "disk2"};
        QTest::newRow("FAT32 partition") << "diskutil-list-1013-apfs-usb-fat32.txt"
                                         << QStringList{"1", "Windows_FAT_32", "JERRY", " ", "16.1 GB", "disk2s4"};
        QTest::newRow("disk image whole disk") << "diskutil-list-1011-diskimage-corestorage.txt"
                                               << QStringList{"0", "Apple_partition_scheme", "", "+", "19.8 MB", "disk2"};
        QTest::newRow("name with a blank") << "diskutil-list-1011-diskimage-corestorage.txt"
                                           << QStringList{"1", "Windows_NTFS", "My Passport", " ", "2.0 TB", "disk4s1"};
    }
    void partitionRowsMatchRecordedColumns()
    {
        QFETCH(QString, recording);
        QFETCH(QStringList, pieces);
        // The mark column is a single character (" ", "*" or "+"), so only the first character of
        // the fourth piece is passed. On failure the row that was built is printed, to compare by
        // eye with the recording.
        const QString row = partitionRow(pieces[0], pieces[1], pieces[2], pieces[3].at(0), pieces[4], pieces[5]);
        QVERIFY2(recordedLines(recording).contains(row), qPrintable(row));
    }

    // Every line ours shares a label with must read exactly as recorded.
    void infoLinesMatchRecordedStick_data()
    {
        // Two recordings: one stick that reports removable media, and one that reports fixed
        // media, whose removable and ejectable flags are both false.
        QTest::addColumn<QString>("recording");
        QTest::addColumn<bool>("removable");
        QTest::addColumn<QString>("name");
        QTest::addColumn<qint64>("bytes");
        QTest::newRow("removable stick") << "diskutil-info-usbstick-removable-1013-partial.txt" << true
                                         << "Innostor" << qint64(15806234624);
        QTest::newRow("stick reporting fixed media") << "diskutil-info-usbstick-fixed-1012.txt" << false
                                                     << "Flash Disk" << qint64(4009754624);
    }
    void infoLinesMatchRecordedStick()
    {
        QFETCH(QString, recording);
        QFETCH(bool, removable);
        QFETCH(QString, name);
        QFETCH(qint64, bytes);
        // Removable and ejectable both follow the one removable column; the name and size are
        // replaced so they match the recording.
        DiskDescription disk = usbStick();
        disk.removable = removable;
        disk.ejectable = removable;
        disk.mediaName = name;
        disk.sizeBytes = bytes;

        const QStringList recorded = recordedLines(recording);
        int shared = 0;
        // Each of our lines is compared with the first recorded line that has the same label.
        // Lines without a label, and labels the recording lacks, are skipped, since each side may
        // print fields the other does not.
        for (const QString &line : infoText(disk).split(QLatin1Char('\n'))) {
            const QString label = labelOf(line);
            const auto same = std::find_if(recorded.begin(), recorded.end(),
                                           [&](const QString &r) { return labelOf(r) == label; });
            if (label.isEmpty() || same == recorded.end())
                continue;
            QCOMPARE(line, *same);
            ++shared;
        }
        // Requiring at least eight matched labels keeps the test from passing when no labels line
        // up at all.
        QVERIFY(shared >= 8);
    }

    // The loop-device row also sets internal, yet its header names only the disk image, so the
    // disk-image flag outranks internal and virtual.
    void headerNamesTheKindOfDisk_data()
    {
        QTest::addColumn<bool>("internal");
        QTest::addColumn<bool>("isVirtual");
        QTest::addColumn<bool>("diskImage");
        QTest::addColumn<QString>("header");
        QTest::newRow("USB stick") << false << false << false << "/dev/sdb (external, physical):";
        QTest::newRow("built-in card reader") << true << false << false << "/dev/sdb (internal, physical):";
        QTest::newRow("device mapper") << true << true << false << "/dev/sdb (internal, virtual):";
        QTest::newRow("loop device") << true << false << true << "/dev/sdb (disk image):";
    }
    void headerNamesTheKindOfDisk()
    {
        QFETCH(bool, internal);
        QFETCH(bool, isVirtual);
        QFETCH(bool, diskImage);
        QFETCH(QString, header);
        DiskDescription disk = usbStick();
        disk.devicePath = QStringLiteral("/dev/sdb");
        disk.internal = internal;
        disk.isVirtual = isVirtual;
        disk.diskImage = diskImage;
        // Only the first line of the listing, the disk's header, is compared.
        QCOMPARE(listingText({disk}).section(QLatin1Char('\n'), 0, 0), header);
    }

    // Readers drop a disk for "Virtual" on any detail line but "Virtual:", and
    // take any listing line with "/dev/" for a disk of its own.
    void freeTextCannotMisleadReaders()
    {
        // The media name contains "Virtual" and the partition's fourth field starts with "/dev/";
        // neither may reach the output as written.
        DiskDescription disk = usbStick();
        disk.mediaName = QStringLiteral("AMI Virtual HDisk0");
        disk.partitions.append({1, QStringLiteral("disk2s1"), QStringLiteral("Linux"), QStringLiteral("/dev/x"), 1000});

        const QStringList info = infoText(disk).split(QLatin1Char('\n'));
        for (const QString &line : info) {
            if (!line.contains(QLatin1String("Virtual:")))
                QVERIFY2(line.indexOf(QLatin1String("Virtual")) < 0, qPrintable(line));
        }
        // There must be exactly one "/dev/" in the listing: the one in the disk's own header line.
        QCOMPARE(listingText({disk}).count(QLatin1String("/dev/")), 1);
    }
};

QTEST_GUILESS_MAIN(ReportFormatTest)
#include "tst_report_format.moc"
