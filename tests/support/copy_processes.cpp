/*
 * Reads Linux /proc to find and watch the processes of a copy: states and parents from stat,
 * programs from cmdline, open files from fd links and file positions from fdinfo. descendantsOf
 * walks each process's parent chain toward a root, and ddUnder picks a descendant by its program
 * path. writtenInto reads dd's offset in a given file. unreadErrorOutput measures what a process
 * has written to stderr that this process has not yet read.
 */
#include "copy_processes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <csignal>
#include <sys/ioctl.h>
#include <unistd.h>

namespace copytest {

namespace {
// What a /proc link says, as the kernel words it ("pipe:[1234]", a path).
QString linkOf(const QString &path)
{
    // readlink does not terminate the text, so only n bytes are taken; a failed read, such as a
    // vanished process or fd, gives an empty string.
    char target[4096];
    const ssize_t n = ::readlink(path.toUtf8().constData(), target, sizeof target);
    return n < 0 ? QString() : QString::fromUtf8(target, n);
}

QByteArray statOf(pid_t pid)
{
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// State letter and parent from /proc/PID/stat ("pid (comm) S ppid ...").
std::pair<char, pid_t> stateAndParent(pid_t pid)
{
    const QByteArray stat = statOf(pid);
    // The command name in parentheses may contain spaces or ')', so fields are taken after the
    // last ')': for "12 (a b) S 7 ..." the first two fields are S and 7.
    const qsizetype close = stat.lastIndexOf(')');
    if (close < 0)
        return {'?', 0};
    const QList<QByteArray> fields = stat.mid(close + 1).simplified().split(' ');
    // '?' with parent 0 marks an unreadable or malformed stat, and isAlive treats '?' as not
    // alive.
    if (fields.size() < 2 || fields.at(0).isEmpty())
        return {'?', 0};
    return {fields.at(0).at(0), pid_t(fields.at(1).toInt())};
}

QList<pid_t> allProcesses()
{
    QList<pid_t> pids;
    for (const QString &name : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool ok = false;
        const pid_t pid = pid_t(name.toInt(&ok));
        if (ok)
            pids << pid;
    }
    return pids;
}

bool descends(pid_t pid, pid_t root)
{
    // Climbs at most 64 parents and stops at pid 1 or 0, so a broken chain still ends the loop.
    for (int depth = 0; depth < 64 && pid > 1; ++depth) {
        pid = stateAndParent(pid).second;
        if (pid == root)
            return true;
    }
    return false;
}

QString programOf(pid_t pid)
{
    QFile f(QStringLiteral("/proc/%1/cmdline").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray cmdline = f.readAll();
    // Only argv[0] up to the first NUL is kept and compared exactly with ddProgram, so a dd
    // started under another path is not found.
    return QString::fromUtf8(cmdline.left(cmdline.indexOf('\0')));
}
} // namespace

QList<pid_t> descendantsOf(pid_t root)
{
    QList<pid_t> found;
    if (root <= 0)
        return found;
    for (pid_t pid : allProcesses())
        if (isAlive(pid) && descends(pid, root))
            found << pid;
    return found;
}

pid_t ddUnder(pid_t root, const QString &ddProgram)
{
    for (pid_t pid : descendantsOf(root))
        if (programOf(pid) == ddProgram)
            return pid;
    return 0;
}

qint64 writtenInto(pid_t dd, const QString &path)
{
    // fd links hold canonical paths, so the card path is resolved through symlinks and ".." before
    // comparing.
    const QString canonical = QFileInfo(path).canonicalFilePath();
    const QDir fds(QStringLiteral("/proc/%1/fd").arg(dd));
    for (const QString &fd : fds.entryList(QDir::Files | QDir::System)) {
        if (linkOf(fds.filePath(fd)) != canonical)
            continue;
        QFile info(QStringLiteral("/proc/%1/fdinfo/%2").arg(dd).arg(fd));
        if (!info.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray &line : info.readAll().split('\n'))
            if (line.startsWith("pos:"))
                return line.mid(4).trimmed().toLongLong();
    }
    return -1;
}

qint64 unreadErrorOutput(pid_t pid)
{
    const QString pipe = linkOf(QStringLiteral("/proc/%1/fd/2").arg(pid));
    // Only a pipe on fd 2 can be measured; anything else gives -1.
    if (!pipe.contains(QStringLiteral("pipe:")))
        return -1;
    const QDir ours(QStringLiteral("/proc/self/fd"));
    for (const QString &fd : ours.entryList(QDir::Files | QDir::System)) {
        if (linkOf(ours.filePath(fd)) != pipe)
            continue;
        int waiting = 0;
        // FIONREAD on this process's own end of the same pipe counts the bytes written but not yet
        // read.
        if (::ioctl(fd.toInt(), FIONREAD, &waiting) == 0)
            return waiting;
    }
    return -1;
}

bool isAlive(pid_t pid)
{
    const char state = stateAndParent(pid).first;
    // Zombies (Z) and dead processes (X) count as gone, as does an unreadable stat.
    return state != '?' && state != 'Z' && state != 'X';
}

} // namespace copytest
