#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

// The command lines of an erase into one FAT32 partition in an MBR, composed
// here and run elsewhere.

// sfdisk's input: an MBR (dos label) with one partition of type 0x0c (FAT32
// LBA) from the first aligned sector to the end of the disk.
QByteArray singleFat32PartitionScript();

// sfdisk's arguments to write that table onto a disk or a card file, wiping
// old file-system signatures as it goes.
QStringList writePartitionTableArguments(const QString &target);

// sfdisk's arguments to read the table back as JSON.
QStringList readPartitionTableArguments(const QString &target);

// mkfs.fat's arguments for a FAT32 file system named volumeName.
// On a partition node: just the node. Inside a whole disk or card file: at
// a sector offset and with the partition's size, since there is no node.
QStringList formatFat32Arguments(const QString &volumeName, const QString &partitionNode);
QStringList formatFat32InsideArguments(const QString &volumeName, const QString &wholeTarget,
                                       qint64 startSector, qint64 sizeSectors);

// The node of partition n of a whole disk: "/dev/sdb" -> "/dev/sdb1",
// "/dev/mmcblk0" and "/dev/loop3" -> "...p1".
QString partitionNodePath(const QString &devicePath, int number);

// The FAT volume name as written: upper case, at most 11 characters.
// Nothing when it cannot be a FAT label.
std::optional<QString> fatVolumeName(const QString &requested);
