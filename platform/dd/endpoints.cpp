#include "endpoints.h"

#include "failure.h"
#include "reader.h"

#include <cerrno>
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
    // Only a regular file is emptied on open; a device is written in place.
    int flags = O_WRONLY | O_CLOEXEC;
    if (!simulatedDevice)
        flags |= O_CREAT;
    if (!simulatedDevice && !ops.seek && !ops.noTruncate && !existsAsNonRegular(out.name))
        flags |= O_TRUNC;
    out.fd = open(out.name.c_str(), flags | (simulatedDevice ? O_NOFOLLOW : 0), 0666);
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
