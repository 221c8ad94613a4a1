#include "process_tree.h"

#include <QByteArray>
#include <QFile>

namespace platform {

namespace {
// The parent of pid from /proc/PID/stat, or 0. The command name in
// parentheses may itself hold blanks and parentheses, so the fields are read
// after the last ")".
qint64 parentOf(qint64 pid)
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

constexpr int deepestChain = 64;
} // namespace

bool processDescendsFrom(qint64 pid, qint64 ancestor)
{
    if (pid <= 1 || ancestor <= 0 || pid == ancestor)
        return false;
    qint64 current = pid;
    for (int depth = 0; depth < deepestChain; ++depth) {
        current = parentOf(current);
        if (current == ancestor)
            return true;
        if (current <= 1)
            return false;
    }
    return false;
}

} // namespace platform
