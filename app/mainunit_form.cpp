// The main window's own events: creation, first showing, activation, closing.
#include "mainunit.h"

#include "status_line.h"

#include <QCloseEvent>
#include <QDate>
#include <QDir>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QScreen>

// Cuts at the last dot: "1.0" gives "1", and an empty string stays empty.
QString ShortFileVersion(const QString &fileVersion)
{
    const qsizetype lastDot = fileVersion.lastIndexOf(QLatin1Char('.'));
    return lastDot < 0 ? fileVersion : fileVersion.left(lastDot);
}

void TTheTinbrook::FormCreate()
{
    // The default status texts, set before LoadPayload is called.
    StatusIdle = QStringLiteral("Waiting for Recipe (idle) ...");
    StatusPartitioning = QStringLiteral("Preparing crust (partitioning) ...");
    StatusUnmounting = QStringLiteral("Preparing crust (unmounting disk) ...");
    StatusWriting = QStringLiteral("Baking IMG recipe ...");
    StatusReading = QStringLiteral("Freezing Pi (Backup) ...");
    StatusWriteNoobs = QStringLiteral("Baking NOOBS Recipe ...");
    StatusEject = QStringLiteral("Taking out of the oven");
    StatusSizing = QStringLiteral("Determine container size ...");
    CardNickname = QStringLiteral("Bramblet");

    VersionText = ShortFileVersion(Settings.fileVersion);

    // LoadPayload's result is kept for start-up; when it is true, this title and fixed size are
    // not set here.
    PayloadActive = LoadPayload();
    if (!PayloadActive) {
        ProductName = QStringLiteral("Tinbrook");
        setWindowTitle(ProductName + QStringLiteral(" v") + VersionText
                       + Settings.makerNoticeFor(QDate::currentDate().year()));
        // A fixed size also stops the user from resizing the window.
        setFixedSize(800, 448);
    }

    Memo1->clear();
    // The transfer monitor's state starts cleared, and both bars start at 0.
    DDSeenRunning = false;
    OutputList.clear();
    setStatusLine(plainStatusLine(StatusIdle));
    progressDD->setValue(0);
    progressBackup->setValue(0);

    // A single description|patterns pair, so the open dialog has one filter and index 1 selects
    // it.
    OpenDialog.filter = QStringLiteral("IMG, ISO or IMG archive (Zip, 7Z, GZip, GZ)|*.img;*.iso;*.7z;*.zip;*.gzip;*.gz");
    OpenDialog.filterIndex = 1;
    OpenDialog.initialDir = QDir::homePath();
    OpenDialog.fileName.clear();
    // Five pairs; index 1 selects "IMG files (Default)", and the GZip entry becomes "(*.gz
    // *.gzip)" once its blank is trimmed.
    SaveDialog.filter = QStringLiteral("IMG files (Default)|*.img|7Zip Compressed IMG archive|*.7z|ZIP Compressed IMG "
                                       "archive|*.zip|GZip Compressed IMG archive|*.gz; *.gzip|ISO files (caution!)|*.iso");
    SaveDialog.filterIndex = 1;
    // Both dialogs start in the home folder and with no file name.
    SaveDialog.initialDir = OpenDialog.initialDir;
    SaveDialog.fileName.clear();
}

void TTheTinbrook::FormShow()
{
    // Reached once, from the first showEvent; the answer of AskSudoPassword is not used here.
    AskSudoPassword();
}

void TTheTinbrook::FormActivate()
{
    // Runs every time the window becomes active, so the drive list is reloaded on each return to
    // it.
    btnDetectSDCardsClick();
}

bool TTheTinbrook::FormCloseQuery()
{
    // A running copy is stopped before the window goes, and an unfinished
    // backup must not be left where it would pass for a good one.
    const bool backup = backupInProgress();
    // The target path is taken before any abort runs.
    const QString target = SaveDialog.fileName;
    // A backup is also aborted when no dd is listed but mainProcess still runs.
    if (IsDDRunning() || (backup && mainProcessRunning()))
        AbortTransfer();
    if (backup)
        removeUnfinishedBackup(target);
    // Closing is never refused.
    return true;
}

void TTheTinbrook::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Only the first showing centres the window and asks for the password; later show events do
    // nothing more.
    if (shownOnce)
        return;
    shownOnce = true;
    if (QScreen *s = screen())
        move(s->availableGeometry().center() - rect().center());
    FormShow();
}

void TTheTinbrook::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // Only on gaining activation, since losing it sends the same event type.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        FormActivate();
}

void TTheTinbrook::closeEvent(QCloseEvent *event)
{
    // FormCloseQuery's answer decides; as it always returns true, the close goes ahead.
    if (FormCloseQuery())
        event->accept();
    else
        event->ignore();
}
