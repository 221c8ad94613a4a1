#include "endpoints.h"

#include "failure.h"
#include "reader.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

mode_t fileType(int fd, const std::string& name)
{
    struct stat st{};
    if (fstat(fd, &st) != 0)
        failure::exitOnError(name, errno);
    return st.st_mode & S_IFMT;
}

bool existsAsNonRegular(const std::string& path)
{
    struct stat st{};
    return stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode);
}

bool isBlockDevicePath(const std::string& path)
{
    struct stat st{};
    return stat(path.c_str(), &st) == 0 && S_ISBLK(st.st_mode);
}

// Whether a path names a place in the device folder, however it is spelled
// (/dev/sdb, /dev/disk/by-id/../sdb, a link to /dev). Nothing is ever created
// there: a card pulled out must be a missing device, not a new file.
bool liesUnderDev(const std::string& path)
{
    const std::string::size_type slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    char* resolved = realpath(folder.c_str(), nullptr);
    if (!resolved)
        return path.rfind("/dev/", 0) == 0;
    const std::string real(resolved);
    std::free(resolved);
    return real == "/dev" || real.rfind("/dev/", 0) == 0;
}

// 7za writes into the pipe in 64 KiB pieces and stalls whenever the pipe is
// full, e.g. while a direct write of a whole block waits for the card. A
// pipe as large as a block lets it keep decompressing meanwhile.
void widenPipe(int fd, std::uint64_t blockSize)
{
#ifdef F_SETPIPE_SZ
    constexpr std::uint64_t kLargest = 4u << 20;
    const int wanted = int(blockSize < kLargest ? blockSize : kLargest);
    const int current = fcntl(fd, F_GETPIPE_SZ);
    if (current < 0 || current >= wanted)
        return;
    if (fcntl(fd, F_SETPIPE_SZ, wanted) < 0)
        fcntl(fd, F_SETPIPE_SZ, 1 << 20);
#else
    (void)fd;
    (void)blockSize;
#endif
}

std::string parentFolderName(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos || slash == 0)
        return {};
    const std::size_t before = path.find_last_of('/', slash - 1);
    return path.substr(before == std::string::npos ? 0 : before + 1,
                       slash - (before == std::string::npos ? 0 : before + 1));
}

} // namespace

bool standsForDevice(const std::string& path)
{
    struct stat st{};
    return parentFolderName(path) == "dev" && lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool Endpoint::isRegularFile() const { return type == S_IFREG; }
bool Endpoint::isBlockDevice() const { return type == S_IFBLK; }

Endpoint openInput(const Operands& ops)
{
    Endpoint in;
    if (ops.inputPath) {
        in.name = *ops.inputPath;
        in.fd = open(in.name.c_str(), O_RDONLY | O_CLOEXEC);
        if (in.fd < 0)
            failure::exitOnError(in.name, errno);
    } else {
        in.name = "stdin";
        in.fd = STDIN_FILENO;
    }
    in.type = fileType(in.fd, in.name);
    if (in.type == S_IFIFO)
        widenPipe(in.fd, ops.blockSize);
    else if (in.type == S_IFREG || in.type == S_IFBLK)
        posix_fadvise(in.fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    return in;
}

Endpoint openOutput(const Operands& ops)
{
    Endpoint out;
    if (!ops.outputPath) {
        out.name = "stdout";
        out.fd = STDOUT_FILENO;
        out.type = fileType(out.fd, out.name);
        return out;
    }
    out.name = *ops.outputPath;
    const bool simulatedDevice = standsForDevice(out.name);
    if (isBlockDevicePath(out.name)) {
        // Exclusive: the kernel refuses a device that is mounted or that
        // another program holds the same way, instead of writing under it.
        out.fd = open(out.name.c_str(), O_WRONLY | O_EXCL | O_CLOEXEC);
        if (out.fd < 0 && errno == EBUSY)
            failure::exitWith(out.name + ": Device or resource busy (mounted or in use by another program)");
    } else {
        // Only a regular file is emptied on open; a device, or a file that
        // stands for one, is written in place and never created.
        int flags = O_WRONLY | O_CLOEXEC;
        if (!liesUnderDev(out.name) && !simulatedDevice)
            flags |= O_CREAT;
        if (!simulatedDevice && !ops.seek && !ops.noTruncate && !existsAsNonRegular(out.name))
            flags |= O_TRUNC;
        if (simulatedDevice)
            flags |= O_NOFOLLOW;
        out.fd = open(out.name.c_str(), flags, 0666);
    }
    if (out.fd < 0)
        failure::exitOnError(out.name, errno);
    out.type = fileType(out.fd, out.name);
    if (simulatedDevice) {
        struct stat st{};
        if (fstat(out.fd, &st) != 0)
            failure::exitOnError(out.name, errno);
        out.capacity = std::uint64_t(st.st_size);
    }
    return out;
}

void skipInputBlocks(const Endpoint& in, const Operands& ops, char* scratch)
{
    if (ops.skip == 0)
        return;
    if (lseek(in.fd, off_t(ops.skip * ops.blockSize), SEEK_CUR) >= 0)
        return;
    if (errno != ESPIPE)
        failure::exitOnError(in.name, errno);
    for (std::uint64_t block = 0; block < ops.skip; ++block) {
        if (readFullBlock(in, scratch, ops.blockSize) < ops.blockSize) {
            failure::warn("skip reached end of input");
            return;
        }
    }
}

void seekOutputBlocks(const Endpoint& out, const Operands& ops)
{
    if (!ops.seek)
        return;
    const off_t offset = off_t(*ops.seek * ops.blockSize);
    if (lseek(out.fd, offset, SEEK_CUR) < 0)
        failure::exitOnError(out.name, errno);
    if (ops.outputPath && !ops.noTruncate && out.isRegularFile() && !out.capacity && ftruncate(out.fd, offset) != 0)
        failure::exitOnError(out.name, errno);
}
