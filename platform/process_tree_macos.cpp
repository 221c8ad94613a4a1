#include "process_tree.h"

#include <sys/sysctl.h>
#include <sys/types.h>

namespace platform {

namespace {
qint64 parentOf(qint64 pid)
{
    kinfo_proc info{};
    size_t size = sizeof info;
    int query[] = {CTL_KERN, KERN_PROC, KERN_PROC_PID, int(pid)};
    if (sysctl(query, 4, &info, &size, nullptr, 0) != 0 || size == 0)
        return 0;
    return info.kp_eproc.e_ppid;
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
