/*
 * Checks the command texts and paths composed from the platform tables. The macOS table's texts
 * are compared verbatim with literal strings. The Linux table is resolved against a bundle
 * directory and its tool paths are checked. Composed commands are split back into words to show
 * that each argument survives, even a path with a blank. Two small text helpers, a version
 * shortener and a year filler, are checked as well.
 */
#include "command_runner.h"
#include "disk_actions.h"
#include "mainunit.h"
#include "platform_settings.h"
#include "sudo_check.h"

#include <QTest>

// With the macOS table, the composed command texts are the system's own,
// byte for byte; on this platform they name our own tools.
class TestCommandTexts : public QObject
{
    Q_OBJECT
private slots:
    // Each row pairs a text composed from the macOS table with the exact text expected.
    void macosCommandTexts_data()
    {
        const PlatformSettings mac = PlatformSettings::forMacOS();
        QTest::addColumn<QString>("composed");
        QTest::addColumn<QString>("expected");
        // `-k` drops cached credentials, `-S` reads the password from standard input, and `-v`
        // only validates, so the check runs nothing else.
        QTest::newRow("password check") << commands::sudoValidateCommand(mac) << "/usr/bin/sudo -kSv";
        QTest::newRow("erase for NOOBS") << disks::eraseForNoobsCommand(mac, QStringLiteral("/dev/disk2"))
                                         << "diskutil quiet eraseDisk FAT32 \"RASPBERRY\" MBR /dev/disk2";
        QTest::newRow("unmount") << disks::unmountDiskCommand(mac, QStringLiteral("/dev/disk2")) << "diskutil umountDisk /dev/disk2";
        QTest::newRow("eject") << disks::ejectCommand(mac, QStringLiteral("/dev/disk2")) << "diskutil eject /dev/disk2";
        QTest::newRow("raw device") << mac.rawDevicePath(QStringLiteral("/dev/disk2")) << "/dev/rdisk2";
        // The prefix is matched without regard to case, and the result is written in lower case
        // with the "r" inserted.
        QTest::newRow("raw device, any case") << mac.rawDevicePath(QStringLiteral("/DEV/disk3")) << "/dev/rdisk3";
    }
    void macosCommandTexts()
    {
        QFETCH(QString, composed);
        QFETCH(QString, expected);
        QCOMPARE(composed, expected);
    }

    // Composing and then splitting yields the utility's own argument list, with the volume name's
    // quotes gone.
    void eraseCommandSplitsIntoTheUtilitysArguments()
    {
        const QStringList words = commands::splitCommandLine(
            disks::eraseForNoobsCommand(PlatformSettings::forMacOS(), QStringLiteral("/dev/disk2")));
        QCOMPARE(words, (QStringList{"diskutil", "quiet", "eraseDisk", "FAT32", "RASPBERRY", "MBR", "/dev/disk2"}));
    }

    // The bundle directory holds a blank. Splitting the eject command must still give the full
    // diskutil path as a single first word.
    void bundlePathWithBlanksStaysOneWord()
    {
        const PlatformSettings s = PlatformSettings::forLinux().resolvedFor(QStringLiteral("/opt/My Apps/Tinbrook.app/Contents/MacOS"));
        QCOMPARE(commands::splitCommandLine(disks::ejectCommand(s, QStringLiteral("/dev/sdb"))),
                 (QStringList{"/opt/My Apps/Tinbrook.app/Contents/MacOS/bin/diskutil", "eject", "/dev/sdb"}));
    }

    // Resolving prefixes the bundle directory to dd and diskutil. It leaves bash at its absolute
    // system path.
    void linuxToolsLiveInTheBundle()
    {
        const PlatformSettings onLinux = PlatformSettings::forLinux().resolvedFor(QStringLiteral("/opt/Tinbrook.app/Contents/MacOS"));
        QCOMPARE(onLinux.dd, QStringLiteral("/opt/Tinbrook.app/Contents/MacOS/bin/dd"));
        QVERIFY(onLinux.dd.endsWith(QStringLiteral("/bin/dd"))); // the process listing looks for this
        QCOMPARE(onLinux.diskutilPath, QStringLiteral("/opt/Tinbrook.app/Contents/MacOS/bin/diskutil"));
        // GNU dd prints its progress report on SIGUSR1.
        QCOMPARE(onLinux.infoSignal, QStringLiteral("USR1"));
        // On Linux the device path is used as given; no raw form is derived.
        QCOMPARE(onLinux.rawDevicePath(QStringLiteral("/dev/sdb")), QStringLiteral("/dev/sdb"));
        QCOMPARE(onLinux.bash, QStringLiteral("/bin/bash"));
    }

    void shortFileVersion_data()
    {
        QTest::addColumn<QString>("fileVersion");
        QTest::addColumn<QString>("shortVersion");
        QTest::newRow("four numbers") << "2.4.1.77" << "2.4.1";
        QTest::newRow("no dot") << "7" << "7";
        QTest::newRow("unreadable") << "" << "";
    }
    void shortFileVersion()
    {
        QFETCH(QString, fileVersion);
        QFETCH(QString, shortVersion);
        QCOMPARE(ShortFileVersion(fileVersion), shortVersion);
    }

    // `{year}` in the notice is replaced by the given year; the rest of the text is kept as it
    // stands.
    void makerNoticeCarriesTheYear()
    {
        PlatformSettings s;
        s.makerNotice = QStringLiteral(" - (c) {year} Maker");
        QCOMPARE(s.makerNoticeFor(2026), QStringLiteral(" - (c) 2026 Maker"));
    }
};

QTEST_GUILESS_MAIN(TestCommandTexts)
#include "tst_command_texts.moc"
