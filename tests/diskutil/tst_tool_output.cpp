// Reading what sfdisk and blkid say about a disk's contents. The JSON files in
// data/ are sfdisk 2.38.1 output for card images made with it.

#include "partition_types.h"
#include "probe_output.h"

#include <QFile>
#include <QtTest>

namespace {

// Finds the fixture under data/ with QFINDTESTDATA and returns its bytes, or an empty array when
// it cannot be opened; parseSfdiskJson rejects an empty array, so a missing fixture fails at
// QVERIFY(table).
QByteArray dataFile(const QString &name)
{
    QFile file(QFINDTESTDATA(QStringLiteral("data/") + name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class ToolOutputTest : public QObject
{
    Q_OBJECT
private slots:
    void sfdiskTables_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QList<qint64>>("numberStartSize"); // three values per partition
        // MBR types are given the way sfdisk prints them, a bare hex id such as c; GPT types are
        // given as upper-case GUIDs.
        QTest::addColumn<QStringList>("types");
        QTest::newRow("MBR with one FAT32 partition") << "sfdisk-json-dos-fat32.json" << "dos"
                                                      << QList<qint64>{1, 2048, 129024} << QStringList{"c"};
        // The triples sit end to end: here the second partition starts at 34816, which is 2048 +
        // 32768, right after the first.
        QTest::newRow("GPT with EFI and Linux partitions")
            << "sfdisk-json-gpt-efi-linux.json" << "gpt" << QList<qint64>{1, 2048, 32768, 2, 34816, 94208}
            << QStringList{"C12A7328-F81F-11D2-BA4B-00A0C93EC93B", "0FC63DAF-8483-4772-8E79-3D69D8477DE4"};
    }
    void sfdiskTables()
    {
        QFETCH(QString, file);
        QFETCH(QString, label);
        QFETCH(QList<qint64>, numberStartSize);
        QFETCH(QStringList, types);
        const std::optional<PartitionTable> table = parseSfdiskJson(dataFile(file));
        QVERIFY(table);
        QCOMPARE(table->label, label);
        // Both fixtures use 512-byte sectors, so this is checked for every row rather than given
        // as a column.
        QCOMPARE(table->sectorSize, 512);
        // Comparing the counts first keeps the indexing below in range, since the loop runs once
        // per entry in types.
        QCOMPARE(table->partitions.size(), types.size());
        for (qsizetype i = 0; i < types.size(); ++i) {
            const TablePartition &part = table->partitions[i];
            // Partition i owns items 3i to 3i+2 of the flat list; for i = 1 that is {2, 34816,
            // 94208}.
            QCOMPARE((QList<qint64>{part.number, part.startSector, part.sizeSectors}), numberStartSize.mid(i * 3, 3));
            QCOMPARE(part.type, types[i]);
        }
    }

    void noTableIsNothing()
    {
        // sfdisk prints nothing on standard output for a blank card.
        QVERIFY(!parseSfdiskJson(QByteArray()));
        // A JSON object with no partition table in it gives no table either.
        QVERIFY(!parseSfdiskJson("{}"));
    }

    void typeNames_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("name");
        // MBR ids are read as hex with or without a 0x prefix or a leading zero, so c, 0xc and
        // 0x0b all resolve; ids and GUIDs with no known name come back exactly as given.
        QTest::newRow("sfdisk's FAT32 LBA") << "c" << "Windows_FAT_32";
        QTest::newRow("udev's FAT32 LBA") << "0xc" << "Windows_FAT_32";
        QTest::newRow("two-digit id") << "0x0b" << "Windows_FAT_32";
        QTest::newRow("Linux") << "83" << "Linux";
        QTest::newRow("unknown MBR id") << "0xda" << "0xda";
        // GUIDs match whatever their letter case.
        QTest::newRow("GPT EFI, upper case") << "C12A7328-F81F-11D2-BA4B-00A0C93EC93B" << "EFI";
        QTest::newRow("GPT Linux, lower case") << "0fc63daf-8483-4772-8e79-3d69d8477de4" << "Linux Filesystem";
        QTest::newRow("unknown GPT type") << "11111111-2222-3333-4444-555555555555"
                                          << "11111111-2222-3333-4444-555555555555";
    }
    void typeNames()
    {
        QFETCH(QString, type);
        QFETCH(QString, name);
        QCOMPARE(partitionTypeName(type), name);
    }

    void keyValueLines()
    {
        // The comment line, blank line, line without = and line with an empty key are all dropped;
        // keys and values are trimmed, so the trailing blank after the media name goes.
        const QHash<QString, QString> pairs = parseKeyValueLines(
            "# card settings\nmedia-name = Kingston Reader \n\nread-only=yes\nbroken line\n=no key\n");
        QCOMPARE(pairs.value("media-name"), QStringLiteral("Kingston Reader"));
        QCOMPARE(pairs.value("read-only"), QStringLiteral("yes"));
        QCOMPARE(pairs.size(), 2);
    }

    void udevRecordLabels()
    {
        // Only E: lines become entries, keyed by the text between E: and =; the S: symlink line is
        // skipped.
        const QHash<QString, QString> record = parseUdevRecord(
            "S:disk/by-label/MY\\x20CARD\nE:ID_FS_LABEL=MY_CARD\nE:ID_FS_LABEL_ENC=MY\\x20CARD\\x2fA\n");
        QCOMPARE(record.size(), 2);
        // Each \xHH escape becomes one character: \x20 a space and \x2f a slash.
        QCOMPARE(decodeHexEscapes(record.value("ID_FS_LABEL_ENC")), QStringLiteral("MY CARD/A"));
        // An escape cut short at the end, with one hex digit, stays as literal text.
        QCOMPARE(decodeHexEscapes(QStringLiteral("trailing\\x2")), QStringLiteral("trailing\\x2"));
    }
};

QTEST_GUILESS_MAIN(ToolOutputTest)
#include "tst_tool_output.moc"
