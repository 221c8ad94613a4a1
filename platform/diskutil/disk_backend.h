#pragma once

#include "disk_description.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// What a command did: progress lines for standard output, or why it failed.
struct Outcome
{
    bool ok = true;
    QStringList progress;
    QString error;
    bool notPermitted = false;  // the account lacks the rights; see notPermittedStatus

    static Outcome done(QStringList progress = {}) { return {true, std::move(progress), {}, false}; }
    static Outcome failed(QStringList progress, QString error)
    {
        return {false, std::move(progress), std::move(error), false};
    }
    static Outcome refusedRights(QStringList progress, QString error)
    {
        return {false, std::move(progress), std::move(error), true};
    }
};

// The exit status of a command the account has no rights for (as EACCES),
// so that the program can say so instead of a plain failure.
constexpr int notPermittedStatus = 13;

// Where disks come from and where commands act: the machine's own disks, or
// simulated cards in a folder.
class DiskBackend
{
public:
    virtual ~DiskBackend() = default;

    virtual QList<DiskDescription> disks() = 0;
    virtual Outcome unmountDisk(const DiskDescription &disk) = 0;
    virtual Outcome eject(const DiskDescription &disk) = 0;
    virtual Outcome eraseFat32Mbr(const DiskDescription &disk, const QString &volumeName) = 0;

    // What the last disks() left out and why, for standard error.
    virtual QStringList notes() const { return {}; }

    // The listed disk that a command-line disk names, by device path
    // ("/dev/sdb"), identifier ("sdb") or a path to the same place.
    std::optional<DiskDescription> find(const QString &device);
};
