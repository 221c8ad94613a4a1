/*
 * Calls the payload cipher functions directly; each data function builds rows that its partner
 * fetches and checks. The raw block functions are held to published vectors, with byte order
 * swapped by reverseHalves. They are then reused to build blocks by hand and to look inside what
 * the text functions produce. Every test after the vectors uses one fixed key. The sealed form is
 * checked end to end as a single Base64 line read back into INI settings.
 */
#include "blowfish_text.h"
#include "sealed_settings.h"

#include <QTest>

using namespace payload;

// The cipher layer of the sealed settings: Blowfish itself against the
// published test vectors, the length-prefixed text around it, and the
// Base64 line that carries it.
class TestBlowfish : public QObject
{
    Q_OBJECT

    // The published vectors give each 8-byte block as big-endian halves;
    // the settings file stores little-endian halves.
    static QByteArray reverseHalves(const QByteArray &block)
    {
        // Reverses each 4-byte group in place, so bytes 01 23 45 67 become 67 45 23 01; every
        // input here is one 8-byte block.
        QByteArray out = block;
        for (qsizetype i = 0; i < out.size(); i += 4)
            std::reverse(out.begin() + i, out.begin() + i + 4);
        return out;
    }

private slots:
    void publishedVectors_data()
    {
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<QByteArray>("plain");
        QTest::addColumn<QByteArray>("cipher");
        // Each row gives the key, plaintext and ciphertext as hex; the key's hex names the row.
        const char *const table[][3] = {
            {"0000000000000000", "0000000000000000", "4EF997456198DD78"},
            {"FFFFFFFFFFFFFFFF", "FFFFFFFFFFFFFFFF", "51866FD5B85ECB8A"},
            {"3000000000000000", "1000000000000001", "7D856F9A613063F2"},
            {"1111111111111111", "1111111111111111", "2466DD878B963C9D"},
            {"0123456789ABCDEF", "1111111111111111", "61F9C3802281B096"},
            {"1111111111111111", "0123456789ABCDEF", "7D0CC630AFDA1EC7"},
            {"FEDCBA9876543210", "0123456789ABCDEF", "0ACEAB0FC6A0A28D"},
            {"7CA110454A1A6E57", "01A1D6D039776742", "59C68245EB05282B"},
            {"0131D9619DC1376E", "5CD54CA83DEF57DA", "B1B8CC0B250F09A0"},
            {"07A1133E4A0B2686", "0248D43806F67172", "1730E5778BEA1DA4"},
            {"3849674C2602319E", "51454B582DDF440A", "A25E7856CF2651EB"},
            {"04B915BA43FEB5B6", "42FD443059577FA2", "353882B109CE8F1A"},
            {"0113B970FD34F2CE", "059B5E0851CF143A", "48F4D0884C379918"},
            {"0170F175468FB5E6", "0756D8E0774761D2", "432193B78951FC98"},
            {"43297FAD38E373FE", "762514B829BF486A", "13F04154D69D1AE5"},
            {"07A7137045DA2A16", "3BDD119049372802", "2EEDDA93FFD39C79"},
        };
        for (const auto &row : table)
            QTest::newRow(row[0]) << QByteArray::fromHex(row[0]) << QByteArray::fromHex(row[1])
                                  << QByteArray::fromHex(row[2]);

        // Key lengths 4 to 24 bytes: the key schedule reuses the key cyclically.
        const QByteArray longKey = QByteArray::fromHex("F0E1D2C3B4A5968778695A4B3C2D1E0F0011223344556677");
        // Rows use the first 4 to 24 bytes of the 24-byte key with a fixed plaintext; byLength[i]
        // is the cipher for a key of i + 4 bytes, hence 21 entries.
        const char *const byLength[] = {"BE1E639408640F05", "B39E44481BDB1E6E", "9457AA83B1928C0D",
                                        "8BB77032F960629D", "E87A244E2CC85E82", "15750E7A4F4EC577",
                                        "122BA70B3AB64AE0", "3A833C9AFFC537F6", "9409DA87A90F6BF2",
                                        "884F80625060B8B4", "1F85031C19E11968", "79D9373A714CA34F",
                                        "93142887EE3BE15C", "03429E838CE2D14B", "A4299E27469FF67B",
                                        "AFD5AED1C1BC96A8", "10851C0E3858DA9F", "E6F51ED79B9DB21F",
                                        "64A6E14AFD36B46F", "80C7D7D45A5479AD", "05044B62FA52D080"};
        for (int i = 0; i < 21; ++i)
            QTest::addRow("key of %d bytes", i + 4) << longKey.left(i + 4) << QByteArray::fromHex("FEDCBA9876543210")
                                                    << QByteArray::fromHex(byLength[i]);
    }
    void publishedVectors()
    {
        QFETCH(QByteArray, key);
        QFETCH(QByteArray, plain);
        QFETCH(QByteArray, cipher);
        // Checked in both directions, and compared as hex so a mismatch prints readable digits.
        QCOMPARE(reverseHalves(blowfishEcbEncrypt(key, reverseHalves(plain))).toHex(), cipher.toHex());
        QCOMPARE(reverseHalves(blowfishEcbDecrypt(key, reverseHalves(cipher))).toHex(), plain.toHex());
        // Without the reversal the halves are read the other way round.
        QVERIFY(blowfishEcbEncrypt(key, plain) != cipher);
    }

    void blocksAreIndependent()
    {
        const QByteArray key("TinbrookPayloadKey20");
        const QByteArray block1("ABCDEFGH"), block2("12345678");
        // Repeating block1 shows there is no chaining: equal plain blocks give equal cipher
        // blocks, and the 24-byte result equals three separate one-block encryptions.
        QCOMPARE(blowfishEcbEncrypt(key, block1 + block2 + block1),
                 blowfishEcbEncrypt(key, block1) + blowfishEcbEncrypt(key, block2) + blowfishEcbEncrypt(key, block1));
    }

    void keyPhraseIsCutTo56Bytes()
    {
        // Sixty characters of repeated digits are cut to 56; adding four more bytes must not
        // change the cipher, so anything past byte 56 of a key is ignored.
        const QByteArray key56 = QByteArray("0123456789").repeated(6).left(56);
        const QByteArray block("ABCDEFGH");
        QCOMPARE(blowfishEcbEncrypt(key56 + "tail", block), blowfishEcbEncrypt(key56, block));
    }

    void textLayout_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("cipherSize");
        // The size is 4 length bytes plus the text, rounded up to 8: abc gives 7, so 8 with one
        // zero; abcd fills 8 exactly; abcde gives 9, so 16; the 24-byte settings text gives 28, so
        // 32.
        QTest::newRow("abc: length, text, one zero byte") << QByteArray("abc") << 8;
        QTest::newRow("empty") << QByteArray() << 8;
        QTest::newRow("four bytes: no padding") << QByteArray("abcd") << 8;
        QTest::newRow("five bytes") << QByteArray("abcde") << 16;
        QTest::newRow("settings") << QByteArray("[Application]\nName=Acme\n") << 32;
        // The explicit length of 10 keeps the zero byte inside, giving 14 and so 16; the length
        // prefix, not a terminator, ends the text.
        QTest::newRow("UTF-8 and zero bytes inside") << QByteArray("N\xc3\xa4me=\0x\n", 10) << 16;
    }
    void textLayout()
    {
        QFETCH(QByteArray, text);
        QFETCH(int, cipherSize);
        const QByteArray key("TinbrookPayloadKey20");
        const QByteArray cipher = BlowfishEncryptText(key, text);
        QCOMPARE(cipher.size(), cipherSize);

        const QByteArray plain = blowfishEcbDecrypt(key, cipher);
        // The length is stored low byte first: that byte equals the text size, which is below 256
        // in every row, and the next three bytes are zero.
        QCOMPARE(quint8(plain[0]), quint8(text.size()));
        QCOMPARE(plain.mid(1, 3), QByteArray(3, '\0'));
        QCOMPARE(plain.mid(4, text.size()), text);
        // Everything after the text is zero padding.
        QCOMPARE(plain.mid(4 + text.size()), QByteArray(cipherSize - 4 - text.size(), '\0'));

        const std::optional<QByteArray> back = BlowfishDecryptText(key, cipher);
        QVERIFY(back);
        QCOMPARE(*back, text);
    }

    void undecodableCipher_data()
    {
        QTest::addColumn<QByteArray>("cipher");
        const QByteArray key("TinbrookPayloadKey20");
        // The good cipher carries a 14-byte text, so 18 bytes rounded up to 24.
        const QByteArray good = BlowfishEncryptText(key, "[MD5]\nimage=0\n");
        QTest::newRow("no bytes") << QByteArray();
        QTest::newRow("not whole blocks") << good.left(good.size() - 1);
        // Sixteen bytes leave room for only 12 text bytes while the length field still says 14.
        QTest::newRow("a block short") << good.left(good.size() - 8);
        // A single block whose length field is 9 yet holds only 4 bytes after it.
        QTest::newRow("length beyond the bytes")
            << blowfishEcbEncrypt(key, QByteArray::fromHex("0900000061626364"));
        // The length field is all ones, far beyond the 4 bytes present.
        QTest::newRow("length near 4 GiB") << blowfishEcbEncrypt(key, QByteArray::fromHex("FFFFFFFF61626364"));
    }
    void undecodableCipher()
    {
        QFETCH(QByteArray, cipher);
        // Each malformed input must give no text at all.
        QVERIFY(!BlowfishDecryptText("TinbrookPayloadKey20", cipher));
    }

    void sealedLine()
    {
        const QByteArray key("TinbrookPayloadKey20");
        const QString text = QStringLiteral("[Application]\nName=Acme\n\n[MD5]\nimage=abc\n");
        const QByteArray line = sealSettingsText(key, text);
        // There is exactly one newline, at the end; the rest must decode as strict Base64, which
        // fails on any other character.
        QVERIFY(line.endsWith('\n'));
        QCOMPARE(line.count('\n'), 1);
        QVERIFY(QByteArray::fromBase64Encoding(line.chopped(1), QByteArray::AbortOnBase64DecodingErrors));

        const std::optional<IniText> back = openSealedSettings(key, line);
        QVERIFY(back);
        // The text comes back unchanged, blank line included, while lookups ignore the case of
        // section and key names.
        QCOMPARE(back->toText(), text);
        QCOMPARE(back->value("application", "NAME"), QStringLiteral("Acme"));

        // Line breaks and blanks inside the Base64 are skipped on reading.
        QByteArray wrapped = line;
        wrapped.insert(10, "\r\n  ");
        QVERIFY(openSealedSettings(key, wrapped));
        // Another key gives no settings at all.
        QVERIFY(!openSealedSettings("AnotherPayloadKey020", line));
    }
};

QTEST_GUILESS_MAIN(TestBlowfish)
#include "tst_blowfish.moc"
