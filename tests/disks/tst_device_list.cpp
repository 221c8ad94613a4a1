/*
 * Drives the main window's device list, selection, eject and NOOBS preparation through its click
 * handlers, against simulated cards or stub disk utilities written as bash scripts. Simulated
 * cards are files under dev/ in a temporary folder, each with an optional .conf of key=value
 * lines, and TINBROOK_SIMULATED_DISKS points the window at that folder. init builds a fresh
 * folder, a fresh ScriptedPrompts and a fresh window for every test, and cleanup drops the window
 * before the folder. Prompts are recorded in ScriptedPrompts and answered from its queue, so tests
 * check titles, texts, icons and buttons without showing dialogs. Tests that need other settings
 * replace the window outright, and the two that use the real machine skip when root or a
 * block-device root is missing.
 */
#include "mainunit.h"
#include "carried_paths.h"
#include "scripted_prompts.h"
#include "status_line.h"

#include <QCryptographicHash>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QRegularExpression>
#include <QTimer>
#include <QTest>
#include <QToolButton>
#include <QtEndian>
#include <QScopeGuard>

#include <unistd.h>

// The device list, the selection, eject and NOOBS preparation as the user
// meets them, on simulated cards that our disk utility serves.
class TestDeviceList : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> folder;
    // Reset in init before each window is built, so prompts from an earlier test never show up in
    // a later one's checks.
    ScriptedPrompts prompts;
    // Replaced outright by tests that need other PlatformSettings; reassigning the unique_ptr
    // destroys the old window first.
    std::unique_ptr<TTheTinbrook> window;

    // List entries begin with this path followed by a space, which is what select and several
    // checks match on.
    QString card(const QString &name) const { return folder->filePath(QStringLiteral("dev/") + name); }

    // Makes a card as a file of the given size. A non-empty conf also writes name.conf at the
    // folder root, not under dev/, one setting per line with a final newline. Cards without conf
    // show as Simulated SD Card, and sizes appear in decimal megabytes: 64*1024*1024 = 67108864
    // bytes is listed as 67.1MB.
    void addCard(const QString &name, qint64 bytes, const QStringList &conf = {})
    {
        QFile f(card(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
        QVERIFY(f.resize(bytes));
        if (!conf.isEmpty()) {
            QFile c(folder->filePath(name + QStringLiteral(".conf")));
            QVERIFY(c.open(QIODevice::WriteOnly));
            c.write(conf.join(QLatin1Char('\n')).toUtf8() + '\n');
        }
    }

    // Texts of every row in list order, so a whole listing can be compared at once.
    QStringList entries() const
    {
        QStringList list;
        for (int i = 0; i < window->lbDrives->count(); ++i)
            list << window->lbDrives->item(i)->text();
        return list;
    }

    // Matches on path plus a space, so card1 never selects card12, whose path starts with card1's.
    // A name with no row leaves the selection as it was, and if several rows matched, the last
    // would stay current.
    void select(const QString &cardName)
    {
        for (int i = 0; i < window->lbDrives->count(); ++i)
            if (window->lbDrives->item(i)->text().startsWith(card(cardName) + QLatin1Char(' ')))
                window->lbDrives->setCurrentRow(i);
    }

    // Order is partition, write image, choose image, image path field, backup. The checks below
    // compare against five-element lists in this order.
    QList<bool> enabledActions() const
    {
        return {window->btnPartitionDisk->isEnabled(), window->btnWriteIMG->isEnabled(),
                window->btnSelectIMGFile->isEnabled(), window->edInputFile->isEnabled(),
                window->btnBackupDisk->isEnabled()};
    }

    // SHA-256 over a whole card file, used to show that an action left every byte as it was.
    static QByteArray digest(const QString &path)
    {
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        QCryptographicHash h(QCryptographicHash::Sha256);
        h.addData(&f);
        return h.result();
    }

private slots:
    // The folder, variable and cards are all in place before the window is constructed, so the
    // window sees them from its first listing.
    void init()
    {
        folder = std::make_unique<QTemporaryDir>();
        QDir(folder->path()).mkpath(QStringLiteral("dev"));
        // Tests on the real machine unset this again so the window lists real disks.
        qputenv("TINBROOK_SIMULATED_DISKS", folder->path().toUtf8());
        // Five cards, of which only card1 and the read-only locked card are expected in the list.
        // internal is not removable, vdisk is virtual and image is a disk image.
        addCard(QStringLiteral("card1"), 64 * 1024 * 1024);
        addCard(QStringLiteral("locked"), 32 * 1024 * 1024, {"media-name=Locked SD Card Reader", "read-only=yes"});
        addCard(QStringLiteral("internal"), 128 * 1024 * 1024, {"removable=no", "ejectable=no"});
        addCard(QStringLiteral("vdisk"), 16 * 1024 * 1024, {"virtual=yes"});
        addCard(QStringLiteral("image"), 16 * 1024 * 1024, {"disk-image=yes"});
        prompts = ScriptedPrompts();
        // Host settings resolved for the directory that carriedPath gives for this variable name
        // and the build-time TINBROOK_EXE_DIR.
        window = std::make_unique<TTheTinbrook>(PlatformSettings::host().resolvedFor(carriedPath("TINBROOK_CARRIED_EXE_DIR", QStringLiteral(TINBROOK_EXE_DIR))), prompts);
    }
    void cleanup()
    {
        // The window goes before the folder its cards live in.
        window.reset();
        folder.reset();
    }

    // 32*1024*1024 = 33554432 bytes is listed as 33.6MB, and the read-only card carries READ ONLY
    // after its media name.
    void listsRemovableCardsOnly()
    {
        window->btnDetectSDCardsClick();
        QCOMPARE(entries(), (QStringList{card("card1") + " (67.1MB Simulated SD Card)",
                                         card("locked") + " (33.6MB Locked SD Card READ ONLY)"}));
        QVERIFY(prompts.messages.isEmpty());
    }

    void selectionEnablesWhatTheCardAllows()
    {
        window->btnDetectSDCardsClick();
        QCOMPARE(enabledActions(), (QList<bool>{false, false, false, false, false}));
        // A read-only card allows backup only; a writable one allows all five actions.
        select(QStringLiteral("locked"));
        QCOMPARE(enabledActions(), (QList<bool>{false, false, false, false, true}));
        select(QStringLiteral("card1"));
        QCOMPARE(enabledActions(), (QList<bool>{true, true, true, true, true}));
        window->lbDrives->clearSelection();
        QCOMPARE(enabledActions(), (QList<bool>{false, false, false, false, false}));
        select(QStringLiteral("card1"));
        // A refresh drops the selection, and every action goes off with it.
        window->btnRefreshList->click();
        QCOMPARE(window->lbDrives->selectedItems().size(), 0);
        QCOMPARE(enabledActions(), (QList<bool>{false, false, false, false, false}));
    }

    void activationRefreshesTheList()
    {
        window->btnDetectSDCardsClick();
        select(QStringLiteral("card1"));
        addCard(QStringLiteral("card2"), 8 * 1024 * 1024);
        // Activation relists, so card2 makes three entries, and, like a refresh, it clears the
        // selection.
        window->FormActivate();
        QCOMPARE(entries().size(), 3);
        QCOMPARE(enabledActions(), (QList<bool>{false, false, false, false, false}));
    }

    void nothingChangesWhileAJobRuns()
    {
        window->btnDetectSDCardsClick();
        select(QStringLiteral("card1"));
        // Any long-running program makes the window count as busy. While the sleep runs,
        // detection, eject and partition change nothing: card2 stays out, card1 stays selected and
        // in place, and no prompt appears.
        window->mainProcess->start(QStringLiteral("/bin/sleep"), {QStringLiteral("30")});
        QVERIFY(window->mainProcess->waitForStarted());
        addCard(QStringLiteral("card2"), 8 * 1024 * 1024);
        window->btnDetectSDCardsClick();
        window->btnEjectDeviceClick();
        window->PartitionDiskClick();
        QCOMPARE(entries().size(), 2);
        QCOMPARE(enabledActions(), (QList<bool>{true, true, true, true, true}));
        QVERIFY(prompts.messages.isEmpty());
        QVERIFY(QFile::exists(card("card1")));
        // Ends the sleep so it does not outlive the test.
        window->mainProcess->kill();
        window->mainProcess->waitForFinished();
    }

    void missingDiskUtilityIsReportedOnce()
    {
        PlatformSettings s = PlatformSettings::host();
        s.diskutilPath = QStringLiteral("/nonexistent/diskutil");
        window = std::make_unique<TTheTinbrook>(s, prompts);
        window->btnDetectSDCardsClick();
        // Two detections with a missing utility must give a single error prompt and an empty list.
        window->btnDetectSDCardsClick(); // e.g. the activation after the message box closed
        QCOMPARE(prompts.titles(), QStringList{"Tinbrook - Disk Utility Not Available"});
        QCOMPARE(prompts.messages.constFirst().icon, PromptIcon::Error);
        QCOMPARE(window->lbDrives->count(), 0);
    }

    // A utility that answers "list" but gives no usable "info" must not put
    // its disks in the list: the first one it names is the machine's own.
    void doubtfulInfoListsNothing_data()
    {
        // Each row is the bash line that runs for every command other than list.
        QTest::addColumn<QString>("infoAnswer");
        QTest::newRow("info fails") << "exit 1";
        QTest::newRow("info prints nothing") << "exit 0";
        QTest::newRow("info crashes") << "kill -SEGV $$";
        // Output in the shape the info parser reads, but with no Removable Media line.
        QTest::newRow("info without any removable line")
            << "printf '   Device / Media Name:      VBOX HARDDISK\\n   Disk Size:   8.6 GB (8589934592 Bytes)\\n'";
        // The removable line is printed and then the exit status is 2, so a failing status has to
        // outweigh the text.
        QTest::newRow("info says removable but fails")
            << "printf '   Removable Media:          Removable\\n'; exit 2";
    }
    void doubtfulInfoListsNothing()
    {
        QFETCH(QString, infoAnswer);
        QTemporaryDir stubDir;
        const QString stub = stubDir.filePath(QStringLiteral("diskutil"));
        QFile script(stub);
        QVERIFY(script.open(QIODevice::WriteOnly));
        // $1 is the subcommand. list names one internal disk, sda, and everything else runs the
        // row's answer.
        script.write(("#!/bin/bash\n"
                      "if [ \"$1\" = list ]; then printf '/dev/sda (internal, physical):\\n   0: FDisk *8.6 GB sda\\n'; exit 0; fi\n"
                      + infoAnswer + "\n").toUtf8());
        script.close();
        // Owner read and execute are enough for the script to run through its shebang.
        QVERIFY(script.setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        PlatformSettings s = PlatformSettings::host();
        s.diskutilPath = stub;
        window = std::make_unique<TTheTinbrook>(s, prompts);
        window->btnDetectSDCardsClick();
        QCOMPARE(entries(), QStringList{});
        QCOMPARE(enabledActions(), (QList<bool>{false, false, false, false, false}));
    }

    // A slow utility: the window keeps repainting while it answers, and an
    // activation meanwhile does not start a listing inside the listing.
    void slowListingKeepsTheWindowAlive()
    {
        // Each info call sleeps a second, so listing the two disks takes about two seconds.
        QTemporaryDir stubDir;
        const QString stub = stubDir.filePath(QStringLiteral("diskutil"));
        QFile script(stub);
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/bash\n"
                     "case \"$1\" in\n"
                     "  list) printf '/dev/sdy (external, physical):\\n/dev/sdz (external, physical):\\n' ;;\n"
                     "  info) sleep 1; printf '   Removable Media:          Removable\\n' ;;\n"
                     "esac\n");
        script.close();
        QVERIFY(script.setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        PlatformSettings s = PlatformSettings::host();
        s.diskutilPath = stub;
        window = std::make_unique<TTheTinbrook>(s, prompts);
        int ticks = 0;
        QTimer ticker;
        ticker.setInterval(50);
        // Each tick calls FormActivate while the listing is still running, which must not start a
        // second listing inside it. The final list still holds exactly the two disks.
        QObject::connect(&ticker, &QTimer::timeout, window.get(), [&] {
            ++ticks;
            window->FormActivate();
        });
        ticker.start();
        window->btnDetectSDCardsClick();
        ticker.stop();
        // Two seconds at 50 ms give about 40 ticks if the event loop runs during the listing; 5
        // leaves room for a slow machine.
        QVERIFY2(ticks >= 5, qPrintable(QString::number(ticks)));
        // Info prints no media name line, so the parentheses stay empty.
        QCOMPARE(entries(), (QStringList{"/dev/sdy ()", "/dev/sdz ()"}));
    }

    void failingListIsReported()
    {
        QTemporaryDir stubDir;
        const QString stub = stubDir.filePath(QStringLiteral("diskutil"));
        QFile script(stub);
        QVERIFY(script.open(QIODevice::WriteOnly));
        // The output names a disk, but exit status 3 makes the whole listing count as failed, and
        // the message names the stub's path.
        script.write("#!/bin/bash\nprintf '/dev/sdz (external, physical):\\n'\nexit 3\n");
        script.close();
        QVERIFY(script.setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        PlatformSettings s = PlatformSettings::host();
        s.diskutilPath = stub;
        window = std::make_unique<TTheTinbrook>(s, prompts);
        window->btnDetectSDCardsClick();
        QCOMPARE(entries(), QStringList{});
        QCOMPARE(prompts.titles(), QStringList{"Tinbrook - Disk Utility Not Available"});
        QVERIFY(prompts.messages.constFirst().text.contains(stub));
    }

    // A disk utility that hangs on a command: the window keeps answering, the
    // wait ends at its limit, and the user is told which command hung.
    void hangingCommandIsBoundedAndNamed_data()
    {
        // hangsOn is a word looked for in the command line; noobs picks partitioning over eject.
        QTest::addColumn<QString>("hangsOn");
        QTest::addColumn<bool>("noobs");
        QTest::newRow("unmount of an eject") << "umountDisk" << false;
        QTest::newRow("eject") << "eject" << false;
        QTest::newRow("erase for NOOBS") << "eraseDisk" << true;
    }
    void hangingCommandIsBoundedAndNamed()
    {
        QFETCH(QString, hangsOn);
        QFETCH(bool, noobs);
        QTemporaryDir stubDir;
        const QString stub = stubDir.filePath(QStringLiteral("diskutil"));
        QFile script(stub);
        QVERIFY(script.open(QIODevice::WriteOnly));
        // The pattern *word* catches any command line that contains the word. exec makes sleep
        // replace the shell, so ending that process ends the sleep too.
        script.write(("#!/bin/bash\n"
                      "case \"$1 $2\" in\n"
                      "  'list ') printf '/dev/sdz (external, physical):\\n' ;;\n"
                      "  'info /dev/sdz') printf '   Device / Media Name:      Stub Card\\n   Removable Media:          Removable\\n' ;;\n"
                      "  *" + hangsOn + "*) exec sleep 60 ;;\n"
                      "esac\n").toUtf8());
        script.close();
        QVERIFY(script.setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        PlatformSettings s = PlatformSettings::host();
        s.diskutilPath = stub;
        // Setting diskutilCommand as well sends actions to the stub, not only the listing.
        s.diskutilCommand = stub;
        window = std::make_unique<TTheTinbrook>(s, prompts);
        // A 1.5 s limit keeps each hung command far below the 60 s sleep and the 30 s bound
        // checked below.
        window->DiskCommandLimitMs = 1500;
        window->btnDetectSDCardsClick();
        // The media name shows with a leading space inside the parentheses.
        QCOMPARE(entries(), QStringList{"/dev/sdz ( Stub Card)"});
        window->lbDrives->setCurrentRow(0);

        bool answeredMeanwhile = false;
        // Runs 300 ms in, while the command hangs; a true result shows that the event loop ran and
        // the job counted as running.
        QTimer::singleShot(300, window.get(), [&] { answeredMeanwhile = window->mainProcessRunning(); });
        // Queued for the erase confirmation in the NOOBS row.
        prompts.answers << PromptButton::Ok;
        QElapsedTimer clock;
        clock.start();
        if (noobs)
            window->PartitionDiskClick();
        else
            window->btnEjectDeviceClick();
        QVERIFY2(clock.elapsed() < 30000, qPrintable(QString::number(clock.elapsed())));
        QVERIFY(answeredMeanwhile);
        QVERIFY(prompts.titles().contains("Tinbrook - Disk Utility Not Responding"));
        // The first Not Responding message; its text must name the stub path and the hung word,
        // e.g. the stub path followed by " eject".
        const auto hung = std::find_if(prompts.messages.cbegin(), prompts.messages.cend(),
                                       [](const auto &m) { return m.title.endsWith("Not Responding"); });
        QVERIFY2(hung->text.contains(stub + " " + hangsOn), qPrintable(hung->text));
        QVERIFY(!prompts.titles().contains("SD-Card Preparation completed"));
        // Once the limit passes, no job is left running and the status line is back to idle.
        QVERIFY(!window->mainProcessRunning());
        QCOMPARE(window->pnStatus->text(), plainStatusLine(window->StatusIdle));
    }

    // Our disk utility exits 13 when the account lacks the rights to change
    // the device; the user is told that, not that the card failed or stayed.
    void missingRightsAreSaidPlainly_data()
    {
        QTest::addColumn<bool>("noobs");
        QTest::newRow("NOOBS preparation") << true;
        QTest::newRow("eject") << false;
    }
    void missingRightsAreSaidPlainly()
    {
        QFETCH(bool, noobs);
        QTemporaryDir stubDir;
        const QString stub = stubDir.filePath(QStringLiteral("diskutil"));
        QFile script(stub);
        QVERIFY(script.open(QIODevice::WriteOnly));
        // list and info answer, and every other command prints to stderr and exits 13.
        script.write("#!/bin/bash\n"
                     "case \"$1 $2\" in\n"
                     "  'list ') printf '/dev/sdz (external, physical):\\n' ;;\n"
                     "  'info /dev/sdz') printf '   Removable Media:          Removable\\n' ;;\n"
                     "  *) echo 'not permitted for this account' >&2; exit 13 ;;\n"
                     "esac\n");
        script.close();
        QVERIFY(script.setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        PlatformSettings s = PlatformSettings::host();
        s.diskutilPath = stub;
        s.diskutilCommand = stub;
        window = std::make_unique<TTheTinbrook>(s, prompts);
        window->btnDetectSDCardsClick();
        window->lbDrives->setCurrentRow(0);
        prompts.answers << PromptButton::Ok;
        if (noobs)
            window->PartitionDiskClick();
        else
            window->btnEjectDeviceClick();
        // Exactly one Not Permitted prompt, shown last and naming the device in parentheses;
        // neither a success prompt nor a not-ejected prompt may appear.
        QCOMPARE(prompts.titles().constLast(), QStringLiteral("Tinbrook - Not Permitted"));
        QCOMPARE(prompts.titles().count(QStringLiteral("Tinbrook - Not Permitted")), 1);
        QVERIFY(prompts.messages.constLast().text.contains(QStringLiteral("(/dev/sdz)")));
        QVERIFY(!prompts.titles().contains(QStringLiteral("SD-Card Preparation completed")));
        QVERIFY(!prompts.titles().contains(QStringLiteral("Device Not Ejected ...")));
        QCOMPARE(window->pnStatus->text(), plainStatusLine(window->StatusIdle));
    }

    // On the machine itself: the disk the running system lives on is never
    // offered, whatever else is attached.
    void systemDiskIsNeverListed()
    {
        QProcess findmnt;
        // Prints the source device of the root file system; anything not under /dev/ cannot be
        // matched against list entries, so the test skips.
        findmnt.start(QStringLiteral("findmnt"), {QStringLiteral("-no"), QStringLiteral("SOURCE"), QStringLiteral("/")});
        QVERIFY(findmnt.waitForFinished());
        const QString rootSource = QString::fromUtf8(findmnt.readAllStandardOutput()).trimmed();
        if (!rootSource.startsWith(QStringLiteral("/dev/")))
            QSKIP("the root file system is not on a block device here");
        QProcess lsblk;
        // -s walks from the root source up through its parents, -n drops the heading, and
        // NAME,TYPE gives two fields. Rows of type disk are the whole disks holding the system.
        lsblk.start(QStringLiteral("lsblk"), {QStringLiteral("-nso"), QStringLiteral("NAME,TYPE"), rootSource});
        QVERIFY(lsblk.waitForFinished());
        QStringList disks;
        for (const QString &line : QString::fromUtf8(lsblk.readAllStandardOutput()).split(QLatin1Char('\n'))) {
            const QStringList fields = line.simplified().split(QLatin1Char(' '));
            if (fields.size() == 2 && fields[1] == QLatin1String("disk"))
                disks << QStringLiteral("/dev/") + QString(fields[0]).remove(QRegularExpression(QStringLiteral("^[^a-z0-9]+")));
        }
        QVERIFY2(!disks.isEmpty(), qPrintable(rootSource));

        // Makes the window list real disks; init sets the variable again for the next test.
        qunsetenv("TINBROOK_SIMULATED_DISKS");
        window->btnDetectSDCardsClick();
        for (const QString &entry : entries())
            for (const QString &disk : disks)
                QVERIFY2(!entry.startsWith(disk + QLatin1Char(' ')), qPrintable(entry));
    }

    // Once the utility has worked again, its next failure is news again.
    void diskUtilityFailureIsReportedAgainAfterASuccess()
    {
        // The built settings name the real utility, which is copied in and removed below.
        const PlatformSettings built = PlatformSettings::host().resolvedFor(carriedPath("TINBROOK_CARRIED_EXE_DIR", QStringLiteral(TINBROOK_EXE_DIR)));
        QTemporaryDir tools;
        PlatformSettings s = built;
        // A path in an empty folder, so the utility starts out missing.
        s.diskutilPath = tools.filePath(QStringLiteral("diskutil"));
        window = std::make_unique<TTheTinbrook>(s, prompts);
        const QString title = QStringLiteral("Tinbrook - Disk Utility Not Available");

        window->btnDetectSDCardsClick();
        window->btnDetectSDCardsClick();
        QCOMPARE(prompts.titles(), QStringList{title});

        // With the utility back, the simulated folder lists card1 and locked, and the earlier
        // failure is not reported again.
        QVERIFY(QFile::copy(built.diskutilPath, s.diskutilPath));
        window->btnDetectSDCardsClick();
        QCOMPARE(entries().size(), 2);
        QCOMPARE(prompts.titles(), QStringList{title});

        // Removing the utility after a success must bring a second, identical prompt.
        QVERIFY(QFile::remove(s.diskutilPath));
        window->btnDetectSDCardsClick();
        QCOMPARE(prompts.titles(), (QStringList{title, title}));
        QCOMPARE(window->lbDrives->count(), 0);
    }

    void noobsPreparationMakesAFat32Card()
    {
        window->btnDetectSDCardsClick();
        select(QStringLiteral("card1"));
        // Ok answers the erase confirmation.
        prompts.answers << PromptButton::Ok;
        window->PartitionDiskClick();

        QCOMPARE(prompts.titles(), (QStringList{"Repartitioning Drive - All Data will be ERASED!", "SD-Card Preparation completed"}));
        const auto &confirm = prompts.messages.at(0);
        QCOMPARE(confirm.text, "All partitions will be removed, one FAT32 partition (MBR) will be created and formatted.\n\n"
                               "This will ERASE everything on the selected device (" + card("card1") + ").\n\n"
                               "Are you sure you want to do this?");
        QCOMPARE(confirm.icon, PromptIcon::Warning);
        QCOMPARE(confirm.buttons, (QList<PromptButton>{PromptButton::Ok, PromptButton::Cancel}));
        QCOMPARE(prompts.messages.at(1).text, "The selected device (" + card("card1") + ")\nhas been partitoned and formatted for NOOBS.");
        QCOMPARE(window->pnStatus->text(), plainStatusLine(window->StatusIdle));
        QCOMPARE(window->statusColour(), statusGrey());

        // One FAT32 (LBA) partition in an MBR, labelled RASPBERRY, that fsck accepts.
        QFile f(card("card1"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray mbr = f.read(512);
        QCOMPARE(quint8(mbr.at(510)), quint8(0x55));
        QCOMPARE(quint8(mbr.at(511)), quint8(0xAA));
        QCOMPARE(quint8(mbr.at(0x1BE + 4)), quint8(0x0C));
        QCOMPARE(quint8(mbr.at(0x1CE + 4)), quint8(0)); // no second partition
        const quint32 startSector = qFromLittleEndian<quint32>(mbr.constData() + 0x1BE + 8);
        const quint32 sectors = qFromLittleEndian<quint32>(mbr.constData() + 0x1BE + 12);
        f.seek(qint64(startSector) * 512);
        const QByteArray partition = f.read(qint64(sectors) * 512);
        // In a FAT32 boot sector, the 11-byte space-padded volume label sits at 0x47 and the
        // 8-byte type text at 0x52.
        QCOMPARE(partition.mid(0x47, 11), QByteArray("RASPBERRY  "));
        QCOMPARE(partition.mid(0x52, 8), QByteArray("FAT32   "));
        QTemporaryDir scratch;
        QFile copy(scratch.filePath(QStringLiteral("part.img")));
        QVERIFY(copy.open(QIODevice::WriteOnly));
        copy.write(partition);
        copy.close();
        QProcess fsck;
        // -n only checks; it runs on a copy holding just the partition's sectors.
        fsck.start(QStringLiteral("fsck.fat"), {QStringLiteral("-n"), copy.fileName()});
        QVERIFY(fsck.waitForFinished());
        QCOMPARE(fsck.exitCode(), 0);
    }

    void cancelLeavesTheCardUntouched()
    {
        {
            QFile f(card("card1"));
            QVERIFY(f.open(QIODevice::ReadWrite));
            // Non-zero content at the start of the card, so an erase would change the digest.
            f.write(QByteArray(4096, 'x'));
        }
        const QByteArray before = digest(card("card1"));
        window->btnDetectSDCardsClick();
        select(QStringLiteral("card1"));
        prompts.answers << PromptButton::Cancel;
        window->PartitionDiskClick();
        QCOMPARE(prompts.titles(), QStringList{"Repartitioning Drive - All Data will be ERASED!"});
        QCOMPARE(digest(card("card1")), before);
        QCOMPARE(window->pnStatus->text(), plainStatusLine(window->StatusIdle));
        QCOMPARE(window->statusColour(), statusGrey());
    }

    void failedEraseIsNotReportedAsDone()
    {
        window->btnDetectSDCardsClick();
        select(QStringLiteral("locked")); // the button is off for it; the handler still must not lie
        const QByteArray before = digest(card("locked"));
        window->PartitionDiskClick();
        // The confirmation still appears, but the failure prompt follows with an error icon, and
        // the card's bytes stay the same.
        QCOMPARE(prompts.titles(), (QStringList{"Repartitioning Drive - All Data will be ERASED!", "SD-Card Preparation failed"}));
        QCOMPARE(prompts.messages.constLast().icon, PromptIcon::Error);
        QCOMPARE(digest(card("locked")), before);
    }

    void noobsWithoutSelectionAsks()
    {
        window->btnDetectSDCardsClick();
        window->PartitionDiskClick();
        // Without a selection, only a prompt appears and nothing is asked or erased.
        QCOMPARE(prompts.titles(), QStringList{"No Device Selected ..."});
        QCOMPARE(prompts.messages.constFirst().text,
                 QStringLiteral("You did not select a device from the list.\n\nSelect a device before you'd like to use this function."));
    }

    void ejectTakesTheCardOut()
    {
        // card12 holds card1's path as a prefix: it must not keep the wait going.
        addCard(QStringLiteral("card12"), 8 * 1024 * 1024);
        window->btnDetectSDCardsClick();
        select(QStringLiteral("card1"));
        window->btnEjectDeviceClick();
        QCOMPARE(entries(), (QStringList{card("card12") + " (8.4MB Simulated SD Card)",
                                         card("locked") + " (33.6MB Locked SD Card READ ONLY)"}));
        // The ejected card turns up under ejected/ in the folder, and it leaves the list and the
        // selection.
        QVERIFY(QFile::exists(folder->filePath(QStringLiteral("ejected/card1"))));
        QCOMPARE(window->lbDrives->selectedItems().size(), 0);
        QCOMPARE(enabledActions(), (QList<bool>{false, false, false, false, false}));
        QCOMPARE(window->pnStatus->text(), plainStatusLine(window->StatusIdle));
        QVERIFY(prompts.messages.isEmpty());
    }

    void cardThatStaysEndsTheWaitWithAMessage()
    {
        // Nowhere to put ejected cards: the utility's eject fails for real.
        QFile blocker(folder->filePath(QStringLiteral("ejected")));
        // A plain file named ejected, so nothing can be put under it.
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        window->btnDetectSDCardsClick();
        select(QStringLiteral("card1"));
        window->btnEjectDeviceClick();
        QCOMPARE(prompts.titles(), QStringList{"Device Not Ejected ..."});
        QVERIFY(prompts.messages.constFirst().text.contains(card("card1")));
        QCOMPARE(entries().size(), 2);
        QCOMPARE(window->pnStatus->text(), plainStatusLine(window->StatusIdle));
    }

    // The real backend on a loop device, where the machine allows it. A loop
    // device is a disk image, so the listing leaves it out; the actions still
    // reach it through an entry.
    void realBackendOnALoopDevice()
    {
        // losetup needs root; -f takes the first free device, --show prints its name, and -P makes
        // partition nodes such as p1 appear.
        if (geteuid() != 0)
            QSKIP("needs root for losetup");
        QTemporaryDir scratch;
        const QString backing = scratch.filePath(QStringLiteral("loop.img"));
        QFile(backing).open(QIODevice::WriteOnly);
        QVERIFY(QFile(backing).resize(64 * 1024 * 1024));
        QProcess losetup;
        losetup.start(QStringLiteral("losetup"), {QStringLiteral("-f"), QStringLiteral("--show"), QStringLiteral("-P"), backing});
        if (!losetup.waitForFinished() || losetup.exitCode() != 0)
            QSKIP("losetup is not allowed here");
        const QString loop = QString::fromUtf8(losetup.readAllStandardOutput()).trimmed();
        // Detaches the loop device on every way out, failed checks included.
        auto detach = qScopeGuard([&] { QProcess::execute(QStringLiteral("losetup"), {QStringLiteral("-d"), loop}); });

        qunsetenv("TINBROOK_SIMULATED_DISKS");
        window->btnDetectSDCardsClick();
        QVERIFY(!entries().join(QLatin1Char('\n')).contains(loop + QLatin1Char(' ')));

        // Added by hand in the list's format, path then a space, since the listing leaves loop
        // devices out.
        window->lbDrives->addItem(loop + QStringLiteral(" (67.1MB Loop)"));
        window->lbDrives->setCurrentRow(window->lbDrives->count() - 1);
        window->PartitionDiskClick();
        QCOMPARE(prompts.titles().constLast(), QStringLiteral("SD-Card Preparation completed"));
        QProcess fsck;
        // The partition node exists because the device was set up with -P.
        fsck.start(QStringLiteral("fsck.fat"), {QStringLiteral("-n"), loop + QStringLiteral("p1")});
        QVERIFY(fsck.waitForFinished());
        QCOMPARE(fsck.exitCode(), 0);
        QProcess label;
        label.start(QStringLiteral("fatlabel"), {loop + QStringLiteral("p1")});
        QVERIFY(label.waitForFinished());
        QCOMPARE(label.readAllStandardOutput().trimmed(), QByteArray("RASPBERRY"));

        // Added and selected again, so eject works on the loop device whatever the list holds
        // after partitioning.
        window->lbDrives->addItem(loop + QStringLiteral(" (67.1MB Loop)"));
        window->lbDrives->setCurrentRow(window->lbDrives->count() - 1);
        window->btnEjectDeviceClick();
        // backing_file exists under /sys/block only while the loop device is attached; mid(5)
        // strips "/dev/".
        QVERIFY(!QFile::exists(QStringLiteral("/sys/block/") + loop.mid(5) + QStringLiteral("/loop/backing_file")));
    }

    void ejectWithoutSelectionDoesNothing()
    {
        window->btnDetectSDCardsClick();
        // With nothing selected, eject changes neither the list nor the prompts.
        window->btnEjectDeviceClick();
        QCOMPARE(entries().size(), 2);
        QVERIFY(prompts.messages.isEmpty());
    }
};

// A full application object, since the tests build widgets.
QTEST_MAIN(TestDeviceList)
#include "tst_device_list.moc"
