/*
 * Builds the fixed-size modal password dialog in code and runs its small behaviours: showing the
 * typed text on demand, accepting with Return or Enter in the field, and wiping the field after
 * use. The dialog only collects text; the caller reads edPwd after exec and then calls
 * forgetPassword. FormCreate can replace the title and both info lines.
 */
#include "pwddialog.h"

#include "artwork.h"
#include "window_font.h"

#include <QCheckBox>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

// Starts null; callers dereference it, so a dialog must be assigned before use.
TfmPassword *fmPassword = nullptr;

namespace {
template<typename W>
W *place(W *widget, const char *name, int left, int top, int width, int height)
{
    widget->setObjectName(QLatin1String(name));
    widget->setGeometry(left, top, width, height);
    return widget;
}

QLabel *infoLabel(QWidget *parent, const char *name, int top, int height, const QString &text)
{
    // Each info label spans x 16 to 514, the same width as the bevel above it.
    auto *label = place(new QLabel(text, parent), name, 16, top, 498, height);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    label->setWordWrap(true);
    QFont font = label->font();
    font.setPixelSize(11);
    label->setFont(font);
    label->setStyleSheet(QStringLiteral("color: rgb(128,128,128)"));
    return label;
}
} // namespace

TfmPassword::TfmPassword(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                          | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("fmPassword"));
    setWindowTitle(QStringLiteral("Tinbrook - Admin Password"));
    setFixedSize(533, 186);
    setFont(windowFont());
    setModal(true);

    Image1 = place(new QLabel(this), "Image1", 8, 16, 90, 90);
    Image1->setPixmap(artwork::passwordPicture(90));
    Label4 = place(new QLabel(QStringLiteral("Admin Password:"), this), "Label4", 137, 32, 108, 16);
    edPwd = place(new QLineEdit(this), "edPwd", 280, 32, 224, 22);
    edPwd->setEchoMode(QLineEdit::Password);
    edPwd->setStyleSheet(QStringLiteral("lineedit-password-character: 42")); // "*" for each character
    // Lets the dialog see key releases in the field, which eventFilter passes on to edPwdKeyUp.
    edPwd->installEventFilter(this);
    cbShowPwd = place(new QCheckBox(QStringLiteral("Password Visible"), this), "cbShowPwd", 136, 80, 109, 18);
    QFont small = cbShowPwd->font();
    small.setPixelSize(11);
    cbShowPwd->setFont(small);
    btnCancel = place(new QPushButton(QStringLiteral("Cancel"), this), "btnCancel", 280, 77, 75, 21);
    btnOK = place(new QPushButton(QStringLiteral("OK"), this), "btnOK", 429, 77, 75, 21);
    btnOK->setDefault(true);
    Bevel1 = place(new QFrame(this), "Bevel1", 16, 128, 498, 2);
    Bevel1->setFrameShape(QFrame::HLine);
    Bevel1->setFrameShadow(QFrame::Sunken);
    lblPwdInfo1 = infoLabel(this, "lblPwdInfo1", 144, 15,
                            QStringLiteral("Tinbrook needs SUDO (Admin) access to read/write SD-Cards or USB drives."));
    lblPwdInfo2 = infoLabel(this, "lblPwdInfo2", 158, 24,
                            QStringLiteral("Your password will NOT be stored, so next time you start Tinbrook, it will ask again!"));

    // Tab runs field, OK, Cancel, then the checkbox.
    setTabOrder(edPwd, btnOK);
    setTabOrder(btnOK, btnCancel);
    setTabOrder(btnCancel, cbShowPwd);

    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(cbShowPwd, &QCheckBox::toggled, this, &TfmPassword::cbShowPwdChange);
}

void TfmPassword::FormCreate(bool payloadActive, const QString &title, const QString &line1, const QString &line2)
{
    // Without a payload, the title and texts set in the constructor stay.
    if (!payloadActive)
        return;
    setWindowTitle(title);
    lblPwdInfo1->setText(line1);
    lblPwdInfo2->setText(line2);
}

void TfmPassword::cbShowPwdChange()
{
    edPwd->setEchoMode(cbShowPwd->isChecked() ? QLineEdit::Normal : QLineEdit::Password);
}

void TfmPassword::forgetPassword()
{
    // setText (unlike clear) also drops the undo history, which holds every
    // typed character.
    edPwd->setText(QString());
    // Unchecking fires cbShowPwdChange, which returns the field to password echo for the next use.
    cbShowPwd->setChecked(false);
}

void TfmPassword::edPwdKeyUp(int key)
{
    // Covers both the main Return key and the keypad Enter.
    if (key == Qt::Key_Return || key == Qt::Key_Enter)
        btnOK->click();
}

bool TfmPassword::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == edPwd && event->type() == QEvent::KeyRelease)
        edPwdKeyUp(static_cast<QKeyEvent *>(event)->key());
    return QDialog::eventFilter(watched, event);
}
