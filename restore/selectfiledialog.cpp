/*
 * Builds the modal archive-entry picker by hand, with fixed pixel geometry and object names, and
 * keeps in SelectedEntry the candidate of the item clicked last. Each show clears that choice and
 * unchecks every item. Each click unchecks all other items and converts the clicked item's text
 * with restore::candidateFromPickerItem. OK and Cancel only accept or reject, so SelectedEntry is
 * what remains after the dialog closes. The destructor clears the global fmSelectFile only when it
 * points at this dialog.
 */
#include "selectfiledialog.h"

#include "archive_listing.h"
#include "artwork.h"
#include "window_font.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>

TfmSelectFile *fmSelectFile = nullptr;

namespace {
// The 11-pixel grey, word-wrapped style of the two hint lines under the heading.
QLabel *greySmallLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    QFont f = label->font();
    f.setPixelSize(11);
    label->setFont(f);
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, QColor(128, 128, 128));
    label->setPalette(p);
    label->setWordWrap(true);
    return label;
}

// Names and places a widget and returns it with its own type, so each control is created, named
// and placed in one assignment. The object names are what findChild looks up.
template<typename W>
W *named(W *widget, const char *name, int left, int top, int width, int height)
{
    widget->setObjectName(QLatin1String(name));
    widget->setGeometry(left, top, width, height);
    return widget;
}
} // namespace

TfmSelectFile::TfmSelectFile(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint)
{
    setObjectName(QStringLiteral("fmSelectFile"));
    setWindowTitle(QStringLiteral("Tinbrook - Select IMG file from Archive"));
    setFixedSize(535, 437);
    setFont(windowFont());
    setModal(true);

    Image1 = named(new QLabel(this), "Image1", 14, 8, 90, 90);
    Image1->setPixmap(artwork::logo(90));
    Label4 = named(new QLabel(QStringLiteral("Select IMG file:"), this), "Label4", 145, 24, 93, 16);
    Label3 = named(greySmallLabel(QStringLiteral("Tinbrook was not able to select your IMG file automatically."), this),
                   "Label3", 145, 48, 368, 24);
    Label5 = named(greySmallLabel(QStringLiteral("Please select the correct file ..."), this), "Label5", 144, 64, 368, 20);

    FileListBox = named(new QListWidget(this), "FileListBox", 144, 96, 368, 288);
    FileListBox->setSortingEnabled(true);
    FileListBox->setUniformItemSizes(true);

    btnCancel = named(new QPushButton(QStringLiteral("Cancel"), this), "btnCancel", 145, 400, 75, 21);
    btnOK = named(new QPushButton(QStringLiteral("OK"), this), "btnOK", 436, 400, 75, 21);
    btnOK->setDefault(true);
    setTabOrder(FileListBox, btnCancel);
    setTabOrder(btnCancel, btnOK);
    FileListBox->setFocus();

    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    // Turns the clicked item into its row, so the handler works with an index, as the -1 passed
    // from FormShow does.
    connect(FileListBox, &QListWidget::itemClicked, this,
            [this](QListWidgetItem *item) { FileListBoxItemClick(FileListBox->row(item)); });
}

TfmSelectFile::~TfmSelectFile()
{
    if (fmSelectFile == this)
        fmSelectFile = nullptr;
}

void TfmSelectFile::showEvent(QShowEvent *event)
{
    // The base handler runs first, then the choice is reset each time the dialog is shown.
    QDialog::showEvent(event);
    FormShow();
}

void TfmSelectFile::FormShow()
{
    SelectedEntry.clear();
    // -1 matches no row, so every item is unchecked and SelectedEntry is cleared.
    FileListBoxItemClick(-1);
}

void TfmSelectFile::FileListBoxItemClick(int index)
{
    for (int i = 0; i < FileListBox->count(); ++i) {
        QListWidgetItem *item = FileListBox->item(i);
        // Items become checkable on every click. The clicked row itself is not unchecked here, so
        // its check state is whatever the view gave it.
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        if (i != index)
            item->setCheckState(Qt::Unchecked);
    }
    // Any index outside the list, including -1, leaves no entry selected.
    if (index >= 0 && index < FileListBox->count())
        SelectedEntry = restore::candidateFromPickerItem(FileListBox->item(index)->text());
    else
        SelectedEntry.clear();
}
