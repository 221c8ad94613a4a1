/*
 * Turns dd's "name=value" words into an Operands record, or into the message to print after "dd:
 * ". parseOperands checks each name against a fixed set and refuses repeats except for conv. It
 * hands numbers to parseNumber and conv lists to applyConversions, which sets flags straight in
 * the record being built. The first error returns at once, so later operands are never looked at.
 * Once every word is read, skip and seek are checked so that blocks times bs fits a signed 64-bit
 * byte offset.
 */
#include "operands.h"

#include <cerrno>
#include <cstring>
#include <limits>
#include <set>

namespace {

// The largest signed 64-bit value: the bound for bs and for the byte offsets that skip and seek
// produce.
constexpr std::uint64_t kMaxOffset = std::numeric_limits<std::int64_t>::max();

// Returns 0 for any character that is not a known suffix, and parseNumber takes 0 to mean an
// illegal value.
std::uint64_t suffixMultiplier(char c)
{
    switch (c) {
    case 'b': case 'B': return 512;
    case 'k': case 'K': return std::uint64_t(1) << 10;
    case 'm': case 'M': return std::uint64_t(1) << 20;
    case 'g': case 'G': return std::uint64_t(1) << 30;
    case 't': case 'T': return std::uint64_t(1) << 40;
    default: return 0;
    }
}

// A decimal count with an optional size suffix ("4m", "512", "1G").
std::variant<std::uint64_t, std::string> parseNumber(const std::string& name, const std::string& text)
{
    std::size_t pos = 0;
    std::uint64_t value = 0;
    bool overflow = false;
    while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
        const unsigned digit = unsigned(text[pos] - '0');
        // value * 10 + digit passes the maximum exactly when value > (max - digit) / 10. The loop
        // goes on after an overflow, so suffix errors are still reported before ERANGE, and the
        // wrapped value is never returned.
        if (value > (std::numeric_limits<std::uint64_t>::max() - digit) / 10)
            overflow = true;
        value = value * 10 + digit;
        ++pos;
    }
    // No leading digit, as in "m4" or "-1".
    if (pos == 0)
        return name + ": invalid numeric value";
    if (pos < text.size()) {
        const std::uint64_t mult = suffixMultiplier(text[pos]);
        // The suffix must be one character at the very end: "4m" gives 4 * 2^20 = 4194304, while
        // "4mb" and "4x" are refused.
        if (mult == 0 || pos + 1 != text.size())
            return name + ": illegal numeric value";
        if (value > std::numeric_limits<std::uint64_t>::max() / mult)
            overflow = true;
        value *= mult;
    }
    if (overflow)
        return name + ": " + std::strerror(ERANGE);
    return value;
}

// Splits the list on commas. An empty item, as in "sync,," or a trailing comma, is refused as an
// unknown conversion with an empty name. Repeats are allowed, and a flag set before an error stays
// set, but the caller then returns the error anyway.
std::optional<std::string> applyConversions(Operands& ops, const std::string& list)
{
    std::size_t start = 0;
    while (true) {
        const std::size_t comma = list.find(',', start);
        const std::string conv = list.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        if (conv == "sync")
            ops.padBlocks = true;
        else if (conv == "notrunc")
            ops.noTruncate = true;
        else
            return "unknown conversion " + conv;
        if (comma == std::string::npos)
            return std::nullopt;
        start = comma + 1;
    }
}

} // namespace

std::variant<Operands, std::string> parseOperands(const std::vector<std::string>& args)
{
    Operands ops;
    std::set<std::string> seen;
    for (const std::string& arg : args) {
        const std::size_t eq = arg.find('=');
        if (eq == std::string::npos)
            return "unknown operand " + arg;
        const std::string name = arg.substr(0, eq);
        const std::string value = arg.substr(eq + 1);
        static const std::set<std::string> known = {"if", "of", "bs", "count", "skip", "seek", "conv"};
        if (!known.count(name))
            return "unknown operand " + name;
        if (value.empty())
            return "no value specified for " + name;
        // conv is left out of the repeat check, so "conv=sync conv=notrunc" sets both flags.
        if (name != "conv" && !seen.insert(name).second)
            return name + ": illegal argument combination or already set";

        if (name == "if") {
            ops.inputPath = value;
        } else if (name == "of") {
            ops.outputPath = value;
        } else if (name == "conv") {
            if (auto error = applyConversions(ops, value))
                return *error;
        } else {
            auto number = parseNumber(name, value);
            if (auto* error = std::get_if<std::string>(&number))
                return *error;
            const std::uint64_t n = std::get<std::uint64_t>(number);
            if (name == "bs") {
                // Refusing 0 here also keeps the division in the offset check below from dividing
                // by zero.
                if (n < 1 || n > std::uint64_t(std::numeric_limits<std::int64_t>::max()))
                    return "bs must be between 1 and " + std::to_string(std::numeric_limits<std::int64_t>::max());
                ops.blockSize = n;
            } else if (name == "count") {
                ops.count = n;
            } else if (name == "skip") {
                ops.skip = n;
            } else {
                ops.seek = n;
            }
        }
    }
    // Offsets are byte positions in the files: they must fit an off_t.
    for (auto [name, blocks] : {std::pair{"skip", ops.skip}, std::pair{"seek", ops.seek.value_or(0)}}) {
        // With bs=4m the limit is (2^63 - 1) / 2^22 = 2199023255551 blocks. An absent seek is
        // checked as 0.
        if (blocks > kMaxOffset / ops.blockSize)
            return std::string(name) + " offsets cannot be larger than " + std::to_string(kMaxOffset);
    }
    return ops;
}
