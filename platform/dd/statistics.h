#pragma once

#include <cstdint>

// The running totals of a copy and the report that shows them, in the form
// the program's transfer monitor reads:
//   N+M records in
//   N+M records out
//   B bytes transferred in S.SSSSSS secs (R bytes/sec)
// The report may be printed from a signal handler, so everything here is
// async-signal-safe: lock-free atomics, clock_gettime, write.
namespace statistics {

void startClock();
void countRecordIn(bool fullBlock);
void countRecordOut(std::uint64_t bytes, bool fullBlock);
void printReport();

// SIGUSR1 (and SIGINFO where it exists) print the report at once, even while
// a read waits on a slow pipe; SIGINT prints it and ends the copy.
void installSignalHandlers();

// Holds back those signals while the final messages are written, so that a
// late signal cannot interleave a second report with them.
void holdSignals();

} // namespace statistics
