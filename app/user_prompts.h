#pragma once

#include <QList>
#include <QString>
#include <QUrl>

class QWidget;

enum class PromptIcon { Error, Warning, Information };
enum class PromptButton { Ok, Cancel, Abort };

// What a file dialog component holds between showings: the settings it is
// shown with and, after a showing, the name and filter the user chose.
struct FileDialogSettings
{
    QString title;
    QString filter;        // "Description|*.a;*.b|Description|*.c"
    int filterIndex = 1;   // 1-based, as the filter lists its entries
    QString initialDir;
    QString fileName;
    QString defaultExtension;
};

// Everything that needs a person: message boxes, file dialogs, the
// clipboard and the browser. The program uses the desktop's; tests answer
// with a scripted stand-in.
class UserPrompts
{
public:
    virtual ~UserPrompts() = default;

    virtual PromptButton message(QWidget *parent, const QString &title, const QString &text,
                                 PromptIcon icon, const QList<PromptButton> &buttons) = 0;
    // Shows an open or save dialog; on acceptance updates fileName and
    // filterIndex and returns true.
    virtual bool openFile(QWidget *parent, FileDialogSettings &dialog) = 0;
    virtual bool saveFile(QWidget *parent, FileDialogSettings &dialog) = 0;
    virtual void setClipboardText(const QString &text) = 0;
    virtual void openUrl(const QUrl &url) = 0;

    // A single-OK message, the common case.
    void inform(QWidget *parent, const QString &title, const QString &text, PromptIcon icon)
    {
        message(parent, title, text, icon, {PromptButton::Ok});
    }
};

// The desktop's dialogs, clipboard and browser.
class DesktopPrompts : public UserPrompts
{
public:
    PromptButton message(QWidget *parent, const QString &title, const QString &text,
                         PromptIcon icon, const QList<PromptButton> &buttons) override;
    bool openFile(QWidget *parent, FileDialogSettings &dialog) override;
    bool saveFile(QWidget *parent, FileDialogSettings &dialog) override;
    void setClipboardText(const QString &text) override;
    void openUrl(const QUrl &url) override;
};

// "Desc|*.a;*.b|Desc2|*.c" -> {"Desc (*.a *.b)", "Desc2 (*.c)"}
QStringList qtNameFilters(const QString &filter);
