// The device list, the selection, eject and NOOBS preparation.
#include "mainunit.h"

#include "command_runner.h"
#include "disk_actions.h"
#include "disk_query.h"
#include "drive_entry.h"
#include "status_line.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QListWidget>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QDeadlineTimer>

namespace {
// Copies the texts of all rows in row order; the selection and device-lookup helpers work on this
// copy rather than on the widget.
QStringList entriesOf(const QListWidget *list)
{
    QStringList entries;
    for (int i = 0; i < list->count(); ++i)
        entries << list->item(i)->text();
    return entries;
}

// Gives -1 when there is no current item or the current item is not selected; a current row alone
// does not count as a selection.
int selectedIndex(const QListWidget *list)
{
    const QListWidgetItem *current = list->currentItem();
    return current && current->isSelected() ? list->row(current) : -1;
}

void paintNow(QWidget *panel)
{
    panel->repaint();
    QApplication::processEvents();
    QApplication::processEvents();
}

// Lets the window repaint and answer for a while, instead of sleeping.
void keepWindowAlive(int forMs)
{
    // The do-while runs at least one event pass, even when forMs is zero or negative.
    QDeadlineTimer until(forMs);
    do
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    while (!until.hasExpired());
}
} // namespace

bool TTheTinbrook::mainProcessRunning() const
{
    return mainProcess->state() != QProcess::NotRunning;
}

void TTheTinbrook::btnDetectSDCardsClick()
{
    // The window repaints while the utility answers; an activation that
    // arrives meanwhile must not start a second listing inside this one.
    if (mainProcessRunning() || listingNow)
        return;
    listingNow = true;
    // The guard clears the flag on every return, including the early return after a failed
    // listing.
    const auto done = qScopeGuard([this] { listingNow = false; });
    // User input is excluded while the utility answers, so only repaints and other events are
    // handled between polls.
    const auto repaint = [] { QApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 20); };
    // The list is emptied first, so a failed query leaves it empty and UpdateDeviceSelection then
    // disables every device button.
    lbDrives->clear();

    const disks::DiskQueryResult listing =
        disks::runDiskQuery(Settings.diskutilPath, {QStringLiteral("list")}, disks::diskQueryLimitMs, repaint);
    if (!listing.answered()) {
        // Without the utility an empty list would look like "no card attached".
        UpdateDeviceSelection();
        // The message is shown once until a listing succeeds again, so repeated failures, for
        // example during the eject wait loop, stay silent.
        if (!diskUtilityFailureShown) {
            diskUtilityFailureShown = true;
            Prompts.inform(this, ProductName + QStringLiteral(" - Disk Utility Not Available"),
                           disks::diskUtilityFailureText(Settings.diskutilPath, listing.kind), PromptIcon::Error);
        }
        return;
    }
    diskUtilityFailureShown = false;

    // The output passes through Memo1, which shows the utility's latest answer, and the lines are
    // read back from the memo.
    Memo1->setPlainText(listing.output);
    lbDrives->addItems(listedDevicePaths(Memo1->toPlainText().split(QLatin1Char('\n'))));

    // The loop walks backwards so that removing row i does not shift the rows still to be visited.
    for (int i = lbDrives->count() - 1; i >= 0; --i) {
        const QString devicePath = lbDrives->item(i)->text();
        const disks::DiskQueryResult info = disks::runDiskQuery(
            Settings.diskutilPath, {QStringLiteral("info"), devicePath}, disks::diskQueryLimitMs, repaint);
        // A failed info run has empty output, so its details stay at their defaults and the disk
        // is removed.
        Memo1->setPlainText(info.output);
        const DiskDetails details = readDiskDetails(Memo1->toPlainText().split(QLatin1Char('\n')));
        // Only a report that positively says "removable" lists a disk: a
        // failed, silent or strange answer must never offer a system disk.
        if (!info.answered() || !qualifiesForListing(details))
            delete lbDrives->takeItem(i);
        else
            lbDrives->item(i)->setText(driveEntry(devicePath, details));
    }
    UpdateDeviceSelection();
}

void TTheTinbrook::UpdateDeviceSelection()
{
    const SelectionState state = selectionState(entriesOf(lbDrives), selectedIndex(lbDrives));
    // Restore, NOOBS preparation, image choice and the input file field need a writable medium,
    // while backup needs only a selection; for example, a selected "/dev/disk2 (7.9GB SD Card READ
    // ONLY)" enables backup alone.
    for (QWidget *w : {static_cast<QWidget *>(btnPartitionDisk), static_cast<QWidget *>(btnWriteIMG),
                       static_cast<QWidget *>(btnSelectIMGFile), static_cast<QWidget *>(edInputFile)})
        w->setEnabled(state.writable);
    btnBackupDisk->setEnabled(state.selected);
}

void TTheTinbrook::lbDrivesClick()
{
    UpdateDeviceSelection();
}

void TTheTinbrook::lbDrivesSelectionChange()
{
    UpdateDeviceSelection();
}

void TTheTinbrook::PartitionDiskClick()
{
    if (mainProcessRunning())
        return;
    const int index = selectedIndex(lbDrives);
    if (index < 0) {
        Prompts.inform(this, QStringLiteral("No Device Selected ..."),
                       QStringLiteral("You did not select a device from the list.\n\nSelect a device before you'd like "
                                      "to use this function."),
                       PromptIcon::Error);
        return;
    }
    // The device path is the entry text before its first space.
    const QString devicePath = entryDevicePath(lbDrives->item(index)->text());
    const PromptButton answer = Prompts.message(
        this, QStringLiteral("Repartitioning Drive - All Data will be ERASED!"),
        QStringLiteral("All partitions will be removed, one FAT32 partition (MBR) will be created and formatted.\n\n"
                       "This will ERASE everything on the selected device (")
            + devicePath + QStringLiteral(").\n\nAre you sure you want to do this?"),
        PromptIcon::Warning, {PromptButton::Ok, PromptButton::Cancel});
    if (answer == PromptButton::Cancel)
        return;

    setStatusLine(plainStatusLine(StatusWriteNoobs), statusRed());
    paintNow(pnStatus);
    // runDiskCommand keeps events flowing while the erase runs and sets diskCommandReported when
    // it has already told the user about a time-out or refusal.
    const bool erased = runDiskCommand(disks::eraseForNoobsCommand(Settings, devicePath), QStringLiteral("eraseDisk"), devicePath);
    setStatusLine(plainStatusLine(StatusIdle), statusGrey());

    // A time-out or refusal has been reported already, and a second, generic failure box would
    // repeat it.
    if (!erased && diskCommandReported)
        return;
    if (!erased) {
        // A failed erase must not read as a prepared card.
        Prompts.inform(this, QStringLiteral("SD-Card Preparation failed"),
                       QStringLiteral("The selected device (") + devicePath
                           + QStringLiteral(")\ncould not be partitioned and formatted for NOOBS."),
                       PromptIcon::Error);
        return;
    }
    Prompts.inform(this, QStringLiteral("SD-Card Preparation completed"),
                   QStringLiteral("The selected device (") + devicePath
                       + QStringLiteral(")\nhas been partitoned and formatted for NOOBS."),
                   PromptIcon::Information);
}

void TTheTinbrook::btnEjectDeviceClick()
{
    const int index = selectedIndex(lbDrives);
    // With another command on mainProcess or with no selection, the handler returns without a
    // message.
    if (mainProcessRunning() || index < 0)
        return;
    const QString devicePath = entryDevicePath(lbDrives->item(index)->text());

    setStatusLine(deviceStatusLine(StatusEject, devicePath), statusRed());
    paintNow(pnStatus);
    // A command that hung or was not permitted has been reported already;
    // the wait for the medium to go would only repeat that.
    if (!runDiskCommand(disks::unmountDiskCommand(Settings, devicePath), QStringLiteral("umountDisk"), devicePath)
        && diskCommandReported) {
        setStatusLine(plainStatusLine(StatusIdle), statusGrey());
        btnDetectSDCardsClick();
        return;
    }
    // An unmount failure that was not reported already still goes on to the eject, and an
    // unreported eject failure falls through to the wait, which decides by what the list shows.
    if (!runDiskCommand(disks::ejectCommand(Settings, devicePath), QStringLiteral("eject"), devicePath)
        && diskCommandReported) {
        setStatusLine(plainStatusLine(StatusIdle), statusGrey());
        btnDetectSDCardsClick();
        return;
    }

    // Wait for the medium to leave the list, but not for ever.
    QElapsedTimer waited;
    waited.start();
    bool stillListed = true;
    // Each pass relists the drives, which runs one info query per disk, and the 5000 ms limit is
    // checked only after that listing, so the last pass can end past it.
    while (true) {
        btnDetectSDCardsClick();
        QApplication::processEvents();
        stillListed = disks::entriesHoldDevice(entriesOf(lbDrives), devicePath);
        if (!stillListed || waited.elapsed() >= disks::ejectWaitLimitMs)
            break;
        // Between listings the window keeps processing events for 250 ms instead of blocking.
        keepWindowAlive(disks::ejectWaitPauseMs);
    }

    setStatusLine(plainStatusLine(StatusIdle), statusGrey());
    // A final listing follows the status reset; the warning depends on the last check made inside
    // the loop.
    btnDetectSDCardsClick();
    if (stillListed)
        Prompts.inform(this, QStringLiteral("Device Not Ejected ..."),
                       QStringLiteral("The selected device (") + devicePath
                           + QStringLiteral(") could not be ejected.\n\nClose every program that uses it and try again."),
                       PromptIcon::Warning);
}

bool TTheTinbrook::runDiskCommand(const QString &commandLine, const QString &verb, const QString &devicePath)
{
    // Events are processed every 20 ms while the command runs, so a click may arrive; the disk
    // handlers return early while mainProcessRunning() is true.
    const commands::PlainRunResult result = commands::runPlainCommandLineResponsive(
        *mainProcess, commandLine, DiskCommandLimitMs, [] { QApplication::processEvents(QEventLoop::AllEvents, 20); });
    // The flag is reset on every call, so it always describes the latest command, and callers read
    // it right after a false result.
    diskCommandReported = false;
    if (result == commands::PlainRunResult::TimedOut) {
        diskCommandReported = true;
        Prompts.inform(this, ProductName + QStringLiteral(" - Disk Utility Not Responding"),
                       disks::diskCommandTimeoutText(Settings, verb, DiskCommandLimitMs), PromptIcon::Error);
    } else if (result == commands::PlainRunResult::Failed && mainProcess->exitStatus() == QProcess::NormalExit
               && mainProcess->exitCode() == disks::diskutilNotPermittedStatus) {
        // Only a normal exit with status 13 counts as a refusal; a crash or any other failing
        // status leaves the flag false, and the caller's own handling applies.
        diskCommandReported = true;
        Prompts.inform(this, ProductName + QStringLiteral(" - Not Permitted"),
                       disks::notPermittedText(devicePath), PromptIcon::Error);
    }
    return result == commands::PlainRunResult::Succeeded;
}
