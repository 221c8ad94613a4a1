#pragma once

#include "disk_description.h"

// Fills in a card file's partition scheme and partitions (type, size, volume
// name) by asking sfdisk and blkid; leaves them empty when the file holds no
// partition table or the tools are missing.
void addCardContent(DiskDescription &card);
