/*
 * Proves the administrator password by running sudo's validate-only command with the password fed
 * on standard input. The command is polled within a time limit while the interface keeps
 * processing events, and its exit status gives the verdict. decidePasswordOutcome turns the dialog
 * result, that verdict and emptiness into acceptance or one of three endings, and the two message
 * builders supply the texts for the endings that are shown.
 */
#include "sudo_check.h"

#include "command_runner.h"
#include "platform_settings.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>

namespace commands {

namespace {
constexpr qint64 drainPieceBytes = 128;

// Reads and discards output in 128-byte pieces until nothing is buffered, so prompts and messages
// do not pile up between polls.
void drain(QProcess &process)
{
    while (process.bytesAvailable() > 0)
        process.read(drainPieceBytes);
}
} // namespace

QString sudoValidateCommand(const PlatformSettings &settings)
{
    // The same sudo as the signal and kill commands: the table's, never
    // whichever one the search path finds first.
    return settings.sudoPath + QStringLiteral(" -kSv");
}

bool checkSudoPassword(QProcess &process, const PlatformSettings &settings, const QString &password, int limitMs)
{
    if (!startPrivilegedOneShot(process, settings.bash, sudoValidateCommand(settings), password))
        return false;

    QElapsedTimer clock;
    clock.start();
    // Each pass processes events for up to 50 ms and waits up to 20 ms for output, so the loop
    // ends soon after the process stops or once limitMs has elapsed.
    while (process.state() != QProcess::NotRunning && clock.elapsed() <= limitMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        process.waitForReadyRead(20);
        drain(process);
    }
    stopProcess(process);
    drain(process);
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// A valid but empty password still ends silently rather than being accepted; for example, an
// accepted dialog with an invalid, empty password gives EndMissingPassword.
PasswordOutcome decidePasswordOutcome(bool dialogAccepted, bool valid, bool passwordEmpty)
{
    if (!dialogAccepted)
        return PasswordOutcome::EndSilently;
    if (valid)
        return passwordEmpty ? PasswordOutcome::EndSilently : PasswordOutcome::Accept;
    return passwordEmpty ? PasswordOutcome::EndMissingPassword : PasswordOutcome::EndIncorrectPassword;
}

PromptText missingPasswordMessage(const QString &productName)
{
    return {productName + QStringLiteral(" - Missing Sudo Password"),
            QStringLiteral("You entered a blank SUDO (Admin) password - ") + productName
                + QStringLiteral(" requires a SUDO password.\n\n") + productName + QStringLiteral(" will close now.")};
}

PromptText incorrectPasswordMessage(const QString &productName)
{
    return {productName + QStringLiteral(" - Incorrect Sudo Password"),
            QStringLiteral("The SUDO (Admin) password you entered is either incorrect or you do not have SUDO "
                           "access rights.\n\n")
                + productName + QStringLiteral(" will close now.")};
}

} // namespace commands
