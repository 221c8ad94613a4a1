#pragma once

#include "mainunit.h"
#include "scripted_prompts.h"

#include <QTemporaryDir>

#include <memory>

// A window on simulated cards, with the helpers the restore and backup tests
// share: cards, images and archives made on the spot, and a copy that can be
// held still so that a test sees it running.
class CardWindowBench
{
public:
    CardWindowBench();
    ~CardWindowBench();

    QTemporaryDir cards; // FOLDER/dev/NAME
    QTemporaryDir files; // images and archives
    ScriptedPrompts prompts;
    std::unique_ptr<TTheTinbrook> window;
    PlatformSettings settings;
    QList<int> barValues;       // of the restore's bar
    QList<int> backupBarValues; // of the backup's bar
    int endRequests = 0;
    int pickerShowings = 0;

    void openWindow(const PlatformSettings &windowSettings);
    QString card(const QString &name) const;
    void addCard(const QString &name, qint64 bytes);
    // A card whose .conf says more about it ("read-only=yes").
    void configureCard(const QString &name, const QString &conf);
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

    // The user clicks Backup, reads the information box and saves as path
    // with the dialog's filter entry filterIndex (empty path: cancels).
    void clickBackup(const QString &path, int filterIndex);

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
    // Lets the held pipeline run on once dd is gone, from a thread of its
    // own: for a test whose next step blocks until the copy is killed.
    void releaseOnceGone(pid_t dd);
    QList<pid_t> held;
    bool released = false;

    bool copyEnded();
    // The pipeline's shell (or what it became) and everything under it.
    QList<pid_t> pipelineProcesses() const;
    // True when none of the processes is left (waking held ones meanwhile).
    bool allGone(const QList<pid_t> &pids);
    static QByteArray contentOf(const QString &path);
    // Byte for byte the same, compared by cmp without reading either whole.
    static bool sameBytes(const QString &a, const QString &b);
    // The output of the unpacking command equals the file, byte for byte.
    static bool unpacksTo(const QString &program, const QStringList &arguments, const QString &expected);

private:
    std::unique_ptr<class QThread> releaser;
};
