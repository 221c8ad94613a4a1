// Restore: from the click on the restore button to the running copy.
#include "mainunit.h"

#include "archive_listing.h"
#include "command_runner.h"
#include "drive_entry.h"
#include "restore_commands.h"
#include "selectfiledialog.h"
#include "status_line.h"

#include <QApplication>
#include <QFileInfo>
#include <QListWidget>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>

namespace {
// Unmounting gives up after this; the copy is not started then.
constexpr int unmountLimitMs = 120000;

// A current row that is not also selected counts as no choice.
QString selectedEntry(const QListWidget *list)
{
    const QListWidgetItem *current = list->currentItem();
    return current && current->isSelected() ? current->text() : QString();
}

// The listing's text without leading and trailing blanks and line ends.
QStringList trimmedListing(const QStringList &lines)
{
    // Joining before trimming removes blank lines only at the two ends; blank lines inside are
    // kept as empty entries.
    return lines.join(QLatin1Char('\n')).trimmed().split(QLatin1Char('\n'));
}
} // namespace

void TTheTinbrook::btnWriteIMGClick()
{
    const QString entry = selectedEntry(lbDrives);
    // Clicks are ignored while a copy runs or when no drive is chosen.
    if (mainProcessRunning() || entry.isEmpty())
        return;
    setStatusLine(pnStatus->text(), statusRed());
    progressDD->setValue(0);
    IsCancelled = false;
    // The size query, the unmount and the copy below all use this one device path.
    LastRestoreDevice = entryDevicePath(entry);

    OutputList = commands::runDiskQuery(*getDevSizeProcess, Settings.diskutilPath,
                                        {QStringLiteral("info"), LastRestoreDevice});
    AnimateActivity(false);
    // The size must come out of the disk utility's info text; without it the handler stops before
    // any file is looked at.
    const std::optional<qint64> deviceSize = restore::deviceSizeFromInfo(OutputList.join(QLatin1Char('\n')));
    if (!deviceSize) {
        Prompts.inform(this, QStringLiteral("Unable to retrieve disk data ..."),
                       QStringLiteral("You might be using an unsopported Operating System.\n\n"
                                      "Tinbrook was unable to determine disk size."),
                       PromptIcon::Error);
        AnimateActivity(true);
        return;
    }
    DeviceSize = *deviceSize;

    // A branded payload's archive replaces any chosen file. Otherwise, if no file has been chosen
    // yet, the file dialog opens now.
    if (PayloadActive)
        edInputFile->setToolTip(PayloadArchive);
    if (edInputFile->toolTip().isEmpty())
        btnInputFileClick();
    const QString source = edInputFile->toolTip();
    // Cancelling the dialog leaves the tooltip empty, and the restore ends here without a message.
    if (source.isEmpty()) {
        AnimateActivity(true);
        return;
    }
    // Used where the restore stops for a missing file or for an archive with no usable entry, so
    // that a branded writer ends instead of waiting for another click.
    const auto endIfBranded = [this] {
        // A branded writer has nothing else to write: it ends once this
        // handler has returned.
        if (PayloadActive)
            QMetaObject::invokeMethod(this, [this] { endProgram(0); }, Qt::QueuedConnection);
        AnimateActivity(true);
    };
    if (!QFileInfo::exists(source)) {
        Prompts.inform(this, QStringLiteral("Input IMG, ISO or IMG Archive file does not exist ..."),
                       QStringLiteral("The selected input file does not exist.\n\n"
                                      "Please select an existing file - Aborting Restore."),
                       PromptIcon::Error);
        endIfBranded();
        return;
    }

    IsCompressed = restore::isArchive(source);
    QString entryName;
    if (IsCompressed) {
        OutputList = commands::runShellQuery(*helperProcess, Settings.bash,
                                             restore::archiveListingCommand(Settings, source));
        AnimateActivity(false);
        OutputList = trimmedListing(OutputList);
        const QString chosen = PickArchiveEntry(OutputList).trimmed();
        if (chosen.isEmpty()) {
            Prompts.inform(this, ProductName + QStringLiteral(" - No valid IMG in Archive"),
                           ProductName + QStringLiteral(" could not find a valid IMG file in the selected Archive."),
                           PromptIcon::Error);
            endIfBranded();
            return;
        }
        // For example, "disk.img | 2048" gives the name disk.img and the size 2048, while
        // "disk.img | abc" fails the number test below.
        const restore::ArchiveEntry archiveEntry = restore::splitCandidate(chosen);
        // An empty size (a stream of unknown length) is no reason to stop;
        // a size that is not a number means the listing cannot be trusted.
        if (!archiveEntry.sizeText.isEmpty() && !archiveEntry.sizeIsNumber) {
            Prompts.inform(this, ProductName + QStringLiteral(" - Unreadable Archive Listing"),
                           QStringLiteral("The archive lists the size of \"") + archiveEntry.name
                               + QStringLiteral("\" as \"") + archiveEntry.sizeText
                               + QStringLiteral("\", which is not a number of bytes.\n\nNothing was written - Aborting Restore."),
                           PromptIcon::Error);
            AnimateActivity(true);
            return;
        }
        entryName = archiveEntry.name;
        // An entry of unknown length counts as size 0, so the size warning below never appears for
        // it.
        ImageSize = archiveEntry.sizeIsNumber ? archiveEntry.size : 0;
    } else {
        ImageSize = QFileInfo(source).size();
    }

    // Answering Ok goes on despite the warning; only Cancel stops here.
    if (ImageSize > DeviceSize) {
        const PromptButton answer = Prompts.message(this, QStringLiteral("File might be too large ... !"),
                                                    restore::sizeWarningText(ImageSize, DeviceSize),
                                                    PromptIcon::Warning, {PromptButton::Ok, PromptButton::Cancel});
        if (answer == PromptButton::Cancel) {
            AnimateActivity(true);
            return;
        }
    }

    // processEvents lets the new status line show before the unmount begins.
    progressDD->setValue(1);
    setStatusLine(plainStatusLine(StatusUnmounting));
    QApplication::processEvents();
    AnimateActivity(false);
    // A false result means the unmount did not succeed within the limit; the progress bar goes
    // back to 0 and nothing is written.
    if (!runToolInWindow(restore::unmountCommand(Settings, LastRestoreDevice), unmountLimitMs)) {
        progressDD->setValue(0);
        AnimateActivity(true);
        return;
    }

    // The copy writes to the raw node: every "/dev/" in the path, in any case, becomes
    // Settings.rawDevicePrefix.
    const QString rawDevice = Settings.rawDevicePath(LastRestoreDevice);
    progressDD->setValue(3);
    setStatusLine(plainStatusLine(StatusWriting), statusRed());
    pnStatus->repaint();
    QApplication::processEvents();
    AnimateActivity(false);
    // An archive is restored by the name of the chosen entry; a plain image is copied straight
    // from the file.
    const QString command = IsCompressed
        ? restore::archiveRestoreCommand(Settings, source, entryName, rawDevice)
        : restore::plainRestoreCommand(Settings, source, rawDevice);
    startCopyPipeline(command, QFileInfo(source).absolutePath());
    AnimateActivity(false);
    timer->setEnabled(true);
}

void TTheTinbrook::btnInputFileClick()
{
    if (mainProcessRunning())
        return;
    if (Prompts.openFile(this, OpenDialog)) {
        // The field shows only the file name, while the tooltip holds the full path that
        // btnWriteIMGClick reads.
        edInputFile->setText(QFileInfo(OpenDialog.fileName).fileName());
        edInputFile->setToolTip(OpenDialog.fileName);
    } else {
        edInputFile->clear();
        edInputFile->setToolTip(QString());
        setStatusLine(plainStatusLine(StatusIdle));
    }
}

void TTheTinbrook::edInputFileChange()
{
    // Restoring is enabled exactly when partitioning is, so both buttons switch together.
    btnWriteIMG->setEnabled(btnPartitionDisk->isEnabled());
}

QString TTheTinbrook::PickArchiveEntry(QStringList &listing)
{
    // The picker dialog is created on first use and kept for later calls.
    if (!fmSelectFile)
        fmSelectFile = new TfmSelectFile(this);
    // The caller's list is replaced in place, first with all candidate lines and later with only
    // the restorable ones.
    listing = restore::candidateLines(listing.join(QLatin1Char('\n')));

    // The picker offers every entry, the ones that do not qualify included.
    fmSelectFile->FileListBox->clear();
    for (const QString &candidate : std::as_const(listing)) {
        auto *item = new QListWidgetItem(restore::pickerItem(candidate));
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
        fmSelectFile->FileListBox->addItem(item);
    }

    // No restorable entry gives empty text and one entry is taken as it is; only a choice among
    // several opens the picker, and cancelling it gives empty text.
    listing = restore::restorableCandidates(listing);
    if (listing.isEmpty())
        return {};
    if (listing.size() == 1)
        return listing.constFirst();
    return fmSelectFile->exec() == QDialog::Accepted ? fmSelectFile->SelectedEntry : QString();
}
