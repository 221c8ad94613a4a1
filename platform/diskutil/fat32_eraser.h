#pragma once

#include "disk_backend.h"
#include "probe_output.h"

#include <QString>

#include <functional>

// Erases a disk or card file into one FAT32 partition in an MBR: writes the
// table with sfdisk, reads it back, then makes the file system with mkfs.fat.
// nodeFor is asked, once the table is written, for the node of the new
// partition; given an empty text the file system is made inside target.
Outcome eraseToFat32(const QString &target, const QString &identifier, const QString &volumeName,
                     const std::function<QString(const TablePartition &)> &nodeFor);
