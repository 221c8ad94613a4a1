#pragma once

#include "endpoints.h"

#include <cstddef>
#include <cstdint>

// Writes blocks to the output and counts them as records out.
//
// On a block device the blocks go out with O_DIRECT, so what the report
// counts is on the device and the final sync is short. Where direct writes
// are refused or a block is not aligned, the device is written through the
// cache and synced every few megabytes instead, for the same reason.
class BlockWriter {
public:
    static constexpr std::size_t kAlignment = 4096;

    BlockWriter(const Endpoint& out, std::uint64_t blockSize);
    void write(const char* data, std::size_t length);
    // Puts everything written on the disk or device; dd reports only then.
    void finish();

private:
    bool setDirect(bool on);

    const Endpoint& out_;
    const std::uint64_t blockSize_;
    bool direct_ = false;
    std::uint64_t unsyncedBytes_ = 0;
};
