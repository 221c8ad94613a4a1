/*
 * Builds paths to kernel and udev files under a chosen root directory, so the same code can read
 * the live system or a copied tree. devicePath ignores the root and always gives a "/dev/" path.
 * The read helpers return empty results for files that cannot be opened rather than failing.
 */
#include "sys_root.h"

#include <QDir>
#include <QFile>

SysRoot::SysRoot(QString root)
    : m_root(std::move(root))
{
}

QString SysRoot::under(const QString &relative) const
{
    return QDir(m_root).filePath(relative);
}

QString SysRoot::blockDir() const
{
    return under(QStringLiteral("sys/block"));
}

QString SysRoot::btrfsDir() const
{
    return under(QStringLiteral("sys/fs/btrfs"));
}

QString SysRoot::mountInfoPath() const
{
    return under(QStringLiteral("proc/self/mountinfo"));
}

QString SysRoot::swapsPath() const
{
    return under(QStringLiteral("proc/swaps"));
}

QString SysRoot::udevRecordPath(const QString &majorMinor) const
{
    return under(QStringLiteral("run/udev/data/b") + majorMinor);
}

QString SysRoot::devicePath(const QString &name)
{
    return QStringLiteral("/dev/") + name;
}

QByteArray SysRoot::readBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString SysRoot::readText(const QString &path)
{
    // Trimming drops the newline that sysfs files end with.
    return QString::fromUtf8(readBytes(path)).trimmed();
}
