/*
 * Tests IniText on literal texts: parse with value and contains for reading, setValue, removeKey
 * and toText for writing, and isWellFormed for syntax. Section and key names match without regard
 * to case, and edits leave untouched lines as they were. readPlainSettings turns raw file bytes
 * into the same structure. No files or widgets are involved, hence the GUI-less test main.
 */
#include "ini_text.h"
#include "sealed_settings.h"

#include <QTest>

using namespace payload;

// The settings' INI form: reading without regard to case, trimming,
// comments, the byte-order mark; writing that keeps every other line.
class TestIniText : public QObject
{
    Q_OBJECT

private slots:
    void reading_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected"); // "<none>": the fallback

        const QString none = QStringLiteral("<none>");
        QTest::newRow("plain") << "[Application]\nName=Acme\n" << "Application" << "Name" << "Acme";
        QTest::newRow("section in another case") << "[APPLICATION]\nName=Acme\n" << "application" << "Name" << "Acme";
        QTest::newRow("key in another case") << "[Application]\nnAmE=Acme\n" << "Application" << "NAME" << "Acme";
        QTest::newRow("blanks around everything") << "  [ Application ]  \n\t Name \t=\t Acme Flasher \t\n"
                                                  << "Application" << "Name" << "Acme Flasher";
        // The literal is split after "\x01" because a hex escape would otherwise swallow the
        // following 'A'; the control characters and the CR at both ends are trimmed off.
        QTest::newRow("control characters at the ends") << "[Application]\r\nName=\x01" "Acme\x7f\r\n"
                                                        << "Application" << "Name" << "Acme";
        QTest::newRow("byte-order mark") << QString(QChar(0xfeff)) + "[Application]\nName=Acme\n"
                                         << "Application" << "Name" << "Acme";
        // A line starting with ';' is a comment, also after leading blanks as the next row shows.
        QTest::newRow("comment is no entry") << "[Application]\n;Name=Commented\n" << "Application" << "Name" << none;
        QTest::newRow("comment after blanks") << "[Application]\n   ; Name=Commented\nName=Acme\n"
                                              << "Application" << "Name" << "Acme";
        QTest::newRow("other section") << "[Other]\nName=Wrong\n[Application]\nName=Acme\n"
                                       << "Application" << "Name" << "Acme";
        // Entries before the first header belong to no section and are never found.
        QTest::newRow("key outside any section") << "Name=Loose\n[Application]\n" << "Application" << "Name" << none;
        // Within one section the first of several equal keys wins.
        QTest::newRow("first of duplicates") << "[Application]\nName=First\nName=Second\n"
                                             << "Application" << "Name" << "First";
        // A header repeated in another case continues the same section, so Name is found in the
        // later block.
        QTest::newRow("section given twice") << "[Application]\nA=1\n[MD5]\nimage=x\n[application]\nName=Late\n"
                                             << "Application" << "Name" << "Late";
        QTest::newRow("equals sign inside the value") << "[MD5]\nimage=a=b\n" << "MD5" << "image" << "a=b";
        // An empty value is present: contains is true and the fallback is not used.
        QTest::newRow("empty value is a value") << "[Application]\nName=\n" << "Application" << "Name" << "";
        QTest::newRow("no final line feed") << "[Application]\nName=Acme" << "Application" << "Name" << "Acme";
        QTest::newRow("section name with a blank") << "[Status Messages]\nStatus_idle=Ready\n"
                                                   << "status messages" << "status_idle" << "Ready";
        QTest::newRow("missing key") << "[Application]\nName=Acme\n" << "Application" << "EncryptMe" << none;
        QTest::newRow("empty text") << "" << "Application" << "Name" << none;
        QTest::newRow("UTF-8 value") << QStringLiteral("[Application]\nName=Ärger GmbH\n") << "Application" << "Name"
                                     << QStringLiteral("Ärger GmbH");
    }
    void reading()
    {
        QFETCH(QString, text);
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, expected);
        const IniText ini = IniText::parse(text);
        QCOMPARE(ini.value(section, key, QStringLiteral("<none>")), expected);
        // contains must agree with value, true exactly when a row expects something other than the
        // fallback.
        QCOMPARE(ini.contains(section, key), expected != QStringLiteral("<none>"));
    }

    void plainFileBytes()
    {
        // Raw bytes with a UTF-8 byte-order mark and CRLF line ends read like plain text.
        const IniText ini = readPlainSettings("\xef\xbb\xbf[Application]\r\nName=Acme\r\n");
        QCOMPARE(ini.value("Application", "Name"), QStringLiteral("Acme"));
    }

    void writingKeepsOtherLines_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        // A missing section is appended after one blank line; the leading comment stays.
        QTest::newRow("new section at the end")
            << "; Vendor settings\n[Application]\nName=Acme\nEncryptMe=1\n"
            << "; Vendor settings\n[Application]\nName=Acme\n\n[MD5]\nimage=IMG\narchive=ARC\n";
        // The section matches in another case; the replaced line takes the key as passed, the new
        // key goes after the section's last entry and before the blank line, and EncryptMe goes
        // despite its case and blanks.
        QTest::newRow("existing section: values replaced, comments and order kept")
            << "[md5]\n; old digests\nIMAGE=0\n\n[Application]\nencryptme = 1\nName=Acme\n"
            << "[md5]\n; old digests\nimage=IMG\narchive=ARC\n\n[Application]\nName=Acme\n";
        // The second image line is dropped with the replaced first, CRLF becomes LF, and the
        // trailing empty line stays.
        QTest::newRow("duplicates go, CR line ends become line feeds")
            << "[Application]\r\nEncryptMe=1\r\nName=Acme\r\n[MD5]\r\nimage=1\r\nimage=2\r\n\r\n"
            << "[Application]\nName=Acme\n[MD5]\nimage=IMG\narchive=ARC\n\n";
        // An empty text gets the new section with no blank line in front.
        QTest::newRow("empty text") << "" << "[MD5]\nimage=IMG\narchive=ARC\n";
    }
    void writingKeepsOtherLines()
    {
        QFETCH(QString, before);
        QFETCH(QString, after);
        IniText ini = IniText::parse(before);
        ini.setValue("MD5", "image", "IMG");
        ini.setValue("MD5", "archive", "ARC");
        ini.removeKey("Application", "EncryptMe");
        QCOMPARE(ini.toText(), after);
        // Lookups after writing still ignore case.
        QCOMPARE(ini.value("md5", "IMAGE"), QStringLiteral("IMG"));
        QVERIFY(!ini.contains("Application", "EncryptMe"));
    }

    void wellFormed_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("wellFormed");
        QTest::newRow("settings") << "; c\n\n[A]\nk=v\n  \n" << true;
        QTest::newRow("empty") << "" << true;
        // Stray words, a key missing before '=' and an unclosed bracket each make the text
        // ill-formed.
        QTest::newRow("stray words") << "[A]\nthis is no entry\n" << false;
        QTest::newRow("no key before equals") << "[A]\n=v\n" << false;
        QTest::newRow("open bracket") << "[A\nk=v\n" << false;
    }
    void wellFormed()
    {
        QFETCH(QString, text);
        QFETCH(bool, wellFormed);
        QCOMPARE(IniText::parse(text).isWellFormed(), wellFormed);
    }
};

QTEST_GUILESS_MAIN(TestIniText)
#include "tst_ini_text.moc"
