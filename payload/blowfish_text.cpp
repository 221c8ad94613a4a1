/*
 * Encrypts and decrypts byte strings with Blowfish in ECB mode through libgcrypt, and frames text
 * so it fits whole blocks. Each call builds a Cipher, which sets libgcrypt up once per process,
 * keys a handle with at most 56 key-phrase bytes and closes the handle on destruction. run()
 * reverses the bytes of every 32-bit half before and after libgcrypt, so the halves are read
 * little-endian. BlowfishEncryptText prefixes a 4-byte little-endian length and zero-pads;
 * BlowfishDecryptText undoes that and rejects lengths the decrypted bytes cannot hold.
 */
#include "blowfish_text.h"

#include <gcrypt.h>

#include <mutex>
#include <stdexcept>

namespace payload {
namespace {
constexpr qsizetype BlockSize = 8;
constexpr qsizetype LongestKey = 56;

void initialiseGcrypt()
{
    // std::call_once runs the setup only for the first Cipher; if the setup throws, the flag stays
    // unset and the next Cipher tries again.
    static std::once_flag once;
    std::call_once(once, [] {
        if (!gcry_check_version(GCRYPT_VERSION))
            throw std::runtime_error("libgcrypt is older than the one the program was built with");
        gcry_control(GCRYCTL_DISABLE_SECMEM, 0);
        gcry_control(GCRYCTL_INITIALIZATION_FINISHED, 0);
    });
}

// libgcrypt takes each half big-endian; the settings file stores them
// little-endian. Reversing the four bytes of each half converts both ways.
void swapHalves(QByteArray &data)
{
    char *p = data.data();
    for (qsizetype i = 0; i + 4 <= data.size(); i += 4) {
        std::swap(p[i], p[i + 3]);
        std::swap(p[i + 1], p[i + 2]);
    }
}

class Cipher
{
public:
    explicit Cipher(const QByteArray &keyPhrase)
    {
        initialiseGcrypt();
        if (gcry_cipher_open(&handle, GCRY_CIPHER_BLOWFISH, GCRY_CIPHER_MODE_ECB, 0) != 0)
            throw std::runtime_error("Blowfish is not available in libgcrypt");
        // Bytes past the 56th are dropped, so two phrases that share their first 56 bytes give the
        // same key.
        const QByteArray key = keyPhrase.left(LongestKey);
        if (key.isEmpty())
            throw std::invalid_argument("Blowfish needs a key");
        const gcry_error_t e = gcry_cipher_setkey(handle, key.constData(), size_t(key.size()));
        // A "weak" key still gets its full key schedule; the file format
        // has no say in which keys are used.
        if (e != 0 && gcry_err_code(e) != GPG_ERR_WEAK_KEY) {
            gcry_cipher_close(handle);
            throw std::runtime_error("Blowfish refused the key");
        }
    }
    ~Cipher() { gcry_cipher_close(handle); }
    Cipher(const Cipher &) = delete;
    Cipher &operator=(const Cipher &) = delete;

    QByteArray run(QByteArray data, bool encrypt)
    {
        if (data.size() % BlockSize != 0)
            throw std::invalid_argument("Blowfish data must be whole 8-byte blocks");
        // Tested after the size check: an empty input is zero whole blocks and comes back
        // unchanged, without calling libgcrypt.
        if (data.isEmpty())
            return data;
        swapHalves(data);
        auto *bytes = reinterpret_cast<unsigned char *>(data.data());
        const size_t n = size_t(data.size());
        const gcry_error_t e = encrypt ? gcry_cipher_encrypt(handle, bytes, n, nullptr, 0)
                                       : gcry_cipher_decrypt(handle, bytes, n, nullptr, 0);
        if (e != 0)
            throw std::runtime_error("Blowfish failed");
        swapHalves(data);
        return data;
    }

private:
    gcry_cipher_hd_t handle = nullptr;
};

quint32 readLittleEndian32(const char *p)
{
    const auto *u = reinterpret_cast<const unsigned char *>(p);
    return quint32(u[0]) | quint32(u[1]) << 8 | quint32(u[2]) << 16 | quint32(u[3]) << 24;
}
} // namespace

QByteArray blowfishEcbEncrypt(const QByteArray &keyPhrase, const QByteArray &plain)
{
    return Cipher(keyPhrase).run(plain, true);
}

QByteArray blowfishEcbDecrypt(const QByteArray &keyPhrase, const QByteArray &cipher)
{
    return Cipher(keyPhrase).run(cipher, false);
}

QByteArray BlowfishEncryptText(const QByteArray &keyPhrase, const QByteArray &text)
{
    const auto n = quint32(text.size());
    QByteArray plain;
    plain.reserve(text.size() + 4 + BlockSize);
    for (int shift = 0; shift < 32; shift += 8)
        plain.append(char((n >> shift) & 0xff));
    plain.append(text);
    // Pads up to the next multiple of 8. A 5-byte text gives 9 bytes, so 7 zeros follow for 16; a
    // 4-byte text gives exactly 8 and gets no padding.
    plain.append((BlockSize - plain.size() % BlockSize) % BlockSize, '\0');
    return blowfishEcbEncrypt(keyPhrase, plain);
}

std::optional<QByteArray> BlowfishDecryptText(const QByteArray &keyPhrase, const QByteArray &cipher)
{
    if (cipher.isEmpty() || cipher.size() % BlockSize != 0)
        return std::nullopt;
    const QByteArray plain = blowfishEcbDecrypt(keyPhrase, cipher);
    // The check above guarantees at least one 8-byte block, so the first four bytes exist and
    // plain.size() - 4 is never negative.
    const quint64 length = readLittleEndian32(plain.constData());
    // Compared in 64 bits so the check cannot wrap; the bytes past the length are the zero
    // padding, and mid drops them.
    if (length > quint64(plain.size() - 4))
        return std::nullopt;
    return plain.mid(4, qsizetype(length));
}

} // namespace payload
