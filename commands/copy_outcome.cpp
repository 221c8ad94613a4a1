/*
 * Turns a finished copy pipeline's standard error and exit data into a verdict. lastDDReport pulls
 * the totals from dd's statistics, and failureLines picks out the tools' error messages. judgeCopy
 * weighs both against the exit status, the expected size and the device's capacity.
 */
#include "copy_outcome.h"

#include <QRegularExpression>

namespace commands {

namespace {
constexpr int mostFailureLines = 3;

bool isReportLine(const QString &line)
{
    return line.contains(QStringLiteral("records in")) || line.contains(QStringLiteral("records out"))
        || line.contains(QStringLiteral("bytes transferred"));
}

bool isPasswordPrompt(const QString &line)
{
    return line.startsWith(QStringLiteral("[sudo] password for")) || line.startsWith(QStringLiteral("Password:"));
}

// dd ran out of room on its output.
bool endOfDevice(const QByteArray &standardError)
{
    return standardError.contains("No space left on device") || standardError.contains("end of device");
}
} // namespace

std::optional<DDFinalReport> lastDDReport(const QByteArray &standardError)
{
    // Every report in the stream matches in turn and each one overwrites last, so the latest wins;
    // \r?\n also accepts CRLF line ends.
    static const QRegularExpression report(QStringLiteral(
        R"((\d+)\+(\d+) records in\r?\n\d+\+\d+ records out\r?\n(\d+) bytes transferred)"));
    std::optional<DDFinalReport> last;
    auto matches = report.globalMatch(QString::fromUtf8(standardError));
    while (matches.hasNext()) {
        const QRegularExpressionMatch m = matches.next();
        last = DDFinalReport{m.captured(1).toLongLong(), m.captured(2).toLongLong(), m.captured(3).toLongLong()};
    }
    return last;
}

QStringList failureLines(const QByteArray &standardError)
{
    static const QRegularExpression failure(
        QStringLiteral(R"(error|^dd: |sudo: |sorry|no such file|denied|not found|incorrect|cannot|can't|unable)"),
        QRegularExpression::CaseInsensitiveOption);
    QStringList lines;
    const QStringList all = QString::fromUtf8(standardError).split(QLatin1Char('\n'));
    for (QString line : all) {
        line = line.trimmed();
        // A prompt without a line end is followed by the tool's message. Each pass cuts up to the
        // first colon, so "[sudo] password for x: dd: /dev/sdb: Permission denied" keeps "dd:
        // /dev/sdb: Permission denied".
        while (isPasswordPrompt(line))
            line = line.mid(line.indexOf(QLatin1Char(':')) + 1).trimmed();
        // Repeated messages count once toward the cap of three. The anchored "^dd: " works because
        // each line is matched on its own.
        if (line.isEmpty() || isReportLine(line) || lines.contains(line) || !failure.match(line).hasMatch())
            continue;
        lines << line;
        if (lines.size() == mostFailureLines)
            break;
    }
    return lines;
}

CopyVerdict judgeCopy(const CopyEnd &end)
{
    CopyVerdict verdict;
    const std::optional<DDFinalReport> report = lastDDReport(end.standardError);
    verdict.bytesWritten = report ? report->bytesOut : 0;
    verdict.reason = failureLines(end.standardError).join(QLatin1Char('\n'));

    // A missing report means dd never printed its totals, so the verdict fails whatever the exit
    // code was.
    if (!end.exitedNormally || !report) {
        if (verdict.reason.isEmpty())
            verdict.reason = end.exitedNormally ? QStringLiteral("The copy never started.")
                                                : QStringLiteral("The copy was stopped.");
        return verdict;
    }
    if (end.exitCode == 0) {
        // A size that is only a hint cannot fail a zero exit.
        verdict.succeeded = !end.expectedIsExact || report->bytesOut >= end.expectedBytes;
        if (!verdict.succeeded && verdict.reason.isEmpty())
            verdict.reason = QStringLiteral("The copy ended early.");
        return verdict;
    }
    // A 1000-byte device, 990 bytes of input and a short last record: dd pads, writes 1000, meets
    // the end of the device and fails, yet the copy is judged whole.
    const bool onlyPaddingLost = end.targetCapacity > 0 && endOfDevice(end.standardError)
        && report->partialRecordsIn > 0 && report->bytesOut == end.targetCapacity
        && end.expectedBytes <= end.targetCapacity;
    verdict.succeeded = onlyPaddingLost;
    if (verdict.succeeded)
        verdict.reason.clear();
    else if (verdict.reason.isEmpty())
        verdict.reason = QStringLiteral("A tool of the copy failed (status %1).").arg(end.exitCode);
    return verdict;
}

} // namespace commands
