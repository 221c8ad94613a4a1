#include "copy.h"

#include "endpoints.h"
#include "failure.h"
#include "reader.h"
#include "statistics.h"
#include "writer.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

struct FreeDeleter {
    void operator()(char* p) const { std::free(p); }
};
using BlockBuffer = std::unique_ptr<char, FreeDeleter>;

// Aligned for direct I/O; the pages are touched only as data arrives, so a
// large bs= costs no more memory than the data in it.
BlockBuffer allocateBlock(std::size_t size)
{
    void* memory = nullptr;
    if (posix_memalign(&memory, BlockWriter::kAlignment, size) != 0)
        failure::exitOnError("input buffer", ENOMEM);
    return BlockBuffer(static_cast<char*>(memory));
}

} // namespace

void runCopy(const Operands& ops)
{
    // Input first, like BSD dd: a missing input leaves the output untouched.
    const Endpoint in = openInput(ops);
    const Endpoint out = openOutput(ops);
    const std::size_t blockSize = std::size_t(ops.blockSize);
    BlockBuffer block = allocateBlock(blockSize);

    skipInputBlocks(in, ops, block.get());
    seekOutputBlocks(out, ops);
    BlockWriter writer(out, ops.blockSize);

    statistics::startClock();
    for (std::uint64_t copied = 0; !ops.count || copied < *ops.count; ++copied) {
        const std::size_t got = readFullBlock(in, block.get(), blockSize);
        if (got == 0)
            break;
        statistics::countRecordIn(got == blockSize);
        std::size_t length = got;
        if (got < blockSize && ops.padBlocks) {
            std::memset(block.get() + got, 0, blockSize - got);
            length = blockSize;
        }
        writer.write(block.get(), length);
        if (got < blockSize)
            break;
    }
    writer.finish();
}
