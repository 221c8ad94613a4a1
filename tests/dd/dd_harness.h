#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

// Runs the built dd the way the program does (as a process, often inside a
// bash pipeline) and reads its statistics report back.
namespace ddtest {

QString ddPath();

struct Run {
    int exitCode = -1;
    bool crashed = false;
    QByteArray out;
    QByteArray err;
};

// dd with the operands, fed `input` on its standard input (a pipe).
Run runDd(const QStringList& operands, const QByteArray& input = {});
// bash -c script, with $DD naming our dd.
Run runShell(const QString& script);

QByteArray randomBytes(qsizetype size, quint32 seed);
QByteArray readFile(const QString& path);
bool writeFile(const QString& path, const QByteArray& data);

// The figures the program's transfer monitor takes out of one piece of
// dd's standard error, by the same rules: the byte count right after
// "records out" and its line end, "bytes transferred" anywhere in the piece,
// and the rate after the first "(" that follows; each number ends at a blank.
struct Statistics {
    qint64 bytes = 0;
    qint64 bytesPerSecond = 0;
};
std::optional<Statistics> readStatistics(const QByteArray& piece);

// The seconds of the first "B bytes transferred in S secs" line.
std::optional<double> reportedSeconds(const QByteArray& report);

// Whether a report's figures agree: the rate is the bytes over the seconds,
// where the seconds are rounded to the microsecond as dd prints them.
// Explains the disagreement when they do not.
QString rateDisagreement(const QByteArray& report);

// The lines "N+M records in" and "N+M records out" of a report, e.g. "5+1/6+0".
QString recordCounts(const QByteArray& report);

// A loop device over a file, detached when the test ends.
class LoopDevice {
public:
    LoopDevice() = default;
    LoopDevice(const LoopDevice&) = delete;
    LoopDevice& operator=(const LoopDevice&) = delete;
    ~LoopDevice();
    bool attach(const QString& backingFile);
    const QString& node() const { return node_; }

private:
    QString node_;
};

// Every line of a BSD dd report, the message lines excluded.
bool isWholeReport(const QByteArray& text);

} // namespace ddtest
