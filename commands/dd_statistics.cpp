#include "dd_statistics.h"

#include <optional>

namespace {
// The decimal number at the start of text, which must end at a blank.
std::optional<qint64> numberBeforeBlank(const QByteArray &text)
{
    const qsizetype blank = text.indexOf(' ');
    if (blank <= 0)
        return std::nullopt;
    bool ok = false;
    const qint64 value = text.left(blank).toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}
} // namespace

DDStatistics ReadDDStatistics(const QByteArray &piece)
{
    if (!piece.contains("bytes transferred"))
        return {};
    // Skip "records out" and the line end after it; without the text the
    // count starts where it would have after a match at the first byte.
    static constexpr qsizetype skipped = 12;
    const qsizetype recordsOut = piece.indexOf("records out");
    const QByteArray rest = piece.mid(recordsOut < 0 ? skipped - 1 : recordsOut + skipped);
    const qsizetype paren = rest.indexOf('(');
    const std::optional<qint64> bytes = numberBeforeBlank(rest);
    const std::optional<qint64> rate = numberBeforeBlank(paren < 0 ? rest : rest.mid(paren + 1));
    if (!bytes || !rate)
        return {};
    return {true, *bytes, *rate};
}
