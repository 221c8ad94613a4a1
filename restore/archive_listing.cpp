/*
 * Reduces a 7-Zip listing to "path | size" candidate lines, converts them to and from the picker's
 * "path  (size bytes)" text, filters them, and splits one into a name and a size. The " | "
 * separator is the shared format: isNestedArchive also matches file endings against it.
 */
#include "archive_listing.h"

namespace restore {

namespace {
const QString separator = QStringLiteral(" | ");

bool isNestedArchive(const QString &candidate)
{
    // Each ending includes the separator, so it only matches at the end of a path: "a.zip | 10" is
    // nested, but "a.zip.img | 10" is not.
    static const QStringList archiveEndings = {
        QStringLiteral(".ZIP | "), QStringLiteral(".GZIP | "), QStringLiteral(".7Z | "),
        QStringLiteral(".7ZIP | "), QStringLiteral(".TAR | "), QStringLiteral(".TGZ | "),
        QStringLiteral(".RAR | "), QStringLiteral(".LHA | "), QStringLiteral(".GZ | ")};
    const QString upper = candidate.toUpper();
    for (const QString &ending : archiveEndings)
        if (upper.contains(ending))
            return true;
    return false;
}
} // namespace

QStringList candidateLines(const QString &listing)
{
    static const QString hyphens = QStringLiteral("----------");
    const qsizetype header = listing.indexOf(hyphens);
    // Without the hyphens this is no listing; what is left holds no entries
    // anyway once the Path and Size lines are picked.
    const QString body = header < 0 ? listing.mid(hyphens.size()) : listing.mid(header + hyphens.size());

    QStringList kept;
    for (const QString &rawLine : body.split(QLatin1Char('\n'))) {
        QString line = rawLine;
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (line.startsWith(QStringLiteral("Path = ")) || line.startsWith(QStringLiteral("Size = ")))
            kept << line;
    }
    QString joined = kept.join(QLatin1Char('\n'));
    joined.remove(QStringLiteral("Path = "));
    // A Size line that follows a Path line joins onto it, so "Path = a.img" and "Size = 1024"
    // become "a.img | 1024".
    joined.replace(QStringLiteral("\nSize = "), separator);
    return joined.isEmpty() ? QStringList() : joined.split(QLatin1Char('\n'));
}

QString pickerItem(const QString &candidate)
{
    QString item = candidate;
    const qsizetype at = item.indexOf(separator);
    if (at >= 0)
        item.replace(at, separator.size(), QStringLiteral("  ("));
    return item + QStringLiteral(" bytes)");
}

QString candidateFromPickerItem(const QString &item)
{
    QString candidate = item;
    const qsizetype open = candidate.indexOf(QStringLiteral("  ("));
    // This undoes pickerItem. 3 is the length of "  (" and 7 is the length of " bytes)".
    if (open >= 0)
        candidate.replace(open, 3, separator);
    const qsizetype bytes = candidate.indexOf(QStringLiteral(" bytes)"));
    if (bytes >= 0)
        candidate.remove(bytes, 7);
    return candidate;
}

QStringList restorableCandidates(const QStringList &candidates)
{
    QStringList left;
    for (const QString &candidate : candidates)
        if (!isNestedArchive(candidate))
            left << candidate;
    // When one entry or none is left, it is returned whatever its ending; the .img filter only
    // narrows a choice among several.
    if (left.size() <= 1)
        return left;
    QStringList images;
    for (const QString &candidate : left)
        if (candidate.toUpper().contains(QStringLiteral(".IMG | ")) || candidate == QLatin1String("- | "))
            images << candidate;
    return images;
}

ArchiveEntry splitCandidate(const QString &candidate)
{
    ArchiveEntry entry;
    const qsizetype at = candidate.indexOf(separator);
    entry.name = (at < 0 ? candidate : candidate.left(at)).trimmed();
    entry.sizeText = at < 0 ? QString() : candidate.mid(at + separator.size()).trimmed();
    bool ok = false;
    entry.size = entry.sizeText.toLongLong(&ok);
    // An empty, negative or non-numeric size leaves sizeIsNumber false.
    entry.sizeIsNumber = ok && entry.size >= 0;
    return entry;
}

} // namespace restore
