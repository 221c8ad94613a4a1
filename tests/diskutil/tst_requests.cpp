// From arguments to a backend's action and back to output and exit status,
// and the commands an erase is made of.

#include "command_line.h"
#include "erase_commands.h"
#include "run_request.h"

#include <QtTest>

namespace {

// A backend with one disk that records what it was asked and fails on demand.
class ScriptedBackend : public DiskBackend
{
public:
    // Every backend call in order, written as "verb identifier [name]". Tests compare it with the
    // single call they expect, or with an empty list.
    QStringList calls;
    // Once raised it stays set, so every later call fails too.
    bool failNext = false;

    // A single disk, found as "sdb" or "/dev/sdb". Any other name is unknown, which
    // unknownDiskIsAnError relies on.
    QList<DiskDescription> disks() override
    {
        DiskDescription disk;
        disk.identifier = QStringLiteral("sdb");
        disk.devicePath = QStringLiteral("/dev/sdb");
        return {disk};
    }
    Outcome unmountDisk(const DiskDescription &disk) override { return act("unmount " + disk.identifier); }
    Outcome eject(const DiskDescription &disk) override { return act("eject " + disk.identifier); }
    Outcome eraseFat32Mbr(const DiskDescription &disk, const QString &name) override
    {
        return act("erase " + disk.identifier + " " + name);
    }

private:
    // The call is recorded before the outcome is decided, so failed calls are listed too. A
    // success carries one output line, "done: " plus the call, which is what a run without quiet
    // prints.
    Outcome act(const QString &call)
    {
        calls << call;
        if (failNext)
            return Outcome::failed({QStringLiteral("step one")}, QStringLiteral("it broke"));
        return {true, {QStringLiteral("done: ") + call}, {}};
    }
};

struct Run
{
    int status;
    QString out;
    QString err;
};

// Runs one request against in-memory streams. The flushes are needed because QTextStream buffers
// its writes; without them the strings could still be empty when returned.
Run run(ScriptedBackend &backend, const QStringList &arguments)
{
    QString out;
    QString err;
    QTextStream outStream(&out);
    QTextStream errStream(&err);
    const int status = runRequest(parseArguments(arguments), backend, outStream, errStream);
    outStream.flush();
    errStream.flush();
    return {status, out, err};
}

} // namespace

class RequestsTest : public QObject
{
    Q_OBJECT
private slots:
    // Each row must produce exactly one backend call. The erase rows show "quiet" as an optional
    // leading word and the format matched without regard to case.
    void argumentsReachTheBackend_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("call");
        QTest::newRow("unmountDisk") << QStringList{"unmountDisk", "/dev/sdb"} << "unmount sdb";
        QTest::newRow("umountDisk is the same") << QStringList{"umountDisk", "/dev/sdb"} << "unmount sdb";
        QTest::newRow("disk by identifier") << QStringList{"eject", "sdb"} << "eject sdb";
        QTest::newRow("the program's erase")
            << QStringList{"quiet", "eraseDisk", "FAT32", "RASPBERRY", "MBR", "/dev/sdb"} << "erase sdb RASPBERRY";
        QTest::newRow("erase without quiet, format in lower case")
            << QStringList{"eraseDisk", "fat32", "CARD", "MBR", "/dev/sdb"} << "erase sdb CARD";
    }
    void argumentsReachTheBackend()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, call);
        ScriptedBackend backend;
        const Run result = run(backend, arguments);
        QCOMPARE(backend.calls, QStringList{call});
        QCOMPARE(result.status, 0);
        QVERIFY(result.err.isEmpty());
    }

    // Each refusal must exit with status 1, name its reason, print usage on error output, print
    // nothing on standard output and never reach the backend.
    void refusedArguments_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("reason");
        QTest::newRow("nothing") << QStringList{} << "no verb";
        QTest::newRow("unknown verb") << QStringList{"mountDisk", "/dev/sdb"} << "did not recognize verb \"mountDisk\"";
        QTest::newRow("info without disk") << QStringList{"info"} << "takes one disk";
        QTest::newRow("list with extra word") << QStringList{"list", "-plist"} << "takes no arguments";
        QTest::newRow("other format") << QStringList{"eraseDisk", "ExFAT", "X", "MBR", "/dev/sdb"} << "ExFAT";
        QTest::newRow("other scheme") << QStringList{"eraseDisk", "FAT32", "X", "GPT", "/dev/sdb"} << "GPT";
        QTest::newRow("erase without disk") << QStringList{"eraseDisk", "FAT32", "X", "MBR"} << "takes a format";
    }
    void refusedArguments()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, reason);
        ScriptedBackend backend;
        const Run result = run(backend, arguments);
        QCOMPARE(result.status, 1);
        QVERIFY2(result.err.contains(reason), qPrintable(result.err));
        QVERIFY(result.err.contains(QLatin1String("Usage:")));
        QVERIFY(result.out.isEmpty());
        QVERIFY(backend.calls.isEmpty());
    }

    // A disk the backend does not list ends the run before any action, with a single line on error
    // output.
    void unknownDiskIsAnError()
    {
        ScriptedBackend backend;
        const Run result = run(backend, {"eject", "/dev/sdz"});
        QCOMPARE(result.status, 1);
        QCOMPARE(result.err, QStringLiteral("Could not find disk: /dev/sdz\n"));
        QVERIFY(backend.calls.isEmpty());
    }

    // The same backend is reused, so its calls pile up across the three runs; only output is
    // checked here. Once failNext is set, the quiet erase fails: nothing goes to standard output,
    // and only the failure message, not the step list, goes to error output.
    void quietSilencesProgressButNotFailure()
    {
        ScriptedBackend backend;
        QCOMPARE(run(backend, {"eject", "sdb"}).out, QStringLiteral("done: eject sdb\n"));
        QVERIFY(run(backend, {"quiet", "eject", "sdb"}).out.isEmpty());

        backend.failNext = true;
        const Run failed = run(backend, {"quiet", "eraseDisk", "FAT32", "RASPBERRY", "MBR", "sdb"});
        QCOMPARE(failed.status, 1);
        QVERIFY(failed.out.isEmpty());
        QCOMPARE(failed.err, QStringLiteral("it broke\n"));
    }

    // Disk names ending in a digit take "p" before the partition number, as with mmcblk0, loop12
    // and nvme0n1. sdb ends in a letter and just gets "1".
    void partitionNodes_data()
    {
        QTest::addColumn<QString>("disk");
        QTest::addColumn<QString>("node");
        QTest::newRow("SCSI and USB") << "/dev/sdb" << "/dev/sdb1";
        QTest::newRow("SD card") << "/dev/mmcblk0" << "/dev/mmcblk0p1";
        QTest::newRow("loop device") << "/dev/loop12" << "/dev/loop12p1";
        QTest::newRow("NVMe") << "/dev/nvme0n1" << "/dev/nvme0n1p1";
    }
    void partitionNodes()
    {
        QFETCH(QString, disk);
        QFETCH(QString, node);
        QCOMPARE(partitionNodePath(disk, 1), node);
    }

    // A refusal comes back as an empty optional, which value_or turns into an empty string.
    // Accepted names are raised to upper case and may have at most eleven characters.
    void fatVolumeNames_data()
    {
        QTest::addColumn<QString>("requested");
        QTest::addColumn<QString>("written"); // empty: refused
        QTest::newRow("the program's name") << "RASPBERRY" << "RASPBERRY";
        QTest::newRow("lower case is raised") << "boot" << "BOOT";
        QTest::newRow("eleven characters") << "ABCDEFGHIJK" << "ABCDEFGHIJK";
        QTest::newRow("twelve characters") << "ABCDEFGHIJKL" << "";
        QTest::newRow("empty") << "" << "";
        QTest::newRow("character FAT forbids") << "A/B" << "";
    }
    void fatVolumeNames()
    {
        QFETCH(QString, requested);
        QFETCH(QString, written);
        QCOMPARE(fatVolumeName(requested).value_or(QString()), written);
    }

    // Worked numbers: 129024 sectors of 512 bytes is 66060288 bytes, which mkfs.fat counts as
    // 64512 blocks of 1 KiB. The offset 2048 stays in sectors, and the image path comes before the
    // block count.
    void formattingInsideACardFile()
    {
        // Partition at sector 2048 of 129024 sectors: mkfs.fat counts blocks in KiB.
        QCOMPARE(formatFat32InsideArguments("RASPBERRY", "/tmp/card", 2048, 129024),
                 (QStringList{"-I", "-F", "32", "-n", "RASPBERRY", "--offset", "2048", "/tmp/card", "64512"}));
    }
};

QTEST_GUILESS_MAIN(RequestsTest)
#include "tst_requests.moc"
