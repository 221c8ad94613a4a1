/*
 * Feeds readPayload damaged versions of one good sealed settings file, built once in initTestCase
 * by sealing the sample settings with EncryptMe=1 appended. loadsAsCorrupt is the shared check: it
 * writes the candidate, reads the payload and demands the corrupt verdict, no new sealing, and the
 * file left exactly as written. Each slot overwrites the same file in declaration order, so
 * goodFileStillPasses, run last, shows the folder still works with the original.
 */
#include "blowfish_text.h"
#include "payload_folder.h"
#include "payload_loader.h"

#include <QTest>

using namespace payload;

// Damaged sealed settings files, each cut, flipped or emptied: every one
// must end in the corruption verdict, never in a crash or a read past a
// buffer. This test is built with AddressSanitizer.
class TestPayloadDamaged : public QObject
{
    Q_OBJECT

    const QByteArray key = QByteArrayLiteral("TinbrookPayloadKey20");
    PayloadFolder payload;
    QByteArray sealed;  // the good sealed file
    QByteArray cipher;  // its cipher bytes

    // Loads the payload with the given settings file; the file must not be
    // rewritten by loading.
    bool loadsAsCorrupt(const QByteArray &huw)
    {
        payload.write("huw", huw);
        const PayloadReading r = readPayload(payload.base(), payload.files(), key);
        // Warns first, so the log names a rewritten file before the verdict below fails.
        if (payload.read("huw") != huw)
            qWarning("the damaged file was rewritten");
        return r.corrupt && !r.sealed && payload.read("huw") == huw;
    }

private slots:
    void initTestCase()
    {
        payload.addSample("payload.png", "png");
        payload.addSample("payload.zip", "zip");
        QFile sample(PayloadFolder::sample("payload.ini"));
        QVERIFY(sample.open(QIODevice::ReadOnly));
        const QByteArray ini = sample.readAll() + "[Application]\nEncryptMe=1\n";
        payload.write("ini", ini);
        // Reading the plain folder seals it; the sealed file is Base64 text ending in one line
        // feed.
        QVERIFY(readPayload(payload.base(), payload.files(), key).sealed);
        sealed = payload.read("huw");
        cipher = QByteArray::fromBase64(sealed);
        // More than eight 8-byte Blowfish blocks, so the cut loops have many lengths to try.
        QVERIFY(cipher.size() > 64);
        // The untouched sealed file must pass before any damage is tried.
        QVERIFY(!readPayload(payload.base(), payload.files(), key).corrupt);
    }

    void emptied_data()
    {
        QTest::addColumn<QByteArray>("huw");
        QTest::newRow("no bytes") << QByteArray();
        QTest::newRow("a line feed") << QByteArray("\n");
        QTest::newRow("blanks") << QByteArray("   \r\n\t\n");
        QTest::newRow("zero bytes") << QByteArray(4096, '\0');
        QTest::newRow("only padding") << QByteArray("====\n");
        QTest::newRow("not Base64 at all") << QByteArray("%%%% ~~~~ !!!!\n");
        QTest::newRow("the plain settings instead") << QByteArray("[Application]\nName=Acme\n");
        QTest::newRow("one block") << QByteArray("AAAAAAAAAAA=\n");
    }
    void emptied()
    {
        QFETCH(QByteArray, huw);
        QVERIFY(loadsAsCorrupt(huw));
    }

    void cutAtEveryLength()
    {
        // The Base64 line cut after every character that carries cipher
        // bits (the "=" padding carries none), with and without its line feed.
        QByteArray line = sealed.chopped(1);
        while (line.endsWith('='))
            line.chop(1);
        for (qsizetype n = 0; n < line.size(); ++n) {
            QVERIFY2(loadsAsCorrupt(line.left(n)), qPrintable(QStringLiteral("cut to %1 characters").arg(n)));
            QVERIFY2(loadsAsCorrupt(line.left(n) + '\n'), qPrintable(QStringLiteral("cut to %1 + LF").arg(n)));
        }
        // Whole blocks dropped from the end or the start of the cipher bytes.
        for (qsizetype blocks = 1; blocks < cipher.size() / 8; ++blocks) {
            QVERIFY(loadsAsCorrupt(cipher.left(cipher.size() - 8 * blocks).toBase64() + '\n'));
            QVERIFY(loadsAsCorrupt(cipher.mid(8 * blocks).toBase64() + '\n'));
        }
    }

    void flippedInEveryByte()
    {
        for (qsizetype i = 0; i < cipher.size(); ++i) {
            // Low bit, high bit and all bits of each byte: three loads per cipher byte.
            for (char mask : {char(0x01), char(0x80), char(0xff)}) {
                QByteArray damaged = cipher;
                damaged[i] = char(damaged.at(i) ^ mask);
                QVERIFY2(loadsAsCorrupt(damaged.toBase64() + '\n'),
                         qPrintable(QStringLiteral("cipher byte %1 ^ %2").arg(i).arg(quint8(mask))));
            }
        }
    }

    void lengthsThatLie_data()
    {
        QTest::addColumn<quint32>("length");
        QTest::newRow("one past the bytes") << quint32(cipher.size() - 3);
        QTest::newRow("4 GiB - 1") << quint32(0xffffffff);
        QTest::newRow("2 GiB") << quint32(0x80000000);
        QTest::newRow("sign bit of the byte count") << quint32(0xfffffffc);
    }
    void lengthsThatLie()
    {
        QFETCH(quint32, length);
        // Decrypts, writes the 32-bit value little-endian into the first four plain bytes
        // (0x80000000 gives 00 00 00 80), and re-encrypts with the right key, so only those bytes
        // differ from a valid file.
        QByteArray plain = blowfishEcbDecrypt(key, cipher);
        for (int b = 0; b < 4; ++b)
            plain[b] = char((length >> (8 * b)) & 0xff);
        QVERIFY(loadsAsCorrupt(blowfishEcbEncrypt(key, plain).toBase64() + '\n'));
    }

    void textThatIsNoIni_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("binary") << QByteArray("\x01\x02\x03\xfe\xff\x00zz", 8);
        QTest::newRow("invalid UTF-8") << QByteArray("[MD5]\nimage=\xc3\x28\n");
        QTest::newRow("control characters") << QByteArray("[MD5]\nimage=\x1b[0m\n");
        QTest::newRow("prose") << QByteArray("This is not a settings file.\n");
        QTest::newRow("empty text") << QByteArray();
    }
    void textThatIsNoIni()
    {
        QFETCH(QByteArray, text);
        // Encrypted with the right key, so decryption works and only the content must be rejected.
        QVERIFY(loadsAsCorrupt(BlowfishEncryptText(key, text).toBase64() + '\n'));
    }

    void anotherKey()
    {
        const QByteArray plain = blowfishEcbDecrypt(key, cipher);
        // Same plaintext under another key.
        QVERIFY(loadsAsCorrupt(blowfishEcbEncrypt("AnotherPayloadKey020", plain).toBase64() + '\n'));
    }

    void goodFileStillPasses()
    {
        payload.write("huw", sealed);
        QVERIFY(!readPayload(payload.base(), payload.files(), key).corrupt);
    }
};

QTEST_MAIN(TestPayloadDamaged)
#include "tst_payload_damaged.moc"
