// diskutil for Linux: answers the commands the program gives the macOS disk
// utility, with output in the same shape. TINBROOK_SIMULATED_DISKS, when set,
// names a folder of simulated cards to serve instead of the machine's disks.

#include "command_line.h"
#include "machine_disks.h"
#include "run_request.h"
#include "simulated_cards.h"

#include <QCoreApplication>
#include <QTextStream>

#include <memory>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const Request request = parseArguments(app.arguments().mid(1));

    const QString simulatedFolder = qEnvironmentVariable("TINBROOK_SIMULATED_DISKS");
    std::unique_ptr<DiskBackend> backend;
    if (simulatedFolder.isEmpty())
        backend = std::make_unique<MachineDisks>();
    else
        backend = std::make_unique<SimulatedCards>(simulatedFolder);

    QTextStream out(stdout);
    QTextStream err(stderr);
    return runRequest(request, *backend, out, err);
}
