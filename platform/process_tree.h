#pragma once

#include <QtGlobal>

namespace platform {

// True when the process pid runs now and descends from ancestor (its child,
// grandchild, ...). A process that has gone, or one that was reparented after
// its parent ended, does not descend from it any more.
bool processDescendsFrom(qint64 pid, qint64 ancestor);

// The parent of a running process, or 0 when it is not there. One file per
// system answers this.
qint64 parentProcessOf(qint64 pid);

} // namespace platform
