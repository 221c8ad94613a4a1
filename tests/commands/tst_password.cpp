/*
 * Tests how the main window asks for the sudo password, checks it and ends the program on refusal.
 * The decision table is checked as a plain function. The dialog's keys and masking are checked
 * directly, and the check itself runs against stub sudo programs that record what they receive.
 * `makeWindow` builds a fresh window and dialog with a message recorder and replaces `endProgram`,
 * so ending is recorded, not carried out. Tests against real sudo run only when `main` sees an
 * account flag; otherwise they skip.
 */
#include "carried_paths.h"
#include "mainunit.h"
#include "pwddialog.h"
#include "scripted_prompts.h"
#include "sudo_check.h"

#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <optional>

namespace {
// Which throwaway account runs us (sudo_test_account.sh), if any: one that
// may use sudo (-realsudo) or one that may not (-realsudo-norights).
enum class Account { None, WithSudoRights, WithoutSudoRights };
// `main` sets this from its own arguments before any test or data function runs.
Account account = Account::None;

// The throwaway accounts' password; sudo_test_account.sh sets the same text.
const QString accountPassword = QStringLiteral("Kn0wn pass & \"quotes\" $HOME `x`");

// The stub's path is the directory `carriedPath` returns for `TINBROOK_STUBS`, joined with the
// stub's name.
QString stub(const char *name)
{
    return carriedPath("TINBROOK_STUBS", QStringLiteral(TINBROOK_STUBS)) + QLatin1Char('/') + QLatin1String(name);
}

// The message titles and texts the window must show, compared verbatim with what the recorder
// caught.
const QString incorrectTitle = QStringLiteral("Tinbrook - Incorrect Sudo Password");
const QString incorrectText = QStringLiteral(
    "The SUDO (Admin) password you entered is either incorrect or you do not have SUDO access rights.\n\n"
    "Tinbrook will close now.");
const QString missingTitle = QStringLiteral("Tinbrook - Missing Sudo Password");
const QString missingText = QStringLiteral(
    "You entered a blank SUDO (Admin) password - Tinbrook requires a SUDO password.\n\nTinbrook will close now.");

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    // A placeholder instead of empty bytes makes a missing record fail visibly in the comparison.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(nothing recorded)");
}

// Every readable command line and environment of the machine's processes.
QList<QByteArray> processTexts()
{
    QList<QByteArray> texts;
    // Only numeric directories under /proc are processes; files that cannot be opened, such as
    // other users' environments, are skipped.
    const QStringList pids = QDir(QStringLiteral("/proc")).entryList({QStringLiteral("[0-9]*")}, QDir::Dirs);
    for (const QString &pid : pids)
        for (const char *what : {"cmdline", "environ"}) {
            QFile f(QStringLiteral("/proc/%1/%2").arg(pid, QLatin1String(what)));
            if (f.open(QIODevice::ReadOnly))
                texts << f.readAll();
        }
    return texts;
}
} // namespace

class TestPassword : public QObject
{
    Q_OBJECT

    ScriptedPrompts prompts;
    // The dialog is built with the window passed to it; `cleanup` destroys the dialog first, while
    // that window still exists.
    std::unique_ptr<TTheTinbrook> window;
    std::unique_ptr<TfmPassword> dialog;
    // Holds the code given to `endProgram`; empty means the program was not ended.
    std::optional<int> endedWith;

    // With a stand-in, every sudo of the table is the stand-in; without one,
    // the table's own sudo runs.
    void makeWindow(const QString &standInSudo = QString())
    {
        PlatformSettings settings = PlatformSettings::host().resolvedFor(QStringLiteral(TINBROOK_EXE_DIR));
        if (!standInSudo.isEmpty()) {
            settings.sudoCommand = standInSudo;
            settings.sudoPath = standInSudo;
        }
        // A fresh recorder for each window, so messages from an earlier test never count.
        prompts = ScriptedPrompts();
        window = std::make_unique<TTheTinbrook>(settings, prompts);
        dialog = std::make_unique<TfmPassword>(window.get());
        // The global `fmPassword` is pointed at this test's dialog.
        fmPassword = dialog.get();
        endedWith.reset();
        // Ending the program only records the code, so the test keeps running after a refusal.
        window->endProgram = [this](int code) { endedWith = code; };
    }

    // Types as a keyboard would; characters beyond ASCII come as text only.
    static void typeInto(QWidget *field, const QString &text)
    {
        for (const QChar c : text) {
            if (c.unicode() < 128)
                QTest::keyClick(field, char(c.unicode()));
            else
                QTest::sendKeyEvent(QTest::Click, field, Qt::Key_unknown, QString(c), Qt::NoModifier);
        }
    }

    // Answers the dialog as a user would, once it is up.
    void answerDialog(const QString &password, bool ok)
    {
        // A zero-delay timer fires once the event loop runs, which is inside the dialog
        // `AskSudoPassword` opens. With the dialog as context, the call is dropped if the dialog
        // is gone.
        QTimer::singleShot(0, dialog.get(), [this, password, ok] {
            typeInto(dialog->edPwd, password);
            (ok ? dialog->btnOK : dialog->btnCancel)->click();
        });
    }

private slots:
    // Qt runs this after every test function, so each test starts without a window.
    void cleanup()
    {
        dialog.reset();
        window.reset();
    }

    // Columns: whether OK was pressed, whether sudo accepted, whether the field was empty, and the
    // expected outcome. Accepted with an empty field ends silently, as does cancel. A refusal
    // names a missing password only when the field was empty.
    void outcomeTable_data()
    {
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<bool>("empty");
        QTest::addColumn<int>("outcome");
        using O = commands::PasswordOutcome;
        QTest::newRow("ok, valid, text") << true << true << false << int(O::Accept);
        QTest::newRow("ok, valid, empty") << true << true << true << int(O::EndSilently);
        QTest::newRow("ok, refused, empty") << true << false << true << int(O::EndMissingPassword);
        QTest::newRow("ok, refused, text") << true << false << false << int(O::EndIncorrectPassword);
        QTest::newRow("cancel") << false << true << false << int(O::EndSilently);
    }
    void outcomeTable()
    {
        QFETCH(bool, accepted);
        QFETCH(bool, valid);
        QFETCH(bool, empty);
        QFETCH(int, outcome);
        QCOMPARE(int(commands::decidePasswordOutcome(accepted, valid, empty)), outcome);
    }

    // The checkbox switches the field between masked and plain echo and back. Pressing Return in
    // the field accepts, and the typed text becomes `SudoPassword`.
    void dialogMasksAndReturnMeansOk()
    {
        makeWindow(stub("sudo-accepts-anything"));
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Tinbrook - Admin Password"));
        QCOMPARE(dialog->edPwd->echoMode(), QLineEdit::Password);
        dialog->cbShowPwd->setChecked(true);
        QCOMPARE(dialog->edPwd->echoMode(), QLineEdit::Normal);
        dialog->cbShowPwd->setChecked(false);
        QCOMPARE(dialog->edPwd->echoMode(), QLineEdit::Password);

        QTimer::singleShot(0, dialog.get(), [this] {
            QTest::keyClicks(dialog->edPwd, QStringLiteral("secret"));
            QTest::keyClick(dialog->edPwd, Qt::Key_Return);
        });
        QVERIFY(window->AskSudoPassword());
        QCOMPARE(window->SudoPassword, QStringLiteral("secret"));
        QVERIFY(!endedWith);
    }

    // Releasing Return in the field is what closes the dialog with OK; the
    // default button reacts only to the press, so the release is sent alone.
    void releasingReturnInTheFieldMeansOk_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("accepts");
        QTest::newRow("Return") << int(Qt::Key_Return) << true;
        QTest::newRow("Enter on the keypad") << int(Qt::Key_Enter) << true;
        QTest::newRow("another key") << int(Qt::Key_A) << false;
    }
    // The dialog is only shown, not run, so acceptance is read from its signals and visibility.
    // Any key leaves the text in place, and none rejects.
    void releasingReturnInTheFieldMeansOk()
    {
        QFETCH(int, key);
        QFETCH(bool, accepts);
        makeWindow(stub("sudo-accepts-anything"));
        dialog->show();
        QTest::keyClicks(dialog->edPwd, QStringLiteral("secret"));
        QSignalSpy accepted(dialog.get(), &QDialog::accepted);
        QSignalSpy rejected(dialog.get(), &QDialog::rejected);
        QTest::keyRelease(dialog->edPwd, Qt::Key(key));
        QCOMPARE(accepted.count(), accepts ? 1 : 0);
        QCOMPARE(rejected.count(), 0);
        QCOMPARE(dialog->isVisible(), !accepts);
        QCOMPARE(dialog->edPwd->text(), QStringLiteral("secret"));
    }

    // The stand-in writes down what reached it: exactly the password and one
    // line feed, on its standard input, and nowhere else.
    void passwordReachesSudoOnItsInputOnly_data()
    {
        QTest::addColumn<QString>("password");
        QTest::newRow("plain") << "secret";
        // Non-ASCII characters reach the field through `typeInto`'s text path; the record is
        // compared with the UTF-8 bytes.
        QTest::newRow("blanks, quotes and shell characters") << "pa ss 'q' \"d\" $HOME & `x` ; | \\ *";
        QTest::newRow("beyond ASCII") << QStringLiteral("p\u00e4ssw\u00f6rd \u20ac");
    }
    void passwordReachesSudoOnItsInputOnly()
    {
        QFETCH(QString, password);
        QTemporaryDir scratch;
        QVERIFY(scratch.isValid());
        const QString record = scratch.filePath(QStringLiteral("fed"));
        // The stub writes what it received to the file named here. The guard removes the variable
        // on every way out of the test, including failed checks.
        qputenv("TINBROOK_STUB_RECORD", QFile::encodeName(record));
        const auto forget = qScopeGuard([] { qunsetenv("TINBROOK_STUB_RECORD"); });

        makeWindow(stub("sudo-accepts-anything"));
        answerDialog(password, true);
        QVERIFY(window->AskSudoPassword());
        QCOMPARE(window->SudoPassword, password);
        // The password and one line feed exactly; nothing else reached the stub's input.
        QCOMPARE(fileBytes(record), password.toUtf8() + '\n');
        QVERIFY(prompts.messages.isEmpty());
        QVERIFY(!endedWith);
    }

    // What real sudo cannot be made to do here, or only as another account.
    void standInOutcomes_data()
    {
        QTest::addColumn<QString>("sudo");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("messageTitle");
        QTest::addColumn<QString>("messageText");
        QTest::addColumn<int>("sudoExitCode"); // -1: sudo had to be stopped
        // sudo accepts but the field was empty, so the table gives a silent end: code 1 and no
        // message.
        QTest::newRow("no password needed, empty field") << stub("sudo-accepts-anything") << "" << "" << "" << 0;
        QTest::newRow("no sudo rights") << stub("sudo-refuses") << "pw" << incorrectTitle << incorrectText << 1;
        QTest::newRow("no sudo rights, empty field") << stub("sudo-refuses") << "" << missingTitle << missingText << 1;
        // These two stubs do not end by themselves; the check has to stop them, so their exit code
        // means nothing.
        QTest::newRow("sudo dies") << stub("sudo-crashes") << "pw" << incorrectTitle << incorrectText << -1;
        QTest::newRow("sudo hangs past its limit") << stub("sudo-hangs") << "pw" << incorrectTitle << incorrectText << -1;
    }
    void standInOutcomes()
    {
        QFETCH(QString, sudo);
        QFETCH(QString, password);
        QFETCH(QString, messageTitle);
        QFETCH(QString, messageText);
        QFETCH(int, sudoExitCode);
        makeWindow(sudo);
        answerDialog(password, true);
        QVERIFY(!window->AskSudoPassword());
        // Every refusal, silent or not, ends with code 1.
        QCOMPARE(endedWith, std::optional<int>(1));
        QCOMPARE(prompts.titles(), messageTitle.isEmpty() ? QStringList() : QStringList{messageTitle});
        if (!messageTitle.isEmpty()) {
            QCOMPARE(prompts.messages.constFirst().text, messageText);
            QCOMPARE(prompts.messages.constFirst().icon, PromptIcon::Error);
        }
        // The check ran on `ddStatus`; it must be finished even when sudo had to be stopped.
        QCOMPARE(window->ddStatus->state(), QProcess::NotRunning);
        if (sudoExitCode >= 0) {
            // It ended by itself: its status decided, not the time limit.
            QCOMPARE(window->ddStatus->exitStatus(), QProcess::NormalExit);
            QCOMPARE(window->ddStatus->exitCode(), sudoExitCode);
        }
    }

    // Even a sudo that accepts everything is not asked to decide; cancel ends silently with code
    // 1.
    void cancelEndsWithoutAMessage()
    {
        makeWindow(stub("sudo-accepts-anything"));
        answerDialog(QStringLiteral("whatever"), false);
        QVERIFY(!window->AskSudoPassword());
        QCOMPARE(endedWith, std::optional<int>(1));
        QVERIFY(prompts.messages.isEmpty());
    }

    // Real sudo, as an account with a known password.
    void realSudoAcceptsTheRightPassword()
    {
        // Needs the account that may use sudo and knows `accountPassword`.
        if (account != Account::WithSudoRights)
            QSKIP("runs as the throwaway sudo account (tst_password_real_sudo)");
        makeWindow();
        answerDialog(accountPassword, true);
        QVERIFY(window->AskSudoPassword());
        QCOMPARE(window->SudoPassword, accountPassword);
        QVERIFY(prompts.messages.isEmpty());
    }

    void realSudoRefusals_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        // The account without rights gets one row only, where even the right password is refused.
        if (account == Account::WithoutSudoRights) {
            // sudo says no at once, with a failure status.
            QTest::newRow("right password, no sudo rights") << accountPassword << incorrectTitle << incorrectText;
            return;
        }
        QTest::newRow("wrong") << "not the password" << incorrectTitle << incorrectText;
        QTest::newRow("empty") << "" << missingTitle << missingText;
    }
    void realSudoRefusals()
    {
        if (account == Account::None)
            QSKIP("runs as a throwaway account (tst_password_real_sudo*)");
        QFETCH(QString, password);
        QFETCH(QString, title);
        QFETCH(QString, text);
        makeWindow();

        // While sudo waits for a retry, look at every process the machine
        // shows: the password must stand in none of them.
        const bool sudoWaits = account == Account::WithSudoRights;
        bool sawSudo = false;
        bool passwordVisible = false;
        QTimer watcher;
        watcher.setInterval(200);
        // Runs every 200 ms inside the dialog's and sudo's event loop, and writes into the locals
        // above by reference.
        connect(&watcher, &QTimer::timeout, this, [&] {
            for (const QByteArray &t : processTexts()) {
                // /proc command lines separate arguments with NUL bytes, so the 9 bytes match
                // "sudo" followed by the argument `-kSv`.
                sawSudo |= t.contains(QByteArray("sudo\0-kSv", 9));
                // An empty password would match every text, so it is not searched for.
                passwordVisible |= !password.isEmpty() && t.contains(password.toUtf8());
            }
        });
        if (sudoWaits)
            watcher.start();

        answerDialog(password, true);
        QVERIFY(!window->AskSudoPassword());
        QCOMPARE(endedWith, std::optional<int>(1));
        QCOMPARE(prompts.titles(), QStringList{title});
        QCOMPARE(prompts.messages.constFirst().text, text);
        QCOMPARE(prompts.messages.constFirst().icon, PromptIcon::Error);
        QCOMPARE(window->ddStatus->state(), QProcess::NotRunning);
        if (sudoWaits) {
            // Seeing sudo proves the scan ran while sudo lived, which is what gives the absence of
            // the password its meaning.
            QVERIFY(sawSudo);
            QVERIFY(!passwordVisible);
        } else {
            // Without rights, sudo ended by itself with a failure status.
            QCOMPARE(window->ddStatus->exitStatus(), QProcess::NormalExit);
            QVERIFY(window->ddStatus->exitCode() != 0);
        }
    }
};

// The account flags are removed before QTest sees the arguments, since it does not know them.
// Program name and all other arguments pass through. A full QApplication is made because the tests
// use widgets.
int main(int argc, char *argv[])
{
    QStringList args;
    for (int i = 0; i < argc; ++i) {
        if (qstrcmp(argv[i], "-realsudo") == 0)
            account = Account::WithSudoRights;
        else if (qstrcmp(argv[i], "-realsudo-norights") == 0)
            account = Account::WithoutSudoRights;
        else
            args << QString::fromLocal8Bit(argv[i]);
    }
    QApplication app(argc, argv);
    TestPassword test;
    return QTest::qExec(&test, args);
}

#include "tst_password.moc"
