/*
 * Calls read until the block is full or read returns 0, retrying after EINTR; any other error ends
 * dd through exitOnError.
 */
#include "reader.h"

#include "failure.h"

#include <cerrno>
#include <unistd.h>

std::size_t readFullBlock(const Endpoint& in, char* block, std::size_t length)
{
    std::size_t filled = 0;
    while (filled < length) {
        const ssize_t n = ::read(in.fd, block + filled, length - filled);
        if (n > 0) {
            filled += std::size_t(n);
        } else if (n == 0) {
            break;
        } else if (errno != EINTR) {
            failure::exitOnError(in.name, errno);
        }
    }
    return filled;
}
