#pragma once

#include <QString>
#include <QVariantMap>

// udisks2 over the system bus, the way desktop disk tools change removable
// drives: polkit lets the active desktop user do it without root.
class UDisksClient
{
public:
    enum class Result { Done, Absent, NotAuthorized, Failed };

    struct Reply
    {
        Result result = Result::Absent;
        QString error;   // udisks2's own message when it failed

        bool done() const { return result == Result::Done; }
    };

    // Whether udisks2 runs and knows the block device ("sdb", "sdb1", "loop3").
    bool knows(const QString &blockName) const;

    // Unmounts the file system on a block device (a partition, usually).
    Reply unmount(const QString &blockName) const;
    // A fresh MBR holding one partition of type 0x0c over the whole disk,
    // formatted FAT32 with the label (before udisks2 2.10: FAT32 from 512 MB up).
    Reply formatFat32Mbr(const QString &diskName, const QString &label) const;
    // Powers the drive off; a loop device is detached instead.
    Reply powerOff(const QString &diskName) const;

    static QString blockPath(const QString &blockName);

private:
    Reply call(const QString &path, const QString &interface, const QString &method, const QVariantList &arguments,
               int timeoutMs, QVariant *firstResult = nullptr) const;
    QVariant property(const QString &path, const QString &interface, const QString &name) const;
};
