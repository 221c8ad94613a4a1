#include "command_runner.h"
#include "copy_processes.h"
#include "mainunit.h"
#include "carried_paths.h"
#include "scripted_prompts.h"
#include "test_account.h"
#include "transfer_monitor.h"

#include <QApplication>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace commands;

namespace {
// Run as an ordinary account: sudo asks for the password on every command.
bool asAccount = false;
}

// Finding the running copy, signalling it and stopping it, with our real dd
// under the real sudo in a pipeline as a restore runs it: a feeder, then dd.
// As root, or as an ordinary account whose password every sudo checks.
class TestTransferMonitor : public QObject
{
    Q_OBJECT

    ScriptedPrompts prompts;
    std::unique_ptr<TTheTinbrook> window;
    std::unique_ptr<QTemporaryDir> scratch;
    PlatformSettings settings = PlatformSettings::host().resolvedFor(
        carriedPath("TINBROOK_CARRIED_EXE_DIR", QStringLiteral(TINBROOK_EXE_DIR)));
    int feed = -1; // the writing end of the copy's input

    // "sudo -S echo && cat FIFO | sudo dd", the form of a restore from an
    // archive: the first sudo takes the password, the copy waits for input
    // until the test closes the FIFO, and then ends with its final report.
    void startPipelineCopy()
    {
        const QString fifo = scratch->filePath(QStringLiteral("feed"));
        QVERIFY(::mkfifo(fifo.toUtf8().constData(), 0600) == 0);
        feed = ::open(fifo.toUtf8().constData(), O_RDWR | O_CLOEXEC);
        QVERIFY(feed >= 0);
        QVERIFY(::write(feed, QByteArray(65536, 'x').constData(), 65536) == 65536);
        window->startCopyPipeline(settings.sudoCommand + QStringLiteral(" -S echo && cat feed | ") + settings.sudoCommand
                                      + QLatin1Char(' ') + settings.dd + QStringLiteral(" bs=4m of=/dev/null"),
                                  scratch->path());
        QTRY_VERIFY_WITH_TIMEOUT(copytest::ddUnder(pid_t(window->mainProcess->processId()), settings.dd) > 0, 60000);
    }

    void endFeed()
    {
        if (feed >= 0)
            ::close(feed);
        feed = -1;
    }

    static int reportsIn(const QByteArray &err) { return err.count("bytes transferred"); }

private slots:
    void init()
    {
        if (geteuid() != 0 && !asAccount)
            QSKIP("needs root, or the test account: the copy runs under sudo");
        prompts = ScriptedPrompts();
        scratch = std::make_unique<QTemporaryDir>();
        window = std::make_unique<TTheTinbrook>(settings, prompts);
        window->SudoPassword = asAccount ? testaccount::password : QStringLiteral("unused as root");
    }
    void cleanup()
    {
        endFeed();
        window.reset();
        scratch.reset();
    }

    void signalGoesOutOnEverySecondQuery()
    {
        startPipelineCopy();
        QString id;
        QVERIFY(window->IsDDRunning(&id));
        QCOMPARE(window->DDProcessID, id);
        QVERIFY(window->DDSeenRunning);
        QVERIFY(!window->btnAbort->isHidden());
        QTRY_COMPARE_WITH_TIMEOUT(window->ddStatus->state(), QProcess::NotRunning, 60000);
        QVERIFY(window->IsDDRunning());
        QVERIFY(window->DDProcessID.isEmpty());
        QVERIFY(window->IsDDRunning());
        QCOMPARE(window->DDProcessID, id);
        QTRY_COMPARE_WITH_TIMEOUT(window->ddStatus->state(), QProcess::NotRunning, 60000);

        // Two signals, two reports; the end of the copy adds the final one.
        endFeed();
        QVERIFY(window->mainProcess->waitForFinished(60000));
        const QByteArray err = window->mainProcess->readAllStandardError();
        QCOMPARE(reportsIn(err), 3);
        QVERIFY(err.trimmed().endsWith("bytes/sec)"));
    }

    void abortKillsTheCopyAndTheWholePipeline()
    {
        startPipelineCopy();
        const QList<pid_t> pipeline = copytest::descendantsOf(pid_t(window->mainProcess->processId()));
        window->progressDD->setValue(40);
        window->btnAbort->show();
        window->btnAbort->click();
        QVERIFY(window->IsCancelled);
        QCOMPARE(window->mainProcess->state(), QProcess::NotRunning);
        QCOMPARE(window->ddStatus->state(), QProcess::NotRunning);
        QCOMPARE(window->helperProcess->state(), QProcess::NotRunning);
        QCOMPARE(window->progressDD->value(), 0);
        // The feeder still holds its FIFO open: only a real kill ends dd, and
        // with dd gone the rest of the pipeline goes too.
        for (pid_t pid : pipeline)
            QTRY_VERIFY2_WITH_TIMEOUT(!copytest::isAlive(pid) || QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).symLinkTarget().endsWith(QLatin1String("/cat")),
                                      qPrintable(QStringLiteral("process %1 survived the abort").arg(pid)), 60000);
        QVERIFY(!window->IsDDRunning());
        QVERIFY(window->btnAbort->isHidden());
    }

    void closingStopsOurCopyButNoOtherDD()
    {
        // A dd that the window did not start, blocked on its input.
        QProcess stranger;
        stranger.start(settings.dd, {QStringLiteral("bs=4m"), QStringLiteral("of=/dev/null")});
        QVERIFY(stranger.waitForStarted());
        auto endStranger = qScopeGuard([&] { stranger.kill(); stranger.waitForFinished(); });

        QVERIFY(!window->IsDDRunning());
        QVERIFY(!window->IsDDRunning());
        QVERIFY(window->FormCloseQuery());
        QVERIFY(!window->IsCancelled); // nothing of ours ran, nothing was aborted

        startPipelineCopy();
        const pid_t ours = copytest::ddUnder(pid_t(window->mainProcess->processId()), settings.dd);
        QVERIFY(window->FormCloseQuery());
        QVERIFY(window->IsCancelled);
        QTRY_VERIFY_WITH_TIMEOUT(!copytest::isAlive(ours), 60000);

        QCOMPARE(stranger.state(), QProcess::Running);
        QVERIFY(!stranger.waitForReadyRead(0));
        QVERIFY(stranger.readAllStandardError().isEmpty());
    }
};

int main(int argc, char *argv[])
{
    asAccount = testaccount::takeFlag(argc, argv);
    QApplication app(argc, argv);
    TestTransferMonitor test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_transfer_monitor.moc"
