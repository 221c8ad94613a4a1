// The statistics report: printed at the end and whenever the information
// signal arrives, in the form BSD dd prints and the program's monitor reads.
#include "dd_harness.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

using namespace ddtest;

class DdReport : public QObject {
    Q_OBJECT

private slots:
    void finalReport();
    void figuresFollowTheClock();
    void signalReportsWhileReadWaits();
    void interruptReportsAndFails();

private:
    QTemporaryDir dir;
    QString path(const QString& name) const { return dir.filePath(name); }
};

void DdReport::finalReport()
{
    QVERIFY(writeFile(path("in"), randomBytes(3 * 65536 + 5, 1)));
    QElapsedTimer around;
    around.start();
    const Run run = runDd({"bs=64k", "if=" + path("in"), "of=" + path("out")});
    const double longest = around.nsecsElapsed() / 1e9 + 1e-6; // dd prints whole microseconds
    QCOMPARE(run.exitCode, 0);
    QVERIFY2(isWholeReport(run.err), run.err.constData());
    QCOMPARE(recordCounts(run.err), QString("3+1/3+1"));
    const auto stats = readStatistics(run.err);
    QVERIFY(stats);
    QCOMPARE(stats->bytes, qint64(3 * 65536 + 5));
    QVERIFY(stats->bytesPerSecond > 0);
    QVERIFY(*reportedSeconds(run.err) <= longest);
    QVERIFY2(rateDisagreement(run.err).isEmpty(), qPrintable(rateDisagreement(run.err)));
}

// A copy the test keeps going for a while it measures itself: dd's seconds
// lie between what the test saw of the copy and the whole run, its bytes are
// those on disk, and its rate is the bytes over the seconds.
void DdReport::figuresFollowTheClock()
{
    constexpr qint64 piece = 65536;
    constexpr double printedToTheMicrosecond = 1e-6;
    constexpr qint64 lastingNs = 300'000'000;
    QElapsedTimer sinceStart;
    sinceStart.start();
    QProcess dd;
    dd.start(ddPath(), {"bs=64k", "of=" + path("measured")});
    QVERIFY(dd.waitForStarted());

    // Each piece is on disk before the next one goes: no sleeping, and the
    // time the test measures is time dd was copying.
    qint64 sent = 0;
    QElapsedTimer sinceFirstSeen;
    do {
        dd.write(randomBytes(piece, quint32(sent)));
        QVERIFY(dd.waitForBytesWritten(10000));
        sent += piece;
        QTRY_COMPARE_WITH_TIMEOUT(QFileInfo(path("measured")).size(), sent, 30000);
        if (!sinceFirstSeen.isValid())
            sinceFirstSeen.start();
    } while (sinceFirstSeen.nsecsElapsed() < lastingNs);

    // While it runs: a report on the signal.
    const double shortestSoFar = sinceFirstSeen.nsecsElapsed() / 1e9 - printedToTheMicrosecond;
    ::kill(pid_t(dd.processId()), SIGUSR1);
    QByteArray report;
    QTRY_VERIFY_WITH_TIMEOUT((report += dd.readAllStandardError()).endsWith("bytes/sec)\n"), 30000);
    const double longestSoFar = sinceStart.nsecsElapsed() / 1e9 + printedToTheMicrosecond;
    QVERIFY2(isWholeReport(report), report.constData());
    QCOMPARE(readStatistics(report)->bytes, sent);
    QVERIFY2(*reportedSeconds(report) >= shortestSoFar && *reportedSeconds(report) <= longestSoFar,
             qPrintable(QString("%1 secs, measured %2 to %3").arg(*reportedSeconds(report)).arg(shortestSoFar).arg(longestSoFar)));
    QVERIFY2(rateDisagreement(report).isEmpty(), qPrintable(rateDisagreement(report)));

    // At the end: the report of the whole copy.
    const double shortest = sinceFirstSeen.nsecsElapsed() / 1e9 - printedToTheMicrosecond;
    dd.closeWriteChannel();
    QVERIFY(dd.waitForFinished(60000));
    const double longest = sinceStart.nsecsElapsed() / 1e9 + printedToTheMicrosecond;
    QCOMPARE(dd.exitCode(), 0);
    const QByteArray last = dd.readAllStandardError();
    QVERIFY2(isWholeReport(last), last.constData());
    QCOMPARE(readStatistics(last)->bytes, sent);
    QCOMPARE(QFileInfo(path("measured")).size(), sent);
    QVERIFY2(*reportedSeconds(last) >= shortest && *reportedSeconds(last) <= longest,
             qPrintable(QString("%1 secs, measured %2 to %3").arg(*reportedSeconds(last)).arg(shortest).arg(longest)));
    QVERIFY2(rateDisagreement(last).isEmpty(), qPrintable(rateDisagreement(last)));
}

// dd sits in a read on a pipe that has nothing more for now, like behind a
// slow 7za; the report must come at once, not when the next data does.
void DdReport::signalReportsWhileReadWaits()
{
    QProcess dd;
    dd.start(ddPath(), {"bs=64k", "of=" + path("slow")});
    QVERIFY(dd.waitForStarted());
    dd.write(randomBytes(4 * 65536, 2));
    QVERIFY(dd.waitForBytesWritten(5000));
    QTRY_COMPARE(QFileInfo(path("slow")).size(), qint64(4 * 65536));

    for (int signalNumber = 1; signalNumber <= 2; ++signalNumber) {
        QByteArray piece;
        ::kill(pid_t(dd.processId()), SIGUSR1);
        QDeadlineTimer deadline(3000);
        while (!piece.endsWith("bytes/sec)\n") && !deadline.hasExpired()) {
            dd.waitForReadyRead(100);
            piece += dd.readAllStandardError();
        }
        QVERIFY2(isWholeReport(piece), piece.constData());
        const auto stats = readStatistics(piece);
        QVERIFY(stats);
        QCOMPARE(stats->bytes, qint64(4 * 65536));
        QCOMPARE(recordCounts(piece), QString("4+0/4+0"));
        QVERIFY2(rateDisagreement(piece).isEmpty(), qPrintable(rateDisagreement(piece)));
    }

    dd.write("tail");
    dd.closeWriteChannel();
    QVERIFY(dd.waitForFinished(10000));
    QCOMPARE(dd.exitCode(), 0);
    const QByteArray last = dd.readAllStandardError();
    QVERIFY2(isWholeReport(last), last.constData());
    QCOMPARE(readStatistics(last)->bytes, qint64(4 * 65536 + 4));
}

void DdReport::interruptReportsAndFails()
{
    QProcess dd;
    dd.start(ddPath(), {"bs=64k", "of=" + path("interrupted")});
    QVERIFY(dd.waitForStarted());
    dd.write(randomBytes(65536, 3));
    QTRY_COMPARE(QFileInfo(path("interrupted")).size(), qint64(65536));
    ::kill(pid_t(dd.processId()), SIGINT);
    QVERIFY(dd.waitForFinished(5000));
    QCOMPARE(dd.exitStatus(), QProcess::NormalExit);
    QCOMPARE(dd.exitCode(), 1);
    const QByteArray err = dd.readAllStandardError();
    QVERIFY2(isWholeReport(err), err.constData());
    QCOMPARE(readStatistics(err)->bytes, qint64(65536));
    QVERIFY2(rateDisagreement(err).isEmpty(), qPrintable(rateDisagreement(err)));
}

QTEST_GUILESS_MAIN(DdReport)
#include "tst_dd_report.moc"
