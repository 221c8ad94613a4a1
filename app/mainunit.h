#pragma once

#include "platform_settings.h"
#include "user_prompts.h"

#include "command_runner.h"
#include "copy_outcome.h"

#include <QLabel>
#include <QLineEdit>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <functional>

class QCheckBox;
class QGroupBox;
class QListWidget;
class QPlainTextEdit;
class QProcess;
class QProgressBar;
class QPushButton;
class QToolButton;
namespace payload {
class IniText;
}

// A label that reports clicks: the web links.
class TLinkLabel : public QLabel
{
    Q_OBJECT
public:
    using QLabel::QLabel;
signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
};

// The image file field: read-only, and a click into it opens the file dialog.
class TClickableEdit : public QLineEdit
{
    Q_OBJECT
public:
    using QLineEdit::QLineEdit;
signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
};

// A timer that tells when it is switched on and off, so the activity
// indicator can follow the running job.
class TTimer : public QTimer
{
    Q_OBJECT
public:
    using QTimer::QTimer;
    void setEnabled(bool enabled);
signals:
    void started();
    void stopped();
};

// The main window. It owns the controls, the process components, the timers
// and the run-time state of the whole run. Its handlers are defined in the
// folder of the subsystem they belong to.
class TTheTinbrook : public QWidget
{
    Q_OBJECT
public:
    TTheTinbrook(const PlatformSettings &settings, UserPrompts &prompts, QWidget *parent = nullptr);
    ~TTheTinbrook() override;

    // How the program ends when no valid password is given; tests replace it.
    std::function<void(int)> endProgram;

    // --- controls -----------------------------------------------------------
    QLabel *PayloadBackground;
    QLabel *logoImage;
    QLabel *lblTitle;
    QLabel *AnimationImage;
    TLinkLabel *lblQuorvaneLink1;
    TLinkLabel *lblIconDesign;
    QLabel *lblHeader1;
    QLabel *lblHeader2;
    QLabel *pnStatus;
    QLabel *lblCrust;
    QGroupBox *gbCrust;
    QListWidget *lbDrives;
    QToolButton *btnRefreshList;
    QToolButton *btnEjectDevice;
    TLinkLabel *lblPoweredBy;
    QLabel *lblRecipe;
    QLabel *lblRecipe2;
    QGroupBox *gbRecipe;
    QPushButton *btnWriteIMG;
    QLabel *Label3;
    QLabel *Label2;
    TClickableEdit *edInputFile;
    QPushButton *btnSelectIMGFile;
    QCheckBox *cbAutoEject;
    QLabel *Label7;
    QProgressBar *progressDD;
    QLabel *lblNoobs;
    QLabel *lblNoobs2;
    QGroupBox *gbNoobs;
    QPushButton *btnPartitionDisk;
    QLabel *Label1;
    QLabel *lblFreezer;
    QLabel *lblFreezer2;
    QGroupBox *gbFreezer;
    QPushButton *btnBackupDisk;
    QLabel *Label10;
    QLabel *Label11;
    QProgressBar *progressBackup;
    QLabel *lblForMoreInfo;
    TLinkLabel *lblRaspberryLink;
    QLabel *lblAndOr;
    TLinkLabel *lblQuorvaneLink2;
    QPushButton *btnAbort;
    QPlainTextEdit *Memo1;

    // --- non-visual components ---------------------------------------------
    FileDialogSettings OpenDialog;
    FileDialogSettings SaveDialog;
    QProcess *mainProcess;
    QProcess *helperProcess;
    QProcess *ddStatus;
    QProcess *getDevSizeProcess;
    QList<QPixmap> AnimationImages;
    TTimer *timer;
    TTimer *backupTimer;

    // --- run-time state -----------------------------------------------------
    QString ProductName = QStringLiteral("Tinbrook");
    QString VersionText;
    QString CardNickname;
    QString StatusIdle;
    QString StatusPartitioning;
    QString StatusUnmounting;
    QString StatusWriting;
    QString StatusReading;
    QString StatusWriteNoobs;
    QString StatusEject;
    QString StatusSizing;
    bool PayloadActive = false;
    QString PayloadArchive;
    QString PayloadImage;
    QString PayloadSettings;
    QString PasswordTitle;
    QString PasswordLine1;
    QString PasswordLine2;
    QString SudoPassword;
    QStringList OutputList;
    QString DDProcessID;
    bool DDSeenRunning = false;
    qint64 ImageSize = 0;
    qint64 DeviceSize = 0;
    bool IsCompressed = false;
    bool IsCancelled = false;
    QString LastRestoreDevice;
    int AnimationFrame = 0; // the indicator's current frame (its "tag")
    bool TerminateRequested = false; // start-up found a reason to end the program (a corrupted payload)
    // Standard error of the running copy pipeline as read so far, kept to
    // judge the copy when it ends.
    QByteArray CopyErrorLog;
    // A copy pipeline was started and its end has not been dealt with yet.
    bool CopyAwaitingCompletion = false;

    // --- window events (app) ------------------------------------------------
    void FormCreate();
    void FormShow();
    void FormActivate();
    bool FormCloseQuery();

    // --- status panel and activity indicator (app) -------------------------
    void AnimateActivity(bool Stop);
    void timerStartTimer();
    void timerStopTimer();
    void setStatusLine(const QString &text, const QColor &colour);
    void setStatusLine(const QString &text);
    QColor statusColour() const;

    // --- web links (app) ----------------------------------------------------
    void lblQuorvaneLink1Click();
    void lblIconDesignClick();
    void lblRaspberryLinkClick();
    void lblQuorvaneLink2Click();

    // --- password, transfer monitor, abort (commands) -----------------------
    bool AskSudoPassword();
    // True while a dd copy is listed; gives the first copy's process id.
    bool IsDDRunning(QString *processId = nullptr);
    void AbortTransfer();
    void btnAbortClick();
    void showAbortButton(bool copyRunning);
    // Whether the process is the dd of the pipeline this window started.
    bool isOwnCopy(const QString &processId) const;
    void startCopyPipeline(const QString &commandText, const QString &workingDirectory);
    // One tick's look at a running copy: the bar, the rate and the time left.
    void progressStep(QProgressBar *bar, qint64 total, const QString &stateText);
    QString RateETAText(bool estimate, qint64 secondsLeft, qint64 bytesPerSecond);
    // What the finished pipeline achieved, from its status and standard error.
    commands::CopyVerdict finishedCopyVerdict(qint64 expectedBytes, bool expectedIsExact, qint64 targetCapacity);
    // A plain command line on mainProcess while the window stays alive. A
    // tool that cannot start or overruns its limit is named in a message.
    bool runToolInWindow(const QString &commandLine, int limitMs);
    // One tick of a job's timer: the progress while dd runs, and whether the
    // pipeline has ended.
    commands::CopyWatch watchCopy(QProgressBar *bar, qint64 total, const QString &stateText);
    // The first steps of every completion: the pipeline stopped and judged,
    // the panel idle, the monitor's state cleared.
    commands::CopyVerdict endCopyPipeline(qint64 expectedBytes, bool expectedIsExact, qint64 targetCapacity);
    // The last steps: the bar at 0, every child stopped, the job's timer off.
    void closeCopyJob(QProgressBar *bar, TTimer *jobTimer);

    // --- restore (restore) --------------------------------------------------
    void btnWriteIMGClick();
    void btnInputFileClick();
    void edInputFileChange();
    // The candidate line ("path | size") of the archive entry to restore.
    QString PickArchiveEntry(QStringList &listing);
    void timerTimer();
    void completeRestore();

    // --- branding payload (payload) ------------------------------------------
    bool LoadPayload();
    void showBrandedLayout();
    void applyPayloadTexts(const payload::IniText &settings);

    // --- backup (backup) ----------------------------------------------------
    void btnBackupDiskClick();
    void backupTimerTimer();
    void completeBackup();
    // Makes way for the backup's file; false when the user keeps the file
    // that is there, or it cannot be removed.
    bool clearBackupTarget(const QString &confirmed, const QString &target);
    bool backupInProgress() const;
    void removeUnfinishedBackup(const QString &target);

    // --- disks (disks) ------------------------------------------------------
    void btnDetectSDCardsClick();
    void UpdateDeviceSelection();
    void lbDrivesClick();
    void lbDrivesSelectionChange();
    void PartitionDiskClick();
    void btnEjectDeviceClick();
    bool mainProcessRunning() const;
    // Runs one of the disk utility's commands on mainProcess while the window
    // keeps repainting; past DiskCommandLimitMs it is stopped and the user is
    // told which command did not finish, as when the account lacks the
    // rights for it. True when it succeeded.
    bool runDiskCommand(const QString &commandLine, const QString &verb, const QString &devicePath);
    int DiskCommandLimitMs = 120000;
    bool diskCommandReported = false;  // the last runDiskCommand told the user why it failed
    bool listingNow = false;           // btnDetectSDCardsClick is under way

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void buildLayout();
    void connectHandlers();

    PlatformSettings Settings;
    UserPrompts &Prompts;
    bool shownOnce = false;
    bool diskUtilityFailureShown = false;
};

// The program-wide reference to the main window.
extern TTheTinbrook *TheTinbrook;

// "2.4.1.77" -> "2.4.1"; a value without a dot is used whole.
QString ShortFileVersion(const QString &fileVersion);
