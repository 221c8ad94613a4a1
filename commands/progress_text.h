#pragma once

#include "dd_statistics.h"

#include <QString>

#include <optional>

// Turning a dd report into the position of a progress bar and the rate and
// time-left text of the status line.
namespace commands {

// "12.3 Mb/s": the rate in units of 2^20 bytes per second.
QString rateText(qint64 bytesPerSecond);

// The rate with the time left: seconds up to a minute, minutes and seconds
// up to four hours, "(Estimating)" beyond. Estimates say so.
QString rateEtaText(bool estimate, qint64 secondsLeft, qint64 bytesPerSecond);

struct ProgressFigures
{
    std::optional<int> barPosition; // none when there is no total to measure against
    QString detail;                 // what follows the state text
};

// What a report means for a copy of total bytes. Nothing for a report that is
// not usable or whose rate is 1000 bytes per second or less (the first one
// after the start). Without a total, or once more than the total has gone
// by, the rate stands alone: a time left would be made up.
std::optional<ProgressFigures> progressFigures(const DDStatistics &report, qint64 total, bool estimate);

} // namespace commands
