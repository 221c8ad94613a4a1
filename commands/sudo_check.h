#pragma once

#include <QString>

class QProcess;
struct PlatformSettings;

// Proving the administrator password once, at start.
namespace commands {

// How long sudo may take to accept a password: 0.00007 of a day. A wrong one
// makes sudo wait for a retry that never comes, so it is settled by this.
constexpr int sudoCheckLimitMs = 6048;

// "SUDO -kSv" with the table's sudo path: validate only, ignoring any cached credential, password on stdin.
QString sudoValidateCommand(const PlatformSettings &settings);

// Runs the check on the given component, feeding the password on standard
// input and draining the output, until it ends or the limit passes. While it
// waits, the user interface keeps processing events. True when sudo exited 0.
bool checkSudoPassword(QProcess &process, const PlatformSettings &settings, const QString &password,
                       int limitMs = sudoCheckLimitMs);

enum class PasswordOutcome { Accept, EndSilently, EndMissingPassword, EndIncorrectPassword };

PasswordOutcome decidePasswordOutcome(bool dialogAccepted, bool valid, bool passwordEmpty);

struct PromptText
{
    QString title;
    QString text;
};
PromptText missingPasswordMessage(const QString &productName);
PromptText incorrectPasswordMessage(const QString &productName);

} // namespace commands
