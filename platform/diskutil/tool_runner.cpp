/*
 * Finds an outside tool, runs it to its end with optional standard input and a time limit, and
 * keeps its exit state and both output streams in a ToolResult; failureText turns that state into
 * a message.
 */
#include "tool_runner.h"

#include <QProcess>
#include <QStandardPaths>

QString ToolResult::failureText() const
{
    if (!started)
        return QStringLiteral("could not be run (is it installed?)");
    if (!finished)
        return QStringLiteral("did not finish");
    const QString text = QString::fromLocal8Bit(err).trimmed();
    return text.isEmpty() ? QStringLiteral("exit status %1").arg(exitCode) : text;
}

QString ToolRunner::locate(const QString &program)
{
    const QString onPath = QStandardPaths::findExecutable(program);
    if (!onPath.isEmpty())
        return onPath;
    // This lookup is used only when the search path lacks the tool, and the first of these folders
    // that holds it wins.
    return QStandardPaths::findExecutable(program, {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin"),
                                                    QStringLiteral("/usr/bin"), QStringLiteral("/bin")});
}

ToolResult ToolRunner::run(const QString &program, const QStringList &arguments, const QByteArray &input,
                           int timeoutMs)
{
    ToolResult result;
    const QString path = locate(program);
    if (path.isEmpty())
        return result;

    QProcess process;
    process.start(path, arguments);
    if (!process.waitForStarted())
        return result;
    result.started = true;
    if (!input.isEmpty())
        process.write(input);
    process.closeWriteChannel();

    // On timeout the tool is killed and waited for. finished stays false and exitCode stays -1,
    // but whatever output it wrote is still collected below.
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished();
    } else {
        result.finished = process.exitStatus() == QProcess::NormalExit;
        result.exitCode = process.exitCode();
    }
    result.out = process.readAllStandardOutput();
    result.err = process.readAllStandardError();
    return result;
}
