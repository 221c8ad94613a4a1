/*
 * Parses the kernel's mount and swap listings into MountEntry and SwapEntry lists, then answers
 * two questions about them: which mount holds a given path, and whether a mount point is a
 * desktop's removable-media place. Both parsers take raw file contents and skip lines they cannot
 * read. They undo the kernel's octal escapes through unescapeOctal, so paths compare equal to
 * ordinary ones.
 */
#include "mount_table.h"

#include <QDir>
#include <QRegularExpression>
#include <QStringList>

namespace {

// mountinfo and swaps write blanks, tabs, newlines and backslashes as "\ooo".
QString unescapeOctal(const QString &field)
{
    // Works on UTF-8 bytes and decodes only at the end, so escaped bytes rejoin the characters
    // around them; "a\040b" gives "a b". A backslash not followed by three octal digits is copied
    // as it is.
    QByteArray out;
    const QByteArray raw = field.toUtf8();
    for (qsizetype i = 0; i < raw.size(); ++i) {
        bool ok = false;
        if (raw[i] == '\\' && i + 3 < raw.size()) {
            const int value = raw.mid(i + 1, 3).toInt(&ok, 8);
            if (ok) {
                out.append(char(value));
                i += 3;
                continue;
            }
        }
        out.append(raw[i]);
    }
    return QString::fromUtf8(out);
}

} // namespace

QList<MountEntry> parseMountInfo(const QByteArray &text)
{
    QList<MountEntry> mounts;
    for (const QByteArray &rawLine : text.split('\n')) {
        // Real blanks inside paths arrive escaped, so splitting on single blanks never cuts a path
        // in two.
        const QStringList fields = QString::fromUtf8(rawLine).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        // ID PARENT MAJ:MIN ROOT MOUNTPOINT OPTIONS [OPTIONAL...] - FSTYPE SOURCE SUPEROPTIONS
        const qsizetype separator = fields.indexOf(QStringLiteral("-"), 6);
        // The number of optional fields varies, so the file system type and source are found
        // relative to the "-" separator, searched from field 6 on; a line too short to hold both
        // is skipped.
        if (fields.size() < 6 || separator < 0 || separator + 2 >= fields.size())
            continue;
        mounts.append({fields[2], unescapeOctal(fields[4]), unescapeOctal(fields[separator + 2]),
                       unescapeOctal(fields[separator + 1])});
    }
    return mounts;
}

QList<SwapEntry> parseSwaps(const QByteArray &text)
{
    QList<SwapEntry> swaps;
    const QList<QByteArray> lines = text.split('\n');
    for (qsizetype i = 1; i < lines.size(); ++i) { // the first line is the column heading
        const QStringList fields = QString::fromUtf8(lines[i]).split(QRegularExpression(QStringLiteral("\\s+")),
                                                                     Qt::SkipEmptyParts);
        // Only the path and type columns are read; a type of "file" marks a swap file, and any
        // other type marks a device.
        if (fields.size() >= 2)
            swaps.append({unescapeOctal(fields[0]), fields[1] == QLatin1String("file")});
    }
    return swaps;
}

const MountEntry *mountHolding(const QList<MountEntry> &mounts, const QString &path)
{
    const MountEntry *best = nullptr;
    for (const MountEntry &mount : mounts) {
        const QString prefix = mount.mountPoint.endsWith(QLatin1Char('/')) ? mount.mountPoint
                                                                           : mount.mountPoint + QLatin1Char('/');
        const bool holds = path == mount.mountPoint || path.startsWith(prefix);
        // The longest mount point wins, so for "/home/ada/x" a "/home" mount beats "/". The
        // trailing '/' in prefix keeps "/home" from holding "/homework". On equal length the later
        // entry in the list wins.
        if (holds && (!best || mount.mountPoint.size() >= best->mountPoint.size()))
            best = &mount;
    }
    return best;
}

bool isRemovableMediaPlace(const QString &mountPoint)
{
    const QString clean = QDir::cleanPath(mountPoint);
    for (const QLatin1String place : {QLatin1String("/media/"), QLatin1String("/run/media/")}) {
        if (clean.startsWith(place) && clean.size() > place.size())
            return true;
    }
    return false;
}
