#pragma once

#include "disk_description.h"

#include <QList>
#include <QString>

// The description in a disk's "list" header: "external, physical",
// "internal, virtual", "disk image".
QString headerDescription(const DiskDescription &disk);

// One row of a "list" partition table, in the macOS disk utility's columns.
// sizeMark is ' ' for partitions, '*' for a physical whole disk, '+' otherwise.
QString partitionRow(const QString &index, const QString &type, const QString &name,
                     QChar sizeMark, const QString &size, const QString &identifier);

// The whole output of "list": per disk a header line that starts with the
// device path, then its partition table. Only header lines hold "/dev/".
QString listingText(const QList<DiskDescription> &disks);

// The whole output of "info": one property per line, label then value.
QString infoText(const DiskDescription &disk);
