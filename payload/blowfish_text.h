#pragma once

#include <QByteArray>

#include <optional>

namespace payload {

// Blowfish in ECB mode, one 8-byte block at a time. Each block is read as two
// 32-bit halves in little-endian byte order (left half from bytes 0..3, right
// half from bytes 4..7) and written back the same way; the key phrase's bytes
// are the key, cut to 56 bytes. The data's size must be a multiple of 8.
QByteArray blowfishEcbEncrypt(const QByteArray &keyPhrase, const QByteArray &plain);
QByteArray blowfishEcbDecrypt(const QByteArray &keyPhrase, const QByteArray &cipher);

// The sealed settings' inner layers: a 32-bit little-endian length, the text,
// zero bytes up to a multiple of 8, all encrypted as above.
QByteArray BlowfishEncryptText(const QByteArray &keyPhrase, const QByteArray &text);
// The text, or nothing when the cipher bytes cannot hold one (not whole
// blocks, too short for the length, a length beyond the decrypted bytes).
std::optional<QByteArray> BlowfishDecryptText(const QByteArray &keyPhrase, const QByteArray &cipher);

} // namespace payload
