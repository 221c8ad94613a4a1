// Watching a running copy and stopping it.
#include "mainunit.h"

#include "command_runner.h"
#include "transfer_monitor.h"

#include <QApplication>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>

namespace {
// sudo and kill end well within this with the proven password; a sudo that
// asks again must not freeze the window for ever.
constexpr int killWaitLimitMs = 30000;
} // namespace

void TTheTinbrook::showAbortButton(bool copyRunning)
{
    if (PayloadActive)
        btnAbort->setEnabled(copyRunning);
    else
        btnAbort->setVisible(copyRunning);
}

bool TTheTinbrook::IsDDRunning(QString *processId)
{
    using namespace commands;
    OutputList = runShellQuery(*helperProcess, Settings.bash, ddProcessQueryCommand(Settings));
    const DDListing listing = readDDListing(OutputList);
    showAbortButton(listing.running);

    if (listing.running && DDProcessID.isEmpty()) {
        DDProcessID = listing.processId;
        startPrivilegedOneShot(*ddStatus, Settings.bash, ddSignalCommand(Settings, DDProcessID), SudoPassword);
        DDSeenRunning = true;
    } else {
        DDProcessID.clear();
    }
    stopProcess(*helperProcess);
    if (processId)
        *processId = listing.processId;
    return listing.running;
}

void TTheTinbrook::btnAbortClick()
{
    if (PayloadActive)
        btnAbort->setEnabled(false);
    else
        btnAbort->hide();
    AbortTransfer();
}

void TTheTinbrook::AbortTransfer()
{
    using namespace commands;
    QString copyId;
    if (IsDDRunning(&copyId)) {
        startPrivilegedOneShot(*ddStatus, Settings.bash, ddKillCommand(Settings, copyId), SudoPassword);
        if (!ddStatus->waitForFinished(killWaitLimitMs))
            stopProcess(*ddStatus);
        IsCancelled = true;
    }
    stopProcess(*mainProcess);
    runPlainCommandLine(*mainProcess, Settings.sync, true);
    stopProcess(*helperProcess);
    stopProcess(*ddStatus);
    progressBackup->setValue(0);
    progressDD->setValue(0);
    QApplication::processEvents();
}
