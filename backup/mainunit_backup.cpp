// Backup: from the click on the backup button to the running copy.
#include "mainunit.h"

#include "backup_commands.h"
#include "drive_entry.h"
#include "status_line.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QProcess>
#include <QProgressBar>

namespace {
QString selectedEntry(const QListWidget *list)
{
    const QListWidgetItem *current = list->currentItem();
    return current && current->isSelected() ? current->text() : QString();
}
} // namespace

void TTheTinbrook::btnBackupDiskClick()
{
    if (mainProcessRunning())
        return;
    const QString entry = selectedEntry(lbDrives);
    if (entry.isEmpty())
        return;
    AnimateActivity(false);
    IsCancelled = false;

    const QString devicePath = entryDevicePath(entry);
    // Without a size in the entry the total is unknown: a size left over
    // from another device would make up a progress and a time left.
    DeviceSize = backup::deviceSizeFromEntry(entry).value_or(0);
    const QString rawDevice = Settings.rawDevicePath(devicePath);

    Prompts.inform(this, backup::informationTitle(), backup::informationText(), PromptIcon::Information);
    if (!Prompts.saveFile(this, SaveDialog) || SaveDialog.fileName.isEmpty()) {
        AnimateActivity(true);
        return;
    }

    progressBackup->setValue(0);
    progressDD->setValue(0);
    setStatusLine(plainStatusLine(StatusReading), statusRed());
    pnStatus->repaint();
    QApplication::processEvents();

    const backup::BackupFormat format = backup::formatFor(SaveDialog.filterIndex);
    IsCompressed = format.compresses;
    const QString confirmed = QFileInfo(SaveDialog.fileName).absoluteFilePath();
    SaveDialog.fileName = backup::withExtension(confirmed, format.extension);
    if (!clearBackupTarget(confirmed, SaveDialog.fileName)) {
        AnimateActivity(true);
        return;
    }

    const QString command = backup::backupCommand(Settings, format.filterIndex, rawDevice, SaveDialog.fileName);
    Prompts.setClipboardText(backup::clipboardText(command));
    startCopyPipeline(command, QFileInfo(SaveDialog.fileName).absolutePath());
    backupTimer->setEnabled(true);
}

bool TTheTinbrook::clearBackupTarget(const QString &confirmed, const QString &target)
{
    const QFileInfo existing(target);
    if (!existing.exists() && !existing.isSymLink())
        return true;
    // The dialog asked about the name the user typed; a name that only the
    // format's extension made is asked about here.
    if (target != confirmed) {
        const PromptButton answer = Prompts.message(
            this, QStringLiteral("Replace existing file?"),
            QStringLiteral("The backup will be saved as \"") + target
                + QStringLiteral("\", and a file of that name already exists.\n\nDo you want to replace it?"),
            PromptIcon::Warning, {PromptButton::Ok, PromptButton::Cancel});
        if (answer == PromptButton::Cancel)
            return false;
    }
    // Gone before the copy starts: an archiver would add the new image to
    // the old archive, and a backup must hold exactly one, new image.
    if (existing.isDir() || !QFile::remove(target)) {
        Prompts.inform(this, ProductName + QStringLiteral(" - Cannot Replace File"),
                       QStringLiteral("\"") + target
                           + QStringLiteral("\" could not be removed to make room for the backup.\n\n"
                                            "Nothing was started - Aborting Backup."),
                       PromptIcon::Error);
        return false;
    }
    return true;
}
