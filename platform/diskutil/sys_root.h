#pragma once

#include <QString>

// Where the disk describer reads the kernel's view of the machine: "/" on a
// real system, a recorded copy of the few files it needs in tests. Device
// paths printed for disks stay "/dev/NAME" whatever the root is.
class SysRoot
{
public:
    explicit SysRoot(QString root = QStringLiteral("/"));

    QString blockDir() const;          // sys/block
    QString btrfsDir() const;          // sys/fs/btrfs
    QString mountInfoPath() const;     // proc/self/mountinfo
    QString swapsPath() const;         // proc/swaps
    QString udevRecordPath(const QString &majorMinor) const; // run/udev/data/bMAJ:MIN

    static QString devicePath(const QString &name);

    // A small sysfs-style file, trimmed; empty when missing.
    static QString readText(const QString &path);
    // A whole small file; empty when missing.
    static QByteArray readBytes(const QString &path);

private:
    QString under(const QString &relative) const;
    QString m_root;
};
