/*
 * Serves cards simulated by files in a folder, in place of real disks. disks() scans dev/ and
 * refuses unfit entries through cardRefusal, with a note for each. It describes the rest from
 * their size and optional .conf through parseCardSettings and describeCard, then adds their
 * content. Eject moves a card's files into ejected/, erase runs eraseToFat32 on the card file, and
 * unmount only reports success.
 */
#include "simulated_cards.h"

#include "card_content.h"
#include "erase_commands.h"
#include "fat32_eraser.h"
#include "probe_output.h"
#include "sys_root.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <sys/stat.h>

CardSettings parseCardSettings(const QByteArray &conf)
{
    const QHash<QString, QString> values = parseKeyValueLines(conf);
    CardSettings settings;
    // Values match in any case. A missing key, or a value other than yes/true/1 or no/false/0,
    // leaves the default in place, so "read-only=maybe" keeps the card writable.
    const auto flag = [&](const char *key, bool &into) {
        const QString value = values.value(QLatin1String(key)).toLower();
        if (value == QLatin1String("yes") || value == QLatin1String("true") || value == QLatin1String("1"))
            into = true;
        else if (value == QLatin1String("no") || value == QLatin1String("false") || value == QLatin1String("0"))
            into = false;
    };
    // The name is replaced whenever the key is present, even with an empty value.
    if (values.contains(QStringLiteral("media-name")))
        settings.mediaName = values.value(QStringLiteral("media-name"));
    flag("read-only", settings.readOnly);
    flag("removable", settings.removable);
    flag("ejectable", settings.ejectable);
    flag("virtual", settings.isVirtual);
    flag("disk-image", settings.diskImage);
    return settings;
}

DiskDescription describeCard(const QString &name, const QString &filePath, qint64 sizeBytes,
                             const CardSettings &settings)
{
    DiskDescription d;
    d.identifier = name;
    d.devicePath = filePath;
    d.mediaName = settings.mediaName;
    d.protocol = settings.diskImage ? QStringLiteral("Disk Image") : QStringLiteral("Simulated");
    d.sizeBytes = sizeBytes;
    d.isVirtual = settings.isVirtual;
    d.diskImage = settings.diskImage;
    // A virtual card counts as internal even when removable: virtual=yes with the default
    // removable=yes gives internal and removable both true.
    d.internal = !settings.removable || settings.isVirtual;
    // Disk images are never removable media, as with real loop devices.
    d.removable = settings.removable && !settings.diskImage;
    d.ejectable = settings.ejectable;
    d.readOnly = settings.readOnly;
    return d;
}

// Stored absolute and cleaned, so the dev, ejected and .conf paths built from it don't depend on
// the working directory.
SimulatedCards::SimulatedCards(const QString &folder)
    : m_folder(QDir::cleanPath(QFileInfo(folder).absoluteFilePath()))
{
}

QString SimulatedCards::confPath(const QString &name) const
{
    return QDir(m_folder).filePath(name + QStringLiteral(".conf"));
}

CardSettings SimulatedCards::settingsOf(const QString &name) const
{
    // A missing or unreadable .conf reads as empty and gives the default settings.
    return parseCardSettings(SysRoot::readBytes(confPath(name)));
}

namespace {

bool unfitForADevicePath(const QString &text)
{
    return std::any_of(text.cbegin(), text.cend(), [](QChar c) {
        // Invisible format characters are refused as well as blanks and control characters.
        return c.isSpace() || c.category() == QChar::Other_Control || c.category() == QChar::Other_Format;
    });
}

} // namespace

std::optional<QString> cardRefusal(const QString &folder, const QString &name)
{
    const QString path = QDir(folder).filePath(QStringLiteral("dev/") + name);
    if (unfitForADevicePath(path))
        return QStringLiteral("its path holds a blank or control character");
    struct stat st{};
    // lstat does not follow links, so a link is seen here as a link rather than as its target.
    if (lstat(QFile::encodeName(path).constData(), &st) != 0)
        return QStringLiteral("it cannot be read");
    if (S_ISLNK(st.st_mode))
        return QStringLiteral("it is a link; a card must be a plain file in the folder");
    // Directories, pipes, sockets and device nodes are all refused here.
    if (!S_ISREG(st.st_mode))
        return QStringLiteral("it is not a plain file");
    const QString canonicalDev = QFileInfo(QDir(folder).filePath(QStringLiteral("dev"))).canonicalFilePath();
    // The file's resolved path must be exactly the resolved dev folder plus the name. When dev/
    // cannot be resolved, every entry is refused.
    if (canonicalDev.isEmpty() || QFileInfo(path).canonicalFilePath() != canonicalDev + QLatin1Char('/') + name)
        return QStringLiteral("it lies outside the folder");
    return std::nullopt;
}

QList<DiskDescription> SimulatedCards::disks()
{
    QList<DiskDescription> cards;
    // Notes are cleared first, so they only ever describe the latest scan.
    m_notes.clear();
    const QDir devDir(QDir(m_folder).filePath(QStringLiteral("dev")));
    // System entries are listed too, so sockets and device nodes get a refusal note rather than
    // vanishing. Sorting by name keeps the card order steady.
    const QStringList names = devDir.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot,
                                               QDir::Name);
    for (const QString &name : names) {
        if (const std::optional<QString> refusal = cardRefusal(m_folder, name)) {
            m_notes << QStringLiteral("Left out %1: %2").arg(devDir.filePath(name), *refusal);
            continue;
        }
        const QFileInfo file(devDir.filePath(name));
        // A card's identifier is its file name, and its device path is the file's absolute path.
        DiskDescription card = describeCard(file.fileName(), file.absoluteFilePath(), file.size(),
                                            settingsOf(file.fileName()));
        addCardContent(card);
        cards.append(card);
    }
    return cards;
}

Outcome SimulatedCards::unmountDisk(const DiskDescription &disk)
{
    // Nothing of a card is ever mounted, so unmounting always succeeds.
    return Outcome::done({QStringLiteral("Unmount of all volumes on %1 was successful").arg(disk.identifier)});
}

Outcome SimulatedCards::eject(const DiskDescription &disk)
{
    if (!disk.ejectable)
        return Outcome::failed({}, QStringLiteral("Unable to eject %1: the card refuses to be ejected").arg(disk.identifier));

    const QDir ejectedDir(QDir(m_folder).filePath(QStringLiteral("ejected")));
    if (!ejectedDir.mkpath(QStringLiteral(".")))
        return Outcome::failed({}, QStringLiteral("Unable to eject %1: cannot create %2").arg(disk.identifier, ejectedDir.path()));

    const QString cardTarget = ejectedDir.filePath(disk.identifier);
    // QFile::rename does not overwrite an existing file, hence the removal before it.
    QFile::remove(cardTarget); // a card of the same name ejected before
    if (!QFile::rename(disk.devicePath, cardTarget))
        return Outcome::failed({}, QStringLiteral("Unable to eject %1: cannot move %2").arg(disk.identifier, disk.devicePath));

    const QString confTarget = ejectedDir.filePath(disk.identifier + QStringLiteral(".conf"));
    // A card without a .conf moves alone.
    if (QFile::exists(confPath(disk.identifier))) {
        QFile::remove(confTarget);
        QFile::rename(confPath(disk.identifier), confTarget);
    }
    return Outcome::done({QStringLiteral("Disk %1 ejected").arg(disk.devicePath)});
}

Outcome SimulatedCards::eraseFat32Mbr(const DiskDescription &disk, const QString &volumeName)
{
    const std::optional<QString> label = fatVolumeName(volumeName);
    if (!label)
        return Outcome::failed({}, QStringLiteral("Error: \"%1\" is not a valid FAT32 volume name").arg(volumeName));
    // Both checks come before any progress or write, so a bad name or a protected card leaves the
    // file as it was.
    if (disk.readOnly)
        return Outcome::failed({}, QStringLiteral("Error: %1 is write-protected; nothing was erased").arg(disk.identifier));

    QStringList progress{QStringLiteral("Started erase on %1").arg(disk.identifier), QStringLiteral("Unmounting disk")};
    // The callback given to the eraser returns an empty text for every partition.
    Outcome outcome = eraseToFat32(disk.devicePath, disk.identifier, *label,
                                   [](const TablePartition &) { return QString(); });
    // The two opening lines come before the eraser's own progress, and the closing line is added
    // only on success.
    outcome.progress = progress + outcome.progress;
    if (outcome.ok)
        outcome.progress << QStringLiteral("Finished erase on %1").arg(disk.identifier);
    return outcome;
}
