/*
 * Builds the shell command texts of a restore and reads the figures it needs before starting.
 * Archives are recognised by extension only. The device size is parsed from the disk utility's
 * text, byte counts are grouped with commas, and the oversize warning is composed. A restore
 * command chains sudo, optionally 7-Zip extracting to standard output, and dd writing to the raw
 * device. Image paths, archive paths, entry names and the 7-Zip program go through
 * EscapeShellChars. The sudo and dd programs and the device text are inserted unchanged.
 */
#include "restore_commands.h"

#include "platform_settings.h"
#include "shell_escape.h"

#include <QFileInfo>

namespace restore {

namespace {
QString upperExtension(const QString &path)
{
    // Everything from the last dot on, upper-cased: "a.img.gz" gives ".GZ", and a name with no dot
    // gives an empty string. A dot only in a folder, as in "/x.y/image", gives ".Y/IMAGE", which
    // matches no archive type.
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : path.mid(dot).toUpper();
}

QString utility(const PlatformSettings &settings)
{
    const QString &program = settings.diskutilCommand;
    // Wraps the disk utility in double quotes only when it contains a blank. No other escaping is
    // done.
    return program.contains(QLatin1Char(' ')) ? QLatin1Char('"') + program + QLatin1Char('"') : program;
}

QString ddPart(const PlatformSettings &settings, const QString &rawDevice)
{
    // Per dd's standard options, bs=4m writes in 4 MiB blocks and conv=sync pads a short last
    // input block with zeros. No if= is given here: the plain command appends it, and in the
    // archive pipeline dd reads the 7-Zip output from standard input.
    return settings.dd + QStringLiteral(" bs=4m of=") + rawDevice + QStringLiteral(" conv=sync");
}
} // namespace

bool isArchive(const QString &path)
{
    return !sevenZipTypeSwitch(path).isEmpty();
}

QString sevenZipTypeSwitch(const QString &path)
{
    const QString ext = upperExtension(path);
    if (ext == QLatin1String(".7Z"))
        return QStringLiteral("-t7z ");
    if (ext == QLatin1String(".ZIP"))
        return QStringLiteral("-tzip ");
    if (ext == QLatin1String(".GZIP") || ext == QLatin1String(".GZ"))
        return QStringLiteral("-tgzip ");
    return {};
}

std::optional<qint64> deviceSizeFromInfo(const QString &infoText)
{
    // Example: "Total Size: 15.9 GB (15931539456 Bytes)" yields 15931539456. "Disk Size" is
    // searched only when "Total Size" is absent.
    qsizetype at = infoText.indexOf(QStringLiteral("Total Size"));
    if (at < 0)
        at = infoText.indexOf(QStringLiteral("Disk Size"));
    if (at < 0)
        return std::nullopt;
    // Only the first 100 characters from the label are searched, so both " (" and " Bytes)" must
    // lie within that span. A " Bytes)" found before the opening parenthesis fails the check
    // below.
    const QString window = infoText.mid(at, 100);
    const qsizetype open = window.indexOf(QStringLiteral(" ("));
    const qsizetype close = window.indexOf(QStringLiteral(" Bytes)"));
    if (open < 0 || close < open + 2)
        return std::nullopt;
    bool ok = false;
    // Blanks around the number are trimmed, but any other character, such as a comma, makes
    // toLongLong fail, and the result is no value.
    const qint64 bytes = window.mid(open + 2, close - open - 2).trimmed().toLongLong(&ok);
    if (!ok || bytes <= 0)
        return std::nullopt;
    return bytes;
}

QString groupedBytes(qint64 bytes)
{
    QString digits = QString::number(bytes < 0 ? -bytes : bytes);
    // Commas are inserted right to left, every three digits: for "1234567" at index 4, then 1,
    // giving "1,234,567". The loop stops before index 0, so no comma ever leads. The sign is
    // removed first and put back at the end.
    for (qsizetype at = digits.size() - 3; at > 0; at -= 3)
        digits.insert(at, QLatin1Char(','));
    return bytes < 0 ? QLatin1Char('-') + digits : digits;
}

QString sizeWarningText(qint64 imageBytes, qint64 deviceBytes)
{
    return QStringLiteral("The file you selected is possibly too large for the Storage Device you selected.\n\n"
                          "IMG File size  :")
        + groupedBytes(imageBytes) + QStringLiteral(" bytes") + QLatin1Char('\n')
        + QStringLiteral("Storage device size :") + groupedBytes(deviceBytes) + QStringLiteral(" bytes")
        + QStringLiteral("\n\n") + QStringLiteral("Do you want to continue?");
}

QString archiveListingCommand(const PlatformSettings &settings, const QString &archivePath)
{
    // 7-Zip's "l -slt" lists the archive with each entry's properties on separate lines.
    return EscapeShellChars(settings.sevenZip) + QStringLiteral(" l -slt ") + EscapeShellChars(archivePath);
}

QString unmountCommand(const PlatformSettings &settings, const QString &devicePath)
{
    return utility(settings) + QStringLiteral(" unmountDisk ") + devicePath;
}

QString plainRestoreCommand(const PlatformSettings &settings, const QString &imagePath, const QString &rawDevice)
{
    // sudo -S reads the password from standard input, and -k ignores previously cached
    // credentials. The image path goes last as dd's if= operand.
    return settings.sudoCommand + QStringLiteral(" -Sk ") + ddPart(settings, rawDevice) + QStringLiteral(" if=")
        + EscapeShellChars(imagePath);
}

QString archiveRestoreCommand(const PlatformSettings &settings, const QString &archivePath,
                              const QString &entryName, const QString &rawDevice)
{
    // "-" names the only stream of a GZip file: 7-Zip then extracts it all.
    // Another name that starts like a switch or a list file comes after
    // "--", so an archive cannot smuggle options into 7-Zip.
    QString entryArgument;
    if (entryName != QLatin1String("-")) {
        entryArgument = EscapeShellChars(entryName);
        if (entryName.startsWith(QLatin1Char('-')) || entryName.startsWith(QLatin1Char('@')))
            entryArgument.prepend(QStringLiteral("-- "));
    }
    // The first "sudo -S echo" takes the password from standard input. The later sudo calls for
    // 7-Zip and dd carry no -S. "e -so" extracts to standard output, which the pipe feeds to dd.
    // For "-", entryArgument stays empty, so nothing follows the archive path but blanks.
    return settings.sudoCommand + QStringLiteral(" -S echo && ") + settings.sudoCommand + QLatin1Char(' ')
        + EscapeShellChars(settings.sevenZip) + QStringLiteral(" e -so ") + sevenZipTypeSwitch(archivePath)
        + EscapeShellChars(archivePath) + QLatin1Char(' ') + entryArgument + QStringLiteral(" | ")
        + settings.sudoCommand + QLatin1Char(' ') + ddPart(settings, rawDevice);
}

} // namespace restore
