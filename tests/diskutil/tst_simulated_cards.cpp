// The built diskutil serving simulated cards (TINBROOK_SIMULATED_DISKS), run
// as the program runs it.

#include <QCryptographicHash>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// 64 MiB, or 67108864 bytes, which lists as 67.1 MB and as 131072 units of 512 bytes.
constexpr qint64 cardSize = 64 * 1024 * 1024;

struct Run
{
    // -1 marks a run that did not finish, so any check for status 0 fails.
    int status = -1;
    QString out;
    QString err;
};

// A temporary folder laid out as the simulated backend reads it: card files under dev/, and each
// card's optional name.conf of key=value settings at the folder's top. QTemporaryDir removes the
// folder with the object, so each test starts with no cards.
class CardFolder
{
public:
    QString path() const { return m_dir.path(); }
    QString devicePath(const QString &name) const { return m_dir.filePath("dev/" + name); }

    // Creating the file and resizing it gives a card of zeros of the given size. QVERIFY here
    // returns only from this helper, and the failure still counts against the running test. The
    // settings file is written only when settings are given, so a card without them gets the
    // backend's defaults.
    void addCard(const QString &name, qint64 size = cardSize, const QByteArray &conf = {})
    {
        QDir(m_dir.path()).mkpath("dev");
        QFile card(devicePath(name));
        QVERIFY(card.open(QIODevice::WriteOnly));
        QVERIFY(card.resize(size));
        if (!conf.isEmpty()) {
            QFile settings(m_dir.filePath(name + ".conf"));
            QVERIFY(settings.open(QIODevice::WriteOnly));
            settings.write(conf);
        }
    }

    // Runs the built diskutil with the system environment plus TINBROOK_SIMULATED_DISKS pointing
    // at this folder. A process that fails to start, or runs past 60 seconds, gives the default
    // Run with status -1.
    Run diskutil(const QStringList &arguments) const
    {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("TINBROOK_SIMULATED_DISKS", m_dir.path());
        process.setProcessEnvironment(environment);
        process.start(TINBROOK_EXE_DIR "/bin/diskutil", arguments);
        if (!process.waitForFinished(60000))
            return {};
        return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
                QString::fromUtf8(process.readAllStandardError())};
    }

private:
    QTemporaryDir m_dir;
};

// Returns empty when the file cannot be opened or the offset cannot be reached; a negative length
// reads to the end.
QByteArray fileBytes(const QString &path, qint64 offset = 0, qint64 length = -1)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || !file.seek(offset))
        return {};
    return length < 0 ? file.readAll() : file.read(length);
}

// Looks on PATH first, then in /usr/sbin and /sbin, which need not be on PATH. A single missing
// tool gives false.
bool haveTools(const QStringList &tools)
{
    for (const QString &tool : tools) {
        if (QStandardPaths::findExecutable(tool).isEmpty()
            && QStandardPaths::findExecutable(tool, {"/usr/sbin", "/sbin"}).isEmpty())
            return false;
    }
    return true;
}

} // namespace

class SimulatedCardsTest : public QObject
{
    Q_OBJECT
private slots:
    // card2 is added first, yet the listing must put card1 first, so order does not follow
    // creation. Settings choose the header words and the mark. No settings gives external,
    // physical and "*". virtual=yes gives internal, virtual and "+". disk-image=yes gives "disk
    // image" and "+". The 1000000-byte image shows as 1.0 MB.
    void listShowsEachCardByName()
    {
        CardFolder folder;
        folder.addCard("card2");
        folder.addCard("card1", cardSize, "virtual=yes\n");
        folder.addCard("image", 1000 * 1000, "disk-image=yes\n");
        const Run listed = folder.diskutil({"list"});
        QCOMPARE(listed.status, 0);
        const QString expected = QStringLiteral(R"(%1/dev/card1 (internal, virtual):
   #:                       TYPE NAME                    SIZE       IDENTIFIER
   0:                                                   +67.1 MB    card1

%1/dev/card2 (external, physical):
   #:                       TYPE NAME                    SIZE       IDENTIFIER
   0:                                                   *67.1 MB    card2

%1/dev/image (disk image):
   #:                       TYPE NAME                    SIZE       IDENTIFIER
   0:                                                   +1.0 MB     image
)").arg(folder.path());
        QCOMPARE(listed.out, expected);
    }

    // With no settings file the card reports these defaults: the reader name, protocol
    // "Simulated", external, removable, ejectable, writable and not virtual. The blank lines
    // between groups are part of the expected text.
    void infoOfDefaultCard()
    {
        CardFolder folder;
        folder.addCard("card1");
        const Run info = folder.diskutil({"info", folder.devicePath("card1")});
        QCOMPARE(info.status, 0);
        QCOMPARE(info.out, QStringLiteral(R"(   Device Identifier:        card1
   Device Node:              %1
   Whole:                    Yes
   Part of Whole:            card1
   Device / Media Name:      Simulated SD Card Reader

   Protocol:                 Simulated

   Disk Size:                67.1 MB (67108864 Bytes) (exactly 131072 512-Byte-Units)

   Read-Only Media:          No

   Device Location:          External
   Removable Media:          Removable
   Ejectable:                Yes

   Virtual:                  No
)").arg(folder.devicePath("card1")));
    }

    // Settings are read per card from name.conf, and each row checks only the lines its settings
    // change. A disk image reports fixed media and virtual even though no removable or virtual key
    // is given.
    void settingsShowInInfo_data()
    {
        QTest::addColumn<QByteArray>("conf");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("named, write-protected") << QByteArray("media-name=Kingston Reader\nread-only=yes\n")
            << QStringList{"   Device / Media Name:      Kingston Reader", "   Read-Only Media:          Yes"};
        QTest::newRow("fixed, not ejectable") << QByteArray("removable=no\nejectable=no\n")
            << QStringList{"   Removable Media:          Fixed", "   Ejectable:                No"};
        QTest::newRow("disk image is never removable") << QByteArray("disk-image=yes\n")
            << QStringList{"   Removable Media:          Fixed", "   Virtual:                  Yes"};
    }
    void settingsShowInInfo()
    {
        QFETCH(QByteArray, conf);
        QFETCH(QStringList, lines);
        CardFolder folder;
        folder.addCard("card1", cardSize, conf);
        // The card is named here by its identifier alone, not by its path.
        const QStringList info = folder.diskutil({"info", "card1"}).out.split('\n');
        for (const QString &line : lines)
            QVERIFY2(info.contains(line), qPrintable(line));
    }

    void unmountSucceeds_data()
    {
        QTest::addColumn<QString>("verb");
        QTest::newRow("unmountDisk") << "unmountDisk";
        QTest::newRow("umountDisk") << "umountDisk";
    }
    // Both spellings succeed, and unmounting leaves the card file in place.
    void unmountSucceeds()
    {
        QFETCH(QString, verb);
        CardFolder folder;
        folder.addCard("card1");
        QCOMPARE(folder.diskutil({verb, folder.devicePath("card1")}).status, 0);
        QVERIFY(QFile::exists(folder.devicePath("card1")));
    }

    // Ejecting moves the card file and its settings file under ejected/. The card then drops out
    // of the listing while card2 stays, and the moved card keeps its full size.
    void ejectTakesCardOut()
    {
        CardFolder folder;
        folder.addCard("card1", cardSize, "media-name=Kingston Reader\n");
        folder.addCard("card2");
        const Run ejected = folder.diskutil({"eject", folder.devicePath("card1")});
        QCOMPARE(ejected.status, 0);

        const QString listing = folder.diskutil({"list"}).out;
        QVERIFY(!listing.contains(folder.devicePath("card1")));
        QVERIFY(listing.contains(folder.devicePath("card2")));
        QCOMPARE(QFileInfo(folder.path() + "/ejected/card1").size(), cardSize);
        QVERIFY(QFile::exists(folder.path() + "/ejected/card1.conf"));
        QVERIFY(!QFile::exists(folder.path() + "/card1.conf"));
    }

    // With ejectable=no the eject fails with a message, and the card stays listed.
    void cardThatRefusesEjectStays()
    {
        CardFolder folder;
        folder.addCard("card1", cardSize, "ejectable=no\n");
        const Run ejected = folder.diskutil({"eject", folder.devicePath("card1")});
        QVERIFY(ejected.status != 0);
        QVERIFY(!ejected.err.isEmpty());
        QVERIFY(folder.diskutil({"list"}).out.contains(folder.devicePath("card1")));
    }

    // Skipped rather than failed when the partitioning and FAT tools are missing.
    void eraseMakesOneFat32Partition()
    {
        if (!haveTools({"sfdisk", "mkfs.fat", "fsck.fat", "blkid"}))
            QSKIP("needs sfdisk (fdisk), mkfs.fat and fsck.fat (dosfstools), blkid");
        CardFolder folder;
        folder.addCard("card1");
        const QString card = folder.devicePath("card1");

        const Run erased = folder.diskutil({"quiet", "eraseDisk", "FAT32", "RASPBERRY", "MBR", card});
        QVERIFY2(erased.status == 0, qPrintable(erased.err));
        QVERIFY(erased.out.isEmpty());

        // The MBR must end in the 0x55 0xAA signature. Partition entries are 16 bytes each from
        // offset 446, with the type byte 4 bytes in, so byte 450 is the first entry's type and
        // byte 466 the second's.
        const QByteArray mbr = fileBytes(card, 0, 512);
        QCOMPARE(quint8(mbr[510]), quint8(0x55));
        QCOMPARE(quint8(mbr[511]), quint8(0xaa));
        QCOMPARE(quint8(mbr[446 + 4]), quint8(0x0c)); // first entry: FAT32 with LBA
        QCOMPARE(quint8(mbr[462 + 4]), quint8(0x00)); // no second entry
        // The partition starts at 1 MiB (sector 2048). Offset 0x47 of a FAT32 boot sector holds
        // the 11-byte volume label, padded with blanks: "RASPBERRY" plus two spaces.
        QCOMPARE(fileBytes(card, 1024 * 1024 + 0x47, 11), QByteArray("RASPBERRY  "));

        // fsck.fat checks a file system on its own: hand it the partition alone.
        QTemporaryDir scratch;
        // The copy holds the card from 1 MiB to its end, which is the partition; -n makes fsck.fat
        // check without writing.
        const QString partition = scratch.filePath("partition.img");
        QFile out(partition);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(fileBytes(card, 1024 * 1024));
        out.close();
        QProcess fsck;
        fsck.start(QStandardPaths::findExecutable("fsck.fat", {"/usr/sbin", "/sbin"}), {"-n", partition});
        QVERIFY(fsck.waitForFinished());
        QVERIFY2(fsck.exitCode() == 0, fsck.readAllStandardOutput().constData());

        // The card lists its new partition; its size is untouched.
        const QString listing = folder.diskutil({"list"}).out;
        // The whole card keeps its 67.1 MB and its "*". The partition is 67108864 − 1048576 =
        // 66060288 bytes, shown as 66.1 MB, and its identifier gets "p1" because card1 ends in a
        // digit.
        QVERIFY2(listing.contains("   0:     FDisk_partition_scheme                        *67.1 MB    card1\n"
                                  "   1:             Windows_FAT_32 RASPBERRY               66.1 MB    card1p1\n"),
                 qPrintable(listing));
        QCOMPARE(QFileInfo(card).size(), cardSize);
    }

    // The card is otherwise all zeros, so the 4096 'x' bytes at its start make even a write of
    // zeros there change the hash. The whole file is hashed before and after, so any write by the
    // refused erase shows.
    void writeProtectedCardRefusesErase()
    {
        CardFolder folder;
        folder.addCard("card1", cardSize, "read-only=yes\n");
        const QString card = folder.devicePath("card1");
        {
            // The test opens the file directly: read-only=yes is a setting for the simulated
            // backend, and the file itself stays writable.
            QFile file(card);
            QVERIFY(file.open(QIODevice::ReadWrite));
            file.write(QByteArray(4096, 'x'));
        }
        const QByteArray before = QCryptographicHash::hash(fileBytes(card), QCryptographicHash::Sha256);

        const Run erased = folder.diskutil({"quiet", "eraseDisk", "FAT32", "RASPBERRY", "MBR", card});
        QVERIFY(erased.status != 0);
        QVERIFY(erased.err.contains("write-protected"));
        QCOMPARE(QCryptographicHash::hash(fileBytes(card), QCryptographicHash::Sha256), before);
    }

    // An empty dev/ lists nothing, and /dev/loop0, which lies outside the folder, is not found.
    void onlyTheFolderIsServed()
    {
        CardFolder folder;
        QDir(folder.path()).mkpath("dev");
        const Run listed = folder.diskutil({"list"});
        QCOMPARE(listed.status, 0);
        QVERIFY(listed.out.isEmpty());
        const Run info = folder.diskutil({"info", "/dev/loop0"});
        QVERIFY(info.status != 0);
        QVERIFY(info.err.contains("Could not find disk"));
    }

    // A card that is a link, or whose name would not survive the device list,
    // is never served: not listed, not found, never erased.
    void cardsThatAreNotPlainFilesInTheFolderAreRefused_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("linkTo");   // empty: a plain file of that name
        QTest::addColumn<QString>("reason");
        QTest::newRow("link to a document outside") << "card2" << "../outside/thesis.odt" << "link";
        QTest::newRow("link to a block device") << "blockcard" << "/dev/null" << "link";
        QTest::newRow("link to a card in the folder") << "alias" << "card1" << "link";
        QTest::newRow("name with a blank") << "my card" << "" << "blank";
        QTest::newRow("name with a tab") << "my\tcard" << "" << "blank";
        QTest::newRow("name with a line feed") << "my\ncard" << "" << "blank";
    }
    // "my" is a real card, so names that start with "my" followed by a blank also check that a
    // name cut at the blank never reaches it. Links keep their target as given:
    // "../outside/thesis.odt", seen from dev/, points at the document in the folder.
    void cardsThatAreNotPlainFilesInTheFolderAreRefused()
    {
        QFETCH(QString, name);
        QFETCH(QString, linkTo);
        QFETCH(QString, reason);
        CardFolder folder;
        folder.addCard("card1");
        folder.addCard("my");
        QDir(folder.path()).mkpath("outside");
        const QString outside = folder.path() + "/outside/thesis.odt";
        QFile document(outside);
        QVERIFY(document.open(QIODevice::WriteOnly));
        QVERIFY(document.resize(cardSize));
        document.close();
        if (linkTo.isEmpty())
            folder.addCard(name);
        else
            QVERIFY(QFile::link(linkTo, folder.devicePath(name)));
        // Contents are captured before the runs, so the end of the test can show that neither the
        // outside document nor card1 was written.
        const QByteArray before = fileBytes(outside);
        const QByteArray firstCardBefore = fileBytes(folder.devicePath("card1"));

        const Run listed = folder.diskutil({"list"});
        QCOMPARE(listed.status, 0);
        QVERIFY2(!listed.out.contains(folder.devicePath(name)), qPrintable(listed.out));
        // card1 must still be listed, its path followed by a space as in its header line. The
        // refusal reason must appear on error output even though the list itself succeeds.
        QVERIFY2(listed.out.contains(folder.devicePath("card1") + " "), qPrintable(listed.out));
        QVERIFY2(listed.err.contains(reason), qPrintable(listed.err));

        // Every action that could read, write or move the card must fail to find it.
        for (const QStringList &command : {QStringList{"info", folder.devicePath(name)},
                                           QStringList{"eraseDisk", "FAT32", "RASPBERRY", "MBR", folder.devicePath(name)},
                                           QStringList{"eject", folder.devicePath(name)}}) {
            const Run refused = folder.diskutil(command);
            QVERIFY2(refused.status != 0, qPrintable(command.first()));
            QVERIFY(refused.err.contains("Could not find disk"));
        }
        QCOMPARE(fileBytes(outside), before);
        QCOMPARE(fileBytes(folder.devicePath("card1")), firstCardBefore);
        // The plain card "my" must still be a file, and nothing under the refused name may have
        // been moved into ejected/.
        QVERIFY(QFileInfo(folder.devicePath("my")).isFile());
        QVERIFY(!QFileInfo::exists(folder.path() + "/ejected/" + name));
    }

    // No card exists, yet the error must name the refused verb, and nothing may go to standard
    // output.
    void unknownVerbIsRefused()
    {
        CardFolder folder;
        const Run run = folder.diskutil({"partitionDisk", "card1"});
        QVERIFY(run.status != 0);
        QVERIFY(run.out.isEmpty());
        QVERIFY(run.err.contains("partitionDisk"));
    }
};

QTEST_GUILESS_MAIN(SimulatedCardsTest)
#include "tst_simulated_cards.moc"
