// Restore: following the copy to its end, and telling the user how it went.
#include "mainunit.h"

#include "disk_actions.h"
#include "restore_commands.h"
#include "status_line.h"

#include <QCheckBox>
#include <QProcess>
#include <QProgressBar>

namespace {
// Upper bounds in milliseconds handed to runToolInWindow: 300000 (five minutes) for the sync
// flush, and 60000 (one minute) each for unmount and eject.
constexpr int syncLimitMs = 300000;
constexpr int ejectLimitMs = 60000;
} // namespace

// Called on each timer tick to poll the copy through watchCopy. Ended runs the full completion.
// Idle only switches the timer off, with no message or cleanup. Copying and Waiting leave the
// timer running, so the next tick polls again.
void TTheTinbrook::timerTimer()
{
    switch (watchCopy(progressDD, ImageSize, StatusWriting)) {
    case commands::CopyWatch::Ended:
        completeRestore();
        break;
    case commands::CopyWatch::Idle:
        timer->setEnabled(false);
        break;
    case commands::CopyWatch::Copying:
    case commands::CopyWatch::Waiting:
        break;
    }
}

void TTheTinbrook::completeRestore()
{
    // The verdict is read while ImageSize still holds the image size. The size is then kept in
    // imageBytes for the failure text, and ImageSize is set to 0 for every outcome below.
    const commands::CopyVerdict verdict = endCopyPipeline(ImageSize, !IsCompressed, DeviceSize);
    const qint64 imageBytes = ImageSize;
    ImageSize = 0;

    // Cancellation is checked before the verdict, so a cancelled copy always gets the cancel
    // notice, even when the verdict reports success.
    if (IsCancelled) {
        Prompts.inform(this, QStringLiteral("Your ") + CardNickname + QStringLiteral(" creation was cancelled!"),
                       ProductName + QStringLiteral(" did NOT finished writing your SD-Card.") + QStringLiteral("\n\n")
                           + QStringLiteral("The file structure on your SD-Card or USB drive might be corrupted ..."),
                       PromptIcon::Information);
    } else if (!verdict.succeeded) {
        progressDD->setValue(0);
        // Example: 1234567 of 4000000 bytes gives "Written: 1,234,567 bytes of 4,000,000". When
        // imageBytes is 0 or less, the " of ..." part is left out.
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
        // The success notice appears only when sync returns true within its limit. Otherwise the
        // bar stays at 100 and no message is shown. The results of unmount and eject are ignored,
        // and the eject notice is chosen from the check box alone.
        if (runToolInWindow(Settings.sync, syncLimitMs)) {
            const bool eject = cbAutoEject->isChecked();
            if (eject) {
                runToolInWindow(disks::unmountDiskCommand(Settings, LastRestoreDevice), ejectLimitMs);
                runToolInWindow(disks::ejectCommand(Settings, LastRestoreDevice), ejectLimitMs);
                // Runs the same handler as the drive-detection button once the device has been
                // ejected.
                btnDetectSDCardsClick();
            }
            Prompts.inform(this, QStringLiteral("Your ") + CardNickname + QStringLiteral(" is ready!"),
                           ProductName + QStringLiteral(" finished writing your SD-Card.") + QStringLiteral("\n\n")
                               + (eject ? QStringLiteral("The SD-Card or USB drive has been unmounted and ejected, and can be removed safely ...")
                                        : QStringLiteral("Please Eject the SD-Card or USB drive properly to avoid data corruption ...")),
                           PromptIcon::Information);
        }
    }

    // Runs after every branch, including a cancel, a failure or a sync that did not return true.
    closeCopyJob(progressDD, timer);
}
