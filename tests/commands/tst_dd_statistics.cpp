/*
 * Tests `ReadDDStatistics` on recorded BSD dd output read from the fixture directory and on short
 * hand-made pieces. Each row states whether the piece holds a usable report and, if so, the bytes
 * copied and the rate. An unusable piece must give zero for both.
 */
#include "dd_statistics.h"

#include <QFile>
#include <QTest>

// Reading dd's report, from recorded BSD dd output and from edge cases.
class TestDDStatistics : public QObject
{
    Q_OBJECT

    static QByteArray fixture(const char *name)
    {
        // `TINBROOK_TEST_FIXTURES` must be a string literal from the build; it is pasted in front
        // of "/recorded/".
        QFile f(QStringLiteral(TINBROOK_TEST_FIXTURES "/recorded/") + QLatin1String(name));
        // A missing fixture stops the whole run, instead of showing up as a parsing failure.
        if (!f.open(QIODevice::ReadOnly))
            qFatal("missing fixture %s", name);
        return f.readAll();
    }

private slots:
    void pieces_data()
    {
        QTest::addColumn<QByteArray>("piece");
        QTest::addColumn<bool>("usable");
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<qint64>("rate");
        QTest::newRow("final report") << fixture("dd-report-macos-final.txt") << true << qint64(607125504) << qint64(3362398);
        QTest::newRow("ctrl-t report") << fixture("dd-report-macos-ctrl-t-siginfo.txt") << true << qint64(260046848)
                                       << qint64(786072393);
        // Here the first report in the piece is the one read, unlike `lastDDReport` in the copy
        // judgement tests, which keeps the last.
        QTest::newRow("two reports: the first counts") << fixture("dd-report-macos-kill-info-repeated-partial.txt")
                                                       << true << qint64(3033530368) << qint64(3033975955);
        QTest::newRow("error line before the report") << fixture("dd-report-osx108-invalid-argument.txt") << true
                                                      << qint64(517996544) << qint64(5689217);
        QTest::newRow("no report") << QByteArray("Password:") << false << qint64(0) << qint64(0);
        // The bytes are present but the rate is cut off, so nothing is usable and even the bytes
        // come back as zero.
        QTest::newRow("report cut before its rate")
            << QByteArray("1+0 records in\n1+0 records out\n4194304 bytes transferred in 0.1 secs (4194") << false << qint64(0) << qint64(0);
        QTest::newRow("report cut before its counts") << QByteArray("bytes transferred in 1.0 secs (10 bytes/sec)")
                                                      << false << qint64(0) << qint64(0);
        // Zero counts are real values, not missing ones, so this report is usable.
        QTest::newRow("slow first report")
            << QByteArray("0+0 records in\n0+0 records out\n0 bytes transferred in 0.000012 secs (0 bytes/sec)\n") << true
            << qint64(0) << qint64(0);
    }
    void pieces()
    {
        QFETCH(QByteArray, piece);
        QFETCH(bool, usable);
        QFETCH(qint64, bytes);
        QFETCH(qint64, rate);
        const DDStatistics s = ReadDDStatistics(piece);
        QCOMPARE(s.usable, usable);
        QCOMPARE(s.bytesCopied, bytes);
        QCOMPARE(s.bytesPerSecond, rate);
    }
};

QTEST_GUILESS_MAIN(TestDDStatistics)
#include "tst_dd_statistics.moc"
