#pragma once

#include "operands.h"

#include <cstdint>
#include <optional>
#include <string>
#include <sys/types.h>

// An open input or output of the copy. The name is what error messages show:
// the path, or "stdin"/"stdout" like BSD dd.
struct Endpoint {
    int fd = -1;
    std::string name;
    mode_t type = 0; // S_IFREG, S_IFBLK, S_IFIFO, ...
    // A regular file that stands for a device (a simulated card) has a fixed
    // size: writing past it fails as it would on the device.
    std::optional<std::uint64_t> capacity;

    bool isRegularFile() const;
    bool isBlockDevice() const;
};

// A regular file in a folder named "dev" stands for a device: a simulated
// card. It is written in place, never created, cut or grown.
bool standsForDevice(const std::string& path);

// Each of these ends dd with "dd: <name>: <reason>" when the system refuses.
Endpoint openInput(const Operands& ops);
Endpoint openOutput(const Operands& ops);

// Passes over skip= input blocks: by seeking where the input allows it, else
// by reading them into the scratch buffer (one block long).
void skipInputBlocks(const Endpoint& in, const Operands& ops, char* scratch);

// Moves to block seek= of the output; a regular file named by of= is cut
// there unless conv=notrunc.
void seekOutputBlocks(const Endpoint& out, const Operands& ops);
