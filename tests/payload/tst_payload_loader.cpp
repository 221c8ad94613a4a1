/*
 * Exercises payload discovery, sealing and digest checking on real files in temporary
 * PayloadFolder instances. readPayload takes the folder base and the files discovery found: plain
 * settings asking for it are sealed, writing the encrypted file and deleting the plain one, while
 * sealed settings are checked by comparing their stored MD5 values with the picture and archive.
 * Tests read what was sealed back through openSealedSettings with the same key, and compare
 * digests computed here in lowercase hex.
 */
#include "blowfish_text.h"
#include "ini_text.h"
#include "payload_folder.h"
#include "payload_loader.h"
#include "sealed_settings.h"

#include <QCryptographicHash>
#include <QGuiApplication>
#include <QTest>

using namespace payload;

// Finding the payload files, sealing a plain payload, and checking a sealed
// one against its digests, on real files.
class TestPayloadLoader : public QObject
{
    Q_OBJECT

    const QByteArray key = QByteArrayLiteral("TinbrookPayloadKey20");

    // Lowercase hex, as toHex gives; storedDigests shows the stored values must match this form
    // exactly.
    static QString md5(const QByteArray &bytes)
    {
        return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
    }

    IniText sealedSettings(const PayloadFolder &p) const
    {
        const std::optional<IniText> ini = openSealedSettings(key, p.read(QStringLiteral("huw")));
        // An empty IniText when the file cannot be opened, so later value checks fail rather than
        // crash.
        return ini ? *ini : IniText();
    }

private slots:
    void basePathFromTheExecutable()
    {
        // Goes from the MacOS folder up to Contents, into Resources/Payload, ending in "payload."
        // so an extension can be appended.
        QCOMPARE(payloadBasePath(QStringLiteral("/Apps/Acme.app/Contents/MacOS")),
                 QStringLiteral("/Apps/Acme.app/Contents/Resources/Payload/payload."));
    }

    void discovery_data()
    {
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QString>("archive");
        QTest::addColumn<QString>("picture");
        QTest::addColumn<QString>("settings");
        QTest::addColumn<bool>("complete");
        QTest::newRow("zip, png, ini") << QStringList{"zip", "png", "ini"} << "zip" << "png" << "ini" << true;
        QTest::newRow("no settings") << QStringList{"zip", "png"} << "zip" << "png" << "" << false;
        QTest::newRow("no archive") << QStringList{"ini", "png"} << "" << "png" << "ini" << false;
        QTest::newRow("no picture") << QStringList{"zip", "ini"} << "zip" << "" << "ini" << false;
        // The sealed file wins over the plain one; the next rows rank zip over 7z, img over iso
        // and rar over gz, and png over jpg.
        QTest::newRow("huw before ini") << QStringList{"zip", "png", "ini", "huw"} << "zip" << "png" << "huw" << true;
        QTest::newRow("zip before 7z") << QStringList{"7z", "zip", "png", "ini"} << "zip" << "png" << "ini" << true;
        QTest::newRow("png before jpg") << QStringList{"7z", "jpg", "png", "ini"} << "7z" << "png" << "ini" << true;
        QTest::newRow("iso last") << QStringList{"iso", "img", "jpg", "huw"} << "img" << "jpg" << "huw" << true;
        QTest::newRow("gz after rar") << QStringList{"gz", "rar", "jpg", "huw"} << "rar" << "jpg" << "huw" << true;
        // Extensions match only in lower case, and bmp or xz count as nothing.
        QTest::newRow("other names count for nothing")
            << QStringList{"ZIP", "PNG", "INI", "bmp", "xz"} << "" << "" << "" << false;
    }
    void discovery()
    {
        QFETCH(QStringList, present);
        QFETCH(QString, archive);
        QFETCH(QString, picture);
        QFETCH(QString, settings);
        QFETCH(bool, complete);
        PayloadFolder p;
        for (const QString &ext : present)
            p.write(ext, "x");
        const PayloadFiles files = p.files();
        QCOMPARE(files.archive, archive.isEmpty() ? QString() : p.path(archive));
        QCOMPARE(files.picture, picture.isEmpty() ? QString() : p.path(picture));
        QCOMPARE(files.settings, settings.isEmpty() ? QString() : p.path(settings));
        QCOMPARE(files.complete(), complete);
    }

    void aFolderCountsAsAFile()
    {
        PayloadFolder p;
        // A directory at the archive path is accepted by discovery.
        QVERIFY(QDir().mkpath(p.path("zip")));
        QCOMPARE(p.files().archive, p.path("zip"));
        // ... and hashes as empty input.
        QCOMPARE(md5OfFile(p.path("zip")), QStringLiteral("d41d8cd98f00b204e9800998ecf8427e"));
        // A missing file gets the same digest as the folder.
        QCOMPARE(md5OfFile(p.path("missing")), QStringLiteral("d41d8cd98f00b204e9800998ecf8427e"));
    }

    void plainSettingsAreNotChecked()
    {
        PayloadFolder p;
        p.addSample("payload.zip", "zip");
        p.addSample("payload.png", "png");
        // Plain settings are neither sealed nor checked, so wrong digests pass and both files stay
        // as they are.
        p.write("ini", "[Application]\nName=Acme\n[MD5]\nimage=wrong\narchive=wrong\n");
        const PayloadReading r = readPayload(p.base(), p.files(), key);
        QVERIFY(!r.corrupt);
        QVERIFY(!r.sealed);
        QCOMPARE(r.settings.value("Application", "Name"), QStringLiteral("Acme"));
        QVERIFY(QFile::exists(p.path("ini")));
        QVERIFY(!QFile::exists(p.path("huw")));
    }

    void sealThenCheck_data()
    {
        QTest::addColumn<QString>("pictureExt");
        QTest::addColumn<QString>("archiveExt");
        QTest::newRow("png and 7z") << "png" << "7z";
        QTest::newRow("jpg and zip") << "jpg" << "zip";
        QTest::newRow("png and img") << "png" << "img";
    }
    void sealThenCheck()
    {
        QFETCH(QString, pictureExt);
        QFETCH(QString, archiveExt);
        PayloadFolder p;
        if (pictureExt == "jpg")
            p.addJpegPicture();
        else
            p.addSample("payload.png", pictureExt);
        p.addSample("payload.zip", archiveExt);
        p.write("ini", "; Acme\n[Application]\nName=Acme\nEncryptMe=1\n\n[MainWindow]\nTitle=Acme 1.0\n");

        // First start: sealed, not checked; the texts come from the plain file.
        const PayloadReading first = readPayload(p.base(), p.files(), key);
        QVERIFY(first.sealed);
        QVERIFY(!first.corrupt);
        QCOMPARE(first.settings.value("MainWindow", "Title"), QStringLiteral("Acme 1.0"));
        QVERIFY(!QFile::exists(p.path("ini")));
        QVERIFY(QFile::exists(p.path("huw")));

        // The digests of the files that discovery found.
        const IniText sealed = sealedSettings(p);
        QCOMPARE(sealed.value("MD5", "image"), md5(p.read(pictureExt)));
        QCOMPARE(sealed.value("MD5", "archive"), md5(p.read(archiveExt)));
        QVERIFY(!sealed.contains("Application", "EncryptMe"));
        QCOMPARE(sealed.value("Application", "Name"), QStringLiteral("Acme"));

        // Second start: checked and passed.
        PayloadFiles files = p.files();
        QVERIFY(files.settingsSealed());
        const PayloadReading second = readPayload(p.base(), files, key);
        QVERIFY(!second.corrupt);
        QVERIFY(!second.sealed);

        // One changed byte in either file is caught.
        const QByteArray picture = p.read(pictureExt);
        p.flipByte(pictureExt);
        QVERIFY(readPayload(p.base(), files, key).corrupt);
        // Restoring the picture's bytes passes again, so the flip alone caused the verdict.
        p.write(pictureExt, picture);
        QVERIFY(!readPayload(p.base(), files, key).corrupt);
        p.flipByte(archiveExt);
        QVERIFY(readPayload(p.base(), files, key).corrupt);
    }

    void sealedPngAnd7zFileIsExact()
    {
        PayloadFolder p;
        p.addSample("payload.png", "png");
        p.addSample("payload.zip", "7z");
        // Input with a byte-order mark and CRLF line ends, to show both are gone from the sealed
        // text.
        p.write("ini", "\xef\xbb\xbf[Application]\r\nEncryptMe=1\r\nName=Acme\r\n");
        QVERIFY(readPayload(p.base(), p.files(), key).sealed);
        // Expected plain text: EncryptMe removed, LF line ends, one blank line, then [MD5] with
        // image before archive.
        const QString text = QStringLiteral("[Application]\nName=Acme\n\n[MD5]\nimage=%1\narchive=%2\n")
                                 .arg(md5(p.read("png")), md5(p.read("7z")));
        // The sealed file is the Base64 of the encrypted UTF-8 text plus one line feed.
        QCOMPARE(p.read("huw"), BlowfishEncryptText(key, text.toUtf8()).toBase64() + '\n');
    }

    void sealOnlyForAValueStartingWithOne_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("seals");
        QTest::newRow("1") << "1" << true;
        QTest::newRow("1 with more") << "1yes" << true;
        QTest::newRow("blanks then 1") << "   1" << true; // values are trimmed
        QTest::newRow("0") << "0" << false;
        QTest::newRow("true") << "true" << false;
        QTest::newRow("empty") << "" << false;
    }
    void sealOnlyForAValueStartingWithOne()
    {
        QFETCH(QString, value);
        QFETCH(bool, seals);
        PayloadFolder p;
        p.addSample("payload.png", "png");
        p.addSample("payload.zip", "zip");
        // Section and key in lower case, since lookup ignores case.
        p.write("ini", ("[application]\nencryptme=" + value + "\n").toUtf8());
        QCOMPARE(readPayload(p.base(), p.files(), key).sealed, seals);
        QCOMPARE(QFile::exists(p.path("huw")), seals);
        QCOMPARE(QFile::exists(p.path("ini")), !seals);
    }

    // A sealed file that itself asks for sealing has no plain file to seal:
    // it stays as it is and is checked like any sealed file.
    void sealedFileAskingForSealingIsKeptAndChecked_data()
    {
        QTest::addColumn<bool>("rightDigests");
        QTest::newRow("right digests") << true;
        QTest::newRow("wrong digests") << false;
    }
    void sealedFileAskingForSealingIsKeptAndChecked()
    {
        QFETCH(bool, rightDigests);
        PayloadFolder p;
        p.addSample("payload.png", "png");
        p.addSample("payload.zip", "zip");
        // "0" never equals a real MD5 value, so that row must be reported corrupt.
        const QString image = rightDigests ? md5(p.read("png")) : QStringLiteral("0");
        const QString text = QStringLiteral("[Application]\nName=Acme\nEncryptMe=1\n[MD5]\nimage=%1\narchive=%2\n")
                                 .arg(image, md5(p.read("zip")));
        const QByteArray sealed = sealSettingsText(key, text);
        p.write("huw", sealed);

        const PayloadReading r = readPayload(p.base(), p.files(), key);
        QVERIFY(!r.sealed);
        QCOMPARE(r.corrupt, !rightDigests);
        // The sealed file is not re-sealed and no plain file appears.
        QCOMPARE(p.read("huw"), sealed);
        QVERIFY(!QFile::exists(p.path("ini")));
    }

    void storedDigests_data()
    {
        QTest::addColumn<QString>("md5Section");
        QTest::addColumn<bool>("corrupt");
        QTest::newRow("both right") << "[MD5]\nimage=%1\narchive=%2\n" << false;
        QTest::newRow("names in other cases") << "[md5]\nIMAGE=%1\nArchive=%2\n" << false;
        QTest::newRow("no MD5 section") << "" << true;
        QTest::newRow("archive missing") << "[MD5]\nimage=%1\n" << true;
        QTest::newRow("picture wrong") << "[MD5]\nimage=0%1\narchive=%2\n" << true;
        QTest::newRow("archive wrong") << "[MD5]\nimage=%1\narchive=%1\n" << true;
        // The picture's digest in capitals fails: stored values must equal the lowercase hex
        // exactly.
        QTest::newRow("capital letters") << "[MD5]\nimage=%3\narchive=%2\n" << true;
    }
    void storedDigests()
    {
        QFETCH(QString, md5Section);
        QFETCH(bool, corrupt);
        PayloadFolder p;
        p.addSample("payload.png", "png");
        p.addSample("payload.zip", "zip");
        const QString image = md5(p.read("png"));
        QString section = md5Section;
        // %1 is the picture digest, %2 the archive digest, %3 the picture digest in capitals.
        section.replace("%1", image).replace("%2", md5(p.read("zip"))).replace("%3", image.toUpper());
        p.write("huw", sealSettingsText(key, "[Application]\nName=Acme\n" + section));
        QCOMPARE(readPayload(p.base(), p.files(), key).corrupt, corrupt);
    }

    void sealingNeedsThePlainFile()
    {
        PayloadFolder p;
        p.addSample("payload.png", "png");
        p.addSample("payload.zip", "zip");
        p.write("huw", "keep me\n");
        // Without a plain settings file sealing returns false and leaves the existing sealed file
        // untouched.
        QVERIFY(!SealPayload(p.base(), p.path("png"), p.path("zip"), key));
        QCOMPARE(p.read("huw"), QByteArray("keep me\n"));
    }

    // A ".huw" elsewhere in the bundle's path does not make plain settings sealed.
    void plainSettingsUnderAFolderNamedHuw()
    {
        // The settings path lies under a folder named x.huw, but the file's own suffix is ini.
        PayloadFiles files{"/x.huw/payload.zip", "/x.huw/payload.png", "/x.huw/payload.ini"};
        QVERIFY(!files.settingsSealed());
        files.settings = "/x/payload.huw";
        QVERIFY(files.settingsSealed());
    }
};

QTEST_MAIN(TestPayloadLoader)
#include "tst_payload_loader.moc"
