/*
 * Follows a process's chain of parents through the per-system parentProcessOf, at most 64 steps,
 * to see whether a given ancestor is on it.
 */
#include "process_tree.h"

namespace platform {

namespace {
constexpr int deepestChain = 64;
} // namespace

bool processDescendsFrom(qint64 pid, qint64 ancestor)
{
    if (pid <= 1 || ancestor <= 0 || pid == ancestor)
        return false;
    qint64 current = pid;
    for (int depth = 0; depth < deepestChain; ++depth) {
        current = parentProcessOf(current);
        if (current == ancestor)
            return true;
        if (current <= 1)
            return false;
    }
    return false;
}

} // namespace platform
