#pragma once

#include <QString>
#include <QStringList>

struct PlatformSettings;

// Finding a running dd copy in the process list, and the commands that
// signal and stop it.
namespace commands {

// The process listing of dd copies: the pattern [/]bin/dd does not match the
// grep itself, and dropping every line with "sudo" leaves only dd.
QString ddProcessQueryCommand(const PlatformSettings &settings);
// Asks the copy for its statistics report.
QString ddSignalCommand(const PlatformSettings &settings, const QString &processId);
// Ends the copy at once.
QString ddKillCommand(const PlatformSettings &settings, const QString &processId);

struct DDListing
{
    bool running = false;
    QString processId; // of the first listed copy
};
DDListing readDDListing(const QStringList &outputLines);

} // namespace commands
