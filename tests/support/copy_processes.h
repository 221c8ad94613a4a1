#pragma once

#include <QList>
#include <QString>

#include <sys/types.h>

// Looking at the processes of a copy pipeline from a test: which of them
// descend from the pipeline's shell, which one is dd, and how far dd has
// written. Read from /proc, as root sees every process.
namespace copytest {

// Every running process that descends from root.
QList<pid_t> descendantsOf(pid_t root);
// The descendant of root whose program is the given dd, or 0.
pid_t ddUnder(pid_t root, const QString &ddProgram);
// How far dd has written into the file at path (the offset of its open
// descriptor), or -1 while it has no such descriptor.
qint64 writtenInto(pid_t dd, const QString &path);
// Bytes that the process wrote to its standard error and that wait, unread,
// in the pipe this test process reads; -1 when this process holds no such pipe.
qint64 unreadErrorOutput(pid_t pid);
// Still there and not a zombie.
bool isAlive(pid_t pid);

} // namespace copytest
