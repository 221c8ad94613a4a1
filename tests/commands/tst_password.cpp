#include "mainunit.h"
#include "pwddialog.h"
#include "scripted_prompts.h"
#include "sudo_check.h"

#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <optional>

namespace {
bool realSudo = false; // set by -realsudo: we run as the throwaway account

// The throwaway account's password; sudo_test_account.sh sets the same text.
const QString accountPassword = QStringLiteral("Kn0wn pass & \"quotes\" $HOME `x`");

QString stub(const char *name)
{
    return QStringLiteral(TINBROOK_STUBS "/") + QLatin1String(name);
}

// Every readable command line and environment of the machine's processes.
QList<QByteArray> processTexts()
{
    QList<QByteArray> texts;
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
    std::unique_ptr<TTheTinbrook> window;
    std::unique_ptr<TfmPassword> dialog;
    std::optional<int> endedWith;

    void makeWindow(const QString &sudoCommand)
    {
        PlatformSettings settings = PlatformSettings::host().resolvedFor(QStringLiteral(TINBROOK_EXE_DIR));
        settings.sudoCommand = sudoCommand;
        settings.sudoPath = sudoCommand;
        prompts = ScriptedPrompts();
        window = std::make_unique<TTheTinbrook>(settings, prompts);
        dialog = std::make_unique<TfmPassword>(window.get());
        fmPassword = dialog.get();
        endedWith.reset();
        window->endProgram = [this](int code) { endedWith = code; };
    }

    // Answers the dialog as a user would, once it is up.
    void answerDialog(const QString &password, bool ok)
    {
        QTimer::singleShot(0, dialog.get(), [this, password, ok] {
            QTest::keyClicks(dialog->edPwd, password);
            (ok ? dialog->btnOK : dialog->btnCancel)->click();
        });
    }

private slots:
    void cleanup()
    {
        dialog.reset();
        window.reset();
    }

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

    // What real sudo cannot be made to do.
    void standInOutcomes_data()
    {
        QTest::addColumn<QString>("sudo");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("messageTitle");
        QTest::newRow("no password needed, empty field") << stub("sudo-accepts-anything") << "" << "";
        QTest::newRow("sudo dies") << stub("sudo-crashes") << "pw" << "Tinbrook - Incorrect Sudo Password";
        QTest::newRow("sudo hangs past its limit") << stub("sudo-hangs") << "pw" << "Tinbrook - Incorrect Sudo Password";
    }
    void standInOutcomes()
    {
        QFETCH(QString, sudo);
        QFETCH(QString, password);
        QFETCH(QString, messageTitle);
        makeWindow(sudo);
        answerDialog(password, true);
        QVERIFY(!window->AskSudoPassword());
        QCOMPARE(endedWith, std::optional<int>(1));
        QCOMPARE(prompts.titles(), messageTitle.isEmpty() ? QStringList() : QStringList{messageTitle});
        QCOMPARE(window->ddStatus->state(), QProcess::NotRunning);
    }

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
        if (!realSudo)
            QSKIP("runs as the throwaway sudo account (tst_password_real_sudo)");
        makeWindow(QStringLiteral("sudo"));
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
        QTest::newRow("wrong") << "not the password"
                               << "Tinbrook - Incorrect Sudo Password"
                               << "The SUDO (Admin) password you entered is either incorrect or you do not have SUDO "
                                  "access rights.\n\nTinbrook will close now.";
        QTest::newRow("empty") << ""
                               << "Tinbrook - Missing Sudo Password"
                               << "You entered a blank SUDO (Admin) password - Tinbrook requires a SUDO password.\n\n"
                                  "Tinbrook will close now.";
    }
    void realSudoRefusals()
    {
        if (!realSudo)
            QSKIP("runs as the throwaway sudo account (tst_password_real_sudo)");
        QFETCH(QString, password);
        QFETCH(QString, title);
        QFETCH(QString, text);
        makeWindow(QStringLiteral("sudo"));

        // While sudo waits, look at every process the machine shows.
        bool sawSudo = false;
        bool passwordVisible = false;
        QTimer watcher;
        watcher.setInterval(200);
        connect(&watcher, &QTimer::timeout, this, [&] {
            for (const QByteArray &t : processTexts()) {
                sawSudo |= t.contains(QByteArray("sudo\0-kSv", 9));
                passwordVisible |= !password.isEmpty() && t.contains(password.toUtf8());
            }
        });
        watcher.start();

        answerDialog(password, true);
        QElapsedTimer clock;
        clock.start();
        QVERIFY(!window->AskSudoPassword());
        const qint64 took = clock.elapsed();
        QCOMPARE(endedWith, std::optional<int>(1));
        QCOMPARE(prompts.titles(), QStringList{title});
        QCOMPARE(prompts.messages.constFirst().text, text);
        QCOMPARE(prompts.messages.constFirst().icon, PromptIcon::Error);
        // A refusal is settled by the time limit, not by an error.
        QVERIFY2(took >= commands::sudoCheckLimitMs - 200, qPrintable(QString::number(took)));
        QVERIFY(sawSudo);
        QVERIFY(!passwordVisible);
    }
};

int main(int argc, char *argv[])
{
    QStringList args;
    for (int i = 0; i < argc; ++i) {
        if (qstrcmp(argv[i], "-realsudo") == 0)
            realSudo = true;
        else
            args << QString::fromLocal8Bit(argv[i]);
    }
    QApplication app(argc, argv);
    TestPassword test;
    return QTest::qExec(&test, args);
}

#include "tst_password.moc"
