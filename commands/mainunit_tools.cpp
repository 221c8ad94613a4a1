// Short tools that the window runs and waits for without freezing.
#include "mainunit.h"

#include <QApplication>
#include <QProcess>

// Runs a short tool on the main component and keeps the window painting, telling the user when the
// tool could not start or was stopped after limitMs. A tool that ran but exited nonzero still
// returns true, because only NotStarted and TimedOut are singled out. The timeout message shows
// whole seconds, so 2500 ms reads as 2.
bool TTheTinbrook::runToolInWindow(const QString &commandLine, int limitMs)
{
    using commands::PlainRunResult;
    const PlainRunResult result = commands::runPlainCommandLineResponsive(
        *mainProcess, commandLine, limitMs, [] { QApplication::processEvents(); });
    if (result == PlainRunResult::NotStarted) {
        Prompts.inform(this, ProductName + QStringLiteral(" - Tool Not Available"),
                       QStringLiteral("The command \"") + commandLine + QStringLiteral("\" could not be started."),
                       PromptIcon::Error);
        return false;
    }
    if (result == PlainRunResult::TimedOut) {
        Prompts.inform(this, ProductName + QStringLiteral(" - Tool Did Not Finish"),
                       QStringLiteral("The command \"") + commandLine + QStringLiteral("\" did not finish within ")
                           + QString::number(limitMs / 1000) + QStringLiteral(" seconds and was stopped."),
                       PromptIcon::Error);
        return false;
    }
    return true;
}
