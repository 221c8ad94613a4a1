#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// One run of the disk utility's "list" or "info", reduced to what the
// listing may trust: the output of a run that ended by itself, in time,
// with status 0. Anything else is a doubt, and a doubt never lists a disk.
namespace disks {

struct DiskQueryResult
{
    enum class Kind { Answered, NotStarted, Failed, TimedOut };
    Kind kind = Kind::NotStarted;
    QString output;

    bool answered() const { return kind == Kind::Answered; }
};

constexpr int diskQueryLimitMs = 15000;

// whileWaiting, when given, is called every few milliseconds while the
// utility runs (the window repaints meanwhile).
DiskQueryResult runDiskQuery(const QString &program, const QStringList &arguments, int limitMs = diskQueryLimitMs,
                             const std::function<void()> &whileWaiting = {});

} // namespace disks
