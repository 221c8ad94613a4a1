/*
 * Checks, for a raw image and a zip, that a restore writes the card when the window holds the
 * right sudo password and ends in an error message otherwise. Each test gets a fresh bench with
 * one 32 MiB card, selects it, chooses the packed image, clicks Restore and waits up to three
 * minutes for the copy to end before reading the shown prompts and the card file.
 */
#include "card_window_bench.h"
#include "test_account.h"

#include <QApplication>
#include <QCheckBox>
#include <QTest>

// Restores as an ordinary account, whose password the real sudo checks on
// every command of the pipeline.
class TestRestoreAsAccount : public QObject
{
    Q_OBJECT

    std::unique_ptr<CardWindowBench> bench;
    static constexpr qint64 MiB = 1024 * 1024;

    void restore(const QString &source)
    {
        QVERIFY(bench->selectCard(QStringLiteral("card1")));
        bench->chooseFile(source);
        bench->clickRestore();
        QTRY_VERIFY_WITH_TIMEOUT(bench->copyEnded(), 180000);
    }

private slots:
    void init()
    {
        bench = std::make_unique<CardWindowBench>();
        bench->addCard(QStringLiteral("card1"), 32 * MiB);
        bench->openWindow(bench->settings);
        // With auto-eject off the card file stays at its bench path, where the checks read it once
        // the copy ends.
        bench->window->cbAutoEject->setChecked(false);
    }
    void cleanup() { bench.reset(); }

    void theRightPasswordWrites_data()
    {
        QTest::addColumn<QString>("format");
        QTest::newRow("img") << "img";
        QTest::newRow("zip") << "zip";
    }
    void theRightPasswordWrites()
    {
        QFETCH(QString, format);
        bench->window->SudoPassword = testaccount::password;
        const QString image = bench->makeImage(QStringLiteral("pi.img"), 3 * MiB + 5, 1);
        restore(bench->pack(image, format));
        QCOMPARE(bench->prompts.titles(), QStringList{"Your Bramblet is ready!"});
        // The card is far larger than the image (3 MiB + 5 = 3,145,733 bytes of 32 MiB), so only
        // its start is compared.
        QVERIFY(CardWindowBench::contentOf(bench->card(QStringLiteral("card1"))).startsWith(CardWindowBench::contentOf(image)));
    }

    // A refused password is said so, and never ends in "is ready!".
    void aWrongPasswordEndsInAnErrorMessage_data() { theRightPasswordWrites_data(); }
    void aWrongPasswordEndsInAnErrorMessage()
    {
        QFETCH(QString, format);
        bench->window->SudoPassword = QStringLiteral("not the password");
        restore(bench->pack(bench->makeImage(QStringLiteral("pi.img"), 3 * MiB + 5, 2), format));
        QCOMPARE(bench->prompts.titles(), QStringList{"Your Bramblet could not be created!"});
        const ScriptedPrompts::Shown &shown = bench->prompts.messages.constFirst();
        QCOMPARE(shown.icon, PromptIcon::Error);
        QVERIFY2(shown.text.contains(QStringLiteral("incorrect password")), qPrintable(shown.text));
        // The refused password must not be echoed back in the message text.
        QVERIFY(!shown.text.contains(QStringLiteral("not the password")));
        // All 33,554,432 bytes still zero shows that nothing reached the card.
        QCOMPARE(CardWindowBench::contentOf(bench->card(QStringLiteral("card1"))).count('\0'), 32 * MiB);
    }
};

int main(int argc, char *argv[])
{
    if (!testaccount::takeFlag(argc, argv)) {
        std::puts("runs as the test account only: skipped");
        // 77 is the status automake-style test drivers read as a skipped test.
        return 77;
    }
    QApplication app(argc, argv);
    TestRestoreAsAccount test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_restore_as_account.moc"
