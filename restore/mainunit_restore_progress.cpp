// Restore: following the copy to its end, and telling the user how it went.
#include "mainunit.h"

#include "disk_actions.h"
#include "restore_commands.h"
#include "status_line.h"

#include <QCheckBox>
#include <QProcess>
#include <QProgressBar>

namespace {
constexpr int syncLimitMs = 300000;
constexpr int ejectLimitMs = 60000;
} // namespace

void TTheTinbrook::timerTimer()
{
    if (IsDDRunning() && mainProcessRunning()) {
        progressStep(progressDD, ImageSize, StatusWriting);
        return;
    }
    // The pipeline is still asking sudo or winding down: keep watching, so a
    // copy that starts late or ends between two ticks is never lost.
    if (CopyAwaitingCompletion && mainProcessRunning()) {
        AnimateActivity(false);
        return;
    }
    if (CopyAwaitingCompletion) {
        completeRestore();
        return;
    }
    timer->setEnabled(false);
}

void TTheTinbrook::completeRestore()
{
    // Cleared first: a tick while a message box is open finds nothing to do.
    CopyAwaitingCompletion = false;
    AnimateActivity(false);
    commands::stopProcess(*mainProcess);
    const commands::CopyVerdict verdict = finishedCopyVerdict(ImageSize, !IsCompressed, DeviceSize);
    const qint64 imageBytes = ImageSize;

    setStatusLine(plainStatusLine(StatusIdle), statusGrey());
    DDProcessID.clear();
    ImageSize = 0;
    DDSeenRunning = false;

    if (IsCancelled) {
        Prompts.inform(this, QStringLiteral("Your ") + CardNickname + QStringLiteral(" creation was cancelled!"),
                       ProductName + QStringLiteral(" did NOT finished writing your SD-Card.") + QStringLiteral("\n\n")
                           + QStringLiteral("The file structure on your SD-Card or USB drive might be corrupted ..."),
                       PromptIcon::Information);
    } else if (!verdict.succeeded) {
        progressDD->setValue(0);
        QString written = QStringLiteral("Written: ") + restore::groupedBytes(verdict.bytesWritten) + QStringLiteral(" bytes");
        if (imageBytes > 0)
            written += QStringLiteral(" of ") + restore::groupedBytes(imageBytes);
        Prompts.inform(this, QStringLiteral("Your ") + CardNickname + QStringLiteral(" could not be created!"),
                       ProductName + QStringLiteral(" could not finish writing your SD-Card.\n\n") + verdict.reason
                           + QStringLiteral("\n\n") + written + QStringLiteral(".\n\n")
                           + QStringLiteral("The file structure on your SD-Card or USB drive might be corrupted ..."),
                       PromptIcon::Error);
    } else {
        progressDD->setValue(100);
        if (runToolInWindow(Settings.sync, syncLimitMs)) {
            const bool eject = cbAutoEject->isChecked();
            if (eject) {
                runToolInWindow(disks::unmountDiskCommand(Settings, LastRestoreDevice), ejectLimitMs);
                runToolInWindow(disks::ejectCommand(Settings, LastRestoreDevice), ejectLimitMs);
                btnDetectSDCardsClick();
            }
            Prompts.inform(this, QStringLiteral("Your ") + CardNickname + QStringLiteral(" is ready!"),
                           ProductName + QStringLiteral(" finished writing your SD-Card.") + QStringLiteral("\n\n")
                               + (eject ? QStringLiteral("The SD-Card or USB drive has been unmounted and ejected, and can be removed safely ...")
                                        : QStringLiteral("Please Eject the SD-Card or USB drive properly to avoid data corruption ...")),
                           PromptIcon::Information);
        }
    }

    progressDD->setValue(0);
    commands::stopProcess(*mainProcess);
    commands::stopProcess(*helperProcess);
    commands::stopProcess(*ddStatus);
    timer->setEnabled(false);
}
