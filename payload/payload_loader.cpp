/*
 * Reads a payload's settings file, plain or sealed, and decides whether the payload gets sealed
 * now or checked against stored digests. readPayload opens the settings and calls SealPayload when
 * they ask for it. Otherwise, for sealed settings, digestsMatch compares the MD5 digests of the
 * picture and the archive with the stored ones.
 */
#include "payload_loader.h"

#include "sealed_settings.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace payload {
namespace {
QByteArray readWhole(const QString &path)
{
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

bool asksForSealing(const IniText &settings)
{
    // Any value that starts with '1' asks for sealing, such as '1' or '10'; a missing key reads as
    // empty and does not.
    return settings.value(QStringLiteral("Application"), QStringLiteral("EncryptMe")).startsWith(QLatin1Char('1'));
}
} // namespace

bool digestsMatch(const IniText &settings, const PayloadFiles &files)
{
    const QString md5 = QStringLiteral("MD5");
    const QString zero = QStringLiteral("0");
    // The fallback '0' can never equal a 32-digit digest, so a missing stored digest counts as a
    // mismatch.
    if (md5OfFile(files.picture) != settings.value(md5, QStringLiteral("image"), zero))
        return false;
    return md5OfFile(files.archive) == settings.value(md5, QStringLiteral("archive"), zero);
}

bool SealPayload(const QString &basePath, const QString &picture, const QString &archive,
                 const QByteArray &keyPhrase)
{
    const QString plainPath = basePath + QStringLiteral("ini");
    if (!QFileInfo(plainPath).isFile())
        return false;
    QFile plainFile(plainPath);
    if (!plainFile.open(QIODevice::ReadOnly))
        return false;
    // The plain file is always read from base path + 'ini', whichever settings file was found.
    IniText settings = readPlainSettings(plainFile.readAll());
    plainFile.close();

    settings.setValue(QStringLiteral("MD5"), QStringLiteral("image"), md5OfFile(picture));
    settings.setValue(QStringLiteral("MD5"), QStringLiteral("archive"), md5OfFile(archive));
    // Dropping EncryptMe stops the sealed settings from asking to be sealed again on the next
    // start.
    settings.removeKey(QStringLiteral("Application"), QStringLiteral("EncryptMe"));

    // The sealed file replaces any earlier one in one step; the plain file
    // goes only once the sealed one is safely written.
    QSaveFile sealedFile(basePath + QStringLiteral("huw"));
    if (!sealedFile.open(QIODevice::WriteOnly))
        return false;
    sealedFile.write(sealSettingsText(keyPhrase, settings.toText()));
    if (!sealedFile.commit())
        return false;
    QFile::remove(plainPath);
    return true;
}

PayloadReading readPayload(const QString &basePath, const PayloadFiles &files, const QByteArray &keyPhrase)
{
    PayloadReading reading;
    const QByteArray bytes = readWhole(files.settings);
    if (files.settingsSealed()) {
        std::optional<IniText> opened = openSealedSettings(keyPhrase, bytes);
        if (!opened) {
            reading.corrupt = true;
            return reading;
        }
        reading.settings = *opened;
    } else {
        reading.settings = readPlainSettings(bytes);
    }

    // This runs for plain and sealed settings alike. On success the digests were just taken from
    // these same files, so no check follows.
    if (asksForSealing(reading.settings)) {
        reading.sealed = SealPayload(basePath, files.picture, files.archive, keyPhrase);
        if (reading.sealed)
            return reading;
        // Nothing was sealed (no plain file to seal, or it could not be
        // written): a sealed payload is still checked.
    }
    // Plain settings are never checked against digests.
    if (files.settingsSealed())
        reading.corrupt = !digestsMatch(reading.settings, files);
    return reading;
}

} // namespace payload
