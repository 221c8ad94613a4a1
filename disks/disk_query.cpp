/*
 * Runs the disk utility once with empty input and polls it in 30 ms slices until it ends or the
 * deadline passes, calling whileWaiting between slices. The run is then classified, and only a
 * normal exit with status 0 keeps the output.
 */
#include "disk_query.h"

#include "command_runner.h"

#include <QDeadlineTimer>
#include <QProcess>

namespace disks {

namespace {
constexpr int pollSliceMs = 30;
} // namespace

DiskQueryResult runDiskQuery(const QString &program, const QStringList &arguments, int limitMs,
                             const std::function<void()> &whileWaiting)
{
    DiskQueryResult result;
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setStandardInputFile(QProcess::nullDevice());
    process.start();
    // A start that fails leaves the default NotStarted kind with empty output.
    if (!process.waitForStarted())
        return result;
    QDeadlineTimer deadline(limitMs);
    // waitForFinished also returns false when the process has already ended, so the state check
    // ends the loop in that case instead of waiting for the deadline.
    while (!process.waitForFinished(pollSliceMs) && process.state() != QProcess::NotRunning) {
        if (deadline.hasExpired()) {
            commands::stopProcess(process);
            result.kind = DiskQueryResult::Kind::TimedOut;
            return result;
        }
        if (whileWaiting)
            whileWaiting();
    }
    const bool succeeded = process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    result.kind = succeeded ? DiskQueryResult::Kind::Answered : DiskQueryResult::Kind::Failed;
    if (succeeded)
        result.output = QString::fromUtf8(process.readAllStandardOutput());
    return result;
}

} // namespace disks
