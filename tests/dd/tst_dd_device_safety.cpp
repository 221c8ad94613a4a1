// What dd must never do to a device: create a file in the device folder when
// the card has gone, write under a mounted or busy device, or die from the
// report signal because it came early.
#include "dd_harness.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/ptrace.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace ddtest;

namespace {


QString unusedDevName()
{
    return QString("tinbrook-gone-%1").arg(QRandomGenerator::global()->generate64(), 16, 16, QChar('0'));
}

// The system calls dd makes from its start until it sets the handler of
// the report signal, read with ptrace. Empty when tracing is not allowed.
std::optional<QList<long>> syscallsBeforeReportHandler(const QString& dd)
{
    const QByteArray program = QFile::encodeName(dd);
    const pid_t child = fork();
    if (child == 0) {
        const int devNull = open("/dev/null", O_RDONLY);
        dup2(devNull, STDIN_FILENO);
        if (ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0)
            _exit(125);
        char* const argv[] = {const_cast<char*>(program.constData()), nullptr};
        execv(program.constData(), argv);
        _exit(126);
    }
    auto reap = qScopeGuard([&] {
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
    });
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFSTOPPED(status))
        return std::nullopt; // exited: tracing refused here
    ptrace(PTRACE_SETOPTIONS, child, nullptr, PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL);

    QList<long> calls;
    while (calls.size() < 10000) {
        if (ptrace(PTRACE_SYSCALL, child, nullptr, nullptr) != 0 || waitpid(child, &status, 0) != child
            || !WIFSTOPPED(status))
            return calls;
        if (WSTOPSIG(status) != (SIGTRAP | 0x80))
            continue;
        __ptrace_syscall_info info{};
        if (ptrace(PTRACE_GET_SYSCALL_INFO, child, sizeof info, &info) <= 0)
            return std::nullopt;
        if (info.op != PTRACE_SYSCALL_INFO_ENTRY)
            continue;
        if (info.entry.nr == SYS_rt_sigaction && info.entry.args[0] == SIGUSR1)
            return calls;
        calls << long(info.entry.nr);
    }
    return calls;
}

} // namespace

class DdDeviceSafety : public QObject {
    Q_OBJECT

private slots:
    void missingDeviceIsNeverCreated_data();
    void missingDeviceIsNeverCreated();
    void busyBlockDeviceIsRefused();
    void mountedBlockDeviceIsRefused();
    void reportHandlerComesBeforeAnyFileIsOpened();

private:
    QTemporaryDir dir;
};

void DdDeviceSafety::missingDeviceIsNeverCreated_data()
{
    QTest::addColumn<QString>("spelling"); // how of= names /dev/NAME
    QTest::newRow("plain") << "/dev/%1";
    QTest::newRow("through dot segments") << "/dev/./%1";
    QTest::newRow("through a link to /dev") << "@link/%1";
}

void DdDeviceSafety::missingDeviceIsNeverCreated()
{
    QFETCH(QString, spelling);
    const QString name = unusedDevName();
    const QString real = "/dev/" + name;
    auto removeStray = qScopeGuard([&] { QFile::remove(real); });
    const QString link = dir.filePath("devlink");
    QFile::link("/dev", link);
    const QString target = QString(spelling).replace("@link", link).arg(name);
    QVERIFY(writeFile(dir.filePath("in"), randomBytes(65536, 3)));

    const Run run = runDd({"bs=64k", "if=" + dir.filePath("in"), "of=" + target});
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains(target.toUtf8() + ": No such file or directory"), run.err.constData());
    QVERIFY(!QFile::exists(real));
}

void DdDeviceSafety::busyBlockDeviceIsRefused()
{
    if (geteuid() != 0)
        QSKIP("needs root for losetup");
    const QString backing = dir.filePath("busy.img");
    QVERIFY(writeFile(backing, QByteArray(4 * 1024 * 1024, char(0x5A))));
    LoopDevice loop;
    if (!loop.attach(backing))
        QSKIP("no loop device here");
    QVERIFY(writeFile(dir.filePath("image"), randomBytes(1024 * 1024, 4)));

    // Another program holds the device the way a mount does.
    const int holder = open(QFile::encodeName(loop.node()).constData(), O_RDONLY | O_EXCL | O_CLOEXEC);
    QVERIFY2(holder >= 0, strerror(errno));
    auto release = qScopeGuard([&] { close(holder); });

    const Run refused = runDd({"bs=1m", "if=" + dir.filePath("image"), "of=" + loop.node()});
    QCOMPARE(refused.exitCode, 1);
    QVERIFY2(refused.err.contains(loop.node().toUtf8() + ": Device or resource busy"), refused.err.constData());
    QCOMPARE(readFile(backing), QByteArray(4 * 1024 * 1024, char(0x5A)));

    release.dismiss();
    close(holder);
    const Run written = runDd({"bs=1m", "if=" + dir.filePath("image"), "of=" + loop.node()});
    QVERIFY2(written.exitCode == 0, written.err.constData());
    QCOMPARE(readFile(backing).left(1024 * 1024), readFile(dir.filePath("image")));
}

void DdDeviceSafety::mountedBlockDeviceIsRefused()
{
    if (geteuid() != 0)
        QSKIP("needs root for losetup and mount");
    const QString backing = dir.filePath("mounted.img");
    QVERIFY(writeFile(backing, QByteArray(8 * 1024 * 1024, '\0')));
    LoopDevice loop;
    if (!loop.attach(backing))
        QSKIP("no loop device here");
    if (QProcess::execute("mkfs.ext2", {"-q", "-F", loop.node()}) != 0)
        QSKIP("mkfs.ext2 is not available");
    const QString mountPoint = dir.filePath("mnt");
    QDir().mkpath(mountPoint);
    if (QProcess::execute("mount", {loop.node(), mountPoint}) != 0)
        QSKIP("cannot mount here");
    auto unmount = qScopeGuard([&] { QProcess::execute("umount", {mountPoint}); });

    QVERIFY(writeFile(dir.filePath("zeros"), QByteArray(1024 * 1024, '\0')));
    const Run refused = runDd({"bs=1m", "if=" + dir.filePath("zeros"), "of=" + loop.node()});
    QCOMPARE(refused.exitCode, 1);
    QVERIFY2(refused.err.contains("Device or resource busy"), refused.err.constData());
    unmount.dismiss();
    QCOMPARE(QProcess::execute("umount", {mountPoint}), 0);
    // The file system is still there: its superblock's magic number.
    QCOMPARE(readFile(backing).mid(1024 + 56, 2), QByteArray("\x53\xEF"));
}

// The program may send the report signal the moment dd shows in the process
// list; its default action ends the process. So the handler must be in place
// before dd does anything that takes time, loading libraries included: no
// file is opened before it.
void DdDeviceSafety::reportHandlerComesBeforeAnyFileIsOpened()
{
    const std::optional<QList<long>> calls = syscallsBeforeReportHandler(ddPath());
    if (!calls)
        QSKIP("ptrace is not allowed here");
    QStringList opened;
    for (long nr : *calls) {
        if (nr == SYS_openat)
            opened << QString::number(nr);
    }
    QVERIFY2(opened.isEmpty(), qPrintable(QString("%1 files opened among %2 calls before the handler")
                                              .arg(opened.size()).arg(calls->size())));
    QVERIFY2(calls->size() < 40, qPrintable(QString::number(calls->size())));
}

QTEST_GUILESS_MAIN(DdDeviceSafety)
#include "tst_dd_device_safety.moc"
