/*
 * Drives real backups through the window and checks each outcome. Each test gets a fresh bench and
 * window with a sudo password set, and each backup runs on a simulated card file. The bench
 * scripts the prompts: queued file names, filter indexes and button answers are used in order as
 * the window asks. It also records every message, dialog, clipboard text and bar value. Copies
 * that must be watched mid-way are held with holdCopyPast and let go with releaseCopy. Each test
 * then checks the titles shown, the files left in the folder, the bytes restored or unpacked, and
 * that the window is idle again.
 */
#include "card_window_bench.h"
#include "copy_processes.h"
#include "status_line.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTest>

#include <sys/mount.h>
#include <unistd.h>

// Backups driven through the window as a user would: select the card, click
// Backup, read the information box, save under a name and format. The copies
// are real: our dd under the real sudo, 7-Zip and zip, from simulated cards.
class TestBackupWindow : public QObject
{
    Q_OBJECT

    std::unique_ptr<CardWindowBench> bench;
    // Used to build the card sizes and the offsets where holds happen.
    static constexpr qint64 MiB = 1024 * 1024;
    // The password holds a blank, single quotes and a dollar sign, so the password must reach sudo
    // intact, and the clipboard check can search for it as plain text.
    const QString password = QStringLiteral("pass word 'x' $y");

    TTheTinbrook &window() { return *bench->window; }
    QStringList titles() const { return bench->prompts.titles(); }
    // Returns an empty string when no prompt has been shown yet.
    QString lastTitle() const { return titles().isEmpty() ? QString() : titles().constLast(); }

    // The limit is 180000 ms, 3 minutes.
    void waitForTheEnd() { QTRY_VERIFY_WITH_TIMEOUT(bench->copyEnded(), 180000); }

    // Random bytes from seed at offset, in the card's middle of nowhere.
    void writeRandom(const QString &path, qint64 offset, qint64 bytes, quint32 seed)
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadWrite));
        QVERIFY(f.seek(offset));
        QByteArray chunk(int(bytes), '\0');
        // Only bytes/4 whole words are filled; every size used here is a multiple of 4.
        QRandomGenerator(seed).fillRange(reinterpret_cast<quint32 *>(chunk.data()), chunk.size() / 4);
        QCOMPARE(f.write(chunk), bytes);
    }

    // A card with data at its start, middle and end, zeros between.
    QString makeCard(const QString &name, qint64 size, quint32 seed)
    {
        // For 12 MiB + 1536 bytes, data goes at 0 (1 MiB), at size/2 = 6 MiB + 768 (256 KiB) and
        // at size - 64 KiB up to the last byte.
        bench->addCard(name, size);
        const QString path = bench->card(name);
        writeRandom(path, 0, MiB, seed);
        // The seeds differ for each region, so a region copied to the wrong offset does not match.
        writeRandom(path, size / 2, 256 * 1024, seed + 1);
        writeRandom(path, size - 64 * 1024, 64 * 1024, seed + 2);
        return path;
    }

    void backup(const QString &cardName, const QString &target, int filterIndex)
    {
        QVERIFY(bench->selectCard(cardName));
        bench->clickBackup(target, filterIndex);
        waitForTheEnd();
    }

    // Compressed files are unpacked to standard output by the matching tool and compared with the
    // card; img, iso and any other index compare the file directly.
    static bool unpacksTo(const QString &file, int filterIndex, const QString &card)
    {
        switch (filterIndex) {
        case 2: return CardWindowBench::unpacksTo(QStringLiteral("7za"), {QStringLiteral("x"), QStringLiteral("-so"), file}, card);
        case 3: return CardWindowBench::unpacksTo(QStringLiteral("unzip"), {QStringLiteral("-p"), file}, card);
        // The "--" stops gzip reading option flags, so a file name that begins with a dash is
        // still taken as a file.
        case 4: return CardWindowBench::unpacksTo(QStringLiteral("gzip"), {QStringLiteral("-dc"), QStringLiteral("--"), file}, card);
        default: return CardWindowBench::sameBytes(file, card);
        }
    }

    static QStringList zipEntries(const QString &zip)
    {
        QProcess unzip;
        // -Z1 lists one entry name per line and nothing else; empty pieces after splitting are
        // dropped.
        unzip.start(QStringLiteral("unzip"), {QStringLiteral("-Z1"), zip});
        unzip.waitForFinished(-1);
        return QString::fromUtf8(unzip.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    // The window is idle again after a backup, whatever its end.
    void verifyIdle()
    {
        // After any end, the bar is 0, the status line is idle, the animation is hidden and the
        // device size is 0.
        QCOMPARE(window().progressBackup->value(), 0);
        QCOMPARE(window().pnStatus->text(), plainStatusLine(window().StatusIdle));
        QVERIFY(window().AnimationImage->isHidden());
        QCOMPARE(window().DeviceSize, qint64(0));
        // The process has stopped, the timer is off and Abort is hidden, so no late report can
        // change the window.
        QCOMPARE(window().mainProcess->state(), QProcess::NotRunning);
        QVERIFY(!window().backupTimer->isActive());
        QVERIFY(window().btnAbort->isHidden());
        for (int v : std::as_const(bench->backupBarValues))
            QVERIFY2(v >= 0 && v <= 100, qPrintable(QString::number(v)));
    }

private slots:
    void init()
    {
        // The tests skip unless run as root, since the copies use sudo without a password only
        // then.
        if (geteuid() != 0)
            QSKIP("the copies run under sudo without a password only as root");
        bench = std::make_unique<CardWindowBench>();
        bench->openWindow(bench->settings);
        // Set before any backup so the command can pass it to sudo -S on standard input.
        window().SudoPassword = password;
    }
    void cleanup()
    {
        if (bench && bench->window)
            bench->releaseCopy();
        bench.reset();
    }

    void everyFormatFreezesTheCardAndComesBack_data()
    {
        QTest::addColumn<int>("filterIndex");
        QTest::addColumn<QString>("extension");
        QTest::addColumn<QString>("title");
        QTest::newRow("img") << 1 << ".img" << "Your Bramblet is Frozen!";
        QTest::newRow("7z") << 2 << ".7z" << "Your Bramblet is Frozen and Shrink wrapped!";
        QTest::newRow("zip") << 3 << ".zip" << "Your Bramblet is Frozen and Shrink wrapped!";
        QTest::newRow("gzip") << 4 << ".gz" << "Your Bramblet is Frozen and Shrink wrapped!";
        QTest::newRow("iso") << 5 << ".iso" << "Your Bramblet is Frozen!";
    }
    void everyFormatFreezesTheCardAndComesBack()
    {
        QFETCH(int, filterIndex);
        QFETCH(QString, extension);
        QFETCH(QString, title);
        // No multiple of dd's 4 MiB block.
        const qint64 cardSize = 12 * MiB + 1536;
        // The seed 100 + filterIndex gives each row its own card content.
        const QString card = makeCard(QStringLiteral("card1"), cardSize, 100 + filterIndex);

        backup(QStringLiteral("card1"), bench->files.filePath(QStringLiteral("backup")), filterIndex);

        // Exactly two prompts may show: the information box, then the format's success title.
        QCOMPARE(titles(), (QStringList{"About Backups and SD-Card Sizes ...", title}));
        QCOMPARE(bench->prompts.messages.constFirst().icon, PromptIcon::Information);
        QCOMPARE(bench->prompts.messages.constLast().icon, PromptIcon::Information);
        // Indexes 1 and 5, img and iso, are copied uncompressed and get the backing message; the
        // others get the shrink-wrap message.
        QCOMPARE(bench->prompts.messages.constLast().text,
                 filterIndex == 1 || filterIndex == 5
                     ? QStringLiteral("Tinbrook finished backing your SD-Card or USB drive.")
                     : QStringLiteral("Tinbrook finished freezing and shrink wrapping your SD-Card or USB drive."));
        const FileDialogSettings &shown = bench->prompts.dialogsShown.constFirst();
        QCOMPARE(shown.title, QStringLiteral("Save IMG or Compressed IMG as"));
        QCOMPARE(shown.defaultExtension, QStringLiteral(".img"));

        const QString file = bench->files.filePath(QStringLiteral("backup") + extension);
        // The window keeps the final name, with the extension already applied, in
        // SaveDialog.fileName.
        QCOMPARE(window().SaveDialog.fileName, file);
        QVERIFY2(unpacksTo(file, filterIndex, card), qPrintable(file));
        // zip names the entry "-" because it reads from standard input.
        if (filterIndex == 3)
            QCOMPARE(zipEntries(file), QStringList{"-"});
        // The folder must hold only the backup file, with no temporary or partial file left beside
        // it.
        QCOMPARE(QDir(bench->files.path()).entryList(QDir::Files), QStringList{QStringLiteral("backup") + extension});

        // The clipboard holds the shell's arguments, never the password.
        QCOMPARE(bench->prompts.clipboard.size(), 1);
        const QString clip = bench->prompts.clipboard.constFirst();
        // The clipboard command names the bench's own dd and the card file as its input.
        QVERIFY(clip.startsWith(QStringLiteral("-c\nsudo -Sk ") + bench->settings.dd + QStringLiteral(" bs=4m if=") + card));
        // For zip the line ends in "backup.zip -", the archive then the stdin entry name; the
        // others end in the file name.
        QVERIFY(clip.endsWith((filterIndex == 3 ? QStringLiteral("backup.zip -") : QStringLiteral("backup") + extension) + QLatin1Char('\n')));
        // Exactly two newlines, one after "-c" and one at the end, so the command contains none of
        // its own.
        QCOMPARE(clip.count(QLatin1Char('\n')), 2);
        QVERIFY(!clip.contains(password));
        verifyIdle();
        QCOMPARE(window().statusColour(), statusGrey());

        // Restored through the window onto a second card of the same size.
        bench->addCard(QStringLiteral("card2"), cardSize);
        bench->prompts.messages.clear();
        // Auto-eject is turned off before the restore.
        window().cbAutoEject->setChecked(false);
        QVERIFY(bench->selectCard(QStringLiteral("card2")));
        bench->chooseFile(file);
        bench->clickRestore();
        waitForTheEnd();
        QCOMPARE(titles(), QStringList{"Your Bramblet is ready!"});
        // The restored card must match the source byte for byte, tail bytes included.
        QVERIFY(CardWindowBench::sameBytes(bench->card(QStringLiteral("card2")), card));
    }

    // The copy is held still part-way so the window is seen while it reads.
    void progressAndAbort_data()
    {
        QTest::addColumn<int>("filterIndex");
        // A non-empty sizeText replaces the card's own list entry with one that shows this size.
        QTest::addColumn<QString>("sizeText"); // empty: the card's own entry
        QTest::addColumn<bool>("timeLeft");
        QTest::newRow("img") << 1 << "" << true;
        QTest::newRow("7z") << 2 << "" << true;
        // "2.0TB" is not a unit read from the entry, so there is no size: the status shows only
        // the rate, and the bar stays 0.
        QTest::newRow("zip, no size in the entry") << 3 << "2.0TB" << false;
    }
    void progressAndAbort()
    {
        QFETCH(int, filterIndex);
        QFETCH(QString, sizeText);
        QFETCH(bool, timeLeft);
        const QString card = makeCard(QStringLiteral("big"), 160 * MiB, 7);
        // Rescanning the cards first leaves only the scanned entries in the list before a
        // hand-made one is added.
        window().btnDetectSDCardsClick();
        if (sizeText.isEmpty()) {
            QVERIFY(bench->selectCard(QStringLiteral("big")));
        } else {
            // The hand-made entry names the card's path with a size the window cannot read.
            window().lbDrives->addItem(card + QStringLiteral(" (") + sizeText + QStringLiteral(" Big Disk)"));
            window().lbDrives->setCurrentRow(window().lbDrives->count() - 1);
        }
        const QString target = bench->files.filePath(QStringLiteral("held"));
        // Queued before the click, the dialog answers are used when the window asks for them.
        bench->prompts.fileAnswers.enqueue(target);
        bench->prompts.filterAnswers.enqueue(filterIndex);
        window().btnBackupDisk->click();

        // The copy is held after 8 MiB of the 160 MiB card; a pid of 0 or less means it ended
        // first.
        const pid_t dd = bench->holdCopyPast(card, 8 * MiB);
        QVERIFY2(dd > 0, "the copy ended before it could be held");
        // A visible Abort button shows the window is in its running state.
        QTRY_VERIFY_WITH_TIMEOUT(!window().btnAbort->isHidden(), 60000);
        bench->releaseOneReport(dd);
        static const QRegularExpression withTime(QStringLiteral(
            R"(^      Freezing Pi \(Backup\) \.\.\. \d+\.\d Mb/s - ETA: (\d+ seconds\.|\d+ min\. \d+ sec\.)( \(Estimate\))?$)"));
        static const QRegularExpression rateOnly(QStringLiteral(R"(^      Freezing Pi \(Backup\) \.\.\. \d+\.\d Mb/s$)"));
        const QRegularExpression &expected = timeLeft ? withTime : rateOnly;
        QTRY_VERIFY2_WITH_TIMEOUT(expected.match(window().pnStatus->text()).hasMatch(), qPrintable(window().pnStatus->text()), 60000);
        // "(Estimate)" appears only when a time is shown and the format is not img, index 1.
        QCOMPARE(window().pnStatus->text().endsWith(QStringLiteral(" (Estimate)")), timeLeft && filterIndex != 1);
        if (timeLeft)
            QVERIFY(window().progressBackup->value() > 3 && window().progressBackup->value() < 100);
        else
            QCOMPARE(window().progressBackup->value(), 0);
        QCOMPARE(window().statusColour(), statusRed());

        // The pipeline's pids are taken before Abort, so the test can check afterwards that each
        // process is gone.
        const QList<pid_t> pipeline = bench->pipelineProcesses();
        // The held dd is set to be released once it exits, before Abort is clicked, and the rest
        // of the copy is released after.
        bench->releaseOnceGone(dd);
        window().btnAbort->click();
        bench->releaseCopy();
        waitForTheEnd();

        QCOMPARE(lastTitle(), QStringLiteral("Your Bramblet got Cancelled!"));
        QCOMPARE(bench->prompts.messages.constLast().text,
                 QStringLiteral("Tinbrook did not finish the backup.\nCancelled by user request."));
        // Every process of the pipeline must be gone within 60 s of the abort.
        QTRY_VERIFY_WITH_TIMEOUT(bench->allGone(pipeline), 60000);
        // Neither the named target nor any hidden partial file may remain after a cancel.
        QVERIFY(!QFile::exists(window().SaveDialog.fileName));
        QVERIFY(QDir(bench->files.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
        verifyIdle();
    }

    void closingDuringABackupLeavesNoFile_data()
    {
        QTest::addColumn<int>("filterIndex");
        QTest::newRow("img") << 1;
        QTest::newRow("zip") << 3;
        QTest::newRow("gzip") << 4;
    }
    // Closing the window mid-backup must be accepted, mark the backup cancelled, stop every
    // pipeline process and leave the folder empty.
    void closingDuringABackupLeavesNoFile()
    {
        QFETCH(int, filterIndex);
        const QString card = makeCard(QStringLiteral("big"), 160 * MiB, 8);
        QVERIFY(bench->selectCard(QStringLiteral("big")));
        bench->prompts.fileAnswers.enqueue(bench->files.filePath(QStringLiteral("closing")));
        bench->prompts.filterAnswers.enqueue(filterIndex);
        window().btnBackupDisk->click();
        const pid_t dd = bench->holdCopyPast(card, 8 * MiB);
        QVERIFY(dd > 0);
        QTRY_VERIFY_WITH_TIMEOUT(!window().btnAbort->isHidden(), 60000);
        const QList<pid_t> pipeline = bench->pipelineProcesses();

        bench->releaseOnceGone(dd);
        QVERIFY(window().close());
        bench->releaseCopy();
        QTRY_VERIFY_WITH_TIMEOUT(bench->allGone(pipeline), 60000);
        QVERIFY(window().IsCancelled);
        // Only the information box is shown; closing brings up no cancel or error prompt.
        QCOMPARE(titles(), QStringList{"About Backups and SD-Card Sizes ..."});
        QVERIFY(QDir(bench->files.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
    }

    // Every fault ends in an error message and leaves no file that could pass
    // for a backup; none ends in "is Frozen".
    void faultsEndInAnErrorMessage_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<int>("filterIndex");
        QTest::addColumn<QString>("says");
        QTest::newRow("card pulled out") << "pulled" << 1 << "No such file";
        QTest::newRow("card pulled out, 7z") << "pulled" << 2 << "No such file";
        QTest::newRow("target folder full") << "full" << 1 << "No space left on device";
        // An empty "says" matches any text, so these rows check only the title, the icon and the
        // "No backup file was kept." sentence.
        QTest::newRow("target folder full, zip") << "full" << 3 << "";
        QTest::newRow("target folder full, 7z") << "full" << 2 << "";
        QTest::newRow("target folder read-only") << "read-only" << 1 << "Read-only file system";
        QTest::newRow("target folder read-only, gzip") << "read-only" << 4 << "";
        QTest::newRow("7za missing, 7z") << "no 7za" << 2 << "No such file";
        QTest::newRow("7za missing, gzip") << "no 7za" << 4 << "No such file";
        QTest::newRow("zip missing") << "no zip" << 3 << "No such file";
    }
    void faultsEndInAnErrorMessage()
    {
        QFETCH(QString, fault);
        QFETCH(int, filterIndex);
        QFETCH(QString, says);
        bench->addCard(QStringLiteral("card1"), 20 * MiB);
        // The card is filled with 20 MiB of random bytes, which do not compress, so even a
        // compressed backup fills the 4 MiB tmpfs below.
        writeRandom(bench->card(QStringLiteral("card1")), 0, 20 * MiB, 33);
        QString folder = bench->files.path();
        QByteArray mounted;
        // The guard detaches the mount on every exit, even while it is still busy.
        auto unmount = qScopeGuard([&] {
            if (!mounted.isEmpty())
                ::umount2(mounted.constData(), MNT_DETACH);
        });
        if (fault == QLatin1String("full") || fault == QLatin1String("read-only")) {
            folder = bench->files.filePath(QStringLiteral("small"));
            QDir().mkpath(folder);
            const QByteArray target = folder.toUtf8();
            const bool readOnly = fault == QLatin1String("read-only");
            // Mounting a small tmpfs needs privilege; where it is refused, the row is skipped
            // rather than failed.
            if (::mount("tmpfs", target.constData(), "tmpfs", readOnly ? MS_RDONLY : 0, "size=4m") != 0)
                QSKIP("mounting a small tmpfs is not allowed here");
            mounted = target;
        } else if (fault == QLatin1String("no 7za") || fault == QLatin1String("no zip")) {
            // A copy of the settings points one tool at a path inside a folder that does not
            // exist, and the window is reopened with it.
            PlatformSettings without = bench->settings;
            if (fault == QLatin1String("no 7za"))
                without.sevenZip = bench->files.filePath(QStringLiteral("missing/7za"));
            else
                without.zip = bench->files.filePath(QStringLiteral("missing/zip"));
            bench->openWindow(without);
        }
        QVERIFY(bench->selectCard(QStringLiteral("card1")));
        // The card file is removed after the card is selected, so its entry stays in the list
        // while its device is gone.
        if (fault == QLatin1String("pulled"))
            QVERIFY(QFile::remove(bench->card(QStringLiteral("card1"))));

        bench->clickBackup(folder + QStringLiteral("/backup"), filterIndex);
        waitForTheEnd();

        QVERIFY2(!titles().contains(QStringLiteral("Your Bramblet is Frozen!"))
                     && !titles().contains(QStringLiteral("Your Bramblet is Frozen and Shrink wrapped!")),
                 qPrintable(titles().join(" / ")));
        const ScriptedPrompts::Shown &last = bench->prompts.messages.constLast();
        QCOMPARE(last.title, QStringLiteral("Your Bramblet could not be Frozen!"));
        QCOMPARE(last.icon, PromptIcon::Error);
        QVERIFY2(last.text.contains(says), qPrintable(last.text));
        QVERIFY2(last.text.contains(QStringLiteral("No backup file was kept.")), qPrintable(last.text));
        // Hidden files count too, so no partial archive may remain in the target folder.
        QVERIFY(QDir(folder).entryList(QDir::Files | QDir::Hidden).isEmpty());
        verifyIdle();
    }

    // A name the format's extension made is asked about; a replaced file is
    // gone before the copy, so every archive holds one new image.
    void anExistingFileIsAskedAboutAndReplacedWhole()
    {
        const QString card = makeCard(QStringLiteral("card1"), 12 * MiB, 41);
        const QString old = bench->files.filePath(QStringLiteral("backup.zip"));
        QFile stale(bench->files.filePath(QStringLiteral("stale.img")));
        // An old zip is built that holds stale.img, so a new backup added to it would show up as a
        // second entry.
        QVERIFY(stale.open(QIODevice::WriteOnly) && stale.write("stale image") > 0);
        stale.close();
        QProcess zip;
        zip.setWorkingDirectory(bench->files.path());
        zip.start(QStringLiteral("zip"), {QStringLiteral("-q"), old, QStringLiteral("stale.img")});
        QVERIFY(zip.waitForFinished() && zip.exitCode() == 0);
        QVERIFY(QFile::remove(stale.fileName()));
        const QByteArray oldBytes = CardWindowBench::contentOf(old);

        // Declined: nothing runs, the old file stays as it was.
        bench->prompts.answers << PromptButton::Ok << PromptButton::Cancel;
        // "backup" with filter 3 becomes backup.zip, the file that already exists, which brings up
        // the question.
        backup(QStringLiteral("card1"), bench->files.filePath(QStringLiteral("backup")), 3);
        QCOMPARE(titles(), (QStringList{"About Backups and SD-Card Sizes ...", "Replace existing file?"}));
        const ScriptedPrompts::Shown &question = bench->prompts.messages.constLast();
        QCOMPARE(question.icon, PromptIcon::Warning);
        QCOMPARE(question.buttons, (QList<PromptButton>{PromptButton::Ok, PromptButton::Cancel}));
        QVERIFY(question.text.contains(old));
        QCOMPARE(CardWindowBench::contentOf(old), oldBytes);
        // A declined replace puts nothing on the clipboard, starts no process, starts no timer and
        // shows no animation.
        QVERIFY(bench->prompts.clipboard.isEmpty());
        QCOMPARE(window().mainProcess->state(), QProcess::NotRunning);
        QVERIFY(!window().backupTimer->isActive());
        QVERIFY(window().AnimationImage->isHidden());

        // Accepted: the archive holds the new image alone.
        bench->prompts.messages.clear();
        backup(QStringLiteral("card1"), bench->files.filePath(QStringLiteral("backup")), 3);
        QCOMPARE(lastTitle(), QStringLiteral("Your Bramblet is Frozen and Shrink wrapped!"));
        // zip and 7za add to an archive that already exists, so the single "-" entry shows the old
        // file was removed first.
        QCOMPARE(zipEntries(old), QStringList{"-"});
        QVERIFY(unpacksTo(old, 3, card));

        // The name as confirmed in the dialog: no second question, and the
        // 7z archive holds one image, not the new one beside the old.
        const QString seven = bench->files.filePath(QStringLiteral("again.7z"));
        bench->prompts.messages.clear();
        backup(QStringLiteral("card1"), seven, 2);
        QCOMPARE(lastTitle(), QStringLiteral("Your Bramblet is Frozen and Shrink wrapped!"));
        // Changing the card's first MiB makes the second archive differ from the first.
        writeRandom(card, 0, MiB, 42);
        bench->prompts.messages.clear();
        backup(QStringLiteral("card1"), seven, 2);
        QCOMPARE(titles(), (QStringList{"About Backups and SD-Card Sizes ...", "Your Bramblet is Frozen and Shrink wrapped!"}));
        QProcess list;
        list.start(QStringLiteral("7za"), {QStringLiteral("l"), QStringLiteral("-slt"), seven});
        QVERIFY(list.waitForFinished(-1));
        // 7za -slt prints one "Path = " block for the archive and one for each entry, so 2 means
        // exactly one image.
        QCOMPARE(QString::fromUtf8(list.readAllStandardOutput()).count(QStringLiteral("\nPath = ")), 2); // the archive and one entry
        QVERIFY(unpacksTo(seven, 2, card));
    }

    void aReadOnlyCardCanBeBackedUp()
    {
        const QString card = makeCard(QStringLiteral("locked"), 12 * MiB, 51);
        // With the card marked read-only, its entry shows " READ ONLY)", backup stays enabled and
        // writing an image is disabled.
        bench->configureCard(QStringLiteral("locked"), QStringLiteral("read-only=yes\n"));
        QVERIFY(bench->selectCard(QStringLiteral("locked")));
        QVERIFY(window().lbDrives->currentItem()->text().endsWith(QStringLiteral(" READ ONLY)")));
        QVERIFY(window().btnBackupDisk->isEnabled());
        QVERIFY(!window().btnWriteIMG->isEnabled());
        backup(QStringLiteral("locked"), bench->files.filePath(QStringLiteral("locked")), 4);
        QCOMPARE(lastTitle(), QStringLiteral("Your Bramblet is Frozen and Shrink wrapped!"));
        QVERIFY(unpacksTo(bench->files.filePath(QStringLiteral("locked.gz")), 4, card));
    }

    void namesTheShellMustNotRead_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("filterIndex");
        QTest::addColumn<QString>("saved");
        // The saved name is the typed name plus the format's extension; a typed ".img" is
        // replaced, as in the zip row.
        QTest::newRow("blanks") << "my pi backup" << 1 << "my pi backup.img";
        QTest::newRow("quotes") << "it's \"quoted\" `x`" << 4 << "it's \"quoted\" `x`.gz";
        QTest::newRow("ampersand, parentheses") << "Pi & Co (copy).img" << 3 << "Pi & Co (copy).zip";
        // If a shell ran this name, it would expand $HOME and create a file named pwned; the test
        // checks that neither happens.
        QTest::newRow("dollar") << "$HOME $(touch pwned)" << 2 << "$HOME $(touch pwned).7z";
        QTest::newRow("leading dash") << "-rf" << 3 << "-rf.zip";
        QTest::newRow("non-ASCII") << "Bäckerei ñ 日本" << 5 << "Bäckerei ñ 日本.iso";
        QTest::newRow("semicolon, pipe") << "a;b|c" << 4 << "a;b|c.gz";
    }
    void namesTheShellMustNotRead()
    {
        QFETCH(QString, name);
        QFETCH(int, filterIndex);
        QFETCH(QString, saved);
        const QString card = makeCard(QStringLiteral("card1"), 6 * MiB, 61);
        // The folder name has &, $, quotes and non-ASCII characters, so the path must also pass
        // through the shell as literal text.
        const QString folder = bench->files.filePath(QStringLiteral("F & $x 'ü'"));
        QVERIFY(QDir().mkpath(folder));
        // Making the files folder the working directory lets a stray relative "pwned" be found
        // there.
        QDir::setCurrent(bench->files.path());

        backup(QStringLiteral("card1"), folder + QLatin1Char('/') + name, filterIndex);

        QVERIFY2(lastTitle().startsWith(QStringLiteral("Your Bramblet is Frozen")), qPrintable(titles().join(" / ")));
        // The folder holds exactly the one file, under its literal name.
        QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{saved});
        QVERIFY(unpacksTo(folder + QLatin1Char('/') + saved, filterIndex, card));
        QVERIFY(!QFile::exists(bench->files.filePath(QStringLiteral("pwned"))));
        QVERIFY(!QFile::exists(folder + QStringLiteral("/pwned")));
    }

    void nothingHappensWithoutACardOrWhileACopyRuns()
    {
        const QString card = makeCard(QStringLiteral("big"), 160 * MiB, 71);
        window().btnDetectSDCardsClick();
        // With no card selected after the rescan, Backup shows no prompt and no dialog.
        window().btnBackupDisk->click();
        QVERIFY(bench->prompts.messages.isEmpty());
        QVERIFY(bench->prompts.dialogsShown.isEmpty());

        // A cancelled dialog starts nothing and leaves the window idle.
        window().progressBackup->setValue(42);
        QVERIFY(bench->selectCard(QStringLiteral("big")));
        // An empty name stands for a cancelled save dialog.
        bench->clickBackup(QString(), 1);
        QCOMPARE(titles(), QStringList{"About Backups and SD-Card Sizes ..."});
        QCOMPARE(window().mainProcess->state(), QProcess::NotRunning);
        QVERIFY(!window().backupTimer->isActive());
        QVERIFY(window().AnimationImage->isHidden());
        QCOMPARE(window().pnStatus->text(), plainStatusLine(window().StatusIdle));
        QCOMPARE(window().progressBackup->value(), 42);
        QVERIFY(bench->prompts.clipboard.isEmpty());
        // Clears any filter answer still queued, so it is not used by the next backup.
        bench->prompts.filterAnswers.clear();

        // While a backup runs, neither a backup nor a restore starts.
        bench->prompts.messages.clear();
        bench->clickBackup(bench->files.filePath(QStringLiteral("one")), 1);
        // The copy is held after its first byte, so it is still running during the clicks below.
        QVERIFY(bench->holdCopyPast(card, 1) > 0);
        const qint64 running = window().mainProcess->processId();
        window().btnBackupDisk->click();
        window().btnWriteIMG->click();
        // The same process id shows that neither click started a new copy.
        QCOMPARE(window().mainProcess->processId(), running);
        // Neither click shows any new prompt.
        QCOMPARE(titles(), QStringList{"About Backups and SD-Card Sizes ..."});
        bench->releaseCopy();
        waitForTheEnd();
        QCOMPARE(lastTitle(), QStringLiteral("Your Bramblet is Frozen!"));
        // After release, the held backup still ends whole and matches the card.
        QVERIFY(CardWindowBench::sameBytes(bench->files.filePath(QStringLiteral("one.img")), card));
    }
};

QTEST_MAIN(TestBackupWindow)
#include "tst_backup_window.moc"
