// Asking for the administrator password at start and proving it with sudo.
#include "mainunit.h"
#include "pwddialog.h"
#include "sudo_check.h"

#include <QLineEdit>

bool TTheTinbrook::AskSudoPassword()
{
    using namespace commands;
    const bool accepted = fmPassword->exec() == QDialog::Accepted;
    SudoPassword = fmPassword->edPwd->text();
    // A cancelled dialog ends the program whatever sudo would say: the
    // password the user withdrew is not sent anywhere.
    const bool valid = accepted && checkSudoPassword(*ddStatus, Settings, SudoPassword);
    // From here on SudoPassword is the one copy the program keeps.
    fmPassword->forgetPassword();

    switch (decidePasswordOutcome(accepted, valid, SudoPassword.isEmpty())) {
    case PasswordOutcome::Accept:
        return true;
    case PasswordOutcome::EndMissingPassword: {
        const PromptText m = missingPasswordMessage(ProductName);
        Prompts.inform(this, m.title, m.text, PromptIcon::Error);
        break;
    }
    case PasswordOutcome::EndIncorrectPassword: {
        const PromptText m = incorrectPasswordMessage(ProductName);
        Prompts.inform(this, m.title, m.text, PromptIcon::Error);
        break;
    }
    case PasswordOutcome::EndSilently:
        break;
    }
    endProgram(1);
    return false;
}
