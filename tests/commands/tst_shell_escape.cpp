/*
 * Checks EscapeShellChars against fixed expected escapes and against bash itself. A real bash
 * prints the escaped names back, and each must come out byte for byte as it went in. This holds
 * for a name alone, after a dd operand such as if=, or carrying a planted command. The names are
 * batched into one bash script, so the full byte sweep needs only a single shell.
 */
#include "shell_escape.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// Escaped names must come back from bash exactly as they went in.
class TestShellEscape : public QObject
{
    Q_OBJECT

    static QByteArray echoedByBash(const QByteArray &commandText)
    {
        QProcess bash;
        bash.start(QStringLiteral("/bin/bash"), {QStringLiteral("-c"), QString::fromLatin1(commandText)});
        bash.waitForFinished();
        return bash.readAllStandardOutput();
    }

    // Runs many names through one bash, each printed between markers, so
    // the byte sweep does not start hundreds of shells.
    static QList<QByteArray> roundTrip(const QList<QByteArray> &names, const QByteArray &prefix = {})
    {
        QByteArray script;
        for (const QByteArray &name : names)
            script += "printf '%s\\0' " + prefix + EscapeShellChars(name) + "\n";
        QProcess bash;
        bash.start(QStringLiteral("/bin/bash"), {QStringLiteral("-s")});
        bash.write(script);
        bash.closeWriteChannel();
        bash.waitForFinished();
        QList<QByteArray> out = bash.readAllStandardOutput().split('\0');
        // The final NUL leaves an empty piece after the last name, which is dropped so the list
        // lines up one to one with the input.
        out.removeLast();
        return out;
    }

private slots:
    void knownNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("escaped");
        QTest::newRow("blanks") << "/Users/me/My Pi.img" << "/Users/me/My\\ Pi.img";
        QTest::newRow("ampersand, blanks, parentheses") << "Pi & Co (copy).img" << "Pi\\ \\&\\ Co\\ \\(copy\\).img";
        QTest::newRow("bang and dollar once") << "a!b$c" << "a\\!b\\$c";
        QTest::newRow("backslash doubled") << "a\\b" << "a\\\\b";
        QTest::newRow("quotes and backquote") << "'\"`" << "\\'\\\"\\`";
        QTest::newRow("every special character")
            << "!?&*@$|\\:;{}<>()[]`'\" " << "\\!\\?\\&\\*\\@\\$\\|\\\\\\:\\;\\{\\}\\<\\>\\(\\)\\[\\]\\`\\'\\\"\\ ";
        QTest::newRow("harmless mid-word") << "ab#%~9=,+-_./x" << "ab#%~9=,+-_./x";
        QTest::newRow("empty") << "" << "";
        QTest::newRow("utf-8 unchanged") << QString::fromUtf8("Kuchen-Bäckerei ☕.img") << QString::fromUtf8("Kuchen-Bäckerei\\ ☕.img");
        // Control characters become bash's $'...' quoting with the byte's octal code, since a
        // backslash followed by a line feed is a line continuation and would drop the character.
        QTest::newRow("line feed") << "a\nb" << "a$'\\012'b";
        QTest::newRow("tab") << "a\tb" << "a$'\\011'b";
        // # and ~ are escaped only where bash gives them meaning: # at a word's start opens a
        // comment, and ~ at the start or after = expands to a home directory.
        QTest::newRow("leading hash") << "#x" << "\\#x";
        QTest::newRow("leading tilde") << "~root" << "\\~root";
        QTest::newRow("tilde after equals") << "a=~root" << "a=\\~root";
    }
    void knownNames()
    {
        QFETCH(QString, name);
        QFETCH(QString, escaped);
        QCOMPARE(EscapeShellChars(name), escaped);
    }

    void everyByteSurvivesBash()
    {
        QList<QByteArray> names;
        // Byte 0 is left out because it cannot travel in a bash argument and is the separator
        // roundTrip splits on. Each other byte is tried alone, between letters, first and last,
        // because the escape depends on position.
        for (int b = 1; b <= 255; ++b) {
            const char c = char(b);
            names << QByteArray(1, c) << QByteArray("x") + c + "y" << QByteArray(1, c) + "name" << QByteArray("name") + c;
        }
        names << "a b\nc#d" << "~" << "#" << "-n" << "a=~" << "x;rm -rf ~;#";
        const QList<QByteArray> back = roundTrip(names);
        QCOMPARE(back.size(), names.size());
        for (int i = 0; i < names.size(); ++i)
            QVERIFY2(back.at(i) == names.at(i), qPrintable(QStringLiteral("byte case %1: %2").arg(i).arg(QString::fromLatin1(names.at(i).toHex()))));
    }

    void namesStayOneWordAfterAnOperand()
    {
        // The way dd receives a path: "if=" + escaped path.
        const QList<QByteArray> names{"~", "~/x", "a b", "#c", "x\ny"};
        const QList<QByteArray> back = roundTrip(names, "if=");
        QCOMPARE(back.size(), names.size());
        for (int i = 0; i < names.size(); ++i)
            QCOMPARE(back.at(i), "if=" + names.at(i));
    }

    void injectionStaysInert()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString planted = dir.filePath(QStringLiteral("pwned"));
        // If the escape let the ; or the line feed through, bash would run touch and the file
        // would exist.
        const QByteArray name = "x; touch " + QFile::encodeName(planted) + "\n#";
        QCOMPARE(echoedByBash("printf %s " + EscapeShellChars(name)), name);
        QVERIFY(!QFile::exists(planted));
    }
};

QTEST_GUILESS_MAIN(TestShellEscape)
#include "tst_shell_escape.moc"
