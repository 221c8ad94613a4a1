/*
 * Pins the pure text functions a restore relies on, with no window and no processes. These are
 * which paths count as archives and the 7-Zip type switch they get, the byte size read from disk
 * information text, the grouped size warning, the shell command lines for copying, extracting,
 * listing and unmounting, and how an archive listing is reduced to the entries a user may pick and
 * restore. Listings and disk information come from fixture files, and each case compares one
 * function's result with an exact expected string or list.
 */
#include "archive_listing.h"
#include "platform_settings.h"
#include "restore_commands.h"

#include <QFile>
#include <QTest>

using namespace restore;

// What a restore reads before it starts and the command texts it composes.
class TestRestoreTexts : public QObject
{
    Q_OBJECT

    static QString fixture(const QString &relative)
    {
        // TINBROOK_TEST_FIXTURES is a string literal joined with "/" at compile time; a missing
        // fixture ends the whole run through qFatal instead of failing one row.
        QFile f(QStringLiteral(TINBROOK_TEST_FIXTURES "/") + relative);
        if (!f.open(QIODevice::ReadOnly))
            qFatal("missing fixture %s", qPrintable(relative));
        return QString::fromUtf8(f.readAll());
    }

    static PlatformSettings macAt(const QString &exeDir)
    {
        // Resolves the macOS settings as if the executable lived in exeDir, so tool paths such as
        // 7za come out under that folder, as the expected commands show.
        return PlatformSettings::forMacOS().resolvedFor(exeDir);
    }

private slots:
    void archiveRule_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("typeSwitch");
        QTest::newRow("zip, mixed case") << "/x/image.IMG.Zip" << "-tzip ";
        QTest::newRow("7z") << "/x/a.7Z" << "-t7z ";
        QTest::newRow("gzip") << "/x/b.gzip" << "-tgzip ";
        QTest::newRow("gz") << "/x/c.img.gz" << "-tgzip ";
        QTest::newRow("tar is raw") << "/x/d.tar" << "";
        QTest::newRow("rar is raw") << "/x/d.rar" << "";
        QTest::newRow("img") << "/x/e.img" << "";
        QTest::newRow("iso") << "/x/e.iso" << "";
        QTest::newRow("no extension") << "/x/plain" << "";
        // Only the last extension of the file name counts, matched regardless of case: "gzip" and
        // "gz" both give -tgzip, while tar, rar and a ".zip" folder name give no switch.
        QTest::newRow("dot in a folder") << "/x.zip/file" << "";
    }
    void archiveRule()
    {
        QFETCH(QString, path);
        QFETCH(QString, typeSwitch);
        QCOMPARE(sevenZipTypeSwitch(path), typeSwitch);
        // A path is an archive exactly when its type switch is non-empty, so both functions must
        // agree on every row.
        QCOMPARE(isArchive(path), !typeSwitch.isEmpty());
    }

    void deviceSize_data()
    {
        QTest::addColumn<QString>("info");
        QTest::addColumn<qint64>("bytes"); // 0: no usable size
        QTest::newRow("recorded, Total Size") << fixture("recorded/diskutil-info-sdreader-2011-totalsize.txt") << Q_INT64_C(4075290624);
        QTest::newRow("recorded, Disk Size") << fixture("recorded/diskutil-info-usb-ssd-sierra.txt") << Q_INT64_C(500107862016);
        QTest::newRow("ours, simulated card") << "   Disk Size:                67.1 MB (67108864 Bytes) (exactly 131072 512-Byte-Units)\n" << Q_INT64_C(67108864);
        // "Total Size" is taken even when "Disk Size" comes first, giving 1,000,000,000 rather
        // than 2,000,000,000.
        QTest::newRow("Total Size wins")
            << "   Disk Size:  2.0 GB (2000000000 Bytes)\n   Total Size: 1.0 GB (1000000000 Bytes)\n" << Q_INT64_C(1000000000);
        QTest::newRow("neither label") << "   Device Node: /dev/disk2\n" << Q_INT64_C(0);
        // A zero, a non-numeric or an absent count before "Bytes" yields no size, which value_or
        // turns into 0.
        QTest::newRow("zero bytes") << "   Disk Size: 0 B (0 Bytes)\n" << Q_INT64_C(0);
        QTest::newRow("not a number") << "   Disk Size: 8 GB (eight Bytes)\n" << Q_INT64_C(0);
        QTest::newRow("no byte count") << "   Disk Size: 8 GB\n" << Q_INT64_C(0);
    }
    void deviceSize()
    {
        QFETCH(QString, info);
        QFETCH(qint64, bytes);
        QCOMPARE(deviceSizeFromInfo(info).value_or(0), bytes);
    }

    void sizeWarning()
    {
        // Digits are grouped in threes from the right with commas: 999 stays as it is, 1000
        // becomes "1,000".
        QCOMPARE(groupedBytes(15931539456), QStringLiteral("15,931,539,456"));
        QCOMPARE(groupedBytes(999), QStringLiteral("999"));
        QCOMPARE(groupedBytes(1000), QStringLiteral("1,000"));
        // The image is one byte over a 67,108,864-byte card; both sizes appear grouped in the
        // fixed warning text.
        QCOMPARE(sizeWarningText(67108865, 67108864),
                 QStringLiteral("The file you selected is possibly too large for the Storage Device you selected.\n\n"
                                "IMG File size  :67,108,865 bytes\nStorage device size :67,108,864 bytes\n\n"
                                "Do you want to continue?"));
    }

    void macosCommandTexts()
    {
        const PlatformSettings mac = macAt(QStringLiteral("/Applications/App.app/Contents/MacOS"));
        // On macOS /dev/disk2 becomes the raw node /dev/rdisk2, and the blank in the image path is
        // backslash-escaped; sudo -S reads the password from standard input and -k ignores a
        // cached credential.
        QCOMPARE(plainRestoreCommand(mac, QStringLiteral("/Users/me/My Pi.img"), mac.rawDevicePath("/dev/disk2")),
                 QStringLiteral("sudo -Sk /bin/dd bs=4m of=/dev/rdisk2 conv=sync if=/Users/me/My\\ Pi.img"));
        QCOMPARE(archiveRestoreCommand(mac, QStringLiteral("/Users/me/pi.zip"), QStringLiteral("system.img"),
                                       mac.rawDevicePath("/dev/disk2")),
                 QStringLiteral("sudo -S echo && sudo /Applications/App.app/Contents/MacOS/7za e -so -tzip "
                                "/Users/me/pi.zip system.img | sudo /bin/dd bs=4m of=/dev/rdisk2 conv=sync"));
        // Each shell-special character of the archive path is escaped: blanks, the ampersand and
        // both parentheses.
        QCOMPARE(archiveListingCommand(mac, QStringLiteral("/Users/me/Pi & Co (copy).zip")),
                 QStringLiteral("/Applications/App.app/Contents/MacOS/7za l -slt /Users/me/Pi\\ \\&\\ Co\\ \\(copy\\).zip"));
        QCOMPARE(unmountCommand(mac, QStringLiteral("/dev/disk2")), QStringLiteral("diskutil unmountDisk /dev/disk2"));
    }

    void entryArguments_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("argument");
        // An entry named "-" adds no name argument at all, leaving 7za to extract the archive's
        // only stream.
        QTest::newRow("the only stream") << "-" << "";
        QTest::newRow("blank and quote") << "my 'pi'.img" << "my\\ \\'pi\\'.img";
        // Names that 7-Zip would read as a switch or a list file.
        QTest::newRow("leading dash") << "-ao.img" << "-- -ao.img";
        QTest::newRow("leading at") << "@list.img" << "-- \\@list.img";
    }
    void entryArguments()
    {
        QFETCH(QString, entry);
        QFETCH(QString, argument);
        const PlatformSettings mac = macAt(QStringLiteral("/A"));
        QCOMPARE(archiveRestoreCommand(mac, QStringLiteral("/x/p.gz"), entry, QStringLiteral("/dev/rdisk3")),
                 QStringLiteral("sudo -S echo && sudo /A/7za e -so -tgzip /x/p.gz ") + argument
                     + QStringLiteral(" | sudo /bin/dd bs=4m of=/dev/rdisk3 conv=sync"));
    }

    void linuxBundleWithBlanks()
    {
        // On Linux the raw device path is the device itself, /dev/sdb, and the listing command
        // escapes the blank in the bundle folder.
        const PlatformSettings onLinux = PlatformSettings::forLinux().resolvedFor(QStringLiteral("/opt/Tin brook/MacOS"));
        QCOMPARE(plainRestoreCommand(onLinux, QStringLiteral("/m/a.img"), onLinux.rawDevicePath("/dev/sdb")),
                 QStringLiteral("sudo -Sk /opt/Tin brook/MacOS/bin/dd bs=4m of=/dev/sdb conv=sync if=/m/a.img"));
        QVERIFY(archiveListingCommand(onLinux, QStringLiteral("/m/a.zip")).startsWith(QStringLiteral("/opt/Tin\\ brook/MacOS/7za l -slt ")));
    }

    // The recorded listings reduced to what may be restored.
    void reduction_data()
    {
        QTest::addColumn<QString>("listing");
        QTest::addColumn<QStringList>("offered"); // every entry, as the picker lists it
        QTest::addColumn<QStringList>("restorable");
        // Each candidate reads "name | size", and the picker shows it as "name  (size bytes)".
        QTest::newRow("one image") << "7zip/zip-one-image.zip.slt.txt" << QStringList{"system.img  (512 bytes)"}
                                   << QStringList{"system.img | 512"};
        QTest::newRow("image and readme") << "7zip/zip-image-and-readme.zip.slt.txt"
                                          << QStringList{"system.img  (512 bytes)", "README.txt  (6 bytes)"}
                                          << QStringList{"system.img | 512"};
        QTest::newRow("two images") << "7zip/zip-two-images.zip.slt.txt"
                                    << QStringList{"a.img  (512 bytes)", "b.IMG  (512 bytes)", "README.txt  (6 bytes)"}
                                    << QStringList{"a.img | 512", "b.IMG | 512"};
        QTest::newRow("7z, two images") << "7zip/7z-two-images.7z.slt.txt"
                                        << QStringList{"README.txt  (6 bytes)", "a.img  (512 bytes)", "b.IMG  (512 bytes)"}
                                        << QStringList{"a.img | 512", "b.IMG | 512"};
        QTest::newRow("lone iso") << "7zip/zip-only-iso.zip.slt.txt" << QStringList{"boot.iso  (1024 bytes)"}
                                  << QStringList{"boot.iso | 1024"};
        // An iso beside a readme leaves nothing restorable, while a lone iso is kept.
        QTest::newRow("iso and readme") << "7zip/zip-iso-and-readme.zip.slt.txt"
                                        << QStringList{"boot.iso  (1024 bytes)", "README.txt  (6 bytes)"} << QStringList{};
        // The nested .img.gz is offered in the picker but is not restorable.
        QTest::newRow("nested archive dropped") << "7zip/zip-image-and-nested-gz.zip.slt.txt"
                                                << QStringList{"image.img  (512 bytes)", "image.img.gz  (545 bytes)"}
                                                << QStringList{"image.img | 512"};
        // A gzip stream's single entry is kept although its name has no .img ending.
        QTest::newRow("gzip stream") << "7zip/gz-stdin.gz.slt.txt" << QStringList{"gz-stdin  (512 bytes)"}
                                     << QStringList{"gz-stdin | 512"};
        QTest::newRow("entry named -") << "7zip/zip-stdin-entry.zip.slt.txt" << QStringList{"-  (512 bytes)"}
                                       << QStringList{"- | 512"};
        QTest::newRow("no listing") << "7zip/not-an-archive.zip.slt.txt" << QStringList{} << QStringList{};
        QTest::newRow("recorded 7z, symlinks") << "recorded/7z-slt-7z-symlink-1602.txt"
                                               << QStringList{} << QStringList{};
    }
    void reduction()
    {
        QFETCH(QString, listing);
        QFETCH(QStringList, offered);
        QFETCH(QStringList, restorable);
        const QStringList candidates = candidateLines(fixture(listing));
        // Rows with an empty offered list, such as the non-archive and the recorded symlink
        // listing, check only the restorable result.
        if (!offered.isEmpty()) {
            QStringList items;
            for (const QString &c : candidates)
                items << pickerItem(c);
            QCOMPARE(items, offered);
        }
        QCOMPARE(restorableCandidates(candidates), restorable);
    }

    void severalCandidatesKeepOnlyImages()
    {
        // With images present an iso is dropped while an entry "-" with an empty size stays;
        // without images only the iso survives beside the tgz and rar entries.
        QCOMPARE(restorableCandidates({"a.img | 1", "b.iso | 2", "- | ", "c.IMG | 3"}),
                 (QStringList{"a.img | 1", "- | ", "c.IMG | 3"}));
        QCOMPARE(restorableCandidates({"x.tgz | 1", "y.RAR | 2", "z.iso | 3"}), QStringList{"z.iso | 3"});
    }

    void candidatesTravelThroughThePicker()
    {
        // The picker text must map back to exactly the candidate it came from, with a folder, a
        // blank and a zero size in it.
        for (const QString &c : {QStringLiteral("b.IMG | 512"), QStringLiteral("dir/my image.img | 0")})
            QCOMPARE(candidateFromPickerItem(pickerItem(c)), c);
    }

    void splitting_data()
    {
        QTest::addColumn<QString>("candidate");
        QTest::addColumn<QString>("name");
        QTest::addColumn<qint64>("size");
        QTest::addColumn<bool>("isNumber");
        QTest::newRow("plain") << "system.img | 512" << "system.img" << Q_INT64_C(512) << true;
        // A trailing newline after the digits still parses as a number.
        QTest::newRow("large") << "big.img | 62226694144\n" << "big.img" << Q_INT64_C(62226694144) << true;
        // The name ends at the first " | ", so "a | b.img | 7" yields "a" and a size field "b.img
        // | 7" that is no number.
        QTest::newRow("bar in the name") << "a | b.img | 7" << "a" << Q_INT64_C(0) << false;
        QTest::newRow("no size") << "- | " << "-" << Q_INT64_C(0) << false;
        QTest::newRow("words") << "x.img | 12 MB" << "x.img" << Q_INT64_C(0) << false;
        // -5 counts as no number; the size itself is compared only when isNumber is true.
        QTest::newRow("negative") << "x.img | -5" << "x.img" << Q_INT64_C(-5) << false;
    }
    void splitting()
    {
        QFETCH(QString, candidate);
        QFETCH(QString, name);
        QFETCH(qint64, size);
        QFETCH(bool, isNumber);
        const ArchiveEntry entry = splitCandidate(candidate);
        QCOMPARE(entry.name, name);
        QCOMPARE(entry.sizeIsNumber, isNumber);
        if (isNumber)
            QCOMPARE(entry.size, size);
    }
};

// QTEST_APPLESS_MAIN builds no QApplication, as nothing here needs widgets.
QTEST_APPLESS_MAIN(TestRestoreTexts)
#include "tst_restore_texts.moc"
