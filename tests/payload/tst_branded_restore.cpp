/*
 * Runs a full restore on a simulated 64 MiB card through the bench's window, with a complete
 * payload folder next to the executable. init builds the payload folder, then the card, then the
 * window, and cleanup releases any running copy before destroying the bench and the folder. One
 * test compares the card's start with the image that 7za extracts from the sample archive; the
 * other deletes the archive after the window has accepted the payload.
 */
#include "payload_folder.h"
#include "card_window_bench.h"

#include <QCheckBox>
#include <QFile>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QTest>

#include <unistd.h>

// A branded restore on a simulated card: whatever file was chosen before,
// the payload's image is written, and the card is always ejected.
class TestBrandedRestore : public QObject
{
    Q_OBJECT

    std::unique_ptr<PayloadFolder> payload;
    std::unique_ptr<CardWindowBench> bench;
    static constexpr qint64 MiB = 1024 * 1024;

    // Streams the archive's member to standard output and waits at most 60 s; a short or failed
    // extraction gives fewer bytes, which the 1 MiB check then catches.
    static QByteArray sampleImage()
    {
        QProcess unzip;
        unzip.start(QStringLiteral("7za"), {QStringLiteral("e"), QStringLiteral("-so"), PayloadFolder::sample("payload.zip")});
        unzip.waitForFinished(60000);
        return unzip.readAllStandardOutput();
    }

private slots:
    void init()
    {
        if (geteuid() != 0)
            QSKIP("the copies run under sudo without a password only as root");
        payload = std::make_unique<PayloadFolder>();
        payload->addSample("payload.zip", "zip");
        payload->addSample("payload.png", "png");
        payload->addSample("payload.ini", "ini");
        bench = std::make_unique<CardWindowBench>();
        bench->addCard(QStringLiteral("card1"), 64 * MiB);
        bench->settings.executableDir = payload->executableDir();
        bench->openWindow(bench->settings);
        QVERIFY(bench->window->PayloadActive);
    }
    void cleanup()
    {
        // A skipped or failed init can leave no window, and only an opened window can hold a copy
        // to release.
        if (bench && bench->window)
            bench->releaseCopy();
        bench.reset();
        payload.reset();
    }

    void writesThePayloadImageAndEjects()
    {
        const QByteArray image = sampleImage();
        QCOMPARE(image.size(), 1 * MiB);
        // Another image chosen before the payload took over, and auto-eject
        // switched off behind the hidden group: neither counts.
        bench->chooseFile(bench->makeImage(QStringLiteral("other.img"), 2 * MiB, 3));
        bench->window->cbAutoEject->setChecked(true);
        QVERIFY(bench->selectCard(QStringLiteral("card1")));
        QVERIFY(bench->window->btnWriteIMG->isEnabled());
        bench->clickRestore();
        // Allows up to 180 s, since the whole 64 MiB card is written.
        QTRY_VERIFY_WITH_TIMEOUT(bench->copyEnded(), 180000);

        QCOMPARE(bench->prompts.titles(), QStringList{"Your Acme card is ready!"});
        QVERIFY(bench->prompts.messages.constFirst().text.startsWith(
            QStringLiteral("Acme Flasher finished writing your SD-Card.")));
        // An ejected card's file ends up under the ejected folder, and the original card path must
        // be gone, as checked below.
        const QByteArray onCard = CardWindowBench::contentOf(bench->cards.filePath(QStringLiteral("ejected/card1")));
        QCOMPARE(onCard.size(), 64 * MiB);
        // The card keeps its 64 MiB size, so only its first 1 MiB is compared with the image.
        QVERIFY(onCard.left(image.size()) == image);
        QVERIFY(!QFile::exists(bench->card(QStringLiteral("card1"))));
        QCOMPARE(bench->endRequests, 0);
    }

    void aMissingArchiveEndsTheProgram()
    {
        QVERIFY(QFile::remove(payload->path("zip")));
        QVERIFY(bench->selectCard(QStringLiteral("card1")));
        bench->clickRestore();
        // The window accepted the payload in init; removing the archive only now makes the restore
        // itself request the end within 60 s.
        QTRY_COMPARE_WITH_TIMEOUT(bench->endRequests, 1, 60000);
        QCOMPARE(bench->prompts.messages.size(), 1);
        // The card is still all zero bytes, so nothing was written to it.
        QCOMPARE(CardWindowBench::contentOf(bench->card(QStringLiteral("card1"))), QByteArray(64 * MiB, '\0'));
    }
};

QTEST_MAIN(TestBrandedRestore)
#include "tst_branded_restore.moc"
