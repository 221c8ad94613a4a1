#include "drive_entry.h"

namespace {

const QString readOnlyMarkText = QStringLiteral(" READ ONLY");

// The figure after a size key: spaces removed, cut before the byte count in
// parentheses. A line without "(" (e.g. a wrapped one) gives no usable size.
QString sizeAfterKey(const QString &line, const QString &key)
{
    QString rest = line.mid(line.indexOf(key) + key.size());
    rest.remove(QLatin1Char(' '));
    const qsizetype paren = rest.indexOf(QLatin1Char('('));
    return paren < 0 ? QString() : rest.left(paren);
}

bool dropsAsVirtual(const QString &line)
{
    // The utility's own "Virtual:" property does not count, whatever its value;
    // a mention at the very start of a line does not count either.
    return line.indexOf(QLatin1String("Virtual")) >= 2
        && !line.contains(QLatin1String("Virtual:"));
}

bool saysRemovable(const QString &line)
{
    static const QLatin1String removableKey("Removable Media:");
    static const QLatin1String ejectableKey("Ejectable:");
    if (const qsizetype at = line.indexOf(removableKey); at >= 0) {
        const QString value = line.mid(at + removableKey.size()).trimmed();
        return value == QLatin1String("Removable") || value == QLatin1String("Yes");
    }
    if (const qsizetype at = line.indexOf(ejectableKey); at >= 0)
        return line.mid(at + ejectableKey.size()).trimmed() == QLatin1String("Yes");
    return false;
}

void removeFirst(QString &text, QLatin1String what)
{
    const qsizetype at = text.indexOf(what, 0, Qt::CaseInsensitive);
    if (at >= 0)
        text.remove(at, what.size());
}

} // namespace

QStringList listedDevicePaths(const QStringList &listLines)
{
    // Each disk has one header line starting with its device path; partition
    // lines carry no "/dev/".
    QStringList paths;
    for (const QString &line : listLines) {
        if (!line.contains(QLatin1String("/dev/"))
            || line.contains(QLatin1String("virtual"))
            || line.contains(QLatin1String("disk image")))
            continue;
        const qsizetype space = line.indexOf(QLatin1Char(' '));
        paths.append(space < 0 ? line : line.left(space));
    }
    return paths;
}

DiskDetails readDiskDetails(const QStringList &infoLines)
{
    DiskDetails details;
    // The first rule that matches a line handles it; the order matters, e.g. a
    // name line mentioning "Virtual" drops the disk and sets no name.
    for (const QString &line : infoLines) {
        // Read apart from the rules below, so that their order stays as it is.
        details.saysRemovable |= saysRemovable(line);
        if (line.contains(QLatin1String("Removable Media:"))
            && (line.contains(QLatin1String("No")) || line.contains(QLatin1String("Fixed"))))
            details.drop = true;
        else if (line.contains(QLatin1String("Ejectable:")) && line.contains(QLatin1String("No")))
            details.drop = true;
        else if (dropsAsVirtual(line))
            details.drop = true;
        else if (line.contains(QLatin1String("Total Size:")))
            details.sizeText = sizeAfterKey(line, QStringLiteral("Total Size:"));
        else if (line.contains(QLatin1String("Disk Size:")))
            details.sizeText = sizeAfterKey(line, QStringLiteral("Disk Size:"));
        else if (line.contains(QLatin1String("Read-Only Media:")) && line.contains(QLatin1String("Yes")))
            details.readOnlyMark = readOnlyMarkText;
        else if (line.contains(QLatin1String("Device / Media Name:")))
            details.name = cleanMediaName(line);
    }
    return details;
}

bool qualifiesForListing(const DiskDetails &details)
{
    return details.saysRemovable && !details.drop;
}

QString cleanMediaName(const QString &nameLine)
{
    QString name = nameLine;
    removeFirst(name, QLatin1String("Device / Media Name:"));
    // One pass turns three spaces into two, hence the loop. The indentation
    // and the gap after the key end up as the one leading space.
    while (name.contains(QLatin1String("  ")))
        name.replace(QLatin1String("  "), QLatin1String(" "));
    // "APPLE SD Card Reader Media" becomes " SD Card".
    removeFirst(name, QLatin1String("APPLE "));
    removeFirst(name, QLatin1String(" Reader"));
    removeFirst(name, QLatin1String(" Media"));
    return name;
}

QString driveEntry(const QString &devicePath, const DiskDetails &details)
{
    return devicePath + QLatin1String(" (") + details.sizeText + details.name
        + details.readOnlyMark + QLatin1Char(')');
}

QString entryDevicePath(const QString &entry)
{
    const qsizetype space = entry.indexOf(QLatin1Char(' '));
    return space < 0 ? entry : entry.left(space);
}

bool entryIsReadOnly(const QString &entry)
{
    return entry.contains(readOnlyMarkText);
}

QString entrySizeText(const QString &entry)
{
    const qsizetype open = entry.indexOf(QLatin1String(" ("));
    if (open < 0)
        return {};
    const qsizetype start = open + 2;
    const qsizetype space = entry.indexOf(QLatin1Char(' '), start);
    return space < 0 ? QString() : entry.mid(start, space - start);
}

SelectionState selectionState(const QStringList &entries, int selectedIndex)
{
    SelectionState state;
    state.selected = selectedIndex >= 0 && selectedIndex < entries.size();
    state.writable = state.selected && !entryIsReadOnly(entries.at(selectedIndex));
    return state;
}
