/*
 * Implements the desktop user prompts on Qt widgets: modal message boxes, open and save file
 * dialogs, the clipboard and opening URLs. Prompt icons and buttons are mapped onto their
 * QMessageBox counterparts, and a result is mapped back the same way. Both file dialogs share one
 * runner that reads a FileDialogSettings, shows the dialog and writes the chosen file and filter
 * back into it. Filters arrive as alternating description|patterns text and become Qt name filters
 * through qtNameFilters.
 */
#include "user_prompts.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QFileDialog>
#include <QMessageBox>

namespace {
QMessageBox::Icon boxIcon(PromptIcon icon)
{
    switch (icon) {
    case PromptIcon::Error: return QMessageBox::Critical;
    case PromptIcon::Warning: return QMessageBox::Warning;
    case PromptIcon::Information: return QMessageBox::Information;
    }
    // Reached only for a value outside the listed enumerators; the box then shows no icon.
    return QMessageBox::NoIcon;
}

QMessageBox::StandardButton standardButton(PromptButton button)
{
    switch (button) {
    case PromptButton::Ok: return QMessageBox::Ok;
    case PromptButton::Cancel: return QMessageBox::Cancel;
    case PromptButton::Abort: return QMessageBox::Abort;
    }
    // An unlisted button value falls back to Ok.
    return QMessageBox::Ok;
}

bool runFileDialog(QWidget *parent, FileDialogSettings &settings, QFileDialog::AcceptMode mode)
{
    QFileDialog dialog(parent, settings.title, settings.initialDir);
    dialog.setAcceptMode(mode);
    // Opening accepts only an existing file; saving accepts any name, including one that does not
    // exist yet.
    dialog.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    dialog.setViewMode(QFileDialog::Detail);
    const QStringList filters = qtNameFilters(settings.filter);
    dialog.setNameFilters(filters);
    // filterIndex is 1-based; 0 or a value past the end leaves Qt's own default filter selected.
    if (settings.filterIndex >= 1 && settings.filterIndex <= filters.size())
        dialog.selectNameFilter(filters.at(settings.filterIndex - 1));
    QString suffix = settings.defaultExtension;
    // setDefaultSuffix takes the suffix without its dot, so leading dots are stripped: ".img"
    // becomes "img", and ".*.img" becomes "*.img".
    while (suffix.startsWith(QLatin1Char('.')))
        suffix.remove(0, 1);
    dialog.setDefaultSuffix(suffix);
    if (!settings.fileName.isEmpty())
        dialog.selectFile(settings.fileName);
    // Cancelling, or accepting with no file, leaves the settings untouched and returns false.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    settings.fileName = dialog.selectedFiles().constFirst();
    // Stored back 1-based; a selected filter not in the list gives indexOf -1, so the index
    // becomes 0.
    settings.filterIndex = filters.indexOf(dialog.selectedNameFilter()) + 1;
    return true;
}
} // namespace

PromptButton DesktopPrompts::message(QWidget *parent, const QString &title, const QString &text,
                                     PromptIcon icon, const QList<PromptButton> &buttons)
{
    // Starts with no buttons so that only the requested ones are added below.
    QMessageBox box(boxIcon(icon), title, text, QMessageBox::NoButton, parent);
    for (PromptButton b : buttons)
        box.addButton(standardButton(b));
    const int chosen = box.exec();
    // exec gave the pressed StandardButton; running each requested button through the same mapping
    // finds which one it was.
    for (PromptButton b : buttons) {
        if (chosen == standardButton(b))
            return b;
    }
    // When the result matches none of the requested buttons, the last requested one stands in, or
    // Ok when none were requested.
    return buttons.isEmpty() ? PromptButton::Ok : buttons.constLast();
}

bool DesktopPrompts::openFile(QWidget *parent, FileDialogSettings &dialog)
{
    return runFileDialog(parent, dialog, QFileDialog::AcceptOpen);
}

bool DesktopPrompts::saveFile(QWidget *parent, FileDialogSettings &dialog)
{
    return runFileDialog(parent, dialog, QFileDialog::AcceptSave);
}

void DesktopPrompts::setClipboardText(const QString &text)
{
    QApplication::clipboard()->setText(text);
}

void DesktopPrompts::openUrl(const QUrl &url)
{
    QDesktopServices::openUrl(url);
}

QStringList qtNameFilters(const QString &filter)
{
    // Example: "IMG files|*.img|GZip|*.gz; *.gzip" splits into four parts and yields "IMG files
    // (*.img)" and "GZip (*.gz *.gzip)".
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList result;
    // Parts are taken in pairs; a trailing description with no pattern part is dropped.
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns;
        // Empty pieces from doubled or trailing semicolons are skipped, and the blanks around each
        // pattern trimmed.
        for (const QString &p : parts.at(i + 1).split(QLatin1Char(';'), Qt::SkipEmptyParts))
            patterns << p.trimmed();
        result << parts.at(i) + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
    }
    return result;
}
