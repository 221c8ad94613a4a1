/*
 * Checks the text rules of a backup one by one, without a window: how a save-dialog filter index
 * maps to a format and extension, how a byte count is read from a drive list entry, how a chosen
 * file name gets the format's extension, and the exact shell command, clipboard text and
 * information box texts. Each rule is data-driven where cases vary, and each case calls one free
 * function and compares its result.
 */
#include "backup_commands.h"
#include "platform_settings.h"

#include <QTest>

using namespace backup;

// What a backup reads from the drive entry, the name it saves under and the
// command texts it composes.
class TestBackupTexts : public QObject
{
    Q_OBJECT

    static PlatformSettings macAt(const QString &exeDir)
    {
        // Builds the macOS settings with tool paths resolved under exeDir, so the 7za path in the
        // expected commands is exeDir plus "/7za".
        return PlatformSettings::forMacOS().resolvedFor(exeDir);
    }

private slots:
    void formats_data()
    {
        QTest::addColumn<int>("filterIndex");
        QTest::addColumn<int>("format");
        QTest::addColumn<QString>("extension");
        QTest::addColumn<bool>("compresses");
        QTest::newRow("img") << 1 << 1 << ".img" << false;
        QTest::newRow("7z") << 2 << 2 << ".7z" << true;
        QTest::newRow("zip") << 3 << 3 << ".zip" << true;
        QTest::newRow("gzip") << 4 << 4 << ".gz" << true;
        QTest::newRow("iso") << 5 << 5 << ".iso" << false;
        // Any index outside 1..5, including 0 and negative values, falls back to the plain img
        // format with no compression.
        QTest::newRow("0 counts as img") << 0 << 1 << ".img" << false;
        QTest::newRow("6 counts as img") << 6 << 1 << ".img" << false;
        QTest::newRow("-1 counts as img") << -1 << 1 << ".img" << false;
    }
    void formats()
    {
        QFETCH(int, filterIndex);
        QFETCH(int, format);
        QFETCH(QString, extension);
        QFETCH(bool, compresses);
        const BackupFormat f = formatFor(filterIndex);
        QCOMPARE(f.filterIndex, format);
        QCOMPARE(f.extension, extension);
        QCOMPARE(f.compresses, compresses);
    }

    void deviceSizeFromTheEntry_data()
    {
        QTest::addColumn<QString>("entry");
        // value_or(-1) in the test turns an empty optional into -1, so -1 here means the function
        // gave no size.
        QTest::addColumn<qint64>("bytes"); // -1: no size, the earlier one stays
        // The units are decimal: 7.9 GB is 7.9 × 10^9 = 7900000000 bytes, and 67.1MB is 67100000.
        QTest::newRow("7.9GB") << "/dev/disk2 (7.9GB SD Card)" << Q_INT64_C(7900000000);
        QTest::newRow("512MB") << "/dev/disk2 (512MB USB)" << Q_INT64_C(512000000);
        // Multiplying the double nearest 4.1 by 10^9 and truncating can give 4099999999, so the
        // row asks for the exact 4100000000.
        QTest::newRow("4.1GB, no float error") << "/dev/disk2 (4.1GB SD)" << Q_INT64_C(4100000000);
        QTest::newRow("64.0GB") << "/dev/disk4 (64.0GB SD Card READ ONLY)" << Q_INT64_C(64000000000);
        QTest::newRow("67.1MB") << "/dev/sdb (67.1MB Simulated SD Card Reader)" << Q_INT64_C(67100000);
        // TB is not one of the units read, so there is no result.
        QTest::newRow("1.0TB keeps the earlier size") << "/dev/disk2 (1.0TB Big Disk)" << Q_INT64_C(-1);
        // The size must be followed by more text before the closing parenthesis; "(7.9GB)" alone
        // gives no result.
        QTest::newRow("nothing after the size") << "/dev/disk2 (7.9GB)" << Q_INT64_C(-1);
        QTest::newRow("two characters") << "/dev/disk2 (GB x)" << Q_INT64_C(-1);
        QTest::newRow("no parenthesis") << "/dev/disk2" << Q_INT64_C(-1);
        // Unlike the rows above, this one gives a size of 0, not an empty optional: the unit is
        // found but the number does not parse.
        QTest::newRow("no number") << "/dev/disk2 (x.yGB SD)" << Q_INT64_C(0);
    }
    void deviceSizeFromTheEntry()
    {
        QFETCH(QString, entry);
        QFETCH(qint64, bytes);
        const std::optional<qint64> size = deviceSizeFromEntry(entry);
        QCOMPARE(size.value_or(-1), bytes);
    }

    void extensionRule_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("extension");
        QTest::addColumn<QString>("result");
        // A name with no extension gets one appended.
        QTest::newRow("none gets one") << "/Users/me/backup" << ".7z" << "/Users/me/backup.7z";
        QTest::newRow("img becomes zip") << "/Users/me/backup.img" << ".zip" << "/Users/me/backup.zip";
        // Only the part after the last dot is replaced, so "pi.img.gz" with ".img" becomes
        // "pi.img.img", not "pi.img".
        QTest::newRow("only the last dot") << "/Users/me/pi.img.gz" << ".img" << "/Users/me/pi.img.img";
        // A dot in a folder name does not count as an extension of the file.
        QTest::newRow("dot in a folder") << "/Users/me.v2/backup" << ".gz" << "/Users/me.v2/backup.gz";
        // A file name that starts with a dot and has no other dot is taken as having no extension.
        QTest::newRow("leading dot") << "/Users/me/.hidden" << ".iso" << "/Users/me/.hidden.iso";
        // An extension that already matches is left as it is.
        QTest::newRow("same stays") << "/Users/me/a.iso" << ".iso" << "/Users/me/a.iso";
        QTest::newRow("non-ASCII") << "/Users/me/Bäckerei 日本.img" << ".7z" << "/Users/me/Bäckerei 日本.7z";
    }
    void extensionRule()
    {
        QFETCH(QString, name);
        QFETCH(QString, extension);
        QFETCH(QString, result);
        QCOMPARE(withExtension(name, extension), result);
    }

    // The macOS table gives the texts byte for byte.
    void macosCommandTexts_data()
    {
        QTest::addColumn<int>("filterIndex");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("command");
        // Raw and iso backups write straight to the file with of=, and dd always reads the raw
        // device with bs=4m under sudo -Sk.
        QTest::newRow("img") << 1 << "/Users/me/My Pi.img"
                             << "sudo -Sk /bin/dd bs=4m if=/dev/rdisk2 of=/Users/me/My\\ Pi.img";
        // Compressed formats pipe dd's output into a tool that reads standard input; the 7za path
        // comes from the resolved exeDir and gets the same backslash escaping as the file.
        QTest::newRow("7z") << 2 << "/Users/me/pi.7z"
                            << "sudo -Sk /bin/dd bs=4m if=/dev/rdisk2 | /Applications/My\\ App.app/Contents/MacOS/7za"
                               " a -bd -si -t7z -m0=lzma2 -mx=9 -mmt /Users/me/pi.7z";
        // zip is given "-" to read standard input, which is also the name it stores the entry
        // under.
        QTest::newRow("zip") << 3 << "/Users/me/card.zip"
                             << "sudo -Sk /bin/dd bs=4m if=/dev/rdisk2 | /usr/bin/zip /Users/me/card.zip -";
        // Space, &, ( and ) in the file name are each escaped with a backslash.
        QTest::newRow("gzip") << 4 << "/Users/me/Pi & Co (copy).gz"
                              << "sudo -Sk /bin/dd bs=4m if=/dev/rdisk2 | /Applications/My\\ App.app/Contents/MacOS/7za"
                                 " a -bd -si -tgzip /Users/me/Pi\\ \\&\\ Co\\ \\(copy\\).gz";
        // A single quote and $ are backslash-escaped too, so the shell reads them as literal
        // characters.
        QTest::newRow("iso") << 5 << "/Users/me/it's $x.iso"
                             << "sudo -Sk /bin/dd bs=4m if=/dev/rdisk2 of=/Users/me/it\\'s\\ \\$x.iso";
    }
    void macosCommandTexts()
    {
        QFETCH(int, filterIndex);
        QFETCH(QString, file);
        QFETCH(QString, command);
        const PlatformSettings mac = macAt(QStringLiteral("/Applications/My App.app/Contents/MacOS"));
        QCOMPARE(backupCommand(mac, filterIndex, mac.rawDevicePath(QStringLiteral("/dev/disk2")), file), command);
    }

    void theDevicePathIsNeverEscaped()
    {
        // On Linux, dd resolves under exeDir + "/bin", and rawDevicePath keeps /dev/sdb as it is.
        const PlatformSettings onLinux = PlatformSettings::forLinux().resolvedFor(QStringLiteral("/opt/tinbrook/MacOS"));
        // The device path goes into if= unescaped while the file name has its space escaped.
        QCOMPARE(backupCommand(onLinux, 3, onLinux.rawDevicePath(QStringLiteral("/dev/sdb")), QStringLiteral("/m/a b.zip")),
                 QStringLiteral("sudo -Sk /opt/tinbrook/MacOS/bin/dd bs=4m if=/dev/sdb | /usr/bin/zip /m/a\\ b.zip -"));
    }

    void clipboardHoldsTheShellArguments()
    {
        // The clipboard text is "-c", a newline, the command, and a final newline: one shell
        // argument per line.
        QCOMPARE(clipboardText(QStringLiteral("sudo -Sk /bin/dd bs=4m if=/dev/rdisk2 of=/x.img")),
                 QStringLiteral("-c\nsudo -Sk /bin/dd bs=4m if=/dev/rdisk2 of=/x.img\n"));
    }

    void informationBox()
    {
        QCOMPARE(informationTitle(), QStringLiteral("About Backups and SD-Card Sizes ..."));
        QCOMPARE(informationText(),
                 QStringLiteral("The backup will be the exact size of the SD-Card you selected.\n\nRestoring it to another "
                                "SD-Card might fail if the size of the new SD-Card is less than the original SD-Card.\n\n"
                                "If you select the ZIP, 7z or GZip file format, your IMG file will automatically be "
                                "compressed.\n\nNote:\n  - A compressed file will not have the .img extension,\n"
                                "  - A ZIP compressed IMG file will be named \"-\" (limitation of zip)."));
    }
};

QTEST_MAIN(TestBackupTexts)
#include "tst_backup_texts.moc"
