/*
 * Asks the kernel through sysctl for the record of one process and reads its parent id; it gives 0
 * when the query fails or returns nothing.
 */
#include "process_tree.h"

#include <sys/sysctl.h>
#include <sys/types.h>

namespace platform {

qint64 parentProcessOf(qint64 pid)
{
    kinfo_proc info{};
    size_t size = sizeof info;
    int query[] = {CTL_KERN, KERN_PROC, KERN_PROC_PID, int(pid)};
    if (sysctl(query, 4, &info, &size, nullptr, 0) != 0 || size == 0)
        return 0;
    return info.kp_eproc.e_ppid;
}

} // namespace platform
