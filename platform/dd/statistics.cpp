/*
 * Keeps the copy's counters in relaxed lock-free atomics. The copy loop adds to them, and
 * printReport reads them, possibly from a signal handler at any moment. printReport builds the
 * three report lines in a fixed stack buffer and sends them with write. installSignalHandlers
 * makes SIGUSR1 (and SIGINFO) print a report and SIGINT print one and then _exit(1). holdSignals
 * blocks the same set before the final report.
 */
#include "statistics.h"

#include <atomic>
#include <cstddef>
#include <cerrno>
#include <csignal>
#include <ctime>
#include <unistd.h>

namespace statistics {
namespace {

std::atomic<std::uint64_t> recordsInFull{0}, recordsInPartial{0};
std::atomic<std::uint64_t> recordsOutFull{0}, recordsOutPartial{0};
std::atomic<std::uint64_t> bytesOut{0};
std::atomic<std::int64_t> startNanos{0};

static_assert(std::atomic<std::uint64_t>::is_always_lock_free, "counters are read in a signal handler");

std::int64_t nowNanos()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return std::int64_t(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

// snprintf is not async-signal-safe, so numbers are formatted by hand.
class ReportBuffer {
public:
    // Text past the 256-byte buffer is dropped without notice, and so are digits in number.
    void text(const char* s) { while (*s && used < sizeof data) data[used++] = *s++; }
    void number(std::uint64_t n, int minDigits = 1)
    {
        char digits[24];
        int count = 0;
        // minDigits pads with leading zeros, so number(42, 6) writes "000042". 24 places hold the
        // 20 digits of the largest uint64.
        do { digits[count++] = char('0' + n % 10); n /= 10; } while (n != 0 || count < minDigits);
        while (count > 0 && used < sizeof data) data[used++] = digits[--count];
    }
    void writeTo(int fd) const
    {
        std::size_t done = 0;
        while (done < used) {
            const ssize_t n = ::write(fd, data + done, used - done);
            if (n < 0 && errno == EINTR) continue;
            // A write that returns 0, or fails with anything but EINTR, drops the rest of the
            // report.
            if (n <= 0) return;
            done += std::size_t(n);
        }
    }
private:
    char data[256];
    std::size_t used = 0;
};

void onReportSignal(int)
{
    // errno is restored because the write in printReport may change it under the code the signal
    // interrupted.
    const int savedErrno = errno;
    printReport();
    errno = savedErrno;
}

void onInterrupt(int)
{
    printReport();
    // _exit skips the atexit and stdio cleanup that exit would run, which is not
    // async-signal-safe.
    _exit(1);
}

} // namespace

void startClock() { startNanos.store(nowNanos(), std::memory_order_relaxed); }

void countRecordIn(bool fullBlock)
{
    (fullBlock ? recordsInFull : recordsInPartial).fetch_add(1, std::memory_order_relaxed);
}

void countRecordOut(std::uint64_t bytes, bool fullBlock)
{
    (fullBlock ? recordsOutFull : recordsOutPartial).fetch_add(1, std::memory_order_relaxed);
    bytesOut.fetch_add(bytes, std::memory_order_relaxed);
}

void printReport()
{
    const std::uint64_t bytes = bytesOut.load(std::memory_order_relaxed);
    // Like BSD dd, never divide by less than a microsecond.
    std::int64_t elapsed = nowNanos() - startNanos.load(std::memory_order_relaxed);
    if (elapsed < 1000)
        elapsed = 1000;
    // Rounded to whole microseconds: 1234567890 ns gives 1234568, printed as "1.234568".
    const std::uint64_t micros = (std::uint64_t(elapsed) + 500) / 1000;
    // bytes * 1e9 / elapsed, rounded to nearest, with a 128-bit product because bytes * 1e9 passes
    // 64 bits beyond about 18 GB. For example, 4194304 bytes in 2e9 ns gives 2097152.
    const auto rate = std::uint64_t((static_cast<unsigned __int128>(bytes) * 1'000'000'000 + std::uint64_t(elapsed) / 2)
                                    / std::uint64_t(elapsed));

    ReportBuffer out;
    out.number(recordsInFull.load(std::memory_order_relaxed));
    out.text("+");
    out.number(recordsInPartial.load(std::memory_order_relaxed));
    out.text(" records in\n");
    out.number(recordsOutFull.load(std::memory_order_relaxed));
    out.text("+");
    out.number(recordsOutPartial.load(std::memory_order_relaxed));
    out.text(" records out\n");
    out.number(bytes);
    out.text(" bytes transferred in ");
    out.number(micros / 1'000'000);
    out.text(".");
    out.number(micros % 1'000'000, 6);
    out.text(" secs (");
    out.number(rate);
    out.text(" bytes/sec)\n");
    out.writeTo(STDERR_FILENO);
}

namespace {

sigset_t reportSignals()
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGUSR1);
#ifdef SIGINFO
    sigaddset(&set, SIGINFO);
#endif
    sigaddset(&set, SIGINT);
    return set;
}

} // namespace

void installSignalHandlers()
{
    // Each handler holds back the others, so reports never interleave.
    struct sigaction report{};
    report.sa_handler = onReportSignal;
    report.sa_mask = reportSignals();
    // SA_RESTART resumes an interrupted read or write after the report. The SIGINT handler needs
    // no such flag because it never returns.
    report.sa_flags = SA_RESTART;
    sigaction(SIGUSR1, &report, nullptr);
#ifdef SIGINFO
    sigaction(SIGINFO, &report, nullptr);
#endif

    struct sigaction interrupt{};
    interrupt.sa_handler = onInterrupt;
    interrupt.sa_mask = reportSignals();
    sigaction(SIGINT, &interrupt, nullptr);

    // A parent may have left them blocked; a report asked for must come.
    const sigset_t wanted = reportSignals();
    sigprocmask(SIG_UNBLOCK, &wanted, nullptr);
}

void holdSignals()
{
    const sigset_t held = reportSignals();
    sigprocmask(SIG_BLOCK, &held, nullptr);
}

} // namespace statistics
