/*
 * Helpers that run the built dd as a separate process, either directly or inside bash -c with $DD
 * naming it. They collect its exit and both output streams and check the statistics report it
 * writes to standard error. readStatistics goes through the program's own ReadDDStatistics, so the
 * tests see only what the program would see. The regex helpers check the report's shape and
 * whether its figures agree. LoopDevice attaches a file as a block device and detaches it on
 * destruction.
 */
#include "dd_harness.h"

#include "dd_statistics.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <algorithm>

namespace ddtest {
namespace {

Run finish(QProcess& process)
{
    // Waits at most two minutes and then reads whatever the process has produced.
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
    // Closing the write side after the whole input gives dd its end of file; without it dd would
    // keep waiting for more.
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
    // Standard input is closed at once, so a script that reads it gets end of file instead of
    // waiting.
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
    // A file that cannot be opened reads as empty.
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

std::optional<double> reportedSeconds(const QByteArray& report)
{
    static const QRegularExpression line(R"(\d+ bytes transferred in (\d+\.\d{6}) secs)");
    const auto match = line.match(QString::fromLatin1(report));
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(1).toDouble();
}

QString rateDisagreement(const QByteArray& report)
{
    const auto stats = readStatistics(report);
    const auto seconds = reportedSeconds(report);
    if (!stats || !seconds)
        return "no report in: " + QString::fromLatin1(report);
    // The printed seconds are within half a microsecond of the ones dd
    // divided by; dd never divides by less than a microsecond.
    const double shortest = std::max(*seconds - 0.5e-6, 1e-6);
    const double longest = *seconds + 0.5e-6;
    const double bytes = double(stats->bytes);
    const double rate = double(stats->bytesPerSecond);
    if (rate >= bytes / longest - 1 && rate <= bytes / shortest + 1)
        return {};
    return QString("rate %1 bytes/sec is not %2 bytes over %3 secs").arg(stats->bytesPerSecond).arg(stats->bytes).arg(*seconds, 0, 'f', 6);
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

bool LoopDevice::attach(const QString& backingFile)
{
    QProcess losetup;
    losetup.start("losetup", {"--find", "--show", backingFile});
    if (!losetup.waitForFinished(30000) || losetup.exitCode() != 0)
        return false;
    node_ = QString::fromLocal8Bit(losetup.readAllStandardOutput()).trimmed();
    // Success needs exit code 0 within 30 seconds and a printed node under /dev/.
    return node_.startsWith("/dev/");
}

LoopDevice::~LoopDevice()
{
    if (!node_.isEmpty())
        QProcess::execute("losetup", {"--detach", node_});
}

} // namespace ddtest
