#include "dd_harness.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRandomGenerator>
#include <QRegularExpression>

namespace ddtest {
namespace {

Run finish(QProcess& process)
{
    process.waitForFinished(120000);
    Run run;
    run.crashed = process.exitStatus() != QProcess::NormalExit;
    run.exitCode = process.exitCode();
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

} // namespace

QString ddPath() { return QStringLiteral(TINBROOK_EXE_DIR "/bin/dd"); }

Run runDd(const QStringList& operands, const QByteArray& input)
{
    QProcess process;
    process.start(ddPath(), operands);
    process.waitForStarted();
    process.write(input);
    process.closeWriteChannel();
    return finish(process);
}

Run runShell(const QString& script)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DD", ddPath());
    process.setProcessEnvironment(env);
    process.start("/bin/bash", {"-c", script});
    process.waitForStarted();
    process.closeWriteChannel();
    return finish(process);
}

QByteArray randomBytes(qsizetype size, quint32 seed)
{
    QByteArray data(size, Qt::Uninitialized);
    QRandomGenerator generator(seed);
    for (char& c : data)
        c = char(generator.generate() & 0xff);
    return data;
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeFile(const QString& path, const QByteArray& data)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

std::optional<Statistics> readStatistics(const QByteArray& piece)
{
    if (!piece.contains("bytes transferred"))
        return std::nullopt;
    const qsizetype recordsOut = piece.indexOf("records out");
    if (recordsOut < 0)
        return std::nullopt;
    const QByteArray rest = piece.mid(recordsOut + 12);
    auto numberUpToBlank = [](const QByteArray& text) -> std::optional<qint64> {
        const qsizetype blank = text.indexOf(' ');
        if (blank < 0)
            return std::nullopt;
        bool ok = false;
        const qint64 value = text.left(blank).toLongLong(&ok);
        return ok ? std::optional(value) : std::nullopt;
    };
    const auto bytes = numberUpToBlank(rest);
    const auto rate = numberUpToBlank(rest.mid(rest.indexOf('(') + 1));
    if (!bytes || !rate)
        return std::nullopt;
    return Statistics{*bytes, *rate};
}

QString recordCounts(const QByteArray& report)
{
    static const QRegularExpression counts(R"((\d+\+\d+) records in\n(\d+\+\d+) records out\n)");
    const auto match = counts.match(QString::fromLatin1(report));
    return match.hasMatch() ? match.captured(1) + "/" + match.captured(2) : QString();
}

bool isWholeReport(const QByteArray& text)
{
    static const QRegularExpression report(
        R"(^(\d+\+\d+ records in\n\d+\+\d+ records out\n\d+ bytes transferred in \d+\.\d{6} secs \(\d+ bytes/sec\)\n)+$)");
    return report.match(QString::fromLatin1(text)).hasMatch();
}

} // namespace ddtest
