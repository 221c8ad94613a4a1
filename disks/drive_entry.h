#pragma once

// Reading the disk utility's output and the drive entries built from it.
//
// A drive entry is one line of the device list and the only record of a
// device in the program:
//     device path + " (" + size text + name + read-only mark + ")"
// for instance "/dev/disk2 (7.9GB SD Card)" or
// "/dev/disk2 (7.9GB SD Card READ ONLY)". Every action reads what it needs
// back out of the selected line with the entry* functions below.

#include <QString>
#include <QStringList>

// What one "diskutil info DEVICE" run says about a disk.
struct DiskDetails {
    QString sizeText;     // e.g. "7.9GB"; empty when no size line was usable
    QString name;         // cleaned medium name with its leading space, e.g. " SD Card"
    QString readOnlyMark; // " READ ONLY" or empty
    bool drop = false;    // fixed, not ejectable or virtual: not a card to list
    // The report says outright that the medium can be taken out
    // ("Removable Media: Removable" or "Yes", or "Ejectable: Yes").
    bool saysRemovable = false;
};

// Whether a disk may be listed at all: only a report that says the medium is
// removable and names nothing that drops it. Silence or an unknown layout
// never lists a disk.
bool qualifiesForListing(const DiskDetails &details);

// Device paths of the whole disks in "diskutil list" output, in output order.
// Disk images and virtual disks are left out; so is every line without "/dev/".
QStringList listedDevicePaths(const QStringList &listLines);

// Applies the info rules to every line of "diskutil info DEVICE" output.
DiskDetails readDiskDetails(const QStringList &infoLines);

// Turns a "Device / Media Name:" line into the name shown in the entry.
QString cleanMediaName(const QString &nameLine);

QString driveEntry(const QString &devicePath, const DiskDetails &details);

// The text before the first space of the entry (the whole entry if none).
QString entryDevicePath(const QString &entry);

bool entryIsReadOnly(const QString &entry);

// The text after the first " (" up to the next space. Empty when no space
// follows, so "/dev/disk2 (7.9GB)" gives "" and not "7.9GB)": the backup
// sizing treats that entry as having no usable size.
QString entrySizeText(const QString &entry);

struct SelectionState {
    bool selected = false; // backup allowed
    bool writable = false; // restore, NOOBS preparation and image choice allowed
};

// What the current selection of the device list allows.
SelectionState selectionState(const QStringList &entries, int selectedIndex);
