#pragma once

#include <QByteArray>
#include <QtGlobal>

// What a piece of dd's standard error says about a running copy. dd writes
// its report on the information signal and when it ends:
//   N+M records in / N+M records out / B bytes transferred in S secs (R bytes/sec)
struct DDStatistics
{
    bool usable = false;
    qint64 bytesCopied = 0;
    qint64 bytesPerSecond = 0;
};

// Reads the first report of the piece. A piece without "bytes transferred",
// or whose numbers cannot be read, is not usable.
DDStatistics ReadDDStatistics(const QByteArray &piece);
