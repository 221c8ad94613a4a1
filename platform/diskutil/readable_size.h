#pragma once

#include <QString>

// Sizes the way the macOS disk utility prints them: decimal units in steps of
// 1000, one decimal ("67.1 MB"); plain bytes below 1000 ("512 B").
QString readableSize(qint64 bytes);

// The value of an "info" size line:
// "67.1 MB (67108864 Bytes) (exactly 131072 512-Byte-Units)". The "exactly"
// part is left out when the size is not a whole number of 512-byte units.
QString sizeLineValue(qint64 bytes);
