#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QProcess;

// The one way the program runs outside tools. Each function is one of the
// fixed kinds of command; callers give the component and the command text.
// A password only ever travels on the child's standard input.
namespace commands {

// Arguments of a shell-form run: bash gets "-c" and the whole text.
QStringList shellFormArguments(const QString &commandText);
// The same for a pipeline whose every stage counts.
QStringList pipelineArguments(const QString &commandText);

// Program and arguments of a plain command line: split at blanks, a word in
// double quotes counting as one argument without its quotes.
QStringList splitCommandLine(const QString &commandLine);

// Writes the password and one line feed in a single write; the input stays open.
void feedPassword(QProcess &process, const QString &password);

// Privileged pipeline: started in its own folder, not waited for. Standard
// error is kept for the transfer monitor; standard output is discarded so a
// chatty tool can never fill memory or block. The shell runs it with
// pipefail, so a failing stage anywhere shows in its exit status. After the
// password its input is closed: a refused password or a tool that asks for
// one ends with an error instead of waiting for ever.
void startPrivilegedPipeline(QProcess &process, const QString &bash, const QString &commandText,
                             const QString &workingDirectory, const QString &password);

// Privileged one-shot: a short sudo command, output merged and not waited for.
// A command still running on the component is stopped first. True once started.
bool startPrivilegedOneShot(QProcess &process, const QString &bash, const QString &commandText,
                            const QString &password);

// Shell query: runs the text, waits, returns the merged output as lines.
QStringList runShellQuery(QProcess &process, const QString &bash, const QString &commandText);

// Disk query: the disk utility with its arguments, no shell; waits and
// returns standard output as lines.
QStringList runDiskQuery(QProcess &process, const QString &program, const QStringList &arguments);

// Plain command line: no shell, no sudo, output not collected. With wait
// false it returns once started and the caller polls. True when the command
// was waited for and exited 0.
bool runPlainCommandLine(QProcess &process, const QString &commandLine, bool wait);

enum class PlainRunResult { Succeeded, Failed, TimedOut, NotStarted };

// Plain command line that keeps the window alive: while the tool runs,
// whileWaiting is called every few milliseconds (it repaints and handles
// pending events). A tool still running after limitMs is stopped.
PlainRunResult runPlainCommandLineResponsive(QProcess &process, const QString &commandLine, int limitMs,
                                             const std::function<void()> &whileWaiting);

// Run and collect: a process made for the one call. Returns standard output,
// or nothing when the program could not be started or did not finish in time.
std::optional<QString> runAndCollect(const QString &program, const QStringList &arguments,
                                     int timeoutMs = 60000);

// Terminate, then kill if it still runs, then wait for the end.
void stopProcess(QProcess &process);

// Lines of a finished child's output, as a text list holds them.
QStringList outputLines(const QByteArray &output);

} // namespace commands
