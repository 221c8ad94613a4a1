// Watching a running copy and stopping it.
#include "mainunit.h"

#include "command_runner.h"
#include "dd_statistics.h"
#include "process_tree.h"
#include "progress_text.h"
#include "status_line.h"
#include "transfer_monitor.h"

#include <QApplication>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>

namespace {
// sudo and kill end well within this with the proven password; a sudo that
// asks again must not freeze the window for ever.
constexpr int killWaitLimitMs = 30000;
constexpr int syncLimitMs = 300000;
// Once dd is gone, the rest of the pipeline ends by itself: an archiver
// finishes its file, an unpacker meets a closed pipe. Waited for, so no
// stage writes or renames anything after the job is dealt with.
constexpr int pipelineWindDownMs = 60000;
// At most this much of standard error is read on one tick.
constexpr qint64 pieceSize = 512;
// What is kept of the pipeline's standard error: its start (sudo, the tools'
// first complaints) and its end (the last report and the last errors).
constexpr qsizetype keptHead = 8 * 1024;
constexpr qsizetype keptTail = 56 * 1024;

void keepBounded(QByteArray &log)
{
    if (log.size() > keptHead + keptTail)
        log = log.left(keptHead) + log.right(keptTail);
}
} // namespace

void TTheTinbrook::showAbortButton(bool copyRunning)
{
    if (PayloadActive)
        btnAbort->setEnabled(copyRunning);
    else
        btnAbort->setVisible(copyRunning);
}

bool TTheTinbrook::isOwnCopy(const QString &processId) const
{
    return platform::processDescendsFrom(processId.toLongLong(), mainProcess->processId());
}

bool TTheTinbrook::IsDDRunning(QString *processId)
{
    using namespace commands;
    OutputList = runShellQuery(*helperProcess, Settings.bash, ddProcessQueryCommand(Settings));
    // Only the dd of our own pipeline counts: any other dd on the machine is
    // none of our business, and must never be signalled or killed.
    QString copy;
    for (const QString &id : listedCopies(OutputList, Settings)) {
        if (isOwnCopy(id)) {
            copy = id;
            break;
        }
    }
    const bool running = !copy.isEmpty();
    showAbortButton(running);

    if (running && DDProcessID.isEmpty()) {
        DDProcessID = copy;
        // Checked once more right before the signal: the id may be gone.
        if (isOwnCopy(DDProcessID))
            startPrivilegedOneShot(*ddStatus, Settings.bash, ddSignalCommand(Settings, DDProcessID), SudoPassword);
        DDSeenRunning = true;
    } else {
        DDProcessID.clear();
    }
    stopProcess(*helperProcess);
    if (processId)
        *processId = copy;
    return running;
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
        if (isOwnCopy(copyId)) {
            startPrivilegedOneShot(*ddStatus, Settings.bash, ddKillCommand(Settings, copyId), SudoPassword);
            if (!ddStatus->waitForFinished(killWaitLimitMs))
                stopProcess(*ddStatus);
        }
        IsCancelled = true;
        mainProcess->waitForFinished(pipelineWindDownMs);
    } else if (DDSeenRunning && CopyAwaitingCompletion) {
        // dd has done its part; what follows it finishes on its own.
        mainProcess->waitForFinished(pipelineWindDownMs);
    }
    stopProcess(*mainProcess);
    // The component runs sync next; what the copy said is kept first.
    if (mainProcess->openMode() & QIODevice::ReadOnly)
        CopyErrorLog += mainProcess->readAllStandardError();
    runToolInWindow(Settings.sync, syncLimitMs);
    stopProcess(*helperProcess);
    stopProcess(*ddStatus);
    progressBackup->setValue(0);
    progressDD->setValue(0);
    QApplication::processEvents();
}

commands::CopyWatch TTheTinbrook::watchCopy(QProgressBar *bar, qint64 total, const QString &stateText)
{
    using commands::CopyWatch;
    if (IsDDRunning() && mainProcessRunning()) {
        progressStep(bar, total, stateText);
        return CopyWatch::Copying;
    }
    // The pipeline is still asking sudo or winding down: keep watching, so a
    // copy that starts late or ends between two ticks is never lost.
    if (CopyAwaitingCompletion && mainProcessRunning()) {
        AnimateActivity(false);
        return CopyWatch::Waiting;
    }
    return CopyAwaitingCompletion ? CopyWatch::Ended : CopyWatch::Idle;
}

commands::CopyVerdict TTheTinbrook::endCopyPipeline(qint64 expectedBytes, bool expectedIsExact, qint64 targetCapacity)
{
    // Cleared first: a tick while a message box is open finds nothing to do.
    CopyAwaitingCompletion = false;
    AnimateActivity(false);
    commands::stopProcess(*mainProcess);
    const commands::CopyVerdict verdict = finishedCopyVerdict(expectedBytes, expectedIsExact, targetCapacity);
    setStatusLine(plainStatusLine(StatusIdle), statusGrey());
    DDProcessID.clear();
    DDSeenRunning = false;
    return verdict;
}

void TTheTinbrook::closeCopyJob(QProgressBar *bar, TTimer *jobTimer)
{
    bar->setValue(0);
    commands::stopProcess(*mainProcess);
    commands::stopProcess(*helperProcess);
    commands::stopProcess(*ddStatus);
    jobTimer->setEnabled(false);
}

void TTheTinbrook::startCopyPipeline(const QString &commandText, const QString &workingDirectory)
{
    CopyErrorLog.clear();
    CopyAwaitingCompletion = true;
    commands::startPrivilegedPipeline(*mainProcess, Settings.bash, commandText, workingDirectory, SudoPassword);
}

void TTheTinbrook::progressStep(QProgressBar *bar, qint64 total, const QString &stateText)
{
    AnimateActivity(false);
    mainProcess->setReadChannel(QProcess::StandardError);
    QByteArray piece = mainProcess->read(pieceSize);
    CopyErrorLog += piece;
    keepBounded(CopyErrorLog);
    const qsizetype zero = piece.indexOf('\0');
    if (zero >= 0)
        piece.truncate(zero);

    const auto figures = commands::progressFigures(ReadDDStatistics(piece), total, IsCompressed);
    if (!figures)
        return;
    if (figures->barPosition)
        bar->setValue(*figures->barPosition);
    setStatusLine(progressStatusLine(stateText, figures->detail));
}

QString TTheTinbrook::RateETAText(bool estimate, qint64 secondsLeft, qint64 bytesPerSecond)
{
    return commands::rateEtaText(estimate, secondsLeft, bytesPerSecond);
}

commands::CopyVerdict TTheTinbrook::finishedCopyVerdict(qint64 expectedBytes, bool expectedIsExact,
                                                       qint64 targetCapacity)
{
    if (mainProcess->openMode() & QIODevice::ReadOnly)
        CopyErrorLog += mainProcess->readAllStandardError();
    keepBounded(CopyErrorLog);
    commands::CopyEnd end;
    end.exitedNormally = mainProcess->error() != QProcess::FailedToStart
        && mainProcess->exitStatus() == QProcess::NormalExit;
    end.exitCode = mainProcess->exitCode();
    end.standardError = CopyErrorLog;
    end.expectedBytes = expectedBytes;
    end.expectedIsExact = expectedIsExact;
    end.targetCapacity = targetCapacity;
    return commands::judgeCopy(end);
}
