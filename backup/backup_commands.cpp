/*
 * Turns the save dialog's filter index into a backup format, a drive entry's size text into bytes,
 * and format, device and target into a shell pipeline. The pipeline always starts with dd under
 * sudo reading the raw device; it then writes the file itself or pipes into 7z or zip.
 * backupCommand maps the index through formatFor again, so any index outside 2 to 4 yields the
 * plain dd pipeline.
 */
#include "backup_commands.h"

#include "drive_entry.h"
#include "platform_settings.h"
#include "shell_escape.h"

#include <QLocale>
#include <QRegularExpression>

namespace backup {

namespace {
QString ddPart(const PlatformSettings &settings, const QString &rawDevice)
{
    // sudo -S takes the password on standard input and -k ignores cached credentials; without of=
    // dd writes to standard output.
    return settings.sudoCommand + QStringLiteral(" -Sk ") + settings.dd + QStringLiteral(" bs=4m if=") + rawDevice;
}
// number times unit, truncated to whole bytes; 0 when number is none.
// Plain decimals are worked out digit by digit, so 7.9 GB is exactly
// 7,900,000,000 bytes and not a hair less.
qint64 bytesOf(const QString &number, qint64 unit)
{
    // At most nine integer digits keep the product below qint64's limit, as 999,999,999 GB is
    // about 1e18.
    static const QRegularExpression decimal(QStringLiteral(R"(^\s*(\d{1,9})(?:\.(\d*))?\s*$)"));
    const QRegularExpressionMatch m = decimal.match(number);
    if (m.hasMatch()) {
        qint64 bytes = m.captured(1).toLongLong() * unit;
        qint64 place = unit;
        // Each decimal digit adds its value times a tenth of the previous place: 7.9 with GB gives
        // 7e9 plus 9e8; with MB, digits past the sixth are dropped.
        for (const QChar digit : m.captured(2)) {
            place /= 10;
            if (place == 0)
                break;
            bytes += digit.digitValue() * place;
        }
        return bytes;
    }
    // Other forms go through a C-locale double; negatives, NaN and results at or beyond 9.2e18
    // give 0.
    bool ok = false;
    const double value = QLocale::c().toDouble(number.trimmed(), &ok);
    if (!ok || !(value >= 0) || value * double(unit) >= 9.2e18)
        return 0;
    return qint64(value * double(unit));
}
} // namespace

BackupFormat formatFor(int filterIndex)
{
    switch (filterIndex) {
    case 2: return {2, QStringLiteral(".7z"), true};
    case 3: return {3, QStringLiteral(".zip"), true};
    case 4: return {4, QStringLiteral(".gz"), true};
    case 5: return {5, QStringLiteral(".iso"), false};
    default: return {1, QStringLiteral(".img"), false};
    }
}

std::optional<qint64> deviceSizeFromEntry(const QString &entry)
{
    const QString sizeText = entrySizeText(entry);
    // At least one character besides the two-character unit is needed.
    if (sizeText.size() <= 2)
        return std::nullopt;
    qint64 unit = 0;
    if (sizeText.contains(QLatin1String("GB")))
        unit = 1000000000;
    else if (sizeText.contains(QLatin1String("MB")))
        unit = 1000000;
    else
        return std::nullopt;
    return bytesOf(sizeText.chopped(2), unit);
}

QString withExtension(const QString &path, const QString &extension)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    const qsizetype nameStart = slash + 1;
    // A dot counts only inside the file's own name and after its first character: /a.b/c becomes
    // /a.b/c.7z, and /x/.img becomes /x/.img.7z.
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    if (dot > nameStart)
        return path.left(dot) + extension;
    return path + extension;
}

QString backupCommand(const PlatformSettings &settings, int filterIndex, const QString &rawDevice,
                      const QString &targetFile)
{
    const QString dd = ddPart(settings, rawDevice);
    const QString file = EscapeShellChars(targetFile);
    switch (formatFor(filterIndex).filterIndex) {
    case 2:
        return dd + QStringLiteral(" | ") + EscapeShellChars(settings.sevenZip)
            + QStringLiteral(" a -bd -si -t7z -m0=lzma2 -mx=9 -mmt ") + file;
    case 3:
        // zip reads the data from standard input through the name -.
        return dd + QStringLiteral(" | ") + settings.zip + QLatin1Char(' ') + file + QStringLiteral(" -");
    case 4:
        return dd + QStringLiteral(" | ") + EscapeShellChars(settings.sevenZip) + QStringLiteral(" a -bd -si -tgzip ")
            + file;
    default:
        return dd + QStringLiteral(" of=") + file;
    }
}

QString clipboardText(const QString &commandText)
{
    return QStringLiteral("-c\n") + commandText + QLatin1Char('\n');
}

QString informationTitle()
{
    return QStringLiteral("About Backups and SD-Card Sizes ...");
}

QString informationText()
{
    return QStringLiteral("The backup will be the exact size of the SD-Card you selected.\n\n"
                          "Restoring it to another SD-Card might fail if the size of the new SD-Card is less than "
                          "the original SD-Card.\n\n"
                          "If you select the ZIP, 7z or GZip file format, your IMG file will automatically be "
                          "compressed.\n\n"
                          "Note:\n"
                          "  - A compressed file will not have the .img extension,\n"
                          "  - A ZIP compressed IMG file will be named \"-\" (limitation of zip).");
}

} // namespace backup
