/*
 * Qt tests that start real `/bin/bash` and `/bin/sh` children through the command runner helpers
 * and check what reached them and what came back. Some children write what they saw into files in
 * a temporary directory: standard input, working directory and their own command line. The test
 * then reads those files back alongside the process's output channels. Other tests check how a
 * command line is split into words, how a collection call that gets nothing reports it, and how a
 * child that ignores termination is stopped.
 */
#include "command_runner.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace commands;

class TestCommandRunner : public QObject
{
    Q_OBJECT
    const QString bash = QStringLiteral("/bin/bash");

private slots:
    // The pipeline filters "b" out and then writes "oops" to standard error, so "oops" arriving as
    // the third line shows standard error joined after the output. It also shows the text split
    // into lines with no empty entry for the final line feed.
    void shellQueryRunsAPipelineAndMergesErrors()
    {
        QProcess helper;
        const QStringList lines = runShellQuery(helper, bash, QStringLiteral("printf 'a\\nb\\nc\\n' | grep -v b; echo oops >&2"));
        QCOMPARE(lines, (QStringList{"a", "c", "oops"}));
    }

    // The script prints one line on each channel; only the standard output line may come back.
    void diskQueryKeepsStandardOutputOnly()
    {
        QProcess query;
        QCOMPARE(runDiskQuery(query, QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("echo 'Disk Size: 1 B'; echo noise >&2")}),
                 QStringList{"Disk Size: 1 B"});
    }

    // The script takes one line from standard input as the password and writes it to "got". It
    // writes its working directory to "where" and its own command line to "argv". It also prints
    // on both channels, so the test can see which channel is kept.
    void pipelineGetsThePasswordOnItsInputOnly()
    {
        QTemporaryDir dir;
        // Blanks, both quote kinds, `$HOME`, `&` and backticks would each change what "got" holds
        // if the password passed through any shell expansion or word splitting.
        const QString password = QStringLiteral("pa ss 'with' \"quotes\" $HOME & `x`");
        QProcess main;
        startPrivilegedPipeline(main, bash,
                                QStringLiteral("IFS= read -r pw; printf '%s' \"$pw\" > got; pwd > where; "
                                               "echo chatter; echo report >&2; cat /proc/$$/cmdline > argv"),
                                dir.path(), password);
        QVERIFY(main.waitForFinished());
        auto read = [&](const char *name) {
            QFile f(dir.filePath(QLatin1String(name)));
            // The open result is not checked; an unopened file reads as empty, so a missing file
            // fails the comparisons below.
            f.open(QIODevice::ReadOnly);
            return QString::fromUtf8(f.readAll());
        };
        QCOMPARE(read("got"), password);
        QCOMPARE(read("where").trimmed(), dir.path());
        // `/proc/$$/cmdline` holds the arguments of the bash that ran the script, so the password
        // must not be among them.
        QVERIFY(!read("argv").contains(QStringLiteral("pa ss")));
        QCOMPARE(main.readAllStandardError(), QByteArray("report\n"));
        QCOMPARE(main.readAllStandardOutput(), QByteArray()); // discarded, never piled up
    }

    // The one-shot that proves the password and signals the copy: the
    // password and one line feed arrive on standard input, nothing after
    // them and nothing on the command line; a command still running on the
    // component is stopped first.
    void oneShotGetsThePasswordOnItsInputOnly()
    {
        QTemporaryDir dir;
        const QString password = QStringLiteral("pa ss 'with' \"quotes\" $HOME & `x`");
        QProcess status;
        status.setWorkingDirectory(dir.path());
        // A long-running command is started on the same QProcess first, so the one-shot has
        // something to stop before it starts.
        status.start(bash, {QStringLiteral("-c"), QStringLiteral("echo earlier > earlier-started; exec sleep 300")});
        QVERIFY(status.waitForStarted());
        // Waiting for the marker file makes sure the earlier command is really running, not just
        // launched, when the one-shot is requested.
        QTRY_VERIFY(QFile::exists(dir.filePath(QStringLiteral("earlier-started"))));

        // `read -r -t 0` succeeds only if more input is already waiting, so "extra" appears only
        // if something followed the password's line.
        QVERIFY(startPrivilegedOneShot(status, bash,
                                       QStringLiteral("IFS= read -r pw; printf '%s' \"$pw\" > got; "
                                                      "if read -r -t 0; then echo more > extra; fi; "
                                                      "cat /proc/$$/cmdline > argv; echo out; echo err >&2"),
                                       password));
        QVERIFY(status.waitForFinished());
        auto read = [&](const char *name) {
            QFile f(dir.filePath(QLatin1String(name)));
            // A file that cannot be opened reads as "(missing)", which lets the test tell an
            // absent "extra" from an empty one.
            return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QStringLiteral("(missing)");
        };
        QCOMPARE(read("got"), password);
        QCOMPARE(read("extra"), QStringLiteral("(missing)"));
        QVERIFY(!read("argv").contains(QStringLiteral("pa ss")));
        QCOMPARE(status.readAll(), QByteArray("out\nerr\n")); // merged
    }

    // Each row gives a whole command line and whether running it counts as success. The first row
    // passes only if the quoted script reaches bash as one argument, leaving `$#` at 0. A program
    // that cannot be started must come back as false, like one that fails.
    void plainCommandLine_data()
    {
        QTest::addColumn<QString>("commandLine");
        QTest::addColumn<bool>("succeeded");
        QTest::newRow("quoted word is one argument") << "/bin/bash -c \"test $# -eq 0 && exit 0\"" << true;
        QTest::newRow("failing command") << "/bin/false" << false;
        QTest::newRow("missing program") << "/nonexistent/tool eject /dev/disk2" << false;
    }
    void plainCommandLine()
    {
        QFETCH(QString, commandLine);
        QFETCH(bool, succeeded);
        QProcess main;
        QCOMPARE(runPlainCommandLine(main, commandLine, true), succeeded);
    }

    // The quotes around RASPBERRY are removed and the word stays whole; the other words split at
    // blanks.
    void splitKeepsQuotedWordsTogether()
    {
        QCOMPARE(splitCommandLine(QStringLiteral("diskutil quiet eraseDisk FAT32 \"RASPBERRY\" MBR /dev/disk2")),
                 (QStringList{"diskutil", "quiet", "eraseDisk", "FAT32", "RASPBERRY", "MBR", "/dev/disk2"}));
    }

    // The output comes back as text when the program ran. A program that cannot start gives no
    // value at all, not an empty text.
    void runAndCollectTellsWhenNothingCameBack()
    {
        QCOMPARE(runAndCollect(QStringLiteral("/bin/echo"), {QStringLiteral("list")}), std::optional<QString>(QStringLiteral("list\n")));
        QCOMPARE(runAndCollect(QStringLiteral("/nonexistent/diskutil"), {QStringLiteral("list")}), std::nullopt);
        QElapsedTimer clock;
        clock.start();
        // With a limit of 300 on a 30 second sleep, the call must give up; the 10 second clock
        // check shows it does not wait for the sleep to end.
        QCOMPARE(runAndCollect(QStringLiteral("/bin/sleep"), {QStringLiteral("30")}, 300), std::nullopt);
        QVERIFY(clock.elapsed() < 10000);
    }

    void stopKillsAChildThatIgnoresTermination()
    {
        QProcess child;
        // The child ignores SIGTERM and prints "ready" only after installing the trap, so waiting
        // for output ensures the trap is in place before the stop.
        child.start(bash, {QStringLiteral("-c"), QStringLiteral("trap '' TERM; echo ready; while :; do sleep 0.1; done")});
        QVERIFY(child.waitForReadyRead());
        stopProcess(child);
        // `stopProcess` has returned with the child gone, so it waits for the end. The crash exit
        // shows the child was killed by a signal rather than ending by itself.
        QCOMPARE(child.state(), QProcess::NotRunning);
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);
    }
};

// A core application without widgets is enough here; only processes are used.
QTEST_GUILESS_MAIN(TestCommandRunner)
#include "tst_command_runner.moc"
