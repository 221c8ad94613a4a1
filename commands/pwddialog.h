#pragma once

#include <QDialog>

class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

// The administrator password dialog, shown once at start.
class TfmPassword : public QDialog
{
    Q_OBJECT
public:
    explicit TfmPassword(QWidget *parent = nullptr);

    // A branding payload brings its own title and two info lines.
    void FormCreate(bool payloadActive, const QString &title, const QString &line1, const QString &line2);

    QLabel *Image1;
    QLabel *Label4;
    QLineEdit *edPwd;
    QCheckBox *cbShowPwd;
    QPushButton *btnCancel;
    QPushButton *btnOK;
    QFrame *Bevel1;
    QLabel *lblPwdInfo1;
    QLabel *lblPwdInfo2;

    void cbShowPwdChange();

    // Empties the field and its undo history, so that the dialog keeps no
    // copy of a password once the program holds the proven one.
    void forgetPassword();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void edPwdKeyUp(int key);
};

extern TfmPassword *fmPassword;
