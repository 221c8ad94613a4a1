// Once sudo has proved the password, the program keeps exactly one copy of
// it, and the check runs the sudo of the build's table.
#include "mainunit.h"
#include "pwddialog.h"
#include "scripted_prompts.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <optional>

namespace {
QString stub(const char *name)
{
    return QStringLiteral(TINBROOK_STUBS "/") + QLatin1String(name);
}
} // namespace

class TestPasswordClearing : public QObject
{
    Q_OBJECT

    ScriptedPrompts prompts;
    std::unique_ptr<TTheTinbrook> window;
    std::unique_ptr<TfmPassword> dialog;
    std::optional<int> endedWith;

    void makeWindow(const QString &sudoPath, const QString &sudoCommand)
    {
        PlatformSettings settings = PlatformSettings::host().resolvedFor(QStringLiteral(TINBROOK_EXE_DIR));
        settings.sudoPath = sudoPath;
        settings.sudoCommand = sudoCommand;
        dialog.reset(); // a child of the window: gone before the window goes
        window.reset();
        prompts = ScriptedPrompts();
        window = std::make_unique<TTheTinbrook>(settings, prompts);
        dialog = std::make_unique<TfmPassword>(window.get());
        fmPassword = dialog.get();
        endedWith.reset();
        window->endProgram = [this](int code) { endedWith = code; };
    }

    void typeAndConfirm(const QString &password)
    {
        QTimer::singleShot(0, dialog.get(), [this, password] {
            QTest::keyClicks(dialog->edPwd, password);
            dialog->cbShowPwd->setChecked(true);
            dialog->btnOK->click();
        });
    }

private slots:
    void cleanup()
    {
        dialog.reset();
        window.reset();
    }

    void provenPasswordLeavesTheDialog()
    {
        makeWindow(stub("sudo-accepts-anything"), stub("sudo-accepts-anything"));
        typeAndConfirm(QStringLiteral("s3cret pass"));
        QVERIFY(window->AskSudoPassword());
        QVERIFY(!endedWith);
        QCOMPARE(window->SudoPassword, QStringLiteral("s3cret pass"));

        QCOMPARE(dialog->edPwd->text(), QString());
        QVERIFY(!dialog->edPwd->isUndoAvailable());
        dialog->edPwd->undo();
        QCOMPARE(dialog->edPwd->text(), QString());
        QCOMPARE(dialog->edPwd->echoMode(), QLineEdit::Password);
        QVERIFY(!dialog->cbShowPwd->isChecked());
    }

    // Whatever sudo the search path or the pipelines' word would find, the
    // check asks the one at the table's path, as the signal and kill do.
    void checkRunsTheTablesSudo()
    {
        QTemporaryDir elsewhere;
        makeWindow(stub("sudo-accepts-anything"), elsewhere.filePath(QStringLiteral("no-such-sudo")));
        typeAndConfirm(QStringLiteral("pw"));
        QVERIFY(window->AskSudoPassword());
        QVERIFY(!endedWith);

        makeWindow(elsewhere.filePath(QStringLiteral("no-such-sudo")), stub("sudo-accepts-anything"));
        typeAndConfirm(QStringLiteral("pw"));
        window->AskSudoPassword();
        QCOMPARE(endedWith, std::optional<int>(1));
        QCOMPARE(prompts.titles(), QStringList{"Tinbrook - Incorrect Sudo Password"});
    }
};

QTEST_MAIN(TestPasswordClearing)
#include "tst_password_clearing.moc"
