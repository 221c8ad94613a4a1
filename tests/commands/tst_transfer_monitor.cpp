#include "command_runner.h"
#include "mainunit.h"
#include "scripted_prompts.h"
#include "transfer_monitor.h"

#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include <unistd.h>

using namespace commands;

// Finding the running copy in the process list, signalling it, and stopping
// it, with our real dd running under the real sudo.
class TestTransferMonitor : public QObject
{
    Q_OBJECT

    ScriptedPrompts prompts;
    std::unique_ptr<TTheTinbrook> window;
    PlatformSettings settings = PlatformSettings::host().resolvedFor(QStringLiteral(TINBROOK_EXE_DIR));

    // A copy that runs until it is stopped, started the way restores are.
    void startEndlessCopy()
    {
        startPrivilegedPipeline(*window->mainProcess, settings.bash,
                                settings.sudoCommand + QStringLiteral(" -Sk ") + settings.dd
                                    + QStringLiteral(" bs=4m if=/dev/zero of=/dev/null"),
                                QDir::tempPath(), window->SudoPassword);
        QTRY_VERIFY(commands::readDDListing(runShellQuery(*window->helperProcess, settings.bash,
                                                          ddProcessQueryCommand(settings))).running);
    }

    static int reportsIn(const QByteArray &err) { return err.count("bytes transferred"); }

private slots:
    void init()
    {
        prompts = ScriptedPrompts();
        window = std::make_unique<TTheTinbrook>(settings, prompts);
        window->SudoPassword = QStringLiteral("unused as root");
    }
    void cleanup()
    {
        QProcess::execute(QStringLiteral("pkill"), {QStringLiteral("-f"), settings.dd + QStringLiteral(" bs=4m if=/dev/zero")});
        window.reset();
    }

    void macosCommandTexts()
    {
        const PlatformSettings mac = PlatformSettings::forMacOS();
        QCOMPARE(ddProcessQueryCommand(mac), QStringLiteral("/bin/ps -ax | /usr/bin/grep [/]bin/dd | /usr/bin/grep -v 'sudo'"));
        QCOMPARE(ddSignalCommand(mac, QStringLiteral("4242")), QStringLiteral("/usr/bin/sudo -Sk /bin/kill -INFO 4242"));
        QCOMPARE(ddKillCommand(mac, QStringLiteral("4242")), QStringLiteral("/usr/bin/sudo -Sk /bin/kill -9 4242"));
        QCOMPARE(ddSignalCommand(PlatformSettings::forLinux(), QStringLiteral("7")), QStringLiteral("/usr/bin/sudo -Sk /bin/kill -USR1 7"));
    }

    void listings_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<bool>("running");
        QTest::addColumn<QString>("processId");
        QTest::newRow("empty") << QStringList() << false << "";
        QTest::newRow("blank lines") << QStringList{"", "  \t"} << false << "";
        QTest::newRow("one copy") << QStringList{" 4242 ??  R  0:01.02 /bin/dd bs=4m of=/dev/rdisk2 conv=sync", ""} << true << "4242";
        QTest::newRow("two copies: the first") << QStringList{"  311 s000 R /bin/dd bs=4m", "  312 s000 R /bin/dd bs=4m"} << true << "311";
        QTest::newRow("other text") << QStringList{"ps: warning"} << false << "";
    }
    void listings()
    {
        QFETCH(QStringList, lines);
        QFETCH(bool, running);
        QFETCH(QString, processId);
        const DDListing listing = readDDListing(lines);
        QCOMPARE(listing.running, running);
        QCOMPARE(listing.processId, processId);
    }

    void signalGoesOutOnEverySecondQuery()
    {
        if (geteuid() != 0)
            QSKIP("needs root: the copy runs under sudo");
        startEndlessCopy();
        QString id;
        QVERIFY(window->IsDDRunning(&id));
        QCOMPARE(window->DDProcessID, id);
        QVERIFY(window->DDSeenRunning);
        QVERIFY(!window->btnAbort->isHidden());
        QVERIFY(window->IsDDRunning());
        QVERIFY(window->DDProcessID.isEmpty());
        QVERIFY(window->IsDDRunning());
        QCOMPARE(window->DDProcessID, id);
        // Two signals, two reports on the pipeline's standard error.
        QByteArray err;
        QTRY_COMPARE((err += window->mainProcess->readAllStandardError(), reportsIn(err)), 2);
        QTest::qWait(500);
        QCOMPARE(reportsIn(err + window->mainProcess->readAllStandardError()), 2);
    }

    void abortStopsTheCopy()
    {
        if (geteuid() != 0)
            QSKIP("needs root: the copy runs under sudo");
        startEndlessCopy();
        window->progressDD->setValue(40);
        window->btnAbort->show();
        window->btnAbort->click();
        QVERIFY(window->IsCancelled);
        QCOMPARE(window->mainProcess->state(), QProcess::NotRunning);
        QCOMPARE(window->ddStatus->state(), QProcess::NotRunning);
        QCOMPARE(window->helperProcess->state(), QProcess::NotRunning);
        QCOMPARE(window->progressDD->value(), 0);
        QTRY_VERIFY(!window->IsDDRunning());
        QVERIFY(window->btnAbort->isHidden());
    }

    void closingStopsACopyButNothingElse()
    {
        QVERIFY(window->FormCloseQuery());
        QVERIFY(!window->IsCancelled); // nothing ran, nothing was aborted
        if (geteuid() != 0)
            QSKIP("needs root: the copy runs under sudo");
        startEndlessCopy();
        QVERIFY(window->FormCloseQuery());
        QVERIFY(window->IsCancelled);
        QTRY_VERIFY(!window->IsDDRunning());
    }
};

QTEST_MAIN(TestTransferMonitor)
#include "tst_transfer_monitor.moc"
