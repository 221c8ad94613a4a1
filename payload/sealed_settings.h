#pragma once

#include "ini_text.h"

#include <QByteArray>

#include <optional>

namespace payload {

// The sealed settings file: one line of Base64 and a line feed. The Base64
// holds the settings text encrypted by BlowfishEncryptText.
QByteArray sealSettingsText(const QByteArray &keyPhrase, const QString &text);

// The settings from a sealed file's bytes, or nothing when they cannot be
// decoded into an INI text: no cipher bytes, not whole blocks, a length
// beyond the decrypted bytes, text that is not UTF-8 or holds control
// characters, or lines that are no INI lines.
std::optional<IniText> openSealedSettings(const QByteArray &keyPhrase, const QByteArray &fileBytes);

// The settings of a plain file; a byte-order mark is ignored.
IniText readPlainSettings(const QByteArray &fileBytes);

} // namespace payload
