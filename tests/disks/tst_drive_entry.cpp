// Parsing of the disk utility's "list" and "info" output into drive entries,
// and reading entries back, over recorded and hand-made outputs.

#include "drive_entry.h"

#include <QFile>
#include <QtTest>

namespace {

// Output lines as the listing splits them; a trailing newline leaves one
// empty line, which every rule ignores.
QStringList fixtureLines(const QString &relativePath)
{
    // The fixture directory comes from the TINBROOK_TEST_FIXTURES macro, which must expand to a
    // string literal so it can be joined with "/" at compile time.
    QFile file(QStringLiteral(TINBROOK_TEST_FIXTURES "/") + relativePath);
    // A fixture that cannot be opened ends the whole process through qFatal, so no row is ever
    // built from an empty list and passed by accident.
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(file.fileName()));
    // Splitting only on '\n' means a trailing newline gives one final empty string, e.g. "a\nb\n"
    // gives {"a", "b", ""}, and any '\r' stays on its line.
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
}

// Fixtures copied from real runs of the utility, kept under recorded/.
QStringList recorded(const char *name)
{
    return fixtureLines(QStringLiteral("recorded/") + QLatin1String(name));
}

// Fixtures written by hand in the same layout, kept under diskutil-macos/.
QStringList handMade(const char *name)
{
    return fixtureLines(QStringLiteral("diskutil-macos/") + QLatin1String(name));
}

// These two entries differ only in the device and the " READ ONLY" mark, and readEntry and
// selection both use them, so both read the same strings.
const QString writable = QStringLiteral("/dev/disk2 (7.9GB SD Card)");
const QString readOnly = QStringLiteral("/dev/disk3 (7.9GB SD Card READ ONLY)");

} // namespace

// QTest runs each _data slot first to fill a table, then runs its test slot once per row, which
// fetches columns by name and type; a QFETCH type must match its addColumn exactly.
class TestDriveEntry : public QObject
{
    Q_OBJECT

private slots:
    void listFilter_data();
    void listFilter();
    void diskDetails_data();
    void diskDetails();
    void listedOnlyWhenQualified_data();
    void listedOnlyWhenQualified();
    void mediaName_data();
    void mediaName();
    void readEntry_data();
    void readEntry();
    void selection_data();
    void selection();
};

// Each row gives the lines of a "list" output and the device paths listedDevicePaths must return,
// in the order their headers appear.
void TestDriveEntry::listFilter_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QStringList>("paths");

    QTest::newRow("pre-10.11 bare headers, LV kept")
        << recorded("diskutil-list-pre1011-sdcard-partial.txt")
        << QStringList{"/dev/disk0", "/dev/disk1", "/dev/disk3"};
    QTest::newRow("10.10 single bare header")
        << recorded("diskutil-list-1010-noheaderflags.txt") << QStringList{"/dev/disk0"};
    // disk1 to disk3 are absent from the expected list: they are the disk images and virtual disks
    // the row name says are left out.
    QTest::newRow("disk images and virtual disks left out")
        << recorded("diskutil-list-1011-diskimage-corestorage.txt")
        << QStringList{"/dev/disk0", "/dev/disk4", "/dev/disk5", "/dev/disk6", "/dev/disk7"};
    QTest::newRow("card in built-in reader, cut off after header")
        << recorded("diskutil-list-1012-sdcard-internal-physical-partial.txt")
        << QStringList{"/dev/disk0", "/dev/disk1", "/dev/disk2", "/dev/disk3"};
    QTest::newRow("APFS synthesized container kept")
        << recorded("diskutil-list-1013-apfs-usb-fat32.txt")
        << QStringList{"/dev/disk0", "/dev/disk1", "/dev/disk2"};
    QTest::newRow("APFS internal only")
        << recorded("diskutil-list-apfs-internal-synthesized.txt")
        << QStringList{"/dev/disk0", "/dev/disk1"};
    QTest::newRow("elided body")
        << recorded("diskutil-list-apfs-usb-and-tfcard-elided.txt")
        << QStringList{"/dev/disk0", "/dev/disk1", "/dev/disk2", "/dev/disk3"};
    QTest::newRow("disk image with its synthesized container")
        << recorded("diskutil-list-diskimage-apfs-synthesized-new.txt")
        << QStringList{"/dev/disk49"};
    QTest::newRow("internal and external virtual")
        << recorded("diskutil-list-external-virtual.txt")
        << QStringList{"/dev/disk0", "/dev/disk2", "/dev/disk3"};
    QTest::newRow("fusion drive")
        << recorded("diskutil-list-fusion-internal-virtual-usb.txt")
        << QStringList{"/dev/disk0", "/dev/disk1", "/dev/disk3"};
    QTest::newRow("internal without physical flag")
        << recorded("diskutil-list-internal-noflag-usb.txt")
        << QStringList{"/dev/disk0", "/dev/disk2"};
    // A header made of just the device path still counts as a disk.
    QTest::newRow("header that is only the device path")
        << handMade("list-bare-header-sdcard.txt") << QStringList{"/dev/disk0", "/dev/disk2"};

    // The filter words are matched case-sensitively.
    QTest::newRow("capitalised Virtual and Disk Image kept")
        << QStringList{"/dev/disk4 (external, Virtual):", "/dev/disk5 (Disk Image):"}
        << QStringList{"/dev/disk4", "/dev/disk5"};
    // The drop test looks at the whole header line, so a "virtual" after the colon removes disk4
    // even though its parentheses say physical.
    QTest::newRow("lower-case virtual anywhere in the line dropped")
        << QStringList{"/dev/disk4 (external, physical): virtual"} << QStringList{};
    // A last header with no colon and no trailing newline is still taken, while the indented
    // partition line between the headers is not.
    QTest::newRow("last line without newline")
        << QStringList{"/dev/disk0 (internal):", "   0: GUID_partition_scheme *251.0 GB disk0", "/dev/disk2"}
        << QStringList{"/dev/disk0", "/dev/disk2"};
    // No lines give an empty list, not an error.
    QTest::newRow("nothing printed") << QStringList{} << QStringList{};
}

void TestDriveEntry::listFilter()
{
    QFETCH(QStringList, lines);
    QFETCH(QStringList, paths);
    // QCOMPARE on the lists checks order and duplicates as well as membership.
    QCOMPARE(listedDevicePaths(lines), paths);
}

// Each row gives "info" output, the device path, the drop flag readDiskDetails must set and the
// entry driveEntry builds from the details. Entries read "<path> (<size><name>[ READ ONLY])": the
// size figure is joined to its unit ("4.1 GB" becomes "4.1GB"), the name keeps the single leading
// space cleanMediaName leaves, and an empty size and name still print "()".
void TestDriveEntry::diskDetails_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("device");
    QTest::addColumn<bool>("drop");
    QTest::addColumn<QString>("entry");

    // Recorded outputs. Dropped disks still show what was read, so a wrong
    // size or name is caught there too.
    QTest::newRow("SD reader, old layout, Total Size")
        << recorded("diskutil-info-sdreader-2011-totalsize.txt")
        << "/dev/disk3" << false << "/dev/disk3 (4.1GB SD Card)";
    QTest::newRow("USB stick, Removable")
        << recorded("diskutil-info-usbstick-removable-1013-partial.txt")
        << "/dev/disk2" << false << "/dev/disk2 (15.8GB Innostor)";
    // A Removable Media value of Fixed drops the disk even for a stick on USB; the plain Removable
    // value in the row before keeps it.
    QTest::newRow("USB stick reporting Fixed")
        << recorded("diskutil-info-usbstick-fixed-1012.txt")
        << "/dev/disk2" << true << "/dev/disk2 (4.0GB Flash Disk)";
    QTest::newRow("USB SSD, Fixed")
        << recorded("diskutil-info-usb-ssd-sierra.txt")
        << "/dev/disk3" << true << "/dev/disk3 (500.1GB Portable SSD T3)";
    QTest::newRow("internal SSD, Removable Media: No")
        << recorded("diskutil-info-internal-ssd-sata-1011.txt")
        << "/dev/disk0" << true << "/dev/disk0 (751.3GB SSD SM768E)";
    QTest::newRow("internal HDD")
        << recorded("diskutil-info-internal-hdd-sata-1012.txt")
        << "/dev/disk1" << true << "/dev/disk1 (2.0TB ST2000LM003 HN-M201RAD)";
    QTest::newRow("fusion HDD half")
        << recorded("diskutil-info-internal-hdd-sata-fusion.txt")
        << "/dev/disk0" << true << "/dev/disk0 (3.0TB HDD ST3000DM001)";
    QTest::newRow("fusion SSD half")
        << recorded("diskutil-info-internal-ssd-pci-fusion.txt")
        << "/dev/disk0" << true << "/dev/disk0 (121.3GB SSD SM0128G)";
    QTest::newRow("internal SSD without Virtual line")
        << recorded("diskutil-info-internal-ssd-pcie-touchbar.txt")
        << "/dev/disk0" << true << "/dev/disk0 (251.0GB SSD AP0256J)";
    QTest::newRow("external Thunderbolt HDD")
        << recorded("diskutil-info-external-thunderbolt-hdd.txt")
        << "/dev/disk5" << true << "/dev/disk5 (2.0TB G-DRIVE PRO Thunderbolt)";
    // Virtual: Yes alone keeps a disk (see the single-rule rows below), so this logical volume is
    // dropped by its Fixed value.
    QTest::newRow("CoreStorage LV, Virtual: Yes and Fixed")
        << recorded("diskutil-info-corestorage-lv-mounted.txt")
        << "/dev/disk1" << true << "/dev/disk1 (999.3GB SSD SM1024G)";
    QTest::newRow("info -all, wide layout, first disk and separator")
        << recorded("diskutil-info-all-internal-ssd-2023-partial.txt")
        << "/dev/disk0" << true << "/dev/disk0 (500.3GB SSD SM0512F)";
    // Cut off before its Removable Media line, so nothing drops it; the
    // interleaved NSLog line matches no rule.
    QTest::newRow("internal SSD, partial, stderr line")
        << recorded("diskutil-info-internal-ssd-pcie-1012-stderr-partial.txt")
        << "/dev/disk0" << false << "/dev/disk0 (1.0TB SSD SM1024L)";
    // Wrapped size line has no "(" on it: no size. Tabs are not spaces, so
    // the indentation stays in the name.
    QTest::newRow("disk image, tab-indented and wrapped")
        << recorded("diskutil-info-diskimage-1011-rewrapped.txt")
        << "/dev/disk3" << false << "/dev/disk3 (\t\t Disk Image READ ONLY)";
    // Without a size line the details still start with the space that comes before the cleaned
    // name.
    QTest::newRow("disk image, no size line")
        << recorded("diskutil-info-diskimage-new-partial.txt")
        << "/dev/disk48" << false << "/dev/disk48 ( Disk Image)";
    // With no name line the parentheses hold just the size.
    QTest::newRow("partition, no name line")
        << recorded("diskutil-info-usb-ntfs-partition-2025-partial.txt")
        << "/dev/disk6s2" << false << "/dev/disk6s2 (2.0TB)";
    // Newer systems print "Media Read-Only:", which is not the label we read.
    QTest::newRow("optical, Media Read-Only label not marked")
        << recorded("diskutil-info-readonly-media-usb-optical-new.txt")
        << "/dev/disk4" << false << "/dev/disk4 (1.6GB HL-DT-ST DVDRAM GP65NS60)";

    // Hand-made outputs.
    QTest::newRow("card in built-in reader")
        << handMade("info-sdcard-builtin-reader.txt")
        << "/dev/disk2" << false << "/dev/disk2 (7.9GB SD Card)";
    // The " READ ONLY" mark follows the name; reading it back is checked in readEntry.
    QTest::newRow("locked card")
        << handMade("info-sdcard-locked-readonly.txt")
        << "/dev/disk3" << false << "/dev/disk3 (15.9GB SD Card READ ONLY)";
    // The expected name has one space where the fixture has two, as runs of spaces collapse (see
    // mediaName).
    QTest::newRow("USB stick, double space in name")
        << handMade("info-usbstick-removable.txt")
        << "/dev/disk4" << false << "/dev/disk4 (31.0GB Generic Flash Disk)";
    // Virtual: Yes on its own never drops, so this disk image is kept with its size and name.
    QTest::newRow("disk image, Virtual: Yes does not drop")
        << handMade("info-diskimage-removable.txt")
        << "/dev/disk6" << false << "/dev/disk6 (20.0MB Disk Image)";
    // The name line mentions "Virtual": it drops the disk and, being taken by
    // that rule, sets no name.
    QTest::newRow("virtual device name")
        << handMade("info-virtual-usb-in-vm.txt")
        << "/dev/disk2" << true << "/dev/disk2 (8.6GB)";
    // Ejectable: No drops the disk although its name and size are read normally.
    QTest::newRow("Ejectable: No")
        << handMade("info-internal-hdd-ejectable-no.txt")
        << "/dev/disk0" << true << "/dev/disk0 (500.1GB ST3500418AS)";
    // Even with neither size nor name the entry keeps its empty parentheses.
    QTest::newRow("neither name nor size")
        << handMade("info-no-name-no-size.txt") << "/dev/disk5" << false << "/dev/disk5 ()";

    // Single rules, line by line.
    QTest::newRow("nothing printed") << QStringList{} << "/dev/disk5" << false << "/dev/disk5 ()";
    // Total Size and Disk Size fill the same field and whichever comes later replaces the other:
    // here 8.0 GB after 7.9 GB gives "8.0GB", and the next row reverses the order.
    QTest::newRow("Total then Disk Size: later wins")
        << QStringList{"   Total Size:  7.9 GB (7948206080 Bytes)", "   Disk Size:   8.0 GB (8000000000 Bytes)"}
        << "/dev/disk2" << false << "/dev/disk2 (8.0GB)";
    QTest::newRow("Disk then Total Size: later wins")
        << QStringList{"   Disk Size:   8.0 GB (8000000000 Bytes)", "   Total Size:  7.9 GB (7948206080 Bytes)"}
        << "/dev/disk2" << false << "/dev/disk2 (7.9GB)";
    // A later size line without "(" clears the size instead of being skipped, so the earlier 8.0
    // GB is lost and the entry reads "()".
    QTest::newRow("later size line without ( empties the size")
        << QStringList{"   Disk Size:   8.0 GB (8000000000 Bytes)", "   Total Size:  7.9 GB"}
        << "/dev/disk2" << false << "/dev/disk2 ()";
    // The keep rows change nothing that shows in the entry, so only the drop flag tells them
    // apart.
    QTest::newRow("Removable Media: Removable kept")
        << QStringList{"   Removable Media:           Removable"} << "/dev/disk2" << false << "/dev/disk2 ()";
    QTest::newRow("Ejectable: Yes kept")
        << QStringList{"   Ejectable:                Yes"} << "/dev/disk2" << false << "/dev/disk2 ()";
    QTest::newRow("Virtual: Yes kept")
        << QStringList{"   Virtual:                  Yes"} << "/dev/disk2" << false << "/dev/disk2 ()";
    // "Virtual" drops a disk only from the third character on: with no leading space or one the
    // line is kept, and with two the disk is dropped.
    QTest::newRow("Virtual at 1st character kept")
        << QStringList{"Virtual Interface"} << "/dev/disk2" << false << "/dev/disk2 ()";
    QTest::newRow("Virtual at 2nd character kept")
        << QStringList{" Virtual Interface"} << "/dev/disk2" << false << "/dev/disk2 ()";
    QTest::newRow("Virtual at 3rd character dropped")
        << QStringList{"  Virtual Interface"} << "/dev/disk2" << true << "/dev/disk2 ()";
    // The match is case-sensitive, so a lower-case "virtual" value keeps the disk.
    QTest::newRow("lower-case virtual kept")
        << QStringList{"   Protocol:                  virtual"} << "/dev/disk2" << false << "/dev/disk2 ()";
    // "Read-Only Volume" is about a volume, not the medium, and adds no " READ ONLY" mark.
    QTest::newRow("Read-Only Volume: Yes is not the medium")
        << QStringList{"   Read-Only Volume:          Yes"} << "/dev/disk2" << false << "/dev/disk2 ()";
}

void TestDriveEntry::diskDetails()
{
    QFETCH(QStringList, lines);
    QFETCH(QString, device);
    QFETCH(bool, drop);
    QFETCH(QString, entry);

    // The details are read once and serve both the flag check and the entry check.
    const DiskDetails details = readDiskDetails(lines);
    QCOMPARE(details.drop, drop);
    QCOMPARE(driveEntry(device, details), entry);
}

// A disk is offered only when its report says outright that the medium can
// be taken out; silence, a cut-off report or an unknown layout never lists it.
void TestDriveEntry::listedOnlyWhenQualified_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<bool>("listed");

    // In the old layout the Ejectable: Yes line alone is enough to list the disk.
    QTest::newRow("SD reader, old layout, Ejectable: Yes")
        << recorded("diskutil-info-sdreader-2011-totalsize.txt") << true;
    QTest::newRow("USB stick, Removable") << recorded("diskutil-info-usbstick-removable-1013-partial.txt") << true;
    QTest::newRow("card in built-in reader") << handMade("info-sdcard-builtin-reader.txt") << true;
    QTest::newRow("locked card") << handMade("info-sdcard-locked-readonly.txt") << true;
    QTest::newRow("USB stick reporting Fixed") << recorded("diskutil-info-usbstick-fixed-1012.txt") << false;
    QTest::newRow("Ejectable: No") << handMade("info-internal-hdd-ejectable-no.txt") << false;
    QTest::newRow("virtual device name") << handMade("info-virtual-usb-in-vm.txt") << false;
    // readDiskDetails does not drop this report (see diskDetails), yet it is not listed, since its
    // Removable Media line never arrives.
    QTest::newRow("internal SSD cut off before Removable Media")
        << recorded("diskutil-info-internal-ssd-pcie-1012-stderr-partial.txt") << false;
    QTest::newRow("nothing printed") << QStringList{} << false;
    // A name and a size alone never qualify a disk.
    QTest::newRow("only a size and a name")
        << QStringList{"   Device / Media Name:      VBOX HARDDISK", "   Disk Size:   8.6 GB (8589934592 Bytes)"}
        << false;
    // Only a recognised Removable Media value can qualify a disk; "Maybe" leaves it unlisted.
    QTest::newRow("Removable Media with an unknown value")
        << QStringList{"   Removable Media:          Maybe"} << false;
    // Fixed is not outweighed by a later Ejectable: Yes.
    QTest::newRow("Ejectable: Yes but Removable Media: Fixed")
        << QStringList{"   Removable Media:          Fixed", "   Ejectable:                Yes"} << false;
}

void TestDriveEntry::listedOnlyWhenQualified()
{
    QFETCH(QStringList, lines);
    QFETCH(bool, listed);
    // qualifiesForListing works on the parsed details, so these rows go through readDiskDetails
    // too.
    QCOMPARE(qualifiesForListing(readDiskDetails(lines)), listed);
}

// Per these rows, cleanMediaName drops the key up to its colon, removes the first "APPLE",
// "Reader" and "Media" ignoring case, and collapses whitespace runs to one space without trimming,
// so a value that followed spaces keeps one leading space.
void TestDriveEntry::mediaName_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("name");

    QTest::newRow("built-in reader")
        << "   Device / Media Name:      APPLE SD Card Reader Media" << " SD Card";
    QTest::newRow("words removed ignoring case")
        << "   DEVICE / MEDIA NAME:   apple sd card READER media" << " sd card";
    QTest::newRow("odd runs of spaces collapse fully")
        << "   Device / Media Name:      Multi   Card     Slot" << " Multi Card Slot";
    // Of two APPLEs and two Medias one of each stays, because only the first occurrence of each
    // word is removed.
    QTest::newRow("only the first of each word goes")
        << "   Device / Media Name:      APPLE APPLE USB Media Reader Media" << " APPLE USB Media";
    // With nothing between the colon and the value there is no leading space to keep.
    QTest::newRow("key glued to value") << "Device / Media Name:Flash" << "Flash";
}

void TestDriveEntry::mediaName()
{
    QFETCH(QString, line);
    QFETCH(QString, name);
    QCOMPARE(cleanMediaName(line), name);
}

// Each row parses one entry back into its device path, read-only flag and size text.
void TestDriveEntry::readEntry_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<QString>("sizeText");

    QTest::newRow("writable card") << writable << "/dev/disk2" << false << "7.9GB";
    QTest::newRow("read-only card") << readOnly << "/dev/disk3" << true << "7.9GB";
    // Size text is read only when a space follows the figure inside the parentheses: "(512MB READ
    // ONLY)" gives "512MB", while "(7.9GB)" in the next row gives nothing.
    QTest::newRow("mark without name") << "/dev/disk3 (512MB READ ONLY)" << "/dev/disk3" << true << "512MB";
    // Nothing follows the figure but ")": read as no size at all.
    QTest::newRow("size only") << "/dev/disk2 (7.9GB)" << "/dev/disk2" << false << "";
    QTest::newRow("empty details") << "/dev/disk5 ()" << "/dev/disk5" << false << "";
    // Details that start with a space hold no figure, so there is no size.
    QTest::newRow("name without size") << "/dev/disk48 ( Disk Image)" << "/dev/disk48" << false << "";
    // The mark must be "READ ONLY" in capitals; "Read Only" leaves the flag false, and the size is
    // still read.
    QTest::newRow("mark is case-sensitive") << "/dev/disk2 (7.9GB Read Only Card)" << "/dev/disk2" << false << "7.9GB";
    // Without parentheses the whole string is the path.
    QTest::newRow("bare path") << "/dev/disk2" << "/dev/disk2" << false << "";
    // An empty entry gives an empty path, not an error.
    QTest::newRow("empty") << "" << "" << false << "";
}

void TestDriveEntry::readEntry()
{
    QFETCH(QString, entry);
    QFETCH(QString, path);
    QFETCH(bool, readOnly);
    QFETCH(QString, sizeText);

    // The three readers each take the same string, and none depends on another having run.
    QCOMPARE(entryDevicePath(entry), path);
    QCOMPARE(entryIsReadOnly(entry), readOnly);
    QCOMPARE(entrySizeText(entry), sizeText);
}

// Each row gives a list of entries and a chosen index; selected is true only for an index inside
// the list, and writable only for a selected entry without the mark.
void TestDriveEntry::selection_data()
{
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<int>("index");
    QTest::addColumn<bool>("selected");
    QTest::addColumn<bool>("writable");

    const QStringList both{writable, readOnly};
    QTest::newRow("empty list") << QStringList{} << 0 << false << false;
    QTest::newRow("empty list, no selection") << QStringList{} << -1 << false << false;
    QTest::newRow("no selection") << both << -1 << false << false;
    // Index 2 in a two-entry list counts as no selection rather than reading past the end.
    QTest::newRow("past the end") << both << 2 << false << false;
    QTest::newRow("writable line") << both << 0 << true << true;
    // A selected read-only card reports not writable; the row name says it is for backup only.
    QTest::newRow("read-only line: backup only") << both << 1 << true << false;
}

void TestDriveEntry::selection()
{
    QFETCH(QStringList, entries);
    QFETCH(int, index);
    QFETCH(bool, selected);
    QFETCH(bool, writable);

    const SelectionState state = selectionState(entries, index);
    QCOMPARE(state.selected, selected);
    QCOMPARE(state.writable, writable);
}

// QTEST_APPLESS_MAIN builds no application object, and none of these tests needs one.
QTEST_APPLESS_MAIN(TestDriveEntry)
#include "tst_drive_entry.moc"
