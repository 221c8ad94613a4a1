/*
 * Tests pure functions on text and numbers; no process is started, so no application object is
 * needed. `report()` builds synthetic BSD dd final reports. The rows feed those reports, exit
 * codes and sizes to the judging and parsing functions and compare verdicts, byte counts and
 * texts. A hand-written ps listing checks which lines count as the bundle's own dd, for Linux and
 * for macOS.
 */
#include "copy_outcome.h"
#include "platform_settings.h"
#include "progress_text.h"
#include "transfer_monitor.h"

#include <QTest>

using namespace commands;

// Reading a running copy (which process is ours, what its report means for
// the bar and the status line) and judging a finished one.
class TestCopyJudgement : public QObject
{
    Q_OBJECT

    static QByteArray report(qint64 fullIn, qint64 partialIn, qint64 fullOut, qint64 partialOut, qint64 bytes)
    {
        // The report has three lines, records in, records out and bytes with rate, in BSD dd's
        // form. The fifth argument fills both `%5` places, so the rate equals the bytes over one
        // second.
        return QStringLiteral("%1+%2 records in\n%3+%4 records out\n%5 bytes transferred in 1.000000 secs (%5 bytes/sec)\n")
            .arg(fullIn).arg(partialIn).arg(fullOut).arg(partialOut).arg(bytes).toUtf8();
    }

private slots:
    // Rates are bytes per second shown as MiB per second with one decimal: 1500000 / 1048576 =
    // 1.43 gives "1.4". Up to 60 seconds reads as seconds, and 61 as "1 min. 1 sec.". With the
    // estimate flag, 14399 = 239 × 60 + 59 still gets minutes, but 14400 (four hours) gives
    // "(Estimating) " with its trailing blank instead of a time. Negative seconds are printed as
    // they are.
    void rateAndTimeLeft_data()
    {
        QTest::addColumn<bool>("estimate");
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<qint64>("rate");
        QTest::addColumn<QString>("text");
        QTest::newRow("a minute") << false << Q_INT64_C(60) << Q_INT64_C(1048576) << "1.0 Mb/s - ETA: 60 seconds.";
        QTest::newRow("just over") << false << Q_INT64_C(61) << Q_INT64_C(1500000) << "1.4 Mb/s - ETA: 1 min. 1 sec.";
        QTest::newRow("last minutes form") << true << Q_INT64_C(14399) << Q_INT64_C(1048576)
                                           << "1.0 Mb/s - ETA: 239 min. 59 sec. (Estimate)";
        QTest::newRow("four hours") << true << Q_INT64_C(14400) << Q_INT64_C(1048576) << "1.0 Mb/s - (Estimating) ";
        QTest::newRow("estimate, seconds") << true << Q_INT64_C(0) << Q_INT64_C(12897485) << "12.3 Mb/s - ETA: 0 seconds. (Estimate)";
        QTest::newRow("negative") << false << Q_INT64_C(-5) << Q_INT64_C(1048576) << "1.0 Mb/s - ETA: -5 seconds.";
    }
    void rateAndTimeLeft()
    {
        QFETCH(bool, estimate);
        QFETCH(qint64, seconds);
        QFETCH(qint64, rate);
        QFETCH(QString, text);
        QCOMPARE(rateEtaText(estimate, seconds, rate), text);
    }

    // Half the total gives bar 52 in the first two rows. A rate of 1000 or less gives no figures
    // at all, while 1001 does. The time left is the remaining bytes over the rate, rounded down:
    // (8192 − 4096) / 1001 ≈ 4.09 gives 4 seconds. The 5 GiB row goes past the 32-bit range, with
    // one byte left at 100 MiB/s giving 0 seconds.
    void progress_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<qint64>("rate");
        QTest::addColumn<qint64>("total");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<int>("bar"); // -1: left alone
        QTest::addColumn<QString>("detail");
        QTest::newRow("half way") << Q_INT64_C(500) * 1048576 << Q_INT64_C(10485760) << Q_INT64_C(1000) * 1048576 << true << 52
                                  << "10.0 Mb/s - ETA: 50 seconds.";
        QTest::newRow("rate 1000 ignored") << Q_INT64_C(4096) << Q_INT64_C(1000) << Q_INT64_C(8192) << false << -1 << "";
        QTest::newRow("rate 1001 used") << Q_INT64_C(4096) << Q_INT64_C(1001) << Q_INT64_C(8192) << true << 52
                                        << "0.0 Mb/s - ETA: 4 seconds.";
        QTest::newRow("near the end") << Q_INT64_C(98) << Q_INT64_C(2000) << Q_INT64_C(100) << true << 100
                                      << "0.0 Mb/s - ETA: 0 seconds.";
        // Without a total, or past it, a time left would be made up.
        QTest::newRow("no total") << Q_INT64_C(4194304) << Q_INT64_C(2097152) << Q_INT64_C(0) << true << -1 << "2.0 Mb/s";
        QTest::newRow("past the total") << Q_INT64_C(8388608) << Q_INT64_C(2097152) << Q_INT64_C(4194304) << true << 100
                                        << "2.0 Mb/s";
        QTest::newRow("5 GiB card") << Q_INT64_C(5) * 1073741824 - 1 << Q_INT64_C(104857600) << Q_INT64_C(5) * 1073741824
                                    << true << 101 - 1 << "100.0 Mb/s - ETA: 0 seconds.";
    }
    void progress()
    {
        QFETCH(qint64, bytes);
        QFETCH(qint64, rate);
        QFETCH(qint64, total);
        QFETCH(bool, shown);
        QFETCH(int, bar);
        QFETCH(QString, detail);
        // The bar position is optional, and its absence means the bar is not moved; `value_or(-1)`
        // maps that to the table's -1.
        const auto figures = progressFigures(DDStatistics{true, bytes, rate}, total, false);
        QCOMPARE(figures.has_value(), shown);
        if (!shown)
            return;
        QCOMPARE(figures->barPosition.value_or(-1), bar);
        QCOMPARE(figures->detail, detail);
    }

    // Only lines whose program is exactly the resolved dd path count, and the blank in the path
    // must not break the match. That leaves out the system dd (301), the bash wrapper (310) and
    // sudo (311), both of which merely contain the path. It also leaves out a program whose name
    // only begins with dd (320) and the ps warning.
    void ourCopiesInTheListing()
    {
        PlatformSettings onLinux = PlatformSettings::forLinux().resolvedFor(QStringLiteral("/opt/Tin brook/MacOS"));
        const QStringList listing = {
            "    1 /sbin/init",
            "  300 /usr/sbin/ddns-updater --daemon",
            "  301 /bin/dd if=/dev/zero of=/dev/null",
            "  310 /bin/bash -o pipefail -c sudo -Sk /opt/Tin brook/MacOS/bin/dd bs=4m of=/dev/sdb conv=sync if=/m/sudoku.img",
            "  311 sudo -Sk /opt/Tin brook/MacOS/bin/dd bs=4m of=/dev/sdb conv=sync if=/m/sudoku.img",
            "  312 /opt/Tin brook/MacOS/bin/dd bs=4m of=/dev/sdb conv=sync if=/m/sudoku.img",
            "  320 /opt/Tin brook/MacOS/bin/ddx",
            "  330 /opt/Tin brook/MacOS/bin/dd bs=4m of=/dev/sdc conv=sync",
            "ps: a warning",
        };
        QCOMPARE(listedCopies(listing, onLinux), (QStringList{"312", "330"}));
        // On Linux every process is listed with its pid and arguments, and all filtering is left
        // to `listedCopies`.
        QCOMPARE(ddProcessQueryCommand(onLinux), QStringLiteral("/bin/ps -ax -o pid=,args="));

        const PlatformSettings mac = PlatformSettings::forMacOS();
        // On macOS grep filters the listing; the `[/]bin/dd` pattern does not match grep's own
        // command line, and sudo lines are dropped. `listedCopies` then takes the first field of
        // each line that is not blank.
        QCOMPARE(ddProcessQueryCommand(mac), QStringLiteral("/bin/ps -ax | /usr/bin/grep [/]bin/dd | /usr/bin/grep -v 'sudo'"));
        QCOMPARE(listedCopies({" 4242 ??  R  0:01.02 /bin/dd bs=4m of=/dev/rdisk2 conv=sync", ""}, mac), QStringList{"4242"});
        QCOMPARE(listedCopies({"", "  \t"}, mac), QStringList{});
    }

    // Columns: the exit code, dd's standard error with its report, the expected byte count and
    // whether it is exact or only a hint, the card capacity, and the verdict with its reason.
    void judging_data()
    {
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QByteArray>("standardError");
        QTest::addColumn<qint64>("expected");
        QTest::addColumn<bool>("exact");
        QTest::addColumn<qint64>("capacity");
        QTest::addColumn<bool>("succeeded");
        QTest::addColumn<QString>("reason");

        const qint64 mib4 = 4194304;
        const qint64 card = 16 * mib4 + 1000; // not a multiple of the block
        // Two full blocks and one partial block were read. Padding wrote three full blocks, 3 ×
        // mib4 ≥ 2 × mib4 + 5, so the copy succeeds.
        QTest::newRow("whole image") << 0 << report(2, 1, 3, 0, 3 * mib4) << 2 * mib4 + 5 << true << card << true << "";
        QTest::newRow("short, exit 0") << 0 << report(1, 0, 1, 0, mib4) << 2 * mib4 << true << card << false
                                       << "The copy ended early.";
        QTest::newRow("archive, listed size only a hint") << 0 << report(1, 1, 2, 0, 2 * mib4) << 9 * mib4 << false << card
                                                          << true << "";
        // The reason is the line before the report; the report itself is not part of it.
        QTest::newRow("truncated gz") << 2 << QByteArray("ERROR: Data Error : a.img\n") + report(0, 1, 1, 0, mib4)
                                      << 3 * mib4 << false << card << false << "ERROR: Data Error : a.img";
        // sudo's prompt prefix is cut from each line, and a line that was only the prompt is
        // dropped entirely.
        QTest::newRow("wrong password")
            << 1 << QByteArray("[sudo] password for kim: Sorry, try again.\n[sudo] password for kim: \nsudo: no password was provided\n"
                               "sudo: 1 incorrect password attempt\n")
            << mib4 << true << card << false
            << "Sorry, try again.\nsudo: no password was provided\nsudo: 1 incorrect password attempt";
        QTest::newRow("7za missing") << 127 << QByteArray("bash: line 1: /b/7za: No such file or directory\n") + report(0, 0, 0, 0, 0)
                                     << mib4 << false << card << false << "bash: line 1: /b/7za: No such file or directory";
        // The image is exactly the card's size, so the padded last block cannot fit and dd reports
        // no space. All expected bytes were written, so the copy succeeds despite exit 1, for
        // exact and hinted sizes alike.
        QTest::newRow("image exactly the card, padding lost")
            << 1 << QByteArray("dd: /s/dev/card1: No space left on device\n") + report(16, 1, 16, 1, card)
            << card << true << card << true << "";
        QTest::newRow("archive exactly the card, padding lost")
            << 1 << QByteArray("dd: /s/dev/card1: No space left on device\n") + report(16, 1, 16, 1, card)
            << card << false << card << true << "";
        // One block or one byte more than the card means expected bytes were lost, so the same dd
        // error now fails the copy.
        QTest::newRow("one block larger than the card")
            << 1 << QByteArray("dd: /s/dev/card1: No space left on device\n") + report(17, 0, 16, 1, card)
            << card + mib4 << true << card << false << "dd: /s/dev/card1: No space left on device";
        QTest::newRow("one byte larger than the card")
            << 1 << QByteArray("dd: /s/dev/card1: No space left on device\n") + report(16, 1, 16, 1, card)
            << card + 1 << true << card << false << "dd: /s/dev/card1: No space left on device";
        QTest::newRow("card full mid-copy")
            << 1 << QByteArray("dd: /s/dev/card1: No space left on device\n") + report(3, 0, 2, 1, 2 * mib4 + 512)
            << 8 * mib4 << true << card << false << "dd: /s/dev/card1: No space left on device";
        QTest::newRow("refused device") << 1 << QByteArray("dd: /dev/sdb: Permission denied\n") + report(0, 0, 0, 0, 0)
                                        << mib4 << true << card << false << "dd: /dev/sdb: Permission denied";
        // With no report and exit 0, nothing shows that any byte was written, so the copy fails.
        QTest::newRow("no report at all") << 0 << QByteArray() << mib4 << true << card << false << "The copy never started.";
    }
    void judging()
    {
        QFETCH(int, exitCode);
        QFETCH(QByteArray, standardError);
        QFETCH(qint64, expected);
        QFETCH(bool, exact);
        QFETCH(qint64, capacity);
        QFETCH(bool, succeeded);
        QFETCH(QString, reason);
        const CopyVerdict verdict = judgeCopy({true, exitCode, standardError, expected, exact, capacity});
        QCOMPARE(verdict.succeeded, succeeded);
        QCOMPARE(verdict.reason, reason);
    }

    void aStoppedPipelineNeverSucceeds()
    {
        // The report matches the exact expected size and the exit code is 0, yet the copy fails.
        // The bytes written are still taken from the report.
        const CopyVerdict verdict = judgeCopy({false, 0, report(1, 0, 1, 0, 4194304), 4194304, true, 0});
        QVERIFY(!verdict.succeeded);
        QCOMPARE(verdict.bytesWritten, 4194304);
    }

    void theLastReportCounts()
    {
        // Garbage sits between two complete reports; the counts of the later one must win.
        const QByteArray twoReports = report(1, 0, 1, 0, 100) + "garbage\n" + report(7, 1, 8, 0, 800);
        const auto last = lastDDReport(twoReports);
        QVERIFY(last);
        QCOMPARE(last->fullRecordsIn, 7);
        QCOMPARE(last->partialRecordsIn, 1);
        QCOMPARE(last->bytesOut, 800);
        // A records-in line alone is not a report, so no value comes back.
        QVERIFY(!lastDDReport("1+0 records in\n"));
    }
};

QTEST_APPLESS_MAIN(TestCopyJudgement)
#include "tst_copy_judgement.moc"
