#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

// Whether a finished copy pipeline really copied everything. The shell runs
// the pipeline with pipefail, so its status is the last failing stage's; dd's
// final report says how much went out, and the tools' error lines say why.
namespace commands {

// dd's last report in a stream of standard error.
struct DDFinalReport
{
    qint64 fullRecordsIn = 0;
    qint64 partialRecordsIn = 0;
    qint64 bytesOut = 0;
};
std::optional<DDFinalReport> lastDDReport(const QByteArray &standardError);

// Lines of standard error that report a failure (the tools' own words),
// without dd's statistics or sudo's prompts; at most a few, in order.
QStringList failureLines(const QByteArray &standardError);

struct CopyEnd
{
    bool exitedNormally = false;
    int exitCode = -1;
    QByteArray standardError;
    qint64 expectedBytes = 0;     // what should arrive
    bool expectedIsExact = false; // false: only a hint (an archive's listing)
    qint64 targetCapacity = 0;    // size of the device written to; 0 for a file
};

struct CopyVerdict
{
    bool succeeded = false;
    qint64 bytesWritten = 0;
    QString reason; // the tools' error lines when it failed
};

// Success: every stage ended well and dd reported the whole of the data.
// One failure is no loss: dd pads its last block with zeros, and padding
// that does not fit on the device makes dd fail although every byte of
// the input is on it. That is the case when dd read the input to its end
// (a short last block), filled the device exactly, and the input was no
// larger than the device.
CopyVerdict judgeCopy(const CopyEnd &end);

// What one tick of a job's timer found.
enum class CopyWatch {
    Copying, // dd runs in our pipeline: the progress was updated
    Waiting, // the pipeline runs, dd not (yet, or no longer)
    Ended,   // the pipeline has ended and its end waits to be dealt with
    Idle,    // nothing of ours runs and nothing waits
};

} // namespace commands
