#pragma once

#include "mainunit.h"
#include "scripted_prompts.h"

#include <QTemporaryDir>

#include <memory>

// A window on simulated cards, with the helpers the restore tests share:
// cards, images and archives made on the spot, and a copy that can be held
// still so that a test sees it running.
class RestoreBench
{
public:
    RestoreBench();
    ~RestoreBench();

    QTemporaryDir cards; // FOLDER/dev/NAME
    QTemporaryDir files; // images and archives
    ScriptedPrompts prompts;
    std::unique_ptr<TTheTinbrook> window;
    PlatformSettings settings;
    QList<int> barValues;
    int endRequests = 0;
    int pickerShowings = 0;

    void openWindow(const PlatformSettings &windowSettings);
    QString card(const QString &name) const;
    void addCard(const QString &name, qint64 bytes);
    bool selectCard(const QString &name);
    QStringList entries() const;

    // Random bytes (from seed) for the first randomBytes, zeros after that.
    QString makeImage(const QString &name, qint64 size, quint32 seed, qint64 randomBytes = -1);
    // Packs the image into FORMAT ("zip", "7z", "gz", "iso"/"img": a renamed copy).
    QString pack(const QString &image, const QString &format);

    void chooseFile(const QString &path);
    // The user clicks Restore; any image picker that shows up is answered
    // by pickerAnswer (by default it is counted and cancelled).
    void clickRestore();
    std::function<void()> pickerAnswer;

    // The pipeline's dd once it has written at least `bytes` into the card,
    // held with SIGSTOP; 0 if the copy ended before that.
    pid_t holdCopyPast(const QString &cardPath, qint64 bytes);
    // Lets the held dd answer the monitor's next report signal, then holds
    // it again.
    void releaseOneReport(pid_t dd);
    // Lets the whole pipeline run on. sudo stops itself when its command is
    // held and may stop again when it wakes to the news, so from now on
    // every poll of the test wakes the held processes once more.
    void releaseCopy();
    QList<pid_t> held;
    bool released = false;

    bool copyEnded();
    // The pipeline's shell (or what it became) and everything under it.
    QList<pid_t> pipelineProcesses() const;
    // True when none of the processes is left (waking held ones meanwhile).
    bool allGone(const QList<pid_t> &pids);
    static QByteArray contentOf(const QString &path);
};
