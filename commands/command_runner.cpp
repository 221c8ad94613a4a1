/*
 * Starts and ends child processes on a QProcess the caller owns. Shell-form and pipefail text runs
 * through bash, plain command lines are split without a shell, and runAndCollect builds its own
 * process for the one call. The two privileged starts first stop whatever the component still
 * runs, then write the password once the child has started. Query runs block until the child ends
 * and turn its output into lines with outputLines. stopProcess is the shared way to end a child:
 * terminate first, kill after a grace period.
 */
#include "command_runner.h"

#include <QElapsedTimer>
#include <QProcess>

namespace commands {

namespace {
void prepareShellForm(QProcess &process, const QString &bash, const QString &commandText)
{
    process.setProgram(bash);
    process.setArguments(shellFormArguments(commandText));
}

// stopProcess waits this long after terminate before it kills.
constexpr int terminateGraceMs = 3000;
// Each wait slice of the responsive loop, so whileWaiting runs about every 40 ms while the tool
// lives.
constexpr int pollSliceMs = 40;
} // namespace

QStringList shellFormArguments(const QString &commandText)
{
    // For "ls -l | wc" the arguments are "-c" and the whole text, so bash itself handles quoting
    // and pipes.
    return {QStringLiteral("-c"), commandText};
}

QStringList pipelineArguments(const QString &commandText)
{
    // The option must come before -c, because bash takes words after the command text as
    // positional parameters.
    return {QStringLiteral("-o"), QStringLiteral("pipefail"), QStringLiteral("-c"), commandText};
}

QStringList splitCommandLine(const QString &commandLine)
{
    return QProcess::splitCommand(commandLine);
}

void feedPassword(QProcess &process, const QString &password)
{
    QByteArray line = password.toUtf8() + '\n';
    process.write(line);
    // No stale copy of the password left behind in freed memory.
    line.fill('\0');
}

void startPrivilegedPipeline(QProcess &process, const QString &bash, const QString &commandText,
                             const QString &workingDirectory, const QString &password)
{
    // QProcess will not start a second child while one is still running on the component, so any
    // leftover run is ended first.
    stopProcess(process);
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setWorkingDirectory(workingDirectory);
    process.setProgram(bash);
    process.setArguments(pipelineArguments(commandText));
    process.start();
    // The password is written only once the child runs; on a failed start nothing is written.
    if (process.waitForStarted()) {
        feedPassword(process, password);
        process.closeWriteChannel();
    }
}

bool startPrivilegedOneShot(QProcess &process, const QString &bash, const QString &commandText,
                            const QString &password)
{
    stopProcess(process);
    process.setProcessChannelMode(QProcess::MergedChannels);
    prepareShellForm(process, bash, commandText);
    process.start();
    if (!process.waitForStarted())
        return false;
    // Unlike the pipeline, the input channel stays open here.
    feedPassword(process, password);
    return true;
}

QStringList runShellQuery(QProcess &process, const QString &bash, const QString &commandText)
{
    process.setProcessChannelMode(QProcess::MergedChannels);
    prepareShellForm(process, bash, commandText);
    process.start();
    // With input closed at once, a command that reads standard input sees end of file and cannot
    // hold up the unlimited wait below.
    process.closeWriteChannel();
    process.waitForFinished(-1);
    return outputLines(process.readAll());
}

QStringList runDiskQuery(QProcess &process, const QString &program, const QStringList &arguments)
{
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.setProgram(program);
    process.setArguments(arguments);
    process.start();
    process.closeWriteChannel();
    process.waitForFinished(-1);
    // Standard error is drained and discarded; only standard output becomes lines.
    process.readAllStandardError();
    return outputLines(process.readAllStandardOutput());
}

namespace {
bool startPlainCommandLine(QProcess &process, const QString &commandLine)
{
    QStringList words = splitCommandLine(commandLine);
    if (words.isEmpty())
        return false;
    process.setProcessChannelMode(QProcess::SeparateChannels);
    // Every channel goes to the null device, so the tool can neither wait on input nor fill pipes
    // that nobody reads.
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.setProgram(words.takeFirst());
    process.setArguments(words);
    process.start();
    // Redirections take effect at start, so clearing them once waitForStarted returns leaves the
    // running child as it is.
    const bool started = process.waitForStarted();
    // The next kind run on this component wants its pipes back.
    process.setStandardInputFile(QString());
    process.setStandardOutputFile(QString());
    process.setStandardErrorFile(QString());
    return started;
}

bool exitedZero(const QProcess &process)
{
    // A crash counts as failure even when exitCode reads 0.
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}
} // namespace

bool runPlainCommandLine(QProcess &process, const QString &commandLine, bool wait)
{
    if (!startPlainCommandLine(process, commandLine))
        return false;
    // With wait false no wait happens and the result is false even after a good start.
    return wait && process.waitForFinished(-1) && exitedZero(process);
}

PlainRunResult runPlainCommandLineResponsive(QProcess &process, const QString &commandLine, int limitMs,
                                             const std::function<void()> &whileWaiting)
{
    if (!startPlainCommandLine(process, commandLine))
        return PlainRunResult::NotStarted;
    QElapsedTimer waited;
    waited.start();
    // With limitMs 5000 the loop runs about 125 slices of 40 ms before the tool is stopped.
    while (!process.waitForFinished(pollSliceMs)) {
        // waitForFinished also returns false when no process is running. Without this check, a
        // tool that ended between slices would keep the loop going until the limit.
        if (process.state() == QProcess::NotRunning)
            break;
        if (waited.elapsed() >= limitMs) {
            stopProcess(process);
            return PlainRunResult::TimedOut;
        }
        if (whileWaiting)
            whileWaiting();
    }
    return exitedZero(process) ? PlainRunResult::Succeeded : PlainRunResult::Failed;
}

std::optional<QString> runAndCollect(const QString &program, const QStringList &arguments, int timeoutMs)
{
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setStandardInputFile(QProcess::nullDevice());
    process.start();
    if (!process.waitForStarted())
        return std::nullopt;
    // A finished run returns its output whatever its exit code; only a failed start or a timeout
    // gives nothing.
    if (!process.waitForFinished(timeoutMs)) {
        stopProcess(process);
        return std::nullopt;
    }
    // Standard error is not returned; it stays buffered in this local process and is dropped with
    // it.
    return QString::fromUtf8(process.readAllStandardOutput());
}

void stopProcess(QProcess &process)
{
    // A process that was never started or has already ended returns at once, so every path can
    // call this.
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(terminateGraceMs)) {
        process.kill();
        process.waitForFinished(-1);
    }
}

QStringList outputLines(const QByteArray &output)
{
    QString text = QString::fromUtf8(output);
    // Line ends are normalised and a trailing empty element is dropped. "a\r\nb\n" gives "a" and
    // "b"; empty output gives an empty list.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QStringList lines = text.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.constLast().isEmpty())
        lines.removeLast();
    return lines;
}

} // namespace commands
