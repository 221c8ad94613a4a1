// Writes that no file on this machine can be made to refuse, caused by a
// preloaded stand-in for write(2): a device that ends by accepting nothing,
// and a device that refuses direct writes.
#include "dd_harness.h"

#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <unistd.h>

using namespace ddtest;

namespace {

constexpr qsizetype kMiB = 1024 * 1024;


} // namespace

class DdWriteFaults : public QObject {
    Q_OBJECT

private slots:
    void init();
    void writeThatTakesNothingEndsTheCopy();
    void refusedDirectWritesGoThroughTheCache();

private:
    std::unique_ptr<QTemporaryDir> dir;
    QString path(const QString& name) const { return dir->filePath(name); }
    // dd with the stand-in loaded and the given settings; stopped by its id
    // should it never end.
    Run runWithShim(const QStringList& operands, const QStringList& settings);
};

void DdWriteFaults::init()
{
    dir = std::make_unique<QTemporaryDir>();
    QVERIFY(dir->isValid());
}

Run DdWriteFaults::runWithShim(const QStringList& operands, const QStringList& settings)
{
    QProcess dd;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("LD_PRELOAD", TINBROOK_WRITE_SHIM);
    env.insert("TINBROOK_SHIM_LOG", path("shim.log"));
    for (const QString& setting : settings)
        env.insert(setting.section('=', 0, 0), setting.section('=', 1));
    dd.setProcessEnvironment(env);
    dd.start(QStringLiteral(TINBROOK_PRELOADABLE_DD), operands);
    dd.closeWriteChannel();
    Run run;
    if (!dd.waitForStarted())
        return run;
    if (!dd.waitForFinished(60000)) {
        ::kill(pid_t(dd.processId()), SIGKILL);
        dd.waitForFinished(-1);
        run.err = "dd did not end";
        return run;
    }
    run.crashed = dd.exitStatus() != QProcess::NormalExit;
    run.exitCode = dd.exitCode();
    run.out = dd.readAllStandardOutput();
    run.err = dd.readAllStandardError();
    return run;
}

// A device whose writes return 0 has come to its end: dd must stop with a
// message, not spin on it, and report exactly what went out.
void DdWriteFaults::writeThatTakesNothingEndsTheCopy()
{
    constexpr qint64 fits = 100000; // one whole 64k block and a part of the next
    const QByteArray image = randomBytes(4 * 65536, 12);
    QVERIFY(writeFile(path("card.img"), image));
    const Run run = runWithShim({"bs=64k", "if=" + path("card.img"), "of=" + path("device")},
                                {"TINBROOK_SHIM_END_AFTER=" + QString::number(fits)});
    QVERIFY2(!run.crashed && run.exitCode == 1, run.err.constData());
    const qsizetype lineEnd = run.err.indexOf('\n');
    QCOMPARE(QString::fromLocal8Bit(run.err.left(lineEnd)), "dd: " + path("device") + ": end of device");
    const QByteArray report = run.err.mid(lineEnd + 1);
    QVERIFY2(isWholeReport(report), run.err.constData());
    QCOMPARE(readStatistics(report)->bytes, fits);
    QVERIFY(readFile(path("device")) == image.left(fits));
    QVERIFY(readFile(path("shim.log")).contains("write at the end"));
}

// A device that refuses direct writes (EINVAL) is written through the cache
// instead, and the image arrives whole.
void DdWriteFaults::refusedDirectWritesGoThroughTheCache()
{
    if (geteuid() != 0)
        QSKIP("loop devices need root");
    constexpr char oldByte = char(0x5A);
    QVERIFY(writeFile(path("backing"), QByteArray(16 * kMiB, oldByte)));
    LoopDevice device;
    if (!device.attach(path("backing")))
        QSKIP("no loop device available");

    const QByteArray image = randomBytes(5 * kMiB + 123, 13);
    QVERIFY(writeFile(path("card.img"), image));
    const Run run = runWithShim({"bs=4m", "if=" + path("card.img"), "of=" + device.node(), "conv=sync"},
                                {"TINBROOK_SHIM_REFUSE_DIRECT=1"});
    QVERIFY2(!run.crashed && run.exitCode == 0, run.err.constData());
    QVERIFY2(isWholeReport(run.err), run.err.constData());
    QCOMPARE(recordCounts(run.err), QString("1+1/2+0"));
    QCOMPARE(readStatistics(run.err)->bytes, qint64(8 * kMiB));
    // The refusal happened: dd had gone direct, as it does on a device.
    QVERIFY(readFile(path("shim.log")).contains("direct write refused"));

    QByteArray expected = image + QByteArray(8 * kMiB - image.size(), '\0');
    expected += QByteArray(16 * kMiB - expected.size(), oldByte);
    QVERIFY(readFile(path("backing")) == expected);
}

QTEST_GUILESS_MAIN(DdWriteFaults)
#include "tst_dd_write_faults.moc"
