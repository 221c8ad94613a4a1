// The statistics report: printed at the end and whenever the information
// signal arrives, in the form BSD dd prints and the program's monitor reads.
#include "dd_harness.h"

#include <QDeadlineTimer>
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
    void signalReportsWhileReadWaits();
    void interruptReportsAndFails();

private:
    QTemporaryDir dir;
    QString path(const QString& name) const { return dir.filePath(name); }
};

void DdReport::finalReport()
{
    QVERIFY(writeFile(path("in"), randomBytes(3 * 65536 + 5, 1)));
    const Run run = runDd({"bs=64k", "if=" + path("in"), "of=" + path("out")});
    QCOMPARE(run.exitCode, 0);
    QVERIFY2(isWholeReport(run.err), run.err.constData());
    QCOMPARE(recordCounts(run.err), QString("3+1/3+1"));
    const auto stats = readStatistics(run.err);
    QVERIFY(stats);
    QCOMPARE(stats->bytes, qint64(3 * 65536 + 5));
    QVERIFY(stats->bytesPerSecond > 0);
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
}

QTEST_GUILESS_MAIN(DdReport)
#include "tst_dd_report.moc"
