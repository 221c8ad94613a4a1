// Every failure to open, read or write ends dd with "dd: <path>: <reason>"
// and a non-zero status; a full target is never taken for success.
#include "dd_harness.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <cstring>
#include <sys/mount.h>
#include <unistd.h>

using namespace ddtest;

namespace {

QString reason(int errorNumber) { return QString::fromLocal8Bit(std::strerror(errorNumber)); }

QString firstLine(const QByteArray& text) { return QString::fromLocal8Bit(text.left(text.indexOf('\n'))); }

// A tmpfs of its own, unmounted when the test ends; needs root.
class ScratchMount {
public:
    explicit ScratchMount(const QString& dir) : dir_(dir) { QDir().mkpath(dir_); }
    ~ScratchMount()
    {
        if (mounted_)
            ::umount(dir_.toLocal8Bit().constData());
    }
    bool mount(const char* options, unsigned long flags = 0)
    {
        mounted_ = ::mount("tmpfs", dir_.toLocal8Bit().constData(), "tmpfs", flags, options) == 0;
        return mounted_;
    }

private:
    QString dir_;
    bool mounted_ = false;
};

} // namespace

class DdFailures : public QObject {
    Q_OBJECT

private slots:
    void init();
    void openFailsBeforeCopying_data();
    void openFailsBeforeCopying();
    void readOnlyTarget();
    void fullTarget();
    void readFailure();
    void readerGoesAway();

private:
    std::unique_ptr<QTemporaryDir> dir;
    QString path(const QString& name) const { return dir->filePath(name); }
};

void DdFailures::init()
{
    dir = std::make_unique<QTemporaryDir>();
    QVERIFY(dir->isValid());
    QVERIFY(writeFile(path("card.img"), randomBytes(100000, 5)));
}

void DdFailures::openFailsBeforeCopying_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("output");
    QTest::addColumn<QString>("failing");
    QTest::addColumn<int>("error");
    QTest::newRow("missing input") << "missing.img" << "out.img" << "missing.img" << ENOENT;
    QTest::newRow("output folder missing") << "card.img" << "nowhere/out.img" << "nowhere/out.img" << ENOENT;
    QTest::newRow("output is a folder") << "card.img" << "." << "." << EISDIR;
}

// The message, then a report of nothing copied; the input is opened first,
// so a missing image leaves the target untouched.
void DdFailures::openFailsBeforeCopying()
{
    QFETCH(QString, input);
    QFETCH(QString, output);
    QFETCH(QString, failing);
    QFETCH(int, error);
    const Run run = runDd({"bs=4m", "of=" + path(output), "conv=sync", "if=" + path(input)});
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(firstLine(run.err), "dd: " + path(failing) + ": " + reason(error));
    const QByteArray report = run.err.mid(run.err.indexOf('\n') + 1);
    QVERIFY2(isWholeReport(report), run.err.constData());
    QCOMPARE(readStatistics(report)->bytes, 0);
    if (output == "out.img")
        QVERIFY(!QFileInfo::exists(path(output)));
}

void DdFailures::readOnlyTarget()
{
    // Root writes into any folder, so a read-only mount stands in for it.
    ScratchMount mount(path("ro"));
    int expected = EROFS;
    if (geteuid() == 0) {
        if (!mount.mount("size=1m", MS_RDONLY))
            QSKIP("mounting a tmpfs is not allowed here");
    } else {
        QVERIFY(QFile::setPermissions(path("ro"), QFile::ReadOwner | QFile::ExeOwner));
        expected = EACCES;
    }
    const Run run = runDd({"bs=4m", "of=" + path("ro/out.img"), "if=" + path("card.img")});
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(firstLine(run.err), "dd: " + path("ro/out.img") + ": " + reason(expected));
}

void DdFailures::fullTarget()
{
    ScratchMount mount(path("small"));
    if (geteuid() != 0 || !mount.mount("size=1m"))
        QSKIP("needs root to mount a small tmpfs");
    const Run run = runDd({"bs=4m", "count=2", "if=/dev/zero", "of=" + path("small/out.img"), "conv=sync"});
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(firstLine(run.err), "dd: " + path("small/out.img") + ": " + reason(ENOSPC));
    const QByteArray report = run.err.mid(run.err.indexOf('\n') + 1);
    QVERIFY2(isWholeReport(report), run.err.constData());
    // What fitted is reported, no more and no less.
    const qint64 landed = QFileInfo(path("small/out.img")).size();
    QVERIFY(landed > 0 && landed <= 1024 * 1024);
    QCOMPARE(readStatistics(report)->bytes, landed);
}

void DdFailures::readFailure()
{
    // A folder opens for reading but every read of it fails.
    const Run run = runDd({"bs=4m", "if=" + dir->path(), "of=" + path("out.img")});
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(firstLine(run.err), "dd: " + dir->path() + ": " + reason(EISDIR));
    QVERIFY(isWholeReport(run.err.mid(run.err.indexOf('\n') + 1)));
}

// A backup piped into zip: when zip dies, dd must say so and fail rather
// than vanish without a word on SIGPIPE.
void DdFailures::readerGoesAway()
{
    const Run run = runShell(QString("\"$DD\" bs=64k if=/dev/zero 2>'%1' | head -c 1 >/dev/null; "
                                     "echo -n ${PIPESTATUS[0]}").arg(path("err")));
    QCOMPARE(run.out, QByteArray("1"));
    const QByteArray err = readFile(path("err"));
    QCOMPARE(firstLine(err), "dd: stdout: " + reason(EPIPE));
    QVERIFY(isWholeReport(err.mid(err.indexOf('\n') + 1)));
}

QTEST_GUILESS_MAIN(DdFailures)
#include "tst_dd_failures.moc"
