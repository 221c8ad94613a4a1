// Backup: following the copy to its end, and telling the user how it went.
#include "mainunit.h"

#include "restore_commands.h"
#include "status_line.h"

#include <QFile>
#include <QFileInfo>
#include <QProgressBar>

namespace {
// Five minutes in milliseconds, handed to runToolInWindow with the sync tool after each backup.
constexpr int syncLimitMs = 300000;
} // namespace

void TTheTinbrook::backupTimerTimer()
{
    // Ended finishes the job, Idle stops the timer with no closing message, and Copying or Waiting
    // wait for the next tick.
    switch (watchCopy(progressBackup, DeviceSize, StatusReading)) {
    case commands::CopyWatch::Ended:
        completeBackup();
        break;
    case commands::CopyWatch::Idle:
        backupTimer->setEnabled(false);
        break;
    case commands::CopyWatch::Copying:
    case commands::CopyWatch::Waiting:
        break;
    }
}

void TTheTinbrook::completeBackup()
{
    progressBackup->setValue(100);
    // The verdict is taken while DeviceSize still holds the job's size; both sizes are cleared
    // right after.
    const commands::CopyVerdict verdict = endCopyPipeline(DeviceSize, false, 0);
    const QString target = SaveDialog.fileName;
    ImageSize = 0;
    DeviceSize = 0;
    runToolInWindow(Settings.sync, syncLimitMs);

    // Cancellation is checked first, so a cancelled copy is reported as cancelled whatever the
    // verdict; both paths remove the partial file.
    if (IsCancelled) {
        Prompts.inform(this, QStringLiteral("Your ") + CardNickname + QStringLiteral(" got Cancelled!"),
                       ProductName + QStringLiteral(" did not finish the backup.") + QLatin1Char('\n')
                           + QStringLiteral("Cancelled by user request."),
                       PromptIcon::Information);
        removeUnfinishedBackup(target);
    } else if (!verdict.succeeded) {
        // What is left is no backup; under the chosen name it would pass for one.
        removeUnfinishedBackup(target);
        // Removal comes before this message so it can say whether the unfinished file is still
        // there.
        Prompts.inform(this, QStringLiteral("Your ") + CardNickname + QStringLiteral(" could not be Frozen!"),
                       ProductName + QStringLiteral(" could not finish the backup.\n\n") + verdict.reason
                           + QStringLiteral("\n\nRead: ") + restore::groupedBytes(verdict.bytesWritten)
                           + QStringLiteral(" bytes.\n\n")
                           + (QFileInfo::exists(target) ? QStringLiteral("The unfinished file \"") + target
                                      + QStringLiteral("\" could not be removed; it is no usable backup.")
                                                        : QStringLiteral("No backup file was kept.")),
                       PromptIcon::Error);
    } else if (IsCompressed) {
        // IsCompressed was set from the chosen format when the backup started.
        Prompts.inform(this, QStringLiteral("Your ") + CardNickname + QStringLiteral(" is Frozen and Shrink wrapped!"),
                       ProductName + QStringLiteral(" finished freezing and shrink wrapping your SD-Card or USB drive."),
                       PromptIcon::Information);
    } else {
        Prompts.inform(this, QStringLiteral("Your ") + CardNickname + QStringLiteral(" is Frozen!"),
                       ProductName + QStringLiteral(" finished backing your SD-Card or USB drive."),
                       PromptIcon::Information);
    }
    // closeCopyJob runs in every branch, after the message.
    closeCopyJob(progressBackup, backupTimer);
}

bool TTheTinbrook::backupInProgress() const
{
    // Both must hold: a completion still pending and the backup timer running.
    return CopyAwaitingCompletion && backupTimer->isActive();
}

void TTheTinbrook::removeUnfinishedBackup(const QString &target)
{
    // Only an existing regular file is removed; an empty name or a directory is left alone.
    if (!target.isEmpty() && QFileInfo(target).isFile())
        QFile::remove(target);
}
