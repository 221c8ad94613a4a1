#pragma once

#include <string>

// Ends dd after an error, in the BSD way: "dd: <what>: <reason>" on standard
// error, then, once copying has begun, the statistics report; exit status 1.
namespace failure {

void copyingHasBegun();
[[noreturn]] void exitWith(const std::string& message);
[[noreturn]] void exitOnError(const std::string& path, int errorNumber);
void warn(const std::string& message);

} // namespace failure
