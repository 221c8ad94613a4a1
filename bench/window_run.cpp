// One restore or backup through the main window, timed from the click to the
// message that ends it, with what the window spent watching the copy.
//
// Usage: tinbrook_bench_window restore CARD_NAME IMAGE_FILE
//        tinbrook_bench_window backup CARD_NAME TARGET_FILE FILTER_INDEX
// The cards are those of TINBROOK_SIMULATED_DISKS. Prints key=value lines:
//   seconds        click to the closing message
//   to_copy        click to the started copy pipeline (size, listing, unmount)
//   copy           the pipeline's own run, start to exit
//   after_copy     pipeline exit to the closing message (tick, sync, verdict)
//   noticed        pipeline exit to the start of the completion's sync
//   sync           the completion's sync
//   watch_seconds  wall time over which the watching was measured
//   watch_self_cpu CPU seconds of this process meanwhile
//   watch_children_cpu CPU seconds of the processes the window started and
//                  reaped meanwhile (the process listings, sudo and kill)
//   ticks          timer ticks while the copy ran
//   vm_hwm_kib     peak resident memory of this process
//   title          the closing message's title
#include "mainunit.h"
#include "scripted_prompts.h"
#include "selectfiledialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QTextStream>
#include <QTimer>

#include <cstdio>
#include <sys/resource.h>

namespace {

double cpuSeconds(int who)
{
    rusage usage{};
    getrusage(who, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

qint64 peakResidentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

// Scripted answers that also note when the closing message shows, and
// choose the save dialog's format.
class TimedPrompts : public ScriptedPrompts
{
public:
    std::function<void(const QString &)> onMessage;
    int saveFilterIndex = 1;
    PromptButton message(QWidget *parent, const QString &title, const QString &text, PromptIcon icon,
                         const QList<PromptButton> &buttons) override
    {
        // What comes before the copy is answered and passed over.
        const bool beforeCopy = title.startsWith(QLatin1String("About Backups"))
            || title.startsWith(QLatin1String("File might be too large"));
        if (onMessage && !beforeCopy)
            onMessage(title);
        return ScriptedPrompts::message(parent, title, text, icon, buttons);
    }
    bool saveFile(QWidget *parent, FileDialogSettings &dialog) override
    {
        dialog.filterIndex = saveFilterIndex;
        return ScriptedPrompts::saveFile(parent, dialog);
    }
};

struct Sample
{
    qint64 ms = 0;
    double self = 0;
    double children = 0;
};

Sample sampleNow(const QElapsedTimer &clock)
{
    return {clock.elapsed(), cpuSeconds(RUSAGE_SELF), cpuSeconds(RUSAGE_CHILDREN)};
}

int fail(const char *what)
{
    std::fprintf(stderr, "tinbrook_bench_window: %s\n", what);
    return 2;
}

enum class Job { Restore, Backup };

int runJob(Job job, const QString &cardName, const QString &file, int filterIndex)
{
    const QString cards = qEnvironmentVariable("TINBROOK_SIMULATED_DISKS");
    if (cards.isEmpty())
        return fail("TINBROOK_SIMULATED_DISKS names no folder");
    TimedPrompts prompts;
    TTheTinbrook window(PlatformSettings::host().resolvedFor(QStringLiteral(TINBROOK_EXE_DIR)), prompts);
    window.SudoPassword = QStringLiteral("unused as root");
    window.endProgram = [](int) {};

    // A hand-typed pipeline leaves the card in its reader: so does this run.
    window.cbAutoEject->setChecked(false);
    window.btnDetectSDCardsClick();
    const QString devicePath = cards + QStringLiteral("/dev/") + cardName;
    bool selected = false;
    for (int i = 0; i < window.lbDrives->count(); ++i) {
        if (window.lbDrives->item(i)->text().startsWith(devicePath + QLatin1Char(' '))) {
            window.lbDrives->setCurrentRow(i);
            selected = true;
        }
    }
    if (!selected)
        return fail("the card is not in the device list");
    prompts.fileAnswers.enqueue(file);
    prompts.saveFilterIndex = filterIndex;
    if (job == Job::Restore)
        window.btnSelectIMGFile->click();
    TTimer *jobTimer = job == Job::Restore ? window.timer : window.backupTimer;
    QPushButton *button = job == Job::Restore ? window.btnWriteIMG : window.btnBackupDisk;

    QElapsedTimer clock;
    QEventLoop closing;
    qint64 messageMs = -1;
    qint64 copyEndMs = -1;
    QString title;
    prompts.onMessage = [&](const QString &shownTitle) {
        messageMs = clock.elapsed();
        title = shownTitle;
        closing.quit();
    };

    // Sampled after each tick of the window's own handler, while the copy
    // pipeline still runs: whatever was reaped by then is the watching.
    Sample first;
    Sample last;
    int ticks = 0;
    QObject::connect(jobTimer, &QTimer::timeout, [&] {
        if (window.mainProcess->state() == QProcess::NotRunning)
            return;
        last = sampleNow(clock);
        ++ticks;
    });
    // The unmount before the copy and the sync after it run on the same
    // process component: only the copy's own end counts.
    bool copyStarted = false;
    // The completion's sync runs there too: when it starts, the window has
    // noticed that the copy ended.
    qint64 syncStartMs = -1;
    qint64 syncEndMs = -1;
    QObject::connect(window.mainProcess, &QProcess::started, [&] {
        if (copyEndMs >= 0 && syncStartMs < 0)
            syncStartMs = clock.elapsed();
    });
    QObject::connect(window.mainProcess, &QProcess::finished, [&] {
        if (copyStarted && copyEndMs < 0)
            copyEndMs = clock.elapsed();
        else if (syncStartMs >= 0 && syncEndMs < 0)
            syncEndMs = clock.elapsed();
    });
    // A copy that never ran ends without a message: the timer just stops.
    QObject::connect(jobTimer, &TTimer::stopped, [&] { closing.quit(); });

    clock.start();
    button->click();
    const qint64 copyStartMs = clock.elapsed();
    copyStarted = true;
    first = sampleNow(clock);
    last = first;
    if (messageMs < 0 && jobTimer->isActive())
        closing.exec();
    if (messageMs < 0)
        return fail("the job ended without a message");

    QTextStream out(stdout);
    out << "seconds=" << messageMs / 1000.0 << '\n'
        << "to_copy=" << copyStartMs / 1000.0 << '\n'
        << "copy=" << (copyEndMs - copyStartMs) / 1000.0 << '\n'
        << "after_copy=" << (messageMs - copyEndMs) / 1000.0 << '\n'
        << "noticed=" << (syncStartMs < 0 ? -1 : (syncStartMs - copyEndMs) / 1000.0) << '\n'
        << "sync=" << (syncEndMs < 0 ? -1 : (syncEndMs - syncStartMs) / 1000.0) << '\n'
        << "watch_seconds=" << (last.ms - first.ms) / 1000.0 << '\n'
        << "watch_self_cpu=" << last.self - first.self << '\n'
        << "watch_children_cpu=" << last.children - first.children << '\n'
        << "ticks=" << ticks << '\n'
        << "vm_hwm_kib=" << peakResidentKiB() << '\n'
        << "title=" << title << '\n';
    out.flush();
    delete fmSelectFile;
    fmSelectFile = nullptr;
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 4 && args.at(1) == QLatin1String("restore"))
        return runJob(Job::Restore, args.at(2), args.at(3), 1);
    if (args.size() == 5 && args.at(1) == QLatin1String("backup"))
        return runJob(Job::Backup, args.at(2), args.at(3), args.at(4).toInt());
    return fail("usage: tinbrook_bench_window restore CARD_NAME IMAGE_FILE\n"
                "       tinbrook_bench_window backup CARD_NAME TARGET_FILE FILTER_INDEX");
}
