// Changing a real drive through udisks2, as a desktop user's tools do, and
// what an account without rights is told when udisks2 is not there.
//
// udisksd runs on a private system bus started here, over a loop device;
// where that cannot work (no root, no udisksd, no udev to tell udisksd about
// block devices) the test says why and skips.

#include "udisks_client.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include <unistd.h>

namespace {

const QString udisksd = QStringLiteral("/usr/libexec/udisks2/udisksd");

// status stays -1 after a timeout or an abnormal exit; after a timeout, out and err are empty too.
struct Run
{
    int status = -1;
    QString out;
    QString err;
};

Run runTool(const QString &program, const QStringList &arguments,
            const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment())
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    // Waits up to two minutes; on timeout the process is killed and reaped, and a default Run
    // comes back.
    if (!process.waitForFinished(120000)) {
        process.kill();
        process.waitForFinished();
        return {};
    }
    // A crashed process gives -1 instead of its exit code, but its output is kept for the failure
    // message.
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()), QString::fromUtf8(process.readAllStandardError())};
}

// Searches PATH first, then /usr/sbin and /sbin, which PATH may leave out; the result is empty
// when neither has the program.
QString tool(const QString &name)
{
    const QString found = QStandardPaths::findExecutable(name);
    return found.isEmpty() ? QStandardPaths::findExecutable(name, {"/usr/sbin", "/sbin"}) : found;
}

// A loop device over a sparse file, detached when the test is done.
class LoopDevice
{
public:
    bool attach(const QString &backing)
    {
        // --show prints the node losetup picked, and --partscan gives partitions their own nodes
        // such as loop.node + p1, which the format test checks.
        const Run attached = runTool(tool("losetup"), {"--find", "--show", "--partscan", backing});
        node = attached.out.trimmed();
        return attached.status == 0 && node.startsWith("/dev/loop");
    }
    ~LoopDevice()
    {
        // Detaches only while sysfs still lists a backing file, since the eject test expects
        // udisks to have detached the device already.
        if (!node.isEmpty() && QFile::exists("/sys/block/" + name() + "/loop/backing_file"))
            runTool(tool("losetup"), {"-d", node});
    }
    // Drops the /dev/ prefix, so /dev/loop3 gives loop3, the name used under /sys/block and passed
    // to the udisks client.
    QString name() const { return node.mid(5); }
    QString node;
};

// A process started for the test, stopped by its own id when it ends.
struct Started
{
    QProcess process;
    ~Started()
    {
        if (process.state() != QProcess::NotRunning) {
            process.terminate();
            if (!process.waitForFinished(5000)) {
                process.kill();
                process.waitForFinished();
            }
        }
    }
};

// Empty when the file cannot be opened or the offset cannot be reached; near the end of the file
// it may return fewer bytes than asked.
QByteArray bytesAt(const QString &path, qint64 offset, qint64 length)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || !file.seek(offset))
        return {};
    return file.read(length);
}

} // namespace

class UDisksTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_scratch;

private slots:
    // Without udisks2 an ordinary account cannot change a drive; it must be
    // told so, and the drive must stay as it was.
    void accountWithoutRightsIsToldSo()
    {
        if (geteuid() != 0)
            QSKIP("needs root to attach a loop device and to run as another account");
        if (tool("setpriv").isEmpty() || tool("losetup").isEmpty())
            QSKIP("needs setpriv and losetup");
        const QString backing = m_scratch.filePath("plain.img");
        QFile image(backing);
        QVERIFY(image.open(QIODevice::WriteOnly) && image.resize(64 * 1024 * 1024));
        // The first 4096 bytes of the 64 MiB sparse file are x, a marker compared at the end to
        // show nothing wrote to the device.
        image.write(QByteArray(4096, 'x'));
        image.close();
        LoopDevice loop;
        if (!loop.attach(backing))
            QSKIP("no loop device here");

        // The other account cannot enter a private clone: it gets its own copy.
        QTemporaryDir shared;
        // The owner keeps full rights and others get read and search, enough to reach and run the
        // copy but not to change it.
        QFile::setPermissions(shared.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                                 | QFileDevice::ReadOther | QFileDevice::ExeOther);
        const QString diskutil = shared.filePath("diskutil");
        QVERIFY(QFile::copy(TINBROOK_EXE_DIR "/bin/diskutil", diskutil));

        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // This socket path is never created, so diskutil finds no system bus and so no udisks2,
        // which is the case under test.
        environment.insert("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=" + m_scratch.filePath("no-bus-here"));
        environment.remove("TINBROOK_SIMULATED_DISKS");
        // setpriv runs the copy as uid and gid 65534 with supplementary groups cleared.
        const QStringList asNobody{"--reuid=65534", "--regid=65534", "--clear-groups", diskutil};
        for (const QStringList &command : {QStringList{"eraseDisk", "FAT32", "RASPBERRY", "MBR", loop.node},
                                           QStringList{"eject", loop.node}}) {
            const Run refused = runTool(tool("setpriv"), asNobody + command, environment);
            QVERIFY2(refused.status == 13, qPrintable(QString::number(refused.status) + ": " + refused.err));
            QVERIFY2(refused.err.contains("not permitted"), qPrintable(refused.err));
            QVERIFY(refused.err.contains("udisks2"));
        }
        // With the marker intact and the device still attached, neither command touched the drive.
        QCOMPARE(bytesAt(backing, 0, 4096), QByteArray(4096, 'x'));
        QVERIFY(QFile::exists("/sys/block/" + loop.name() + "/loop/backing_file"));
    }

    void formatAndPowerOffThroughUdisks()
    {
        if (geteuid() != 0)
            QSKIP("needs root to attach a loop device and to run udisksd");
        if (!QFile::exists(udisksd) || tool("dbus-daemon").isEmpty() || tool("losetup").isEmpty())
            QSKIP("needs udisks2 (udisksd), dbus-daemon and losetup");
        if (!QFile::exists("/run/udev/control"))
            QSKIP("udev does not run here, and udisksd learns of block devices only through udev");

        // A private system bus that lets everything through, for this test only.
        const QString socket = m_scratch.filePath("system_bus_socket");
        // Sets up a system-type bus on a socket in the scratch folder with an allow-everything
        // default policy, so udisksd can take its name and any caller can reach it.
        QFile config(m_scratch.filePath("bus.conf"));
        QVERIFY(config.open(QIODevice::WriteOnly));
        config.write(("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\" "
                      "\"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                      "<busconfig><type>system</type><listen>unix:path=" + socket + "</listen><auth>EXTERNAL</auth>"
                      "<policy context=\"default\"><allow user=\"*\"/><allow own=\"*\"/>"
                      "<allow send_type=\"method_call\"/><allow send_type=\"signal\"/>"
                      "<allow send_type=\"method_return\"/><allow send_type=\"error\"/>"
                      "<allow receive_type=\"method_call\"/><allow receive_type=\"signal\"/>"
                      "<allow receive_type=\"method_return\"/><allow receive_type=\"error\"/>"
                      "</policy></busconfig>\n").toUtf8());
        config.close();
        Started bus;
        // --print-address=1 writes the bus address as one line on standard output, which is read
        // below.
        bus.process.start(tool("dbus-daemon"), {"--config-file=" + config.fileName(), "--nofork", "--print-address=1"});
        QVERIFY(bus.process.waitForStarted());
        // Also stops waiting if the bus exits, so an early failure reaches the address check with
        // whatever was printed instead of waiting out 20 seconds.
        QTRY_VERIFY_WITH_TIMEOUT(bus.process.canReadLine() || bus.process.state() == QProcess::NotRunning, 20000);
        const QString address = QString::fromUtf8(bus.process.readLine()).trimmed();
        QVERIFY2(address.startsWith("unix:"), qPrintable(address));
        // Set in the test's own environment before udisksd starts and before the client is made;
        // runTool's default environment is read at each call, so the diskutil runs see the private
        // bus too.
        qputenv("DBUS_SYSTEM_BUS_ADDRESS", address.toUtf8());

        // Big enough that mkfs.fat picks FAT32; sparse, so it costs nothing.
        const QString backing = m_scratch.filePath("card.img");
        QFile image(backing);
        QVERIFY(image.open(QIODevice::WriteOnly) && image.resize(600 * 1024 * 1024));
        image.close();
        LoopDevice loop;
        if (!loop.attach(backing))
            QSKIP("no loop device here");

        Started daemon;
        daemon.process.start(udisksd, {"--no-sigint"});
        QVERIFY(daemon.process.waitForStarted());
        const UDisksClient client;
        // udisksd hears of the loop device through udev, so the check is polled for up to 30
        // seconds and ends early if the daemon exits.
        QTRY_VERIFY_WITH_TIMEOUT(client.knows(loop.name()) || daemon.process.state() == QProcess::NotRunning, 30000);
        if (!client.knows(loop.name()))
            QSKIP("udisksd started but does not see the loop device");

        const Run erased = runTool(TINBROOK_EXE_DIR "/bin/diskutil", {"eraseDisk", "FAT32", "RASPBERRY", "MBR", loop.node});
        QVERIFY2(erased.status == 0, qPrintable(erased.err));
        const QByteArray mbr = bytesAt(backing, 0, 512);
        // Byte 510 starts the MBR boot signature; the first entry at 0x1BE must have type 0x0C,
        // FAT32 with LBA, and the second entry at 0x1CE type 0, unused.
        QCOMPARE(quint8(mbr.at(510)), quint8(0x55));
        QCOMPARE(quint8(mbr.at(0x1BE + 4)), quint8(0x0C));
        QCOMPARE(quint8(mbr.at(0x1CE + 4)), quint8(0));
        // The start sector is the little-endian 32-bit field 8 bytes into the entry; with 512-byte
        // sectors, a start of 2048 puts the boot sector at byte 1048576.
        const quint32 start = qFromLittleEndian<quint32>(mbr.constData() + 0x1BE + 8);
        const QByteArray boot = bytesAt(backing, qint64(start) * 512, 512);
        // A FAT32 boot sector keeps the 11-byte volume label at 0x47 and the 8-byte type string at
        // 0x52, both padded with spaces.
        QCOMPARE(boot.mid(0x47, 11), QByteArray("RASPBERRY  "));
        QCOMPARE(boot.mid(0x52, 8), QByteArray("FAT32   "));
        // fsck.fat -n only checks; status 0 means it found no errors on the partition node that
        // --partscan made.
        QCOMPARE(runTool(tool("fsck.fat"), {"-n", loop.node + "p1"}).status, 0);

        const Run ejected = runTool(TINBROOK_EXE_DIR "/bin/diskutil", {"eject", loop.node});
        QVERIFY2(ejected.status == 0, qPrintable(ejected.err));
        // After the power-off the loop device is expected to be detached, which shows as its sysfs
        // backing file vanishing within 10 seconds.
        QTRY_VERIFY_WITH_TIMEOUT(!QFile::exists("/sys/block/" + loop.name() + "/loop/backing_file"), 10000);
    }
};

QTEST_GUILESS_MAIN(UDisksTest)
#include "tst_udisks.moc"
