/*
 * BlockWriter writes each block in as many write calls as needed and counts each call as one
 * record out. A call is counted as full only when it wrote exactly bs bytes. O_DIRECT is turned on
 * only for a block device whose bs and current offset are multiples of 4096. It is turned off for
 * good after an unaligned block or an EINVAL refusal. Without O_DIRECT, a device gets fdatasync
 * after each 16 MiB.
 */
#include "writer.h"

#include "failure.h"
#include "statistics.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {
constexpr std::uint64_t kSyncInterval = 16u << 20;
}

BlockWriter::BlockWriter(const Endpoint& out, std::uint64_t blockSize)
    : out_(out), blockSize_(blockSize)
{
    if (!out_.isBlockDevice() || blockSize_ % kAlignment != 0)
        return;
    const off_t position = lseek(out_.fd, 0, SEEK_CUR);
    // If lseek fails, direct mode stays off.
    if (position >= 0 && position % off_t(kAlignment) == 0)
        setDirect(true);
}

bool BlockWriter::setDirect(bool on)
{
    const int flags = fcntl(out_.fd, F_GETFL);
    if (flags < 0 || fcntl(out_.fd, F_SETFL, on ? flags | O_DIRECT : flags & ~O_DIRECT) < 0)
        return false;
    direct_ = on;
    return true;
}

void BlockWriter::write(const char* data, std::size_t length)
{
    // A short last block (no conv=sync) cannot go out directly.
    if (direct_ && length % kAlignment != 0)
        setDirect(false);

    std::size_t done = 0;
    while (done < length) {
        std::size_t wanted = length - done;
        if (out_.capacity) {
            // A simulated device ends where its file ends, like a real one:
            // a short write up to the end, then no space left.
            const off_t position = lseek(out_.fd, 0, SEEK_CUR);
            // With capacity 1000 and position 900, a 512-byte block writes 100 bytes; the next
            // pass finds no room and ends with ENOSPC.
            const std::uint64_t room = position < 0 || std::uint64_t(position) >= *out_.capacity
                ? 0 : *out_.capacity - std::uint64_t(position);
            if (room == 0)
                failure::exitOnError(out_.name, ENOSPC);
            if (wanted > room)
                wanted = std::size_t(room);
        }
        const ssize_t n = ::write(out_.fd, data + done, wanted);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            // Some devices want other alignments; go through the cache.
            if (errno == EINVAL && direct_ && setDirect(false))
                continue;
            failure::exitOnError(out_.name, errno);
        }
        if (n == 0)
            failure::exitWith(out_.name + ": end of device");
        // A short write counts as a partial record, so one block can add several records out.
        statistics::countRecordOut(std::uint64_t(n), std::uint64_t(n) == blockSize_);
        done += std::size_t(n);
    }

    if (out_.isBlockDevice() && !direct_) {
        unsyncedBytes_ += length;
        if (unsyncedBytes_ >= kSyncInterval) {
            if (fdatasync(out_.fd) != 0)
                failure::exitOnError(out_.name, errno);
            unsyncedBytes_ = 0;
        }
    }
}

void BlockWriter::finish()
{
    if (!out_.isRegularFile() && !out_.isBlockDevice())
        return;
    if (fsync(out_.fd) != 0)
        failure::exitOnError(out_.name, errno);
    // Standard output is synced but left open.
    if (out_.fd != STDOUT_FILENO && close(out_.fd) != 0)
        failure::exitOnError(out_.name, errno);
}
