/*
 * Builds the shell command that lists running dd copies and the sudo commands that send a copy the
 * info signal or kill it, and parses the listing into process ids. The query has two forms, chosen
 * by whether the settings give ps columns. listedCopies must be given the same settings that built
 * the query, so that it applies the matching filter.
 */
#include "transfer_monitor.h"

#include "platform_settings.h"

namespace commands {

namespace {
QString trimControlAndBlanks(const QString &text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    // Any code below 33, which covers the space and the control characters, counts as blank at
    // either end.
    while (start < end && text.at(start).unicode() < 33)
        ++start;
    while (end > start && text.at(end - 1).unicode() < 33)
        --end;
    return text.mid(start, end - start);
}

bool columnForm(const PlatformSettings &settings)
{
    return !settings.psColumns.isEmpty();
}

// "  4242 /path/bin/dd bs=4m ..." -> {"4242", "/path/bin/dd bs=4m ..."}
std::pair<QString, QString> pidAndCommand(const QString &line)
{
    const QString trimmed = trimControlAndBlanks(line);
    const qsizetype blank = trimmed.indexOf(QLatin1Char(' '));
    if (blank < 0)
        return {trimmed, QString()};
    // A line holding only a number gives an empty command.
    return {trimmed.left(blank), trimmed.mid(blank + 1).trimmed()};
}
} // namespace

QString ddProcessQueryCommand(const PlatformSettings &settings)
{
    if (columnForm(settings))
        return settings.ps + QStringLiteral(" -ax ") + settings.psColumns;
    return settings.ps + QStringLiteral(" -ax | ") + settings.grep + QStringLiteral(" [/]bin/dd | ") + settings.grep
        + QStringLiteral(" -v 'sudo'");
}

QString ddSignalCommand(const PlatformSettings &settings, const QString &processId)
{
    return settings.sudoPath + QStringLiteral(" -Sk ") + settings.kill + QStringLiteral(" -") + settings.infoSignal
        + QLatin1Char(' ') + processId;
}

QString ddKillCommand(const PlatformSettings &settings, const QString &processId)
{
    return settings.sudoPath + QStringLiteral(" -Sk ") + settings.kill + QStringLiteral(" -9 ") + processId;
}

QStringList listedCopies(const QStringList &outputLines, const PlatformSettings &settings)
{
    QStringList ids;
    for (const QString &line : outputLines) {
        const auto [pid, command] = pidAndCommand(line);
        bool numeric = false;
        // A line whose first word is not an integer, such as a heading line, is skipped.
        pid.toLongLong(&numeric);
        if (!numeric)
            continue;
        // In the column form, "/path/bin/dd bs=4m" counts when settings.dd is "/path/bin/dd", but
        // "/path/bin/ddrescue" does not, because a space or the end must follow the path.
        const bool copy = columnForm(settings)
            ? command == settings.dd || command.startsWith(settings.dd + QLatin1Char(' '))
            : command.contains(QStringLiteral("/bin/dd"));
        if (copy)
            ids << pid;
    }
    return ids;
}

} // namespace commands
