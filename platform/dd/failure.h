#pragma once

#include <string>

// Ends dd after an error, in the BSD way: "dd: <what>: <reason>" on standard
// error, then, once the operands were accepted, the statistics report (so the
// program always reads how far the copy got); exit status 1.
namespace failure {

void reportFromNowOn();
[[noreturn]] void exitWith(const std::string& message);
[[noreturn]] void exitOnError(const std::string& path, int errorNumber);
void warn(const std::string& message);

} // namespace failure
