#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

// What one run of dd was asked to do, as read from its operands.
struct Operands {
    std::optional<std::string> inputPath;   // standard input when absent
    std::optional<std::string> outputPath;  // standard output when absent
    std::uint64_t blockSize = 512;
    std::optional<std::uint64_t> count;     // input blocks to copy; all when absent
    std::uint64_t skip = 0;                 // input blocks to pass over first
    std::optional<std::uint64_t> seek;      // output blocks to pass over first
    bool padBlocks = false;                 // conv=sync
    bool noTruncate = false;                // conv=notrunc
};

// Reads "name=value" operands. On failure returns the message to print after
// "dd: ", e.g. "unknown operand xyz"; nothing has been opened at that point.
std::variant<Operands, std::string> parseOperands(const std::vector<std::string>& args);
