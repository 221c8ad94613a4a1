#include "dd_harness.h"

#include "dd_statistics.h"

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
    // The program's own reader: what it cannot read, the program never sees.
    const DDStatistics read = ReadDDStatistics(piece);
    if (!read.usable)
        return std::nullopt;
    return Statistics{read.bytesCopied, read.bytesPerSecond};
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
