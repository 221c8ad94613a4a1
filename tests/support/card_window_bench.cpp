/*
 * Drives a TTheTinbrook window against card files in a temporary folder that the window is pointed
 * at through TINBROOK_SIMULATED_DISKS, answers its prompts from queues in prompts, and records its
 * progress bars and end requests. A test makes a card and an image, selects the card, and clicks
 * Restore or Backup. It can then catch the running dd pipeline with holdCopyPast and let it go
 * with releaseOneReport, releaseCopy or releaseOnceGone. Once released is set, copyEnded and
 * allGone resend SIGCONT to every held process on each poll. External tools (zip, 7za, gzip, cmp)
 * run through QProcess to pack images and to compare bytes.
 */
#include "card_window_bench.h"

#include "carried_paths.h"
#include "copy_processes.h"
#include "selectfiledialog.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <csignal>

CardWindowBench::CardWindowBench()
    : settings(PlatformSettings::host().resolvedFor(
          carriedPath("TINBROOK_CARRIED_EXE_DIR", QStringLiteral(TINBROOK_EXE_DIR))))
{
    // Cards live under dev/ inside the folder, so card() paths read like device paths; the
    // variable is set here, ahead of any openWindow call.
    QDir(cards.path()).mkpath(QStringLiteral("dev"));
    qputenv("TINBROOK_SIMULATED_DISKS", cards.path().toUtf8());
}

CardWindowBench::~CardWindowBench()
{
    // A releaser thread may still be waiting for dd to die before waking held processes, so it is
    // joined before the window is destroyed.
    if (releaser)
        releaser->wait();
    window.reset();
    // fmSelectFile is deleted and nulled so that a later picker watch in clickRestore does not
    // find a dialog left from this bench.
    delete fmSelectFile;
    fmSelectFile = nullptr;
}

void CardWindowBench::openWindow(const PlatformSettings &windowSettings)
{
    window = std::make_unique<TTheTinbrook>(windowSettings, prompts);
    window->SudoPassword = QStringLiteral("unused as root");
    // Instead of ending anything, each end request the window makes is only counted in
    // endRequests.
    window->endProgram = [this](int) { ++endRequests; };
    // Every value the restore bar takes is appended to barValues, and the backup bar's values to
    // backupBarValues, so tests can check the whole sequence.
    QObject::connect(window->progressDD, &QProgressBar::valueChanged, [this](int v) { barValues << v; });
    QObject::connect(window->progressBackup, &QProgressBar::valueChanged, [this](int v) { backupBarValues << v; });
}

QString CardWindowBench::card(const QString &name) const
{
    return cards.filePath(QStringLiteral("dev/") + name);
}

void CardWindowBench::addCard(const QString &name, qint64 bytes)
{
    QFile f(card(name));
    // Resizing the new file gives a card of exactly bytes bytes, all reading as zero; any failure
    // aborts the test run.
    if (!f.open(QIODevice::WriteOnly) || !f.resize(bytes))
        qFatal("cannot make card %s", qPrintable(name));
}

void CardWindowBench::configureCard(const QString &name, const QString &conf)
{
    // The .conf file sits at FOLDER/NAME.conf, beside dev/ rather than inside it.
    QFile f(cards.filePath(name + QStringLiteral(".conf")));
    if (!f.open(QIODevice::WriteOnly) || f.write(conf.toUtf8()) < 0)
        qFatal("cannot configure card %s", qPrintable(name));
}

QStringList CardWindowBench::entries() const
{
    QStringList list;
    for (int i = 0; i < window->lbDrives->count(); ++i)
        list << window->lbDrives->item(i)->text();
    return list;
}

bool CardWindowBench::selectCard(const QString &name)
{
    window->btnDetectSDCardsClick();
    for (int i = 0; i < window->lbDrives->count(); ++i) {
        // The detect click refreshes lbDrives first; an entry matches when it starts with the
        // card's full path and a space, so card "a" does not match an entry for "ab".
        if (window->lbDrives->item(i)->text().startsWith(card(name) + QLatin1Char(' '))) {
            window->lbDrives->setCurrentRow(i);
            return true;
        }
    }
    return false;
}

QString CardWindowBench::makeImage(const QString &name, qint64 size, quint32 seed, qint64 randomBytes)
{
    const QString path = files.filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(path));
    QRandomGenerator random(seed);
    // A negative randomBytes makes the whole image random; otherwise it is clamped to size. For
    // example, size 3 MiB with randomBytes 1.5 MiB writes one full 1 MiB chunk, then 0.5 MiB of
    // the next, and resize adds 1.5 MiB of zeros.
    const qint64 randomPart = randomBytes < 0 ? size : std::min(randomBytes, size);
    QByteArray chunk(1 << 20, '\0');
    for (qint64 done = 0; done < randomPart;) {
        const qint64 n = std::min<qint64>(chunk.size(), randomPart - done);
        // Each pass refills the whole chunk (size/4 words) from the seeded generator, so the same
        // seed gives the same bytes; only the first n bytes are written.
        random.fillRange(reinterpret_cast<quint32 *>(chunk.data()), chunk.size() / 4);
        f.write(chunk.constData(), n);
        done += n;
    }
    f.resize(size); // zeros after the random part
    return path;
}

QString CardWindowBench::pack(const QString &image, const QString &format)
{
    const QFileInfo info(image);
    // The archive sits beside the image: /x/disk.img packed as zip becomes /x/disk-packed.zip.
    const QString archive = info.absolutePath() + QLatin1Char('/') + info.completeBaseName()
        + QStringLiteral("-packed.") + format;
    QProcess tool;
    // Tools run in the image's folder and get only its file name, after "--", so a name starting
    // with a dash is not read as an option.
    tool.setWorkingDirectory(info.absolutePath());
    if (format == QLatin1String("zip"))
        tool.start(QStringLiteral("zip"), {QStringLiteral("-q"), QStringLiteral("-1"), archive, QStringLiteral("--"), info.fileName()});
    else if (format == QLatin1String("7z"))
        tool.start(QStringLiteral("7za"), {QStringLiteral("a"), QStringLiteral("-bd"), QStringLiteral("-mx=1"), QStringLiteral("-t7z"), archive, QStringLiteral("--"), info.fileName()});
    else if (format == QLatin1String("gz")) {
        // With -c, gzip writes the compressed stream to stdout, which QProcess sends into the
        // archive file.
        tool.setStandardOutputFile(archive);
        tool.start(QStringLiteral("gzip"), {QStringLiteral("-1"), QStringLiteral("-c"), QStringLiteral("--"), info.fileName()});
    } else {
        // Any other format is a plain copy under the new name, run without a tool and without an
        // exit check.
        QFile::copy(image, archive);
        return archive;
    }
    // The wait has no time limit; a tool that fails to start or exits nonzero aborts the run.
    if (!tool.waitForFinished(-1) || tool.exitCode() != 0)
        qFatal("packing %s as %s failed", qPrintable(image), qPrintable(format));
    return archive;
}

void CardWindowBench::chooseFile(const QString &path)
{
    // The answer is queued before the click so that prompts already holds it when the button's
    // handler asks for a file.
    prompts.fileAnswers.enqueue(path);
    window->btnSelectIMGFile->click();
}

void CardWindowBench::clickRestore()
{
    // The picker is modal: it is answered from the event loop it runs.
    QTimer watch;
    // While the picker is shown it is counted and answered every 20 ms. The timer is local, so it
    // fires only in event loops run before click() returns, such as the picker's own modal loop.
    watch.setInterval(20);
    QObject::connect(&watch, &QTimer::timeout, [this] {
        // Ticks on which no picker is shown do nothing.
        if (!fmSelectFile || !fmSelectFile->isVisible())
            return;
        ++pickerShowings;
        if (pickerAnswer)
            pickerAnswer();
        else
            fmSelectFile->reject();
    });
    watch.start();
    window->btnWriteIMG->click();
}

void CardWindowBench::clickBackup(const QString &path, int filterIndex)
{
    prompts.fileAnswers.enqueue(path);
    prompts.filterAnswers.enqueue(filterIndex);
    window->btnBackupDisk->click();
}

pid_t CardWindowBench::holdCopyPast(const QString &cardPath, qint64 bytes)
{
    // Polled without the event loop: the pipeline runs on its own, and the
    // window must not see the copy end before it is held.
    const pid_t shell = pid_t(window->mainProcess->processId());
    // Polls every 200 µs for up to 60 s, looking for a dd under the shell whose position in the
    // card file has reached bytes.
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 60000) {
        const pid_t dd = copytest::ddUnder(shell, settings.dd);
        if (dd > 0 && copytest::writtenInto(dd, cardPath) >= bytes) {
            ::kill(dd, SIGSTOP);
            held = pipelineProcesses();
            released = false;
            return dd;
        }
        // If the shell has ended first, the copy finished before reaching the threshold and 0 is
        // returned.
        if (window->mainProcess->state() == QProcess::NotRunning)
            return 0;
        QThread::usleep(200);
    }
    return 0;
}

void CardWindowBench::releaseOneReport(pid_t dd)
{
    // Wait for a report signal sent after the hold: the monitor's id goes
    // from empty to set on the tick that signals, and the signal has been
    // delivered once its sudo has ended.
    bool sawEmpty = false;
    // The comma expression latches sawEmpty once the id has been seen empty, so the condition
    // holds only after the id is set again and ddStatus has finished.
    QTRY_VERIFY_WITH_TIMEOUT((sawEmpty = sawEmpty || window->DDProcessID.isEmpty(),
                              sawEmpty && !window->DDProcessID.isEmpty()
                                  && window->ddStatus->state() == QProcess::NotRunning),
                             60000);
    // Let dd run until its report waits in the pipe that the window reads
    // (no events are handled meanwhile, so the window cannot take it yet),
    // then hold it again; by then it has written a little more at most.
    const qint64 before = copytest::unreadErrorOutput(dd);
    ::kill(dd, SIGCONT);
    QElapsedTimer waited;
    waited.start();
    // dd is resumed, then polled every 100 µs for up to 30 s until more bytes appear in that pipe,
    // and then stopped again.
    while (copytest::unreadErrorOutput(dd) <= before && waited.elapsed() < 30000)
        QThread::usleep(100);
    ::kill(dd, SIGSTOP);
    QVERIFY2(copytest::unreadErrorOutput(dd) > before, "dd wrote no report");
}

void CardWindowBench::releaseCopy()
{
    // Setting released makes copyEnded and allGone send SIGCONT again on every poll.
    released = true;
    for (pid_t pid : held)
        ::kill(pid, SIGCONT);
}

void CardWindowBench::releaseOnceGone(pid_t dd)
{
    released = true;
    // The list is copied into the thread, so later changes to held do not reach it.
    const QList<pid_t> toWake = held;
    releaser.reset(QThread::create([dd, toWake] {
        QElapsedTimer waited;
        waited.start();
        // Waits up to 120 s for dd to die or turn zombie, then wakes the rest; the destructor
        // joins this thread.
        while (copytest::isAlive(dd) && waited.elapsed() < 120000)
            QThread::usleep(200);
        for (pid_t pid : toWake)
            ::kill(pid, SIGCONT);
    }));
    releaser->start();
}

bool CardWindowBench::allGone(const QList<pid_t> &pids)
{
    if (released)
        for (pid_t pid : held)
            ::kill(pid, SIGCONT);
    // A process counts as gone when its stat cannot be read or it is a zombie or dead, as isAlive
    // reports.
    for (pid_t pid : pids)
        if (copytest::isAlive(pid))
            return false;
    return true;
}

QList<pid_t> CardWindowBench::pipelineProcesses() const
{
    const pid_t shell = pid_t(window->mainProcess->processId());
    // The shell comes first, followed by every living process whose parent chain reaches it.
    return QList<pid_t>{shell} + copytest::descendantsOf(shell);
}

bool CardWindowBench::copyEnded()
{
    if (released)
        for (pid_t pid : held)
            ::kill(pid, SIGCONT);
    // The copy is over when the window no longer awaits completion and neither the restore timer
    // nor the backup timer is running.
    return !window->CopyAwaitingCompletion && !window->timer->isActive() && !window->backupTimer->isActive();
}

QByteArray CardWindowBench::contentOf(const QString &path)
{
    QFile f(path);
    // A file that cannot be opened gives an empty array, the same as an empty file.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool CardWindowBench::sameBytes(const QString &a, const QString &b)
{
    QProcess cmp;
    cmp.start(QStringLiteral("cmp"), {QStringLiteral("--"), a, b});
    // cmp exits 0 only for identical files; a crash or a failure to start gives false.
    return cmp.waitForFinished(-1) && cmp.exitStatus() == QProcess::NormalExit && cmp.exitCode() == 0;
}

bool CardWindowBench::unpacksTo(const QString &program, const QStringList &arguments, const QString &expected)
{
    QProcess unpacker;
    QProcess cmp;
    // The unpacker's stdout is piped into cmp, which reads it as "-" and compares it with
    // expected, so neither is held whole in memory.
    unpacker.setStandardOutputProcess(&cmp);
    unpacker.setStandardErrorFile(QProcess::nullDevice());
    cmp.start(QStringLiteral("cmp"), {QStringLiteral("-"), expected});
    unpacker.start(program, arguments);
    const bool unpacked = unpacker.waitForFinished(-1) && unpacker.exitStatus() == QProcess::NormalExit
        && unpacker.exitCode() == 0;
    const bool same = cmp.waitForFinished(-1) && cmp.exitStatus() == QProcess::NormalExit && cmp.exitCode() == 0;
    // Both must succeed: the unpacker exits 0 and cmp reports the bytes equal.
    return unpacked && same;
}
