#pragma once

#include <QList>
#include <QString>

// One partition of a whole disk as "list" shows it.
struct PartitionEntry
{
    int number = 0;
    QString identifier;   // "sdb1", "card1s1": never a path
    QString typeName;     // "Windows_FAT_32"; empty when unknown
    QString volumeName;   // file system label; empty when none or unknown
    qint64 sizeBytes = 0;
};

// Everything "list" and "info" say about one whole disk, whatever backend found it.
struct DiskDescription
{
    QString identifier;   // "sdb", "card1"
    QString devicePath;   // "/dev/sdb", "/tmp/sim/dev/card1"
    QString mediaName;
    QString protocol;     // "USB", "SD", "PCI-Express", "Disk Image", "Virtual", ...
    QString scheme;       // "FDisk_partition_scheme", "GUID_partition_scheme"; empty when unknown
    qint64 sizeBytes = 0;
    bool internal = true;
    bool removable = false;
    bool ejectable = false;
    bool readOnly = false;
    bool isVirtual = false;
    bool diskImage = false;
    // Holds a file system the running system lives on (or its swap): never
    // offered as removable, and every destructive command refuses it.
    bool holdsSystem = false;
    QList<PartitionEntry> partitions;
};
