/*
 * Turns settings text into the sealed file format and back: UTF-8, length-framed Blowfish, then
 * Base64 on one line. Opening rejects anything that does not decrypt to strictly valid UTF-8 text
 * forming a well-formed INI.
 */
#include "sealed_settings.h"

#include "blowfish_text.h"

#include <QStringDecoder>

namespace payload {
namespace {
std::optional<QString> strictUtf8(const QByteArray &bytes)
{
    // hasError reports any invalid sequence, unlike fromUtf8, which substitutes replacement
    // characters.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

bool holdsOnlyTextCharacters(const QString &text)
{
    for (QChar c : text) {
        const char16_t u = c.unicode();
        // Line feed, carriage return and tab are allowed; any other C0 control or DEL rejects the
        // file.
        if ((u < 0x20 && u != u'\n' && u != u'\r' && u != u'\t') || u == 0x7f)
            return false;
    }
    return true;
}
} // namespace

QByteArray sealSettingsText(const QByteArray &keyPhrase, const QString &text)
{
    return BlowfishEncryptText(keyPhrase, text.toUtf8()).toBase64() + '\n';
}

std::optional<IniText> openSealedSettings(const QByteArray &keyPhrase, const QByteArray &fileBytes)
{
    // Characters outside the Base64 alphabet (the line feed, blanks) are skipped.
    const QByteArray cipher = QByteArray::fromBase64(fileBytes);
    const std::optional<QByteArray> plain = BlowfishDecryptText(keyPhrase, cipher);
    if (!plain)
        return std::nullopt;
    const std::optional<QString> text = strictUtf8(*plain);
    if (!text || !holdsOnlyTextCharacters(*text))
        return std::nullopt;
    IniText ini = IniText::parse(*text);
    if (!ini.isWellFormed())
        return std::nullopt;
    return ini;
}

IniText readPlainSettings(const QByteArray &fileBytes)
{
    // Plain files are decoded leniently and are not checked for form.
    return IniText::parse(QString::fromUtf8(fileBytes));
}

} // namespace payload
