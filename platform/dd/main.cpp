// dd in the BSD dialect: "dd bs=4m if=... of=... conv=sync".
#include "copy.h"
#include "failure.h"
#include "operands.h"
#include "statistics.h"

#include <csignal>
#include <string>
#include <vector>

namespace {

// The program may signal us as soon as we show in the process list, and the
// default action of SIGUSR1 would end the copy. So the handler is set before
// anything else of ours runs: from the pre-initialisation array, ahead of
// every constructor, in a binary linked statically so that no loading of
// shared libraries comes first either.
void reportHandlerFirst(int, char**, char**)
{
    statistics::installSignalHandlers();
    statistics::startClock();
}

[[gnu::section(".preinit_array"), gnu::used]] void (*const installReportHandlerFirst)(int, char**, char**) =
    reportHandlerFirst;

} // namespace

int main(int argc, char** argv)
{
    // A reader that goes away (zip, 7za) must show as an error, not a silent end.
    std::signal(SIGPIPE, SIG_IGN);

    const auto parsed = parseOperands(std::vector<std::string>(argv + 1, argv + argc));
    if (const auto* error = std::get_if<std::string>(&parsed))
        failure::exitWith(*error);

    // From here on every failure, opening included, ends with a report.
    failure::reportFromNowOn();
    runCopy(std::get<Operands>(parsed));

    statistics::holdSignals();
    statistics::printReport();
    return 0;
}
