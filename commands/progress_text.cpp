/*
 * Turns dd's byte count and rate into a progress-bar position and status text. progressFigures
 * decides whether rateText alone or rateEtaText supplies that text.
 */
#include "progress_text.h"

#include <algorithm>

namespace commands {

namespace {
constexpr qint64 leastUsableRate = 1000;
constexpr qint64 rateDivisor = 1048576;
constexpr qint64 minuteThreshold = 60;
constexpr qint64 estimatingThreshold = 14400;
constexpr int barScale = 99;
constexpr int barOffset = 3;
constexpr int barMaximum = 100;
} // namespace

QString rateText(qint64 bytesPerSecond)
{
    // 1572864 bytes per second shows as "1.5 Mb/s".
    return QString::number(double(bytesPerSecond) / double(rateDivisor), 'f', 1) + QStringLiteral(" Mb/s");
}

QString rateEtaText(bool estimate, qint64 secondsLeft, qint64 bytesPerSecond)
{
    const QString rate = rateText(bytesPerSecond);
    const QString suffix = estimate ? QStringLiteral(" (Estimate)") : QString();
    // 14400 seconds is four hours; from there on no time is shown.
    if (secondsLeft >= estimatingThreshold)
        return rate + QStringLiteral(" - (Estimating) ");
    if (secondsLeft > minuteThreshold)
        return rate + QStringLiteral(" - ETA: ") + QString::number(secondsLeft / 60) + QStringLiteral(" min. ")
            + QString::number(secondsLeft % 60) + QStringLiteral(" sec.") + suffix;
    return rate + QStringLiteral(" - ETA: ") + QString::number(secondsLeft) + QStringLiteral(" seconds.") + suffix;
}

std::optional<ProgressFigures> progressFigures(const DDStatistics &report, qint64 total, bool estimate)
{
    if (!report.usable || report.bytesPerSecond <= leastUsableRate)
        return std::nullopt;
    if (total <= 0)
        return ProgressFigures{std::nullopt, rateText(report.bytesPerSecond)};
    const qint64 copied = std::max<qint64>(report.bytesCopied, 0);
    // 128-bit so that no total or count can overflow the product.
    const auto share = qint64(static_cast<__int128>(copied) * barScale / total);
    // With 500 of 1000 bytes copied: 500 × 99 / 1000 = 49, plus 3 gives 52. A full copy would
    // reach 102 and is held to 100.
    const int bar = int(std::min<qint64>(share + barOffset, barMaximum));
    if (copied > total)
        return ProgressFigures{bar, rateText(report.bytesPerSecond)};
    // Integer division, so less than a second left shows as 0 seconds.
    const qint64 secondsLeft = (total - copied) / report.bytesPerSecond;
    return ProgressFigures{bar, rateEtaText(estimate, secondsLeft, report.bytesPerSecond)};
}

} // namespace commands
