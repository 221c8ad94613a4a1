// Loaded into dd with LD_PRELOAD, this makes write(2) on the copy's output
// answer the way some devices do and no file can be made to:
//
//   TINBROOK_SHIM_END_AFTER=N      after N bytes, every write returns 0, as a
//                                  device that has come to its end without
//                                  saying why
//   TINBROOK_SHIM_REFUSE_DIRECT=1  a write on a descriptor in O_DIRECT mode
//                                  fails with EINVAL, as on a device that
//                                  wants another alignment
//   TINBROOK_SHIM_LOG=FILE         one line per refused or shortened write
//
// Only descriptors above 2 are touched: dd's messages and reports on standard
// error pass unchanged.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <sys/types.h>
#include <unistd.h>

typedef ssize_t (*write_function)(int, const void *, size_t);

static write_function real_write;
static int refuse_direct;
static int end_set;
static unsigned long long end_after;
static unsigned long long written;
static int log_fd = -1;

__attribute__((constructor)) static void set_up(void)
{
    real_write = (write_function)dlsym(RTLD_NEXT, "write");
    const char *refuse = getenv("TINBROOK_SHIM_REFUSE_DIRECT");
    refuse_direct = refuse && strcmp(refuse, "1") == 0;
    const char *end = getenv("TINBROOK_SHIM_END_AFTER");
    if (end) {
        end_set = 1;
        end_after = strtoull(end, NULL, 10);
    }
    const char *log = getenv("TINBROOK_SHIM_LOG");
    if (log)
        log_fd = open(log, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
}

static void note(const char *line)
{
    if (log_fd >= 0)
        real_write(log_fd, line, strlen(line));
}

ssize_t write(int fd, const void *data, size_t length)
{
    if (fd <= 2 || fd == log_fd)
        return real_write(fd, data, length);
    if (refuse_direct) {
        const int flags = fcntl(fd, F_GETFL);
        if (flags >= 0 && (flags & O_DIRECT)) {
            note("direct write refused\n");
            errno = EINVAL;
            return -1;
        }
    }
    if (end_set) {
        if (written >= end_after) {
            note("write at the end\n");
            return 0;
        }
        if (length > end_after - written)
            length = (size_t)(end_after - written);
    }
    const ssize_t done = real_write(fd, data, length);
    if (done > 0)
        written += (unsigned long long)done;
    return done;
}
