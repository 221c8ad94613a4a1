// dd on a block device, over a loop device where the machine allows one:
// direct writes of whole blocks, a cached write for a short last block, the
// end of the device reported as an error, and a backup read back equal.
#include "dd_harness.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

using namespace ddtest;

namespace {

constexpr qsizetype kMiB = 1024 * 1024;
constexpr char kOldByte = char(0x5A); // what the device held before the copy


// The open flags of the process's descriptor for `target`, from /proc.
std::optional<int> openFlags(qint64 pid, const QString& target)
{
    const QString fdDir = QString("/proc/%1/fd").arg(pid);
    for (const QString& fd : QDir(fdDir).entryList(QDir::Files | QDir::System)) {
        if (QFile::symLinkTarget(fdDir + "/" + fd) != target)
            continue;
        const QByteArray info = readFile(QString("/proc/%1/fdinfo/%2").arg(pid).arg(fd));
        const qsizetype at = info.indexOf("flags:");
        bool ok = false;
        const int flags = info.mid(at + 6, info.indexOf('\n', at) - at - 6).trimmed().toInt(&ok, 8);
        if (ok)
            return flags;
    }
    return std::nullopt;
}

} // namespace

class DdDevice : public QObject {
    Q_OBJECT

private slots:
    void init();
    void restoreToDevice_data();
    void restoreToDevice();
    void endOfDevice();

private:
    std::unique_ptr<QTemporaryDir> dir;
    QString path(const QString& name) const { return dir->filePath(name); }
    bool makeDevice(LoopDevice& device, qsizetype size);
};

void DdDevice::init()
{
    if (geteuid() != 0)
        QSKIP("loop devices need root");
    dir = std::make_unique<QTemporaryDir>();
    QVERIFY(dir->isValid());
}

bool DdDevice::makeDevice(LoopDevice& device, qsizetype size)
{
    return writeFile(path("device"), QByteArray(size, kOldByte)) && device.attach(path("device"));
}

void DdDevice::restoreToDevice_data()
{
    QTest::addColumn<bool>("padded");
    QTest::newRow("conv=sync: every block direct") << true;
    QTest::newRow("short last block through the cache") << false;
}

void DdDevice::restoreToDevice()
{
    QFETCH(bool, padded);
    LoopDevice device;
    if (!makeDevice(device, 16 * kMiB))
        QSKIP("no loop device available");

    const QByteArray image = randomBytes(5 * kMiB + 123, 9);
    QStringList operands{"bs=4m", "of=" + device.node()};
    if (padded)
        operands << "conv=sync";
    QProcess dd;
    dd.start(ddPath(), operands);
    QVERIFY(dd.waitForStarted());
    // dd opens the device before it reads: check the mode while it waits.
    QTRY_VERIFY(openFlags(dd.processId(), device.node()).value_or(0) & O_DIRECT);
    dd.write(image);
    dd.closeWriteChannel();
    QVERIFY(dd.waitForFinished(60000));
    QCOMPARE(dd.exitCode(), 0);
    QCOMPARE(recordCounts(dd.readAllStandardError()), QString(padded ? "1+1/2+0" : "1+1/1+1"));

    QByteArray expected = image;
    if (padded)
        expected += QByteArray(8 * kMiB - image.size(), '\0');
    expected += QByteArray(16 * kMiB - expected.size(), kOldByte);
    QVERIFY(readFile(path("device")) == expected);

    // The backup direction: the device read back by dd, whole.
    const Run backup = runDd({"bs=4m", "if=" + device.node()});
    QCOMPARE(backup.exitCode, 0);
    QCOMPARE(recordCounts(backup.err), QString("4+0/4+0"));
    QVERIFY(backup.out == expected);
}

void DdDevice::endOfDevice()
{
    LoopDevice device;
    if (!makeDevice(device, 1 * kMiB))
        QSKIP("no loop device available");
    const Run run = runDd({"bs=4m", "count=2", "if=/dev/zero", "of=" + device.node(), "conv=sync"});
    QCOMPARE(run.exitCode, 1);
    const qsizetype lineEnd = run.err.indexOf('\n');
    QCOMPARE(QString::fromLocal8Bit(run.err.left(lineEnd)),
             "dd: " + device.node() + ": " + QString::fromLocal8Bit(std::strerror(ENOSPC)));
    const QByteArray report = run.err.mid(lineEnd + 1);
    QVERIFY2(isWholeReport(report), run.err.constData());
    QCOMPARE(readStatistics(report)->bytes, qint64(1 * kMiB));
}

QTEST_GUILESS_MAIN(DdDevice)
#include "tst_dd_device.moc"
