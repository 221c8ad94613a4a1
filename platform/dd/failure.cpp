#include "failure.h"

#include "statistics.h"

#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace failure {
namespace {

bool reportOnExit = false;

void writeLine(const std::string& message)
{
    // One write per line, so a report from a signal cannot land inside it.
    const std::string line = "dd: " + message + "\n";
    [[maybe_unused]] const ssize_t ignored = ::write(STDERR_FILENO, line.data(), line.size());
}

} // namespace

void reportFromNowOn() { reportOnExit = true; }

void exitWith(const std::string& message)
{
    statistics::holdSignals();
    writeLine(message);
    if (reportOnExit)
        statistics::printReport();
    std::exit(1);
}

void exitOnError(const std::string& path, int errorNumber)
{
    exitWith(path + ": " + std::strerror(errorNumber));
}

void warn(const std::string& message) { writeLine(message); }

} // namespace failure
