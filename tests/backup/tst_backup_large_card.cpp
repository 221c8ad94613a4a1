/*
 * Backs up a sparse card of just over 5 GiB through the window as gzip and as zip, restores each
 * archive onto a fresh card of the same size and checks the bytes match. The test runs only as
 * root and only with room for about three cards. initTestCase builds one shared source card and
 * opens the window once, so both data rows reuse it. Each row clears the bench's recorded prompts
 * and bar values first, because those lists would otherwise carry over from the row before.
 */
#include "card_window_bench.h"

#include <QFile>
#include <QListWidget>
#include <QCheckBox>
#include <QProgressBar>
#include <QRandomGenerator>
#include <QStorageInfo>
#include <QScopeGuard>
#include <QTest>

#include <unistd.h>

// Cards of 8 to 64 GB are the common case: a card over 4 GiB, whose size
// and whose archives' sizes no 32-bit field holds, backed up and restored
// through the window. The card is sparse: data near its start, middle and
// end, holes between.
class TestBackupLargeCard : public QObject
{
    Q_OBJECT

    static constexpr qint64 MiB = 1024 * 1024;
    // 5 * 1024 MiB is 5368709120 bytes; adding 12345 gives 5368721465, which is past 4 GiB and not
    // a multiple of any block size.
    static constexpr qint64 cardSize = 5 * 1024 * MiB + 12345;

    std::unique_ptr<CardWindowBench> bench;
    QString card;

    TTheTinbrook &window() { return *bench->window; }

    // The timeout is 900000 ms, 15 minutes, for each of the backup and the restore.
    void waitForTheEnd() { QTRY_VERIFY_WITH_TIMEOUT(bench->copyEnded(), 900000); }

    // Fills bytes/4 words from a generator seeded with seed, so the same seed always gives the
    // same data; if bytes is not a multiple of 4, the last 1 to 3 bytes stay zero.
    void writeRandom(qint64 offset, qint64 bytes, quint32 seed)
    {
        QFile f(card);
        QVERIFY(f.open(QIODevice::ReadWrite));
        QVERIFY(f.seek(offset));
        // The int cast holds here because no call asks for more than 3 MiB.
        QByteArray chunk(int(bytes), '\0');
        QRandomGenerator(seed).fillRange(reinterpret_cast<quint32 *>(chunk.data()), chunk.size() / 4);
        QCOMPARE(f.write(chunk), bytes);
    }

private slots:
    void initTestCase()
    {
        if (geteuid() != 0)
            QSKIP("the copies run under sudo without a password only as root");
        bench = std::make_unique<CardWindowBench>();
        // The second card is written in full, and one backup is kept at a time.
        if (QStorageInfo(bench->cards.path()).bytesAvailable() < 3 * cardSize)
            QSKIP("not enough room for a second card of 5 GiB");
        bench->addCard(QStringLiteral("big"), cardSize);
        card = bench->card(QStringLiteral("big"));
        writeRandom(0, 2 * MiB, 1);
        // cardSize / 2 - MiB is 2683312156; the 2 MiB written from there ends at 2685409308, past
        // the 2.5 GiB mark at 2684354560.
        writeRandom(cardSize / 2 - MiB, 2 * MiB, 2);  // across the 2.5 GiB mark
        // 4 << 30 is 4294967296, the first offset a 32-bit counter cannot hold.
        writeRandom(qint64(4) << 30, MiB, 3);          // at 4 GiB, where 32 bits wrap
        // Starts at cardSize - 3 MiB, so the chunk ends on the card's last byte, 12345 bytes past
        // the last whole MiB.
        writeRandom(cardSize - 3 * MiB, 3 * MiB, 4);   // to the last byte
        bench->openWindow(bench->settings);
        // Auto-eject is turned off here, before either data row runs.
        window().cbAutoEject->setChecked(false);
    }
    void cleanupTestCase()
    {
        // releaseCopy runs only when a window exists, since a skip in initTestCase can leave the
        // bench empty or without one.
        if (bench && bench->window)
            bench->releaseCopy();
        bench.reset();
    }

    void backupAndRestoreComeBackIdentical_data()
    {
        QTest::addColumn<int>("filterIndex");
        QTest::addColumn<QString>("extension");
        // The first number is the save dialog's filter index, and the string is the extension the
        // backup file gets.
        QTest::newRow("gzip") << 4 << ".gz";
        QTest::newRow("zip") << 3 << ".zip";
    }
    void backupAndRestoreComeBackIdentical()
    {
        QFETCH(int, filterIndex);
        QFETCH(QString, extension);
        bench->prompts.messages.clear();
        bench->barValues.clear();
        bench->backupBarValues.clear();

        QVERIFY(bench->selectCard(QStringLiteral("big")));
        bench->clickBackup(bench->files.filePath(QStringLiteral("large")), filterIndex);
        waitForTheEnd();
        // Only the information box and the compressed-backup success box may show; any error
        // prompt changes this list.
        QCOMPARE(bench->prompts.titles(),
                 (QStringList{"About Backups and SD-Card Sizes ...", "Your Bramblet is Frozen and Shrink wrapped!"}));
        const QString file = bench->files.filePath(QStringLiteral("large") + extension);
        QVERIFY(QFile::exists(file));

        bench->addCard(QStringLiteral("copy"), cardSize);
        // The guard removes the copy card and the archive on every exit, including an early return
        // from a failed check, so the next row has room for its own card and archive.
        auto dropCopy = qScopeGuard([&] { QFile::remove(bench->card(QStringLiteral("copy"))); QFile::remove(file); });
        bench->prompts.messages.clear();
        QVERIFY(bench->selectCard(QStringLiteral("copy")));
        bench->chooseFile(file);
        bench->clickRestore();
        waitForTheEnd();
        QCOMPARE(bench->prompts.titles(), QStringList{"Your Bramblet is ready!"});
        QVERIFY(CardWindowBench::sameBytes(bench->card(QStringLiteral("copy")), card));

        // Every progress value both bars reported must lie in 0..100, and each bar must reach 100
        // at least once.
        for (const QList<int> *bar : {&bench->barValues, &bench->backupBarValues})
            for (int v : *bar)
                QVERIFY2(v >= 0 && v <= 100, qPrintable(QString::number(v)));
        QVERIFY(bench->backupBarValues.contains(100));
        QVERIFY(bench->barValues.contains(100));
    }
};

QTEST_MAIN(TestBackupLargeCard)
#include "tst_backup_large_card.moc"
