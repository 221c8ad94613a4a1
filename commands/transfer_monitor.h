#pragma once

#include <QString>
#include <QStringList>

struct PlatformSettings;

// Finding a running dd copy in the process list, and the commands that
// signal and stop it.
namespace commands {

// The process listing of dd copies. Where the platform lists command lines
// in columns, every process is listed and the copies are picked out here;
// otherwise the pattern [/]bin/dd does not match the grep itself, and
// dropping every line with "sudo" leaves only dd.
QString ddProcessQueryCommand(const PlatformSettings &settings);
// Asks the copy for its statistics report.
QString ddSignalCommand(const PlatformSettings &settings, const QString &processId);
// Ends the copy at once.
QString ddKillCommand(const PlatformSettings &settings, const QString &processId);

// Process ids of the dd copies that the listing names, in listing order. In
// the column form only a process whose program is our dd counts, whatever
// its operands say; in the grep form every line the query left.
QStringList listedCopies(const QStringList &outputLines, const PlatformSettings &settings);

} // namespace commands
