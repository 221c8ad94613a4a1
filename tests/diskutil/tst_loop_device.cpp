// The built diskutil on a real block device: a loop device over a scratch
// file. Needs root and a kernel that hands out loop devices; skipped otherwise.
// Loop devices are listed as disk images, so the commands name the device directly.

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <memory>
#include <QtTest>

#include <unistd.h>

namespace {

// status stays -1 when the tool was not found, did not finish in time or did not exit normally, so
// a test can check status == 0 alone.
struct Run
{
    int status = -1;
    QString out;
    QString err;
};

Run runTool(const QString &program, const QStringList &arguments, const QByteArray &input = {})
{
    // The tool is searched on PATH first, then in /usr/sbin and /sbin, which some root PATHs lack.
    QString path = QStandardPaths::findExecutable(program);
    if (path.isEmpty())
        path = QStandardPaths::findExecutable(program, {"/usr/sbin", "/sbin"});
    if (path.isEmpty())
        return {};
    QProcess process;
    process.setProcessEnvironment(QProcessEnvironment::systemEnvironment());
    process.start(path, arguments);
    // The input goes to the tool's stdin, and closing the write channel ends it, which sfdisk
    // needs before it acts on its script.
    process.write(input);
    process.closeWriteChannel();
    // Tools get two minutes; after a timeout the default Run comes back.
    if (!process.waitForFinished(120000))
        return {};
    // The exit code counts only after a normal exit; a crash reports -1.
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()), QString::fromUtf8(process.readAllStandardError())};
}

Run diskutil(const QStringList &arguments)
{
    // This always runs the diskutil built into TINBROOK_EXE_DIR/bin, never one found on PATH.
    return runTool(TINBROOK_EXE_DIR "/bin/diskutil", arguments);
}

bool isMounted(const QString &mountPoint)
{
    QFile mountinfo("/proc/self/mountinfo");
    if (!mountinfo.open(QIODevice::ReadOnly))
        return false;
    // The mount point is searched with a space on each side across the whole table, so /x does not
    // match /x2; a path holding a space appears escaped there and is not found.
    return QString::fromUtf8(mountinfo.readAll()).contains(" " + mountPoint + " ");
}

} // namespace

class LoopDeviceTest : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir m_scratch;
    // m_loop stays empty until losetup attaches the image, and cleanupTestCase treats empty as
    // nothing to undo.
    QString m_loop;
    QString m_partition;
    QString m_mountPoint;
    // Desktops mount removable media under /media; a disk mounted elsewhere
    // belongs to the system and is refused.
    std::unique_ptr<QTemporaryDir> m_mediaDir;

    // One ext2 partition over the whole device, mounted.
    void mountAPartition(const QString &where = QString())
    {
        const QString mountPoint = where.isEmpty() ? m_mountPoint : where;
        // The sfdisk script asks for a DOS label with one type-83 partition over the whole device;
        // every call partitions again, so each test starts fresh.
        QVERIFY(runTool("sfdisk", {"--quiet", m_loop}, "label: dos\n,,83\n").status == 0);
        runTool("partx", {"-u", m_loop}); // for kernels that leave reading the MBR to user space
        // Waits up to 50 × 100 ms = 5 s for the partition node to appear.
        for (int i = 0; i < 50 && !QFile::exists(m_partition); ++i)
            QThread::msleep(100);
        QVERIFY(runTool("mkfs.ext2", {"-q", "-F", m_partition}).status == 0);
        const Run mounted = runTool("mount", {m_partition, mountPoint});
        // A refused mount skips the test rather than failing it.
        if (mounted.status != 0)
            QSKIP(qPrintable("cannot mount here: " + mounted.err));
        QVERIFY(isMounted(mountPoint));
    }

private slots:
    void initTestCase()
    {
        // QSKIP in initTestCase skips every test in this class.
        if (geteuid() != 0)
            QSKIP("needs root for losetup and mount");
        for (const char *tool : {"losetup", "sfdisk", "partx", "mkfs.ext2", "mkfs.fat", "fsck.fat", "blkid", "mount", "umount"}) {
            if (QStandardPaths::findExecutable(tool).isEmpty()
                && QStandardPaths::findExecutable(tool, {"/usr/sbin", "/sbin"}).isEmpty())
                QSKIP(qPrintable(QString("needs %1").arg(tool)));
        }
        const QString image = m_scratch.filePath("card.img");
        QFile file(image);
        // A 64 MiB file is 67108864 bytes, which infoGivesExactSize expects as 67.1 MB and 131072
        // units of 512 bytes.
        QVERIFY(file.open(QIODevice::WriteOnly) && file.resize(64 * 1024 * 1024));
        file.close();
        // --partscan makes the kernel create the p1 node that m_partition names.
        const Run attached = runTool("losetup", {"--find", "--show", "--partscan", image});
        if (attached.status != 0)
            QSKIP(qPrintable("no loop device here: " + attached.err));
        m_loop = attached.out.trimmed();
        m_partition = m_loop + "p1";
        QDir().mkpath("/media");
        // The mount point sits in a temporary folder under /media, so a mount there counts as
        // removable media for the tool.
        m_mediaDir = std::make_unique<QTemporaryDir>("/media/tinbrook-test-XXXXXX");
        QVERIFY(m_mediaDir->isValid());
        m_mountPoint = m_mediaDir->filePath("CARD");
        QDir().mkpath(m_mountPoint);
    }

    void cleanupTestCase()
    {
        if (m_loop.isEmpty())
            return;
        // Both mount places are unmounted before the device is detached below.
        for (const QString &mountPoint : {m_mountPoint, m_scratch.filePath("elsewhere")}) {
            if (isMounted(mountPoint))
                runTool("umount", {mountPoint});
        }
        // The device is detached only while sysfs still shows a backing file, since
        // ejectDetachesTheDevice may have detached it already.
        if (QFile::exists("/sys/block/" + QFileInfo(m_loop).fileName() + "/loop/backing_file"))
            runTool("losetup", {"-d", m_loop});
    }

    // QtTest runs slots in declaration order, so this test sees the bare device before any
    // partition exists, and ejectDetachesTheDevice runs last.
    void infoGivesExactSize()
    {
        const Run info = diskutil({"info", m_loop});
        QCOMPARE(info.status, 0);
        const QStringList lines = info.out.split('\n');
        QVERIFY2(lines.contains("   Disk Size:                67.1 MB (67108864 Bytes) (exactly 131072 512-Byte-Units)"),
                 qPrintable(info.out));
        QVERIFY(lines.contains("   Removable Media:          Fixed"));
        QVERIFY(diskutil({"list"}).out.contains(m_loop + " (disk image):\n"));
    }

    void diskMountedOutsideMediaFoldersIsRefused()
    {
        const QString elsewhere = m_scratch.filePath("elsewhere");
        QDir().mkpath(elsewhere);
        // Mounted outside /media, the disk counts as part of the running system.
        mountAPartition(elsewhere);
        for (const QStringList &command : {QStringList{"unmountDisk", m_loop}, QStringList{"eject", m_loop},
                                           QStringList{"eraseDisk", "FAT32", "RASPBERRY", "MBR", m_loop}}) {
            const Run refused = diskutil(command);
            QVERIFY2(refused.status != 0, qPrintable(command.first()));
            QVERIFY2(refused.err.contains("running system"), qPrintable(refused.err));
            QVERIFY(isMounted(elsewhere));
        }
        QVERIFY(diskutil({"info", m_loop}).out.contains("   Ejectable:                No"));
        // The mount is undone so the next test can partition the device again.
        QCOMPARE(runTool("umount", {elsewhere}).status, 0);
    }

    void unmountDiskUnmountsItsPartition()
    {
        mountAPartition();
        const Run unmounted = diskutil({"unmountDisk", m_loop});
        QVERIFY2(unmounted.status == 0, qPrintable(unmounted.err));
        QVERIFY(!isMounted(m_mountPoint));
    }

    void eraseUnmountsAndMakesFat32()
    {
        mountAPartition();
        // "quiet" goes before the verb.
        const Run erased = diskutil({"quiet", "eraseDisk", "FAT32", "RASPBERRY", "MBR", m_loop});
        QVERIFY2(erased.status == 0, qPrintable(erased.err));
        QVERIFY(!isMounted(m_mountPoint));

        const Run checked = runTool("fsck.fat", {"-n", m_partition});
        QVERIFY2(checked.status == 0, qPrintable(checked.out + checked.err));
        QCOMPARE(runTool("blkid", {"-p", "-s", "LABEL", "-o", "value", m_partition}).out.trimmed(),
                 QStringLiteral("RASPBERRY"));
        QCOMPARE(runTool("blkid", {"-p", "-s", "PTTYPE", "-o", "value", m_loop}).out.trimmed(), QStringLiteral("dos"));
        // sfdisk must report partition type c, the FAT32 type with LBA addressing.
        QVERIFY(runTool("sfdisk", {"--json", m_loop}).out.contains("\"type\": \"c\""));
    }

    void ejectDetachesTheDevice()
    {
        const Run ejected = diskutil({"eject", m_loop});
        QVERIFY2(ejected.status == 0, qPrintable(ejected.err));
        QVERIFY(!QFile::exists("/sys/block/" + QFileInfo(m_loop).fileName() + "/loop/backing_file"));
    }
};

// QTEST_GUILESS_MAIN creates a QCoreApplication without a GUI.
QTEST_GUILESS_MAIN(LoopDeviceTest)
#include "tst_loop_device.moc"
