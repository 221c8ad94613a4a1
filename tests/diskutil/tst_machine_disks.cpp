// What the machine's disks look like to "list" and "info", from a recorded
// sysfs tree of a laptop (tests/fixtures/sysfs/laptop, see its README) and
// from small made-up mount tables.

#include "disk_describer.h"
#include "disk_mounts.h"
#include "machine_disks.h"
#include "report_format.h"

#include <QtTest>

namespace {

// SysRoot points the disk readers at this recorded tree.
const QString laptopRoot = QStringLiteral(TINBROOK_TEST_FIXTURES "/sysfs/laptop");

// Returns the first description with that identifier, or a default one when none matches, so a
// wrong name fails on the compared text instead of crashing.
DiskDescription laptopDisk(const QString &name)
{
    for (const DiskDescription &disk : describeDisks(SysRoot(laptopRoot))) {
        if (disk.identifier == name)
            return disk;
    }
    return {};
}

// Fills only the fields these tests need; partitions and slaves are moved in.
SysfsDisk disk(const QString &name, const QString &majorMinor, QList<SysfsPartition> partitions = {},
               QStringList slaves = {})
{
    SysfsDisk d;
    d.name = name;
    d.majorMinor = majorMinor;
    d.partitions = std::move(partitions);
    d.slaves = std::move(slaves);
    return d;
}

// Two USB disks (sda, sdb) and an md mirror built on a partition of each.
QList<SysfsDisk> twoDisksAndMirror()
{
    // md0 has no partitions of its own but lists sda2 and sdb2 as slaves, which is how a mount on
    // md0 reaches both disks in systemDisksAreFound.
    return {disk("sda", "8:0", {{"sda1", "8:1", 1, 0}, {"sda2", "8:2", 2, 0}}),
            disk("sdb", "8:16", {{"sdb1", "8:17", 1, 0}, {"sdb2", "8:18", 2, 0}}),
            disk("md0", "9:0", {}, {"sda2", "sdb2"})};
}

void writeFile(const QString &path, const QByteArray &text)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    // QVERIFY in a helper returns only from the helper; the test is marked failed, but the caller
    // goes on.
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text);
}

// Adds a whole disk to a made-up sysfs tree: block/NAME linking to
// devicePlace/block/NAME, with device linking back to devicePlace.
void addDisk(const QString &root, const QString &devicePlace, const QString &name,
             const QHash<QString, QByteArray> &files)
{
    // A disk's files live under its device place, e.g. sys/devices/<place>/block/tbroot/size; keys
    // with a slash, such as "tbroot1/dev", create partition folders.
    const QString diskDir = root + "/sys/devices/" + devicePlace + "/block/" + name;
    for (auto file = files.cbegin(); file != files.cend(); ++file)
        writeFile(diskDir + "/" + file.key(), file.value());
    QDir().mkpath(root + "/sys/block");
    // /sys/block/NAME is a relative link two levels up into devices, as in a real tree.
    QVERIFY(QFile::link("../devices/" + devicePlace + "/block/" + name, root + "/sys/block/" + name));
    // From diskDir, three levels up is the parent of the device place, and adding the place's last
    // part leads back to it: for ".../mmc0/mmc0:aaaa" the link is "../../../mmc0:aaaa".
    QVERIFY(QFile::link("../../../" + devicePlace.section('/', -1), diskDir + "/device"));
}

// A machine whose root file system is on a USB disk, with a write-protected
// card in a USB reader and an SD card in a built-in reader, under names no
// real device has: should a refusal fail, nothing real can be touched.
void writeMachineWithUsbRoot(const QString &root,
                             const QByteArray &mountinfo = "28 1 240:1 / / rw,relatime shared:1 - ext4 /dev/tbroot1 rw\n")
{
    const QString usb = "pci0000:00/0000:00:14.0/usb1/";
    // tbroot has one partition, tbroot1 with number 240:1, which the default mount table mounts at
    // /.
    addDisk(root, usb + "1-1/1-1:1.0/host0/target0:0:0/0:0:0:0", "tbroot",
            {{"size", "1000000\n"}, {"removable", "1\n"}, {"dev", "240:0\n"},
             {"tbroot1/partition", "1\n"}, {"tbroot1/dev", "240:1\n"}});
    // ro set to 1 makes this the write-protected card.
    addDisk(root, usb + "1-2/1-2:1.0/host1/target1:0:0/1:0:0:0", "tbcard",
            {{"size", "1000000\n"}, {"removable", "1\n"}, {"dev", "240:16\n"}, {"ro", "1\n"}});
    // An empty delete file on the card's SCSI device gives the kernel fallback of eject a file to
    // write into.
    writeFile(root + "/sys/devices/" + usb + "1-2/1-2:1.0/host1/target1:0:0/1:0:0:0/delete", "");
    const QString mmc = "pci0000:00/0000:00:1c.0/0000:02:00.0/rtsx_pci_sdmmc.0/mmc_host/mmc0/mmc0:aaaa";
    // removable is 0 here, like the SD card in the laptop tree, whose info still reads Removable.
    addDisk(root, mmc, "tbsd", {{"size", "1000000\n"}, {"removable", "0\n"}, {"dev", "241:0\n"}});
    // The reader's driver/unbind file is where the other kernel fallback writes.
    writeFile(root + "/sys/devices/" + mmc + "/driver/unbind", "");
    // An empty mountinfo argument writes an empty table, which the command rows call no mount
    // table.
    writeFile(root + "/proc/self/mountinfo", mountinfo);
}

} // namespace

class MachineDisksTest : public QObject
{
    Q_OBJECT
private slots:
    void listingOfLaptop()
    {
        // The empty card-reader slot (sdd, size 0) is not listed.
        const QString expected = QStringLiteral(R"(/dev/dm-0 (internal, virtual):
   #:                       TYPE NAME                    SIZE       IDENTIFIER
   0:                                                   +999.6 GB   dm-0

/dev/dm-1 (internal, virtual):
   #:                       TYPE NAME                    SIZE       IDENTIFIER
   0:                                                   +2.0 TB     dm-1

/dev/loop0 (disk image):
   #:                       TYPE NAME                    SIZE       IDENTIFIER
   0:                                                   +5.4 GB     loop0

/dev/mmcblk0 (internal, physical):
   #:                       TYPE NAME                    SIZE       IDENTIFIER
   0:     FDisk_partition_scheme                        *31.9 GB    mmcblk0
   1:             Windows_FAT_32 bootfs                  536.9 MB   mmcblk0p1
   2:                      Linux rootfs                  31.4 GB    mmcblk0p2

/dev/nvme0n1 (internal, physical):
   #:                       TYPE NAME                    SIZE       IDENTIFIER
   0:                                                   *1.0 TB     nvme0n1
   1:                                                    536.9 MB   nvme0n1p1
   2:                                                    999.7 GB   nvme0n1p2

/dev/sda (external, physical):
   #:                       TYPE NAME                    SIZE       IDENTIFIER
   0:                                                   *2.0 TB     sda
   1:                                                    2.0 TB     sda1

/dev/sdb (external, physical):
   #:                       TYPE NAME                    SIZE       IDENTIFIER
   0:     FDisk_partition_scheme                        *15.6 GB    sdb
   1:             Windows_FAT_32 CRUZER BLADE            15.6 GB    sdb1

/dev/sdc (external, physical):
   #:                       TYPE NAME                    SIZE       IDENTIFIER
   0:                                                   *7.9 GB     sdc
   1:                                                    7.9 GB     sdc1

/dev/zram0 (internal, virtual):
   #:                       TYPE NAME                    SIZE       IDENTIFIER
   0:                                                   +8.6 GB     zram0
)");
        // Disks come out sorted by identifier; "*" marks the whole size of a physical disk and "+"
        // that of a virtual disk or disk image, and the text must match to the last space.
        QCOMPARE(listingText(describeDisks(SysRoot(laptopRoot))), expected);
    }

    void infoOfUsbStick()
    {
        // The whole info block is compared, blank lines included.
        QCOMPARE(infoText(laptopDisk(QStringLiteral("sdb"))), QStringLiteral(R"(   Device Identifier:        sdb
   Device Node:              /dev/sdb
   Whole:                    Yes
   Part of Whole:            sdb
   Device / Media Name:      SanDisk Cruzer Blade

   Content (IOContent):      FDisk_partition_scheme
   Protocol:                 USB

   Disk Size:                15.6 GB (15631122432 Bytes) (exactly 30529536 512-Byte-Units)

   Read-Only Media:          No

   Device Location:          External
   Removable Media:          Removable
   Ejectable:                Yes

   Virtual:                  No
)"));
    }

    void infoOfEachLaptopDisk_data()
    {
        // Each row names a laptop disk and lines that must appear in its info; other lines are not
        // checked.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("lines");
        // sysfs says removable 0, yet the card is reported Removable and ejectable.
        QTest::newRow("SD card in built-in reader, removable 0 in sysfs") << "mmcblk0" << QStringList{
            "   Device / Media Name:      SC32G SD Card", "   Protocol:                 SD",
            "   Removable Media:          Removable", "   Ejectable:                Yes"};
        // The NVMe disk holds the system, so it reads Fixed and not ejectable.
        QTest::newRow("NVMe disk holding / through dm-crypt and /boot/efi") << "nvme0n1" << QStringList{
            "   Protocol:                 PCI-Express", "   Removable Media:          Fixed",
            "   Ejectable:                No", "   Virtual:                  No"};
        // A USB disk that holds /home reads Fixed although it is on USB.
        QTest::newRow("USB disk holding /home through dm-crypt") << "sda" << QStringList{
            "   Protocol:                 USB", "   Removable Media:          Fixed", "   Ejectable:                No"};
        QTest::newRow("write-protected card in USB reader") << "sdc" << QStringList{
            "   Device / Media Name:      Generic- SD/MMC", "   Read-Only Media:          Yes",
            "   Disk Size:                7.9 GB (7948206080 Bytes) (exactly 15523840 512-Byte-Units)",
            "   Removable Media:          Removable"};
        QTest::newRow("loop device") << "loop0" << QStringList{
            "   Device / Media Name:      Disk Image", "   Protocol:                 Disk Image",
            "   Removable Media:          Fixed", "   Virtual:                  Yes"};
        QTest::newRow("zram swap") << "zram0" << QStringList{
            "   Protocol:                 Virtual", "   Removable Media:          Fixed",
            "   Ejectable:                No", "   Virtual:                  Yes"};
    }
    void infoOfEachLaptopDisk()
    {
        QFETCH(QString, name);
        QFETCH(QStringList, lines);
        // Lines are compared whole, padding included, and a failure prints the full info.
        const QStringList info = infoText(laptopDisk(name)).split(QLatin1Char('\n'));
        for (const QString &line : lines)
            QVERIFY2(info.contains(line), qPrintable(line + QLatin1String("\n--- in ---\n") + info.join('\n')));
    }

    void systemDisksAreFound_data()
    {
        QTest::addColumn<QString>("mountinfo");
        QTest::addColumn<QString>("swaps");
        QTest::addColumn<QStringList>("expected");
        // A /proc/swaps header with no entries below it.
        const QString noSwaps = QStringLiteral("Filename Type Size Used Priority\n");
        // Device number 8:1 is sda1 in twoDisksAndMirror, so sda holds the system whatever the
        // source column says.
        QTest::newRow("root on a partition, by number")
            << "28 1 8:1 / / rw - ext4 /dev/root rw\n" << noSwaps << QStringList{"sda"};
        // btrfs reports 0:31, which no disk has, so the source /dev/sdb1 decides.
        QTest::newRow("btrfs root has no device number, by source")
            << "28 1 0:31 / / rw shared:1 - btrfs /dev/sdb1 rw\n" << noSwaps << QStringList{"sdb"};
        QTest::newRow("Raspberry Pi firmware partition under /boot")
            << "40 28 8:17 / /boot/firmware rw - vfat /dev/sdb1 rw\n" << noSwaps << QStringList{"sdb"};
        // md0 holds /var, and its slaves sda2 and sdb2 add both disks.
        QTest::newRow("/var on an md mirror reaches both disks")
            << "41 28 9:0 / /var rw - ext4 /dev/md0 rw\n" << noSwaps << QStringList{"md0", "sda", "sdb"};
        // There are no mounts at all; the swap partition alone makes sdb a system disk.
        QTest::newRow("swap partition")
            << "" << noSwaps + "/dev/sdb1 partition 1048572 0 -2\n" << QStringList{"sdb"};
        // The swap file's path writes its space as \040; the file lies under /data, mounted from
        // 8:17, so sdb joins sda from the root mount.
        QTest::newRow("swap file lives on the disk of its mount")
            << "28 1 8:1 / / rw - ext4 /dev/sda1 rw\n29 28 8:17 / /data rw - ext4 /dev/sdb1 rw\n"
            << noSwaps + "/data/swap\\040file file 1048572 0 -2\n" << QStringList{"sda", "sdb"};
        // Mounts under /media/<user>/ and /run/media/<user>/ belong to the user and mark no disk.
        QTest::newRow("sticks mounted for the user are not the system")
            << "412 30 8:17 / /media/ada/STICK rw - vfat /dev/sdb1 rw\n"
               "413 30 8:18 / /run/media/ada/home rw - vfat /dev/sdb2 rw\n" << noSwaps << QStringList{};
        // A mount at any other place counts as the system.
        QTest::newRow("a disk mounted anywhere else is")
            << "413 30 8:18 / /home-not-really rw - vfat /dev/sdb2 rw\n" << noSwaps << QStringList{"sdb"};
        // 259:7 matches no known disk or partition, so every disk counts as system rather than
        // none.
        QTest::newRow("a system device that sysfs does not show: every disk")
            << "28 1 259:7 / / rw - ext4 /dev/nvme9n1p2 rw\n" << noSwaps << QStringList{"md0", "sda", "sdb"};
        // proc, devtmpfs and fuse mounts, even one naming /dev/fuse, lead to no disk.
        QTest::newRow("mounts without a device file are no doubt")
            << "22 28 0:21 / /proc rw - proc proc rw\n24 28 0:5 / /dev rw - devtmpfs udev rw\n"
               "90 30 0:50 / /run/user/1000/gvfs rw - fuse.gvfsd-fuse gvfsd-fuse rw\n"
               "91 30 0:51 / /tmp/.mount_app rw - fuse.app /dev/fuse rw\n" << noSwaps << QStringList{};
        // "/media-backup" only begins with the same letters, and "/media/../srv" leads out of
        // /media, so both disks count.
        QTest::newRow("a look-alike of the media folder is not it")
            << "413 30 8:18 / /media-backup/x rw - vfat /dev/sdb2 rw\n"
               "414 30 8:2 / /media/../srv rw - vfat /dev/sda2 rw\n" << noSwaps << QStringList{"sda", "sdb"};
    }
    void systemDisksAreFound()
    {
        QFETCH(QString, mountinfo);
        QFETCH(QString, swaps);
        QFETCH(QStringList, expected);
        // The result is turned into a sorted list so the comparison does not depend on its order.
        QStringList found = systemDiskNames(twoDisksAndMirror(), parseMountInfo(mountinfo.toUtf8()),
                                            parseSwaps(swaps.toUtf8()))
                                .values();
        found.sort();
        QCOMPARE(found, expected);
    }

    // Recorded desktop layouts (tests/fixtures/sysfs/desktop-layouts): one
    // machine, each layout its own mount table. Every disk is classified as
    // the system, a fixed disk, or a removable one that may be listed.
    void layoutsClassifyEachDisk_data()
    {
        QTest::addColumn<QString>("layout");
        QTest::addColumn<QStringList>("system");
        QTest::addColumn<QStringList>("removable");
        // Not named: fixed disks that hold nothing of the system (the NVMe
        // disk, the USB SSDs set as fixed by nothing, the eMMC).
        const QStringList usb{"sda", "sdb", "sdc", "sdd", "sde", "sdf", "sdg"};
        // Takes the USB names, removes those that hold the system and adds mmcblk0, the one
        // non-USB disk expected to be removable in these layouts.
        const auto without = [&](QStringList names, const QStringList &gone) {
            for (const QString &name : gone)
                names.removeAll(name);
            return names + QStringList{"mmcblk0"};
        };
        QTest::newRow("live session booted from a USB stick")
            << "live-usb" << QStringList{"sda"} << without(usb, {"sda"});
        QTest::newRow("ZFS root pool on a USB disk")
            << "zfs-root" << QStringList{"nvme0n1", "sdb"} << without(usb, {"sdb"});
        // When the pool's members are unknown, every disk is system and none is removable.
        QTest::newRow("ZFS root pool whose members are unknown")
            << "zfs-root-pool-unknown"
            << QStringList{"dm-0", "dm-1", "mmcblk0", "mmcblk1", "nvme0n1", "sda", "sdb", "sdc", "sdd", "sde", "sdf", "sdg"}
            << QStringList{};
        QTest::newRow("btrfs root spanning NVMe and a USB disk")
            << "btrfs-two-disks" << QStringList{"nvme0n1", "sdc"} << without(usb, {"sdc"});
        QTest::newRow("USB disks at /home/ada and /srv")
            << "home-and-srv" << QStringList{"nvme0n1", "sdc", "sdd", "sde"} << without(usb, {"sdc", "sdd", "sde"});
        QTest::newRow("LVM inside LUKS on a USB disk")
            << "lvm-on-luks-usb" << QStringList{"dm-0", "dm-1", "sdg"} << without(usb, {"sdg"});
        const QStringList everything{"dm-0", "dm-1", "mmcblk0", "mmcblk1", "nvme0n1", "sda", "sdb", "sdc", "sdd", "sde", "sdf", "sdg"};
        // An empty or unreadable mount table makes every disk system, as an unknown device does.
        QTest::newRow("Raspberry Pi, empty mount table") << "mount-table-empty" << everything << QStringList{};
        QTest::newRow("Raspberry Pi, unreadable mount table") << "mount-table-unreadable" << everything << QStringList{};
    }
    void layoutsClassifyEachDisk()
    {
        QFETCH(QString, layout);
        QFETCH(QStringList, system);
        QFETCH(QStringList, removable);
        const QString root = QStringLiteral(TINBROOK_TEST_FIXTURES "/sysfs/desktop-layouts/") + layout;
        // Guards against a wrong layout name, for which describeDisks would find nothing and the
        // rows expecting empty lists would pass.
        QVERIFY(QFileInfo::exists(root + "/sys/block/sda"));
        QStringList foundSystem, foundRemovable;
        for (const DiskDescription &d : describeDisks(SysRoot(root))) {
            const QStringList info = infoText(d).split(QLatin1Char('\n'));
            // Each system disk must also report Fixed and not ejectable, and each removable one
            // must report Removable.
            if (d.holdsSystem) {
                foundSystem << d.identifier;
                QVERIFY2(info.contains("   Removable Media:          Fixed"), qPrintable(d.identifier));
                QVERIFY2(info.contains("   Ejectable:                No"), qPrintable(d.identifier));
            }
            if (d.removable) {
                foundRemovable << d.identifier;
                QVERIFY2(info.contains("   Removable Media:          Removable"), qPrintable(d.identifier));
            }
        }
        foundSystem.sort();
        foundRemovable.sort();
        // Only the expected removable list is sorted here; the system lists in the rows are
        // written in order already.
        QStringList expectedRemovable = removable;
        expectedRemovable.sort();
        QCOMPARE(foundSystem, system);
        QCOMPARE(foundRemovable, expectedRemovable);
    }

    // mmcblk1 shares the mmcblk naming of the SD card, yet it must read Fixed, not ejectable and
    // internal.
    void emmcIsAFixedInternalDisk()
    {
        const QString root = QStringLiteral(TINBROOK_TEST_FIXTURES "/sysfs/desktop-layouts/live-usb");
        for (const DiskDescription &d : describeDisks(SysRoot(root))) {
            if (d.identifier != "mmcblk1")
                continue;
            const QStringList info = infoText(d).split(QLatin1Char('\n'));
            QVERIFY2(info.contains("   Device / Media Name:      DG4032 eMMC Storage"), qPrintable(info.join('\n')));
            QVERIFY(info.contains("   Removable Media:          Fixed"));
            QVERIFY(info.contains("   Ejectable:                No"));
            QVERIFY(info.contains("   Device Location:          Internal"));
            return;
        }
        // Reached only when no disk named mmcblk1 was described.
        QFAIL("no mmcblk1 in the layout");
    }

    void commandsRefuseWhatMustNotBeTouched_data()
    {
        // Each row builds a fresh tree with its own mount table and expects the command refused
        // with the given reason.
        QTest::addColumn<QString>("disk");
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QByteArray>("mountinfo");
        const QByteArray usbRoot = "28 1 240:1 / / rw,relatime shared:1 - ext4 /dev/tbroot1 rw\n";
        QTest::newRow("erase of the system disk") << "tbroot" << "erase" << "running system" << usbRoot;
        QTest::newRow("unmount of the system disk") << "tbroot" << "unmount" << "running system" << usbRoot;
        QTest::newRow("eject of the system disk") << "tbroot" << "eject" << "running system" << usbRoot;
        QTest::newRow("erase of a write-protected card") << "tbcard" << "erase" << "write-protected" << usbRoot;
        // The same root partition is mounted again at /home/<user>, a place outside the media
        // folders.
        const QByteArray atHome = usbRoot + "70 28 240:1 / /home/ada rw - ext4 /dev/tbroot1 rw\n";
        // Here / sits on 8:1, which no disk of this tree has, and tbroot is mounted at /srv.
        const QByteArray atSrv = "28 1 8:1 / / rw - ext4 /dev/sda1 rw\n71 28 240:1 / /srv rw - xfs /dev/tbroot1 rw\n";
        QTest::newRow("erase of a USB disk at /home/ada") << "tbroot" << "erase" << "running system" << atHome;
        QTest::newRow("eject of a USB disk at /srv") << "tbroot" << "eject" << "running system" << atSrv;
        QTest::newRow("unmount of a USB disk at /srv") << "tbroot" << "unmount" << "running system" << atSrv;
        // An empty table makes every disk system, so even the SD card is refused.
        QTest::newRow("erase of an SD card, no mount table") << "tbsd" << "erase" << "running system" << QByteArray();
        QTest::newRow("eject of an SD card, no mount table") << "tbsd" << "eject" << "running system" << QByteArray();
    }
    void commandsRefuseWhatMustNotBeTouched()
    {
        QFETCH(QString, disk);
        QFETCH(QString, command);
        QFETCH(QString, reason);
        QFETCH(QByteArray, mountinfo);
        QTemporaryDir root;
        writeMachineWithUsbRoot(root.path(), mountinfo);
        MachineDisks machine{SysRoot(root.path())};
        const std::optional<DiskDescription> found = machine.find(disk);
        QVERIFY(found);

        // Any command other than erase or unmount is taken as eject.
        const Outcome outcome = command == "erase"     ? machine.eraseFat32Mbr(*found, "RASPBERRY")
                                : command == "unmount" ? machine.unmountDisk(*found)
                                                       : machine.eject(*found);
        QVERIFY(!outcome.ok);
        QVERIFY2(outcome.error.contains(reason), qPrintable(outcome.error));
        // No progress means the refusal came before any step was taken.
        QVERIFY(outcome.progress.isEmpty());
    }

    // Where neither udisks2 nor eject can take a disk out, the kernel is told
    // to let it go; these names have no device node, so both tools fail here.
    void ejectFallsBackToTheKernel_data()
    {
        QTest::addColumn<QString>("disk");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("written");
        // The card in the USB reader gets "1" in its SCSI device's delete file; the built-in
        // reader instead gets its device name in its driver's unbind file.
        QTest::newRow("card in USB reader is deleted")
            << "tbcard" << "pci0000:00/0000:00:14.0/usb1/1-2/1-2:1.0/host1/target1:0:0/1:0:0:0/delete" << QByteArray("1");
        QTest::newRow("SD card in built-in reader is unbound")
            << "tbsd" << "pci0000:00/0000:00:1c.0/0000:02:00.0/rtsx_pci_sdmmc.0/mmc_host/mmc0/mmc0:aaaa/driver/unbind"
            << QByteArray("mmc0:aaaa");
    }
    void ejectFallsBackToTheKernel()
    {
        QFETCH(QString, disk);
        QFETCH(QString, file);
        QFETCH(QByteArray, written);
        QTemporaryDir root;
        writeMachineWithUsbRoot(root.path());
        MachineDisks machine{SysRoot(root.path())};
        const std::optional<DiskDescription> found = machine.find(disk);
        QVERIFY(found);
        // Eject reports success once the kernel file is written, although both tools failed
        // before.
        const Outcome outcome = machine.eject(*found);
        QVERIFY2(outcome.ok, qPrintable(outcome.error));
        QFile told(root.path() + "/sys/devices/" + file);
        QVERIFY(told.open(QIODevice::ReadOnly));
        QCOMPARE(told.readAll(), written);
    }

    // udisks2 or eject(1) take the card out, and then the kernel is left
    // alone. Neither can act on the made-up disks, so stand-ins on the search
    // path answer for them and write down how they were called.
    // udisks2 is reached over D-Bus (tested against a real udisksd where one
    // runs); a disk it does not know is taken out with eject(1), and the
    // kernel is told to let it go only when that fails too.
    void ejectThroughTheTools_data()
    {
        QTest::addColumn<int>("udisksStatus");   // of a udisksctl on PATH, which must stay unused
        QTest::addColumn<int>("udisksPowerOff");
        QTest::addColumn<int>("ejectStatus");
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<QByteArray>("toldTheKernel");
        // The eject script succeeds, so the delete file must stay empty.
        QTest::newRow("eject takes it out") << 0 << 0 << 0 << QStringList{"eject /dev/tbcard"} << QByteArray();
        // The eject script fails, so "1" must go to the kernel.
        QTest::newRow("eject refuses: the kernel lets go")
            << 0 << 1 << 1 << QStringList{"eject /dev/tbcard"} << QByteArray("1");
    }
    void ejectThroughTheTools()
    {
        QFETCH(int, udisksStatus);
        QFETCH(int, udisksPowerOff);
        QFETCH(int, ejectStatus);
        QFETCH(QStringList, calls);
        QFETCH(QByteArray, toldTheKernel);
        QTemporaryDir root;
        writeMachineWithUsbRoot(root.path());
        QTemporaryDir tools;
        const QString log = tools.filePath("calls");
        const auto standIn = [&](const QString &name, const QString &body) {
            // Each script appends its name and arguments to the shared log and then runs its body,
            // so the log records every run in order.
            writeFile(tools.filePath(name), ("#!/bin/bash\necho \"" + name + " $*\" >> '" + log + "'\n" + body).toUtf8());
            // Owner-only read, write and execute is enough for this process to run the script.
            QVERIFY(QFile::setPermissions(tools.filePath(name), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        };
        standIn("udisksctl", QString("case $1 in status) exit %1 ;; power-off) exit %2 ;; esac\nexit 1\n")
                                 .arg(udisksStatus).arg(udisksPowerOff));
        standIn("eject", QString("exit %1\n").arg(ejectStatus));
        const QByteArray searchPath = qgetenv("PATH");
        // The tools folder goes first on PATH, so these scripts are found first; qScopeGuard
        // restores PATH on every exit from this function, including a failed QVERIFY.
        qputenv("PATH", QFile::encodeName(tools.path()) + ':' + searchPath);
        const auto restore = qScopeGuard([&] { qputenv("PATH", searchPath); });

        MachineDisks machine{SysRoot(root.path())};
        const std::optional<DiskDescription> found = machine.find("tbcard");
        QVERIFY(found);
        const Outcome outcome = machine.eject(*found);
        QVERIFY2(outcome.ok, qPrintable(outcome.error));
        QFile told(log);
        QVERIFY(told.open(QIODevice::ReadOnly));
        // SkipEmptyParts drops the empty string after the final newline; an exact list also shows
        // that udisksctl never ran.
        QCOMPARE(QString::fromUtf8(told.readAll()).split('\n', Qt::SkipEmptyParts), calls);
        // The kernel is told to let the disk go only when both tools failed.
        QFile deleteFile(root.path() + "/sys/devices/pci0000:00/0000:00:14.0/usb1/1-2/1-2:1.0/host1/target1:0:0/1:0:0:0/delete");
        QVERIFY(deleteFile.open(QIODevice::ReadOnly));
        // writeMachineWithUsbRoot left the file empty, so an empty read means nothing was written.
        QCOMPARE(deleteFile.readAll(), toldTheKernel);
    }

    void mountsOfADiskIncludeEscapedMountPoints()
    {
        // The raw sysfs disks are read here because mountsOnDisk takes a SysfsDisk, not a
        // description.
        const QList<SysfsDisk> disks = readSysfsDisks(SysRoot(laptopRoot));
        const auto stick = std::find_if(disks.begin(), disks.end(), [](const SysfsDisk &d) { return d.name == "sdb"; });
        QVERIFY(stick != disks.end());
        QFile mountinfo(laptopRoot + QStringLiteral("/proc/self/mountinfo"));
        QVERIFY(mountinfo.open(QIODevice::ReadOnly));
        // mountinfo writes a space in a mount point as \040, and the entry found must carry the
        // plain space.
        const QList<MountEntry> mounts = mountsOnDisk(*stick, parseMountInfo(mountinfo.readAll()));
        QCOMPARE(mounts.size(), 1);
        QCOMPARE(mounts.first().mountPoint, QStringLiteral("/media/ada/CRUZER BLADE"));
    }
};

// QTEST_GUILESS_MAIN creates a QCoreApplication without a GUI.
QTEST_GUILESS_MAIN(MachineDisksTest)
#include "tst_machine_disks.moc"
