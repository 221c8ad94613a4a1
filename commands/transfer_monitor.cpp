#include "transfer_monitor.h"

#include "platform_settings.h"

namespace commands {

namespace {
QString trimControlAndBlanks(const QString &text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && text.at(start).unicode() < 33)
        ++start;
    while (end > start && text.at(end - 1).unicode() < 33)
        --end;
    return text.mid(start, end - start);
}
} // namespace

QString ddProcessQueryCommand(const PlatformSettings &settings)
{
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

DDListing readDDListing(const QStringList &outputLines)
{
    const QString text = trimControlAndBlanks(outputLines.join(QLatin1Char('\n')));
    if (!text.contains(QStringLiteral("/bin/dd")))
        return {};
    return {true, text.section(QLatin1Char(' '), 0, 0)};
}

} // namespace commands
