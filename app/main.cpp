#include "mainunit.h"
#include "pwddialog.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tinbrook"));

    DesktopPrompts prompts;
    TTheTinbrook window(PlatformSettings::host().resolvedFor(QCoreApplication::applicationDirPath()), prompts);
    // A corrupted payload has been reported: the program ends before the
    // password is asked.
    if (window.TerminateRequested)
        return 1;
    TfmPassword passwordDialog(&window);
    fmPassword = &passwordDialog;
    passwordDialog.FormCreate(window.PayloadActive, window.PasswordTitle, window.PasswordLine1, window.PasswordLine2);

    window.show();
    return app.exec();
}
