/*
 * Dispatches one parsed request. Listing needs no device. Every other verb first looks the device
 * up, then either prints info or turns the backend's Outcome into output lines and an exit status.
 */
#include "run_request.h"

#include "report_format.h"

namespace {

int report(const Outcome &outcome, bool quiet, QTextStream &out, QTextStream &err)
{
    // Quiet hides only the progress lines; an error still goes to standard error.
    if (!quiet) {
        for (const QString &line : outcome.progress)
            out << line << '\n';
    }
    if (!outcome.ok)
        err << outcome.error << '\n';
    if (outcome.ok)
        return 0;
    // A refused permission gives notPermittedStatus instead of 1.
    return outcome.notPermitted ? notPermittedStatus : 1;
}

} // namespace

int runRequest(const Request &request, DiskBackend &backend, QTextStream &out, QTextStream &err)
{
    if (request.verb == Request::Verb::Invalid) {
        err << "diskutil: " << request.error << '\n' << usageText();
        return 1;
    }
    if (request.verb == Request::Verb::List) {
        out << listingText(backend.disks());
        // Notes go to standard error after the listing, so standard output holds the listing
        // alone.
        for (const QString &note : backend.notes())
            err << note << '\n';
        return 0;
    }

    const std::optional<DiskDescription> disk = backend.find(request.device);
    if (!disk) {
        err << "Could not find disk: " << request.device << '\n';
        return 1;
    }

    switch (request.verb) {
    case Request::Verb::Info:
        out << infoText(*disk);
        return 0;
    case Request::Verb::UnmountDisk:
        return report(backend.unmountDisk(*disk), request.quiet, out, err);
    case Request::Verb::Eject:
        return report(backend.eject(*disk), request.quiet, out, err);
    case Request::Verb::EraseDisk:
        return report(backend.eraseFat32Mbr(*disk, request.volumeName), request.quiet, out, err);
    // Both cases were handled above; listing them keeps every enumerator in the switch.
    case Request::Verb::List:
    case Request::Verb::Invalid:
        break;
    }
    return 1;
}
