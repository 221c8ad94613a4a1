/*
 * Drives whole restores through the real window, on root-only runs. Each test gets a fresh bench
 * with a 64 MiB card and an open window, selects a card, chooses an image or archive, clicks
 * Restore and waits up to three minutes for the copy to end, then checks the shown prompts, the
 * card file, the status line and the progress bar. Long copies are held with SIGSTOP partway so
 * the running window, an abort or a close can be watched, and cleanup releases any held process
 * before the bench goes. Further cases cover the image picker, size warnings, failing copies,
 * shell-special names, a card that fills up and a loop device.
 */
#include "copy_processes.h"
#include "card_window_bench.h"
#include "selectfiledialog.h"
#include "status_line.h"

#include <QCheckBox>
#include <QListWidget>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTest>

#include <csignal>
#include <sys/mount.h>
#include <unistd.h>

// Restores driven through the window as a user would: select the card,
// choose the file, Restore, answer the boxes. The copies are real: our dd
// under the real sudo, 7-Zip, onto simulated cards.
class TestRestoreWindow : public QObject
{
    Q_OBJECT

    std::unique_ptr<CardWindowBench> bench;
    static constexpr qint64 MiB = 1024 * 1024;

    TTheTinbrook &window() { return *bench->window; }
    QStringList titles() const { return bench->prompts.titles(); }

    void waitForTheEnd()
    {
        QTRY_VERIFY_WITH_TIMEOUT(bench->copyEnded(), 180000);
    }

    // The card holds the image and nothing but zeros after it, and kept its size.
    static void verifyCardHolds(const QString &cardPath, const QByteArray &image, qint64 cardSize)
    {
        const QByteArray onCard = CardWindowBench::contentOf(cardPath);
        // The file must keep its size: a copy that grew or shrank the card fails here.
        QCOMPARE(onCard.size(), cardSize);
        QVERIFY(onCard.left(image.size()) == image);
        const QByteArray rest = onCard.mid(image.size());
        // Every byte past the image must be zero, so dd's padding and the card's original zeros
        // both pass.
        QCOMPARE(rest.count('\0'), rest.size());
    }

    void restore(const QString &cardName, const QString &file)
    {
        QVERIFY(bench->selectCard(cardName));
        bench->chooseFile(file);
        bench->clickRestore();
        waitForTheEnd();
    }

private slots:
    void init()
    {
        if (geteuid() != 0)
            QSKIP("the copies run under sudo without a password only as root");
        bench = std::make_unique<CardWindowBench>();
        bench->addCard(QStringLiteral("card1"), 64 * MiB);
        bench->openWindow(bench->settings);
    }
    void cleanup()
    {
        // Wakes every process still held with SIGSTOP, so none stays stopped once the bench and
        // its temporary folders are gone.
        if (bench && bench->window)
            bench->releaseCopy();
        bench.reset();
    }

    void everyFormatEndsWithTheImageOnTheCard_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<bool>("autoEject");
        QTest::newRow("img") << "img" << true;
        QTest::newRow("iso") << "iso" << false;
        // Raw and packed formats alternate auto-eject on and off, so both endings are seen.
        QTest::newRow("zip") << "zip" << true;
        QTest::newRow("7z") << "7z" << false;
        QTest::newRow("gz") << "gz" << true;
    }
    void everyFormatEndsWithTheImageOnTheCard()
    {
        QFETCH(QString, format);
        QFETCH(bool, autoEject);
        // 5 MiB + 4321 = 5,247,201 bytes is no multiple of the 4 MiB dd block, so the last block
        // is a partial one.
        const QString image = bench->makeImage(QStringLiteral("pi.img"), 5 * MiB + 4321, 7);
        const QString source = bench->pack(image, format);
        window().cbAutoEject->setChecked(autoEject);

        restore(QStringLiteral("card1"), source);

        QCOMPARE(titles(), QStringList{"Your Bramblet is ready!"});
        const ScriptedPrompts::Shown &done = bench->prompts.messages.constFirst();
        QCOMPARE(done.icon, PromptIcon::Information);
        QVERIFY(done.text.startsWith(QStringLiteral("Tinbrook finished writing your SD-Card.\n\n")));
        QCOMPARE(done.text.contains(QStringLiteral("unmounted and ejected")), autoEject);
        QCOMPARE(bench->pickerShowings, 0);
        // The bar must have reached 100 during the copy and be back at 0 once it ended.
        QVERIFY(bench->barValues.contains(100));
        QCOMPARE(window().progressDD->value(), 0);
        QCOMPARE(window().pnStatus->text(), plainStatusLine(window().StatusIdle));
        QCOMPARE(window().statusColour(), statusGrey());

        // An ejected card leaves the list and the folder of attached cards.
        const QString cardNow = autoEject ? bench->cards.filePath(QStringLiteral("ejected/card1")) : bench->card(QStringLiteral("card1"));
        verifyCardHolds(cardNow, CardWindowBench::contentOf(image), 64 * MiB);
        // A listing entry made of the card path followed by a blank shows the card is still
        // listed.
        QCOMPARE(bench->entries().join(QLatin1Char('\n')).contains(bench->card(QStringLiteral("card1")) + QLatin1Char(' ')), !autoEject);
    }

    // The copy is held still at 8 MiB so the window is seen while it runs.
    void progressShowsRateAndTimeLeft_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<bool>("estimate");
        QTest::newRow("img") << "img" << false;
        QTest::newRow("gz") << "gz" << true;
    }
    void progressShowsRateAndTimeLeft()
    {
        QFETCH(QString, format);
        QFETCH(bool, estimate);
        bench->addCard(QStringLiteral("big"), 160 * MiB);
        // 16 MiB of random bytes, then zeros; held at 8 of 128 MiB the copy stands at 6.25 %,
        // which is why the bar must lie above 3 and below 100.
        const QString image = bench->makeImage(QStringLiteral("big.img"), 128 * MiB, 3, 16 * MiB);
        const QString source = bench->pack(image, format);
        QVERIFY(bench->selectCard(QStringLiteral("big")));
        bench->chooseFile(source);
        bench->clickRestore();

        const pid_t dd = bench->holdCopyPast(bench->card(QStringLiteral("big")), 8 * MiB);
        QVERIFY2(dd > 0, "the copy ended before it could be held");
        QTRY_VERIFY_WITH_TIMEOUT(!window().btnAbort->isHidden(), 60000);
        // The dd stays stopped otherwise and could never answer the monitor, so no rate would
        // appear.
        bench->releaseOneReport(dd);
        static const QRegularExpression detail(QStringLiteral(
            R"(^      Baking IMG recipe \.\.\. \d+\.\d Mb/s - ETA: (\d+ seconds\.|\d+ min\. \d+ sec\.)( \(Estimate\))?$)"));
        QTRY_VERIFY2_WITH_TIMEOUT(detail.match(window().pnStatus->text()).hasMatch(), qPrintable(window().pnStatus->text()), 60000);
        QCOMPARE(window().pnStatus->text().endsWith(QStringLiteral(" (Estimate)")), estimate);
        QVERIFY(window().progressDD->value() > 3 && window().progressDD->value() < 100);
        QCOMPARE(window().statusColour(), statusRed());

        // Auto-eject is on by default here, so after the copy the card is read from ejected/big.
        bench->releaseCopy();
        waitForTheEnd();
        QCOMPARE(titles(), QStringList{"Your Bramblet is ready!"});
        QVERIFY(window().btnAbort->isHidden());
        verifyCardHolds(bench->cards.filePath(QStringLiteral("ejected/big")), CardWindowBench::contentOf(image), 160 * MiB);
    }

    void pickerOffersEveryEntryAndReturnsTheLastClicked()
    {
        const QString a = bench->makeImage(QStringLiteral("a.img"), 1 * MiB + 1, 11);
        const QString b = bench->makeImage(QStringLiteral("b.IMG"), 2 * MiB + 3, 12);
        bench->makeImage(QStringLiteral("README.txt"), 100, 13);
        const QString zip = bench->files.filePath(QStringLiteral("two.zip"));
        QProcess packer;
        packer.setWorkingDirectory(bench->files.path());
        // Packed with the zip tool from inside the files folder, so the entries carry bare names.
        packer.start(QStringLiteral("zip"), {QStringLiteral("-q"), zip, QStringLiteral("a.img"), QStringLiteral("b.IMG"), QStringLiteral("README.txt")});
        QVERIFY(packer.waitForFinished() && packer.exitCode() == 0);

        QStringList offered;
        QList<bool> ticksAfterSecondClick;
        bench->pickerAnswer = [&] {
            QListWidget *list = fmSelectFile->FileListBox;
            for (int i = 0; i < list->count(); ++i)
                offered << list->item(i)->text();
            // Each click ticks the row and then clicks it, as a user would.
            const auto click = [list](int row) {
                QListWidgetItem *item = list->item(row);
                item->setCheckState(Qt::Checked); // the user ticks it ...
                QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
            };
            click(2); // b.IMG
            click(1); // a.img
            for (int i = 0; i < list->count(); ++i)
                ticksAfterSecondClick << (list->item(i)->checkState() == Qt::Checked);
            // After clicking b then a, only a stays ticked, so a click leaves one row ticked; this
            // third click makes b the choice.
            click(2);
            fmSelectFile->btnOK->click();
        };
        restore(QStringLiteral("card1"), zip);

        QCOMPARE(bench->pickerShowings, 1);
        // The picker lists README first and gives sizes in bytes: 1 MiB + 1 = 1,048,577 and 2 MiB
        // + 3 = 2,097,155.
        QCOMPARE(offered, (QStringList{"README.txt  (100 bytes)", "a.img  (1048577 bytes)", "b.IMG  (2097155 bytes)"}));
        QCOMPARE(ticksAfterSecondClick, (QList<bool>{false, true, false}));
        QCOMPARE(titles(), QStringList{"Your Bramblet is ready!"});
        // The card holds b, the last row clicked, not a.
        verifyCardHolds(bench->cards.filePath(QStringLiteral("ejected/card1")), CardWindowBench::contentOf(b), 64 * MiB);
        Q_UNUSED(a);

        // Cancel in the picker chooses nothing.
        bench->prompts.messages.clear();
        bench->addCard(QStringLiteral("card2"), 64 * MiB);
        bench->pickerAnswer = [] { fmSelectFile->btnCancel->click(); };
        restore(QStringLiteral("card2"), zip);
        QCOMPARE(titles(), QStringList{"Tinbrook - No valid IMG in Archive"});
        // All 67,108,864 bytes still zero: nothing reached card2.
        QCOMPARE(CardWindowBench::contentOf(bench->card(QStringLiteral("card2"))).count('\0'), 64 * MiB);
    }

    void abortEndsCancelledWithNothingLeftRunning()
    {
        // A dd that this window did not start must never be signalled or killed.
        QProcess stranger;
        // Started from the same dd program the window uses, writing to /dev/null until the guard
        // below kills it.
        stranger.start(bench->settings.dd, {QStringLiteral("bs=4m"), QStringLiteral("of=/dev/null")});
        QVERIFY(stranger.waitForStarted());
        // The guard ends the stranger even when a check fails early.
        auto endStranger = qScopeGuard([&] { stranger.kill(); stranger.waitForFinished(); });

        bench->addCard(QStringLiteral("big"), 160 * MiB);
        // The name holds a leading dash, "sudo", an ampersand, a command substitution, quotes and
        // a non-ASCII letter, all of which must reach dd as one plain path.
        const QString image = bench->makeImage(QStringLiteral("-sudo & $(x) 'ü'.img"), 128 * MiB, 5, 16 * MiB);
        QVERIFY(bench->selectCard(QStringLiteral("big")));
        bench->chooseFile(image);
        bench->clickRestore();
        const pid_t dd = bench->holdCopyPast(bench->card(QStringLiteral("big")), 4 * MiB);
        QVERIFY2(dd > 0, "the copy ended before it could be held");
        QTRY_VERIFY_WITH_TIMEOUT(!window().btnAbort->isHidden(), 60000);
        // Taken while dd is held, so it lists every process the abort must end.
        const QList<pid_t> pipeline = bench->pipelineProcesses();
        QVERIFY(pipeline.contains(dd));

        // The abort waits for the pipeline to wind down once dd is killed.
        bench->releaseOnceGone(dd);
        // Abort is clicked while dd is still stopped; releaseCopy after it keeps waking the held
        // processes so they can act on the abort.
        window().btnAbort->click();
        bench->releaseCopy();
        waitForTheEnd();

        QCOMPARE(titles(), QStringList{"Your Bramblet creation was cancelled!"});
        QCOMPARE(bench->prompts.messages.constFirst().text,
                 QStringLiteral("Tinbrook did NOT finished writing your SD-Card.\n\n"
                                "The file structure on your SD-Card or USB drive might be corrupted ..."));
        // Every process of the pipeline must be gone, polled for up to a minute.
        QTRY_VERIFY_WITH_TIMEOUT(bench->allGone(pipeline), 60000);
        QCOMPARE(window().progressDD->value(), 0);
        QVERIFY(window().btnAbort->isHidden());
        // The card stays listed: a cancelled restore ejects nothing.
        QVERIFY(bench->selectCard(QStringLiteral("big")));

        QCOMPARE(stranger.state(), QProcess::Running);
        // Running still and silent on standard error, the stranger shows that nothing from the
        // abort reached it.
        QVERIFY(stranger.readAllStandardError().isEmpty());
        // Closing the window with no copy of its own leaves the stranger alone.
        window().close();
        QCOMPARE(stranger.state(), QProcess::Running);
        QVERIFY(stranger.readAllStandardError().isEmpty());
    }

    void closingDuringACopyStopsItAndCloses()
    {
        bench->addCard(QStringLiteral("big"), 160 * MiB);
        const QString image = bench->makeImage(QStringLiteral("sudoku.img"), 128 * MiB, 6, 16 * MiB);
        // A gz source, so the pipeline runs 7za as well as dd.
        const QString archive = bench->pack(image, QStringLiteral("gz"));
        QVERIFY(bench->selectCard(QStringLiteral("big")));
        bench->chooseFile(archive);
        bench->clickRestore();
        const pid_t dd = bench->holdCopyPast(bench->card(QStringLiteral("big")), 4 * MiB);
        QVERIFY(dd > 0);
        QTRY_VERIFY_WITH_TIMEOUT(!window().btnAbort->isHidden(), 60000);
        const QList<pid_t> pipeline = bench->pipelineProcesses();

        bench->releaseOnceGone(dd);
        // close() returns true: the window accepts closing while the copy runs.
        QVERIFY(window().close());
        bench->releaseCopy();
        QTRY_VERIFY_WITH_TIMEOUT(bench->allGone(pipeline), 60000);
        QVERIFY(window().IsCancelled);
        // Cancelled and no box shown: closing ends the copy without any message.
        QVERIFY(bench->prompts.messages.isEmpty());
    }

    // Every fault ends in an error message that names what went wrong; none
    // ends in "is ready!".
    void faultsEndInAnErrorMessage_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("says");
        QTest::newRow("damaged zip") << "damaged zip" << "ERROR";
        QTest::newRow("truncated gz") << "truncated gz" << "ERROR";
        QTest::newRow("image a block larger than the card") << "block larger" << "No space left on device";
        QTest::newRow("image a byte larger than the card") << "byte larger" << "No space left on device";
        // An empty text to look for leaves only the error icon to check; this row reopens the
        // window with a 7za path that does not exist.
        QTest::newRow("7za missing") << "no 7za" << "";
    }
    void faultsEndInAnErrorMessage()
    {
        QFETCH(QString, fault);
        QFETCH(QString, says);
        // A card whose size is no multiple of the 4 MiB block.
        const qint64 cardSize = 10 * MiB + 1536;
        bench->addCard(QStringLiteral("odd"), cardSize);
        QString source;
        if (fault == QLatin1String("damaged zip")) {
            source = bench->pack(bench->makeImage(QStringLiteral("d.img"), 3 * MiB, 21), QStringLiteral("zip"));
            QFile f(source);
            QVERIFY(f.open(QIODevice::ReadWrite));
            f.seek(MiB);
            // 64 filler bytes written at 1 MiB spoil the compressed data inside the zip.
            f.write(QByteArray(64, '\x5a'));
        } else if (fault == QLatin1String("truncated gz")) {
            source = bench->pack(bench->makeImage(QStringLiteral("t.img"), 3 * MiB, 22), QStringLiteral("gz"));
            // Cut to 1 MiB, the gz stream ends early.
            QVERIFY(QFile(source).resize(MiB));
        } else if (fault == QLatin1String("block larger")) {
            // One row goes over by a whole block, the next by a single byte, so both a full and a
            // partial last block meet a full card.
            source = bench->makeImage(QStringLiteral("l.img"), cardSize + 4 * MiB, 23);
        } else if (fault == QLatin1String("byte larger")) {
            source = bench->makeImage(QStringLiteral("b.img"), cardSize + 1, 24);
        } else {
            PlatformSettings without = bench->settings;
            without.sevenZip = bench->files.filePath(QStringLiteral("missing/7za"));
            // A new window with these settings takes the place of the bench's one.
            bench->openWindow(without);
            source = bench->pack(bench->makeImage(QStringLiteral("m.img"), MiB, 25), QStringLiteral("zip"));
        }

        restore(QStringLiteral("odd"), source);

        QVERIFY2(!titles().contains(QStringLiteral("Your Bramblet is ready!")), qPrintable(titles().join(" / ")));
        // The last message is read because a size warning may come before the error.
        const ScriptedPrompts::Shown &last = bench->prompts.messages.constLast();
        QCOMPARE(last.icon, PromptIcon::Error);
        QVERIFY2(last.text.contains(says), qPrintable(last.text));
        // Nothing was ejected, and the window is idle.
        QVERIFY(QFile::exists(bench->card(QStringLiteral("odd"))));
        QCOMPARE(window().progressDD->value(), 0);
        QCOMPARE(window().pnStatus->text(), plainStatusLine(window().StatusIdle));
    }

    // dd pads its last block; what does not fit on the card is no loss.
    void anImageExactlyTheCardsSizeIsReady()
    {
        const qint64 cardSize = 10 * MiB + 1536;
        bench->addCard(QStringLiteral("odd"), cardSize);
        // An image of exactly 10,487,296 bytes: dd pads its last block beyond the card's end, yet
        // the restore ends ready and the whole card equals the image.
        const QString image = bench->makeImage(QStringLiteral("exact.img"), cardSize, 31);
        restore(QStringLiteral("odd"), image);
        QCOMPARE(titles(), QStringList{"Your Bramblet is ready!"});
        QCOMPARE(CardWindowBench::contentOf(bench->cards.filePath(QStringLiteral("ejected/odd"))), CardWindowBench::contentOf(image));

        // The same through an archive, whose listed size is only a hint.
        bench->prompts.messages.clear();
        bench->addCard(QStringLiteral("odd2"), cardSize);
        restore(QStringLiteral("odd2"), bench->pack(image, QStringLiteral("7z")));
        QCOMPARE(titles(), QStringList{"Your Bramblet is ready!"});
        QCOMPARE(CardWindowBench::contentOf(bench->cards.filePath(QStringLiteral("ejected/odd2"))), CardWindowBench::contentOf(image));
    }

    void theSizeWarningCanBeDeclined()
    {
        const qint64 cardSize = 10 * MiB + 1536;
        bench->addCard(QStringLiteral("odd"), cardSize);
        const QString image = bench->makeImage(QStringLiteral("big.img"), cardSize + 1, 41);
        // The queued Cancel answers the size warning.
        bench->prompts.answers.enqueue(PromptButton::Cancel);
        restore(QStringLiteral("odd"), image);
        QCOMPARE(titles(), QStringList{"File might be too large ... !"});
        QCOMPARE(bench->prompts.messages.constFirst().text,
                 QStringLiteral("The file you selected is possibly too large for the Storage Device you selected.\n\n"
                                "IMG File size  :10,487,297 bytes\nStorage device size :10,487,296 bytes\n\n"
                                "Do you want to continue?"));
        QCOMPARE(bench->prompts.messages.constFirst().buttons, (QList<PromptButton>{PromptButton::Ok, PromptButton::Cancel}));
        // Still all zeros and no process started: declining stops the restore before any copy.
        QCOMPARE(CardWindowBench::contentOf(bench->card(QStringLiteral("odd"))).count('\0'), cardSize);
        QCOMPARE(window().mainProcess->state(), QProcess::NotRunning);
    }

    // A card that fills up part-way: its folder is a tmpfs smaller than the card.
    void aCardThatRefusesWritesMidCopy()
    {
        QTemporaryDir tight;
        QDir(tight.path()).mkpath(QStringLiteral("dev"));
        const QByteArray target = tight.filePath(QStringLiteral("dev")).toUtf8();
        // An 8 MiB tmpfs over tight/dev; the 64 MiB card file made there is sparse, so writes fail
        // after about 8 MiB.
        if (::mount("tmpfs", target.constData(), "tmpfs", 0, "size=8m") != 0)
            QSKIP("mounting a small tmpfs is not allowed here");
        auto unmount = qScopeGuard([&] { ::umount2(target.constData(), MNT_DETACH); });
        // Points the simulated disks at the tight folder, so the rescan lists only flaky.
        qputenv("TINBROOK_SIMULATED_DISKS", tight.path().toUtf8());
        QFile card(tight.filePath(QStringLiteral("dev/flaky")));
        QVERIFY(card.open(QIODevice::WriteOnly) && card.resize(64 * MiB));
        card.close();

        window().btnDetectSDCardsClick();
        QCOMPARE(window().lbDrives->count(), 1);
        window().lbDrives->setCurrentRow(0);
        bench->chooseFile(bench->makeImage(QStringLiteral("twenty.img"), 20 * MiB, 51));
        bench->clickRestore();
        waitForTheEnd();

        QCOMPARE(titles(), QStringList{"Your Bramblet could not be created!"});
        const QString text = bench->prompts.messages.constFirst().text;
        QVERIFY2(text.contains(QStringLiteral("No space left on device")), qPrintable(text));
        // The message names the total: 20 MiB is 20,971,520 bytes.
        QVERIFY2(text.contains(QStringLiteral(" of 20,971,520")), qPrintable(text));
        QVERIFY(QFile::exists(tight.filePath(QStringLiteral("dev/flaky"))));
    }

    void namesTheShellMustNotRead_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("blanks") << "my pi image.img";
        QTest::newRow("ampersand, parentheses") << "Pi & Co (copy).img";
        QTest::newRow("quotes") << "it's \"quoted\" `x`.img";
        // A shell that evaluated this name would create a file named pwned in the current folder,
        // which the test looks for afterwards.
        QTest::newRow("dollar") << "$HOME $(touch pwned).img";
        QTest::newRow("leading dash") << "-rf.img";
        QTest::newRow("sudo inside") << "sudoku.img";
        QTest::newRow("non-ASCII") << "Bäckerei ñ 日本.img";
        QTest::newRow("archive, dash and blank") << "-odd name.zip";
        QTest::newRow("archive, semicolon") << "a;b|c.7z";
    }
    void namesTheShellMustNotRead()
    {
        QFETCH(QString, name);
        const QString image = bench->makeImage(QStringLiteral("inner.img"), MiB + 7, 61);
        QString source = bench->files.filePath(name);
        if (name.endsWith(QLatin1String(".zip")) || name.endsWith(QLatin1String(".7z")))
            QVERIFY(QFile::rename(bench->pack(image, name.section(QLatin1Char('.'), -1)), source));
        else
            QVERIFY(QFile::copy(image, source));
        // The current folder is the files folder, where the check for pwned looks.
        QDir::setCurrent(bench->files.path());

        restore(QStringLiteral("card1"), source);

        QCOMPARE(titles(), QStringList{"Your Bramblet is ready!"});
        verifyCardHolds(bench->cards.filePath(QStringLiteral("ejected/card1")), CardWindowBench::contentOf(image), 64 * MiB);
        QVERIFY(!QFile::exists(bench->files.filePath(QStringLiteral("pwned"))));
    }

    void nothingHappensWithoutACardOrWhileACopyRuns()
    {
        window().btnDetectSDCardsClick();
        // After the rescan no card is selected, so Restore shows nothing and starts nothing.
        window().btnWriteIMG->click();
        QVERIFY(bench->prompts.messages.isEmpty());
        QCOMPARE(window().mainProcess->state(), QProcess::NotRunning);

        // A missing file is said so, and nothing is started.
        bench->chooseFile(bench->files.filePath(QStringLiteral("gone.img")));
        QVERIFY(bench->selectCard(QStringLiteral("card1")));
        bench->clickRestore();
        QCOMPARE(titles(), QStringList{"Input IMG, ISO or IMG Archive file does not exist ..."});
        QCOMPARE(window().mainProcess->state(), QProcess::NotRunning);
        // No end of a copy was requested, as none was started.
        QCOMPARE(bench->endRequests, 0);

        // While a copy runs, a second click does nothing.
        bench->prompts.messages.clear();
        bench->addCard(QStringLiteral("big"), 160 * MiB);
        QVERIFY(bench->selectCard(QStringLiteral("big")));
        // 128 MiB with 4 MiB random, held as soon as its first byte is on the card.
        bench->chooseFile(bench->makeImage(QStringLiteral("big.img"), 128 * MiB, 71, 4 * MiB));
        bench->clickRestore();
        QVERIFY(bench->holdCopyPast(bench->card(QStringLiteral("big")), 1) > 0);
        const qint64 running = window().mainProcess->processId();
        window().btnWriteIMG->click();
        window().btnSelectIMGFile->click();
        // The same process id: neither button restarted or replaced the running copy.
        QCOMPARE(window().mainProcess->processId(), running);
        QVERIFY(bench->prompts.messages.isEmpty());
        bench->releaseCopy();
        waitForTheEnd();
        QCOMPARE(titles(), QStringList{"Your Bramblet is ready!"});
    }

    // Our dd and disk utility on a real block device, where the machine allows it.
    void restoreOntoALoopDevice()
    {
        QTemporaryDir scratch;
        const QString backing = scratch.filePath(QStringLiteral("loop.img"));
        QFile(backing).open(QIODevice::WriteOnly);
        QVERIFY(QFile(backing).resize(32 * MiB));
        QProcess losetup;
        losetup.start(QStringLiteral("losetup"), {QStringLiteral("-f"), QStringLiteral("--show"), backing});
        if (!losetup.waitForFinished() || losetup.exitCode() != 0)
            QSKIP("losetup is not allowed here");
        // losetup -f --show prints the device it attached, such as /dev/loop0.
        const QString loop = QString::fromUtf8(losetup.readAllStandardOutput()).trimmed();
        auto detach = qScopeGuard([&] { QProcess::execute(QStringLiteral("losetup"), {QStringLiteral("-d"), loop}); });

        // Without the variable the window works on real devices.
        qunsetenv("TINBROOK_SIMULATED_DISKS");
        // 32 MiB is 33,554,432 bytes, listed as 33.6MB in the list's own format.
        window().lbDrives->addItem(loop + QStringLiteral(" (33.6MB Loop)"));
        window().lbDrives->setCurrentRow(window().lbDrives->count() - 1);
        // Auto-eject off keeps the loop device attached for the comparison.
        window().cbAutoEject->setChecked(false);
        const QString image = bench->makeImage(QStringLiteral("loop.img"), 9 * MiB + 999, 81);
        bench->chooseFile(bench->pack(image, QStringLiteral("gz")));
        bench->clickRestore();
        waitForTheEnd();

        QCOMPARE(titles(), QStringList{"Your Bramblet is ready!"});
        QProcess cmp;
        // Only the image's 9 MiB + 999 = 9,438,183 bytes are compared; past them the device holds
        // dd's padding and the backing file's zeros.
        cmp.start(QStringLiteral("cmp"), {QStringLiteral("-n"), QString::number(9 * MiB + 999), image, loop});
        QVERIFY(cmp.waitForFinished() && cmp.exitCode() == 0);
    }
};

// QTEST_MAIN builds the application object the window needs.
QTEST_MAIN(TestRestoreWindow)
#include "tst_restore_window.moc"
