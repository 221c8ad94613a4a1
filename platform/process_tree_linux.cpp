#include "process_tree.h"

#include <QByteArray>
#include <QFile>

namespace platform {

// From /proc/PID/stat. The command name in parentheses may itself hold blanks
// and parentheses, so the fields are read after the last ")".
qint64 parentProcessOf(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray text = stat.readAll();
    const qsizetype close = text.lastIndexOf(')');
    if (close < 0)
        return 0;
    const QList<QByteArray> fields = text.mid(close + 1).simplified().split(' ');
    // state, ppid, ...
    return fields.size() >= 2 ? fields.at(1).toLongLong() : 0;
}

} // namespace platform
