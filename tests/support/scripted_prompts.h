#pragma once

#include "user_prompts.h"

#include <QQueue>
#include <QStringList>

// Answers the program's questions from a script and records what it asked,
// so tests run without a person or a screen.
class ScriptedPrompts : public UserPrompts
{
public:
    struct Shown
    {
        QString title;
        QString text;
        PromptIcon icon;
        QList<PromptButton> buttons;
    };

    QList<Shown> messages;
    QQueue<PromptButton> answers;   // default: Ok
    QQueue<QString> fileAnswers;    // empty text: the dialog is cancelled
    QQueue<int> filterAnswers;      // the filter entry chosen; default: as shown
    QList<FileDialogSettings> dialogsShown;
    QStringList clipboard;
    QList<QUrl> openedUrls;

    PromptButton message(QWidget *, const QString &title, const QString &text, PromptIcon icon,
                         const QList<PromptButton> &buttons) override
    {
        messages.append({title, text, icon, buttons});
        return answers.isEmpty() ? PromptButton::Ok : answers.dequeue();
    }
    bool openFile(QWidget *, FileDialogSettings &dialog) override { return answerFile(dialog); }
    bool saveFile(QWidget *, FileDialogSettings &dialog) override { return answerFile(dialog); }
    void setClipboardText(const QString &text) override { clipboard << text; }
    void openUrl(const QUrl &url) override { openedUrls << url; }

    QStringList titles() const
    {
        QStringList t;
        for (const Shown &m : messages)
            t << m.title;
        return t;
    }

private:
    bool answerFile(FileDialogSettings &dialog)
    {
        dialogsShown.append(dialog);
        const QString answer = fileAnswers.isEmpty() ? QString() : fileAnswers.dequeue();
        if (answer.isEmpty())
            return false;
        dialog.fileName = answer;
        if (!filterAnswers.isEmpty())
            dialog.filterIndex = filterAnswers.dequeue();
        return true;
    }
};
