#include "disk_query.h"

#include "command_runner.h"

#include <QProcess>

namespace disks {

DiskQueryResult runDiskQuery(const QString &program, const QStringList &arguments, int limitMs)
{
    DiskQueryResult result;
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setStandardInputFile(QProcess::nullDevice());
    process.start();
    if (!process.waitForStarted())
        return result;
    if (!process.waitForFinished(limitMs)) {
        commands::stopProcess(process);
        result.kind = DiskQueryResult::Kind::TimedOut;
        return result;
    }
    const bool succeeded = process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    result.kind = succeeded ? DiskQueryResult::Kind::Answered : DiskQueryResult::Kind::Failed;
    if (succeeded)
        result.output = QString::fromUtf8(process.readAllStandardOutput());
    return result;
}

} // namespace disks
