/*
 * Checks the password dialog on its own, without a main window. The field shows one star per typed
 * character until the show box is ticked. Its fonts come from windowFont() rather than from the
 * widget that owns it. FormCreate either keeps the program's own title and first line or takes the
 * caller's three texts.
 */
#include "pwddialog.h"
#include "window_font.h"

#include <QCheckBox>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

// The password dialog's own look: "*" for each typed character, the
// program's font, and a payload's texts.
class TestPasswordDialog : public QObject
{
    Q_OBJECT

private slots:
    void starForEachCharacter()
    {
        TfmPassword dialog;
        dialog.ensurePolished();
        dialog.edPwd->ensurePolished();
        QTest::keyClicks(dialog.edPwd, QStringLiteral("s3cr"));
        // There are six stars for six characters, even though é takes two bytes in UTF-8, because
        // the mask counts characters rather than bytes.
        dialog.edPwd->insert(QStringLiteral("\u00e9t"));
        QCOMPARE(dialog.edPwd->text(), QStringLiteral("s3cr\u00e9t"));
        QCOMPARE(dialog.edPwd->displayText(), QStringLiteral("******"));

        dialog.cbShowPwd->setChecked(true);
        QCOMPARE(dialog.edPwd->displayText(), QStringLiteral("s3cr\u00e9t"));
        dialog.cbShowPwd->setChecked(false);
        QCOMPARE(dialog.edPwd->displayText(), QStringLiteral("******"));
        QCOMPARE(dialog.edPwd->text(), QStringLiteral("s3cr\u00e9t"));
    }

    void followsTheWindowFont()
    {
        QWidget owner;
        // The owner's large serif font is a decoy: the checks below pass only if the dialog
        // ignores it and follows windowFont().
        owner.setFont(QFont(QStringLiteral("DejaVu Serif"), 20));
        TfmPassword dialog(&owner);
        QCOMPARE(QFontInfo(dialog.Label4->font()).family(), QFontInfo(windowFont()).family());
        QCOMPARE(dialog.Label4->font().pixelSize(), windowFont().pixelSize());
        QCOMPARE(dialog.cbShowPwd->font().family(), windowFont().family());
        QCOMPARE(dialog.cbShowPwd->font().pixelSize(), 11);
        QCOMPARE(dialog.lblPwdInfo1->font().pixelSize(), 11);
    }

    void payloadTexts()
    {
        TfmPassword plain;
        // With the flag false, the three texts passed in are ignored and the program's own title
        // and first line appear instead.
        plain.FormCreate(false, QStringLiteral("T"), QStringLiteral("L1"), QStringLiteral("L2"));
        QCOMPARE(plain.windowTitle(), QStringLiteral("Tinbrook - Admin Password"));
        QCOMPARE(plain.lblPwdInfo1->text(),
                 QStringLiteral("Tinbrook needs SUDO (Admin) access to read/write SD-Cards or USB drives."));

        TfmPassword branded;
        branded.FormCreate(true, QStringLiteral("Acme - Admin"), QStringLiteral("Line one"), QStringLiteral("Line two"));
        QCOMPARE(branded.windowTitle(), QStringLiteral("Acme - Admin"));
        QCOMPARE(branded.lblPwdInfo1->text(), QStringLiteral("Line one"));
        QCOMPARE(branded.lblPwdInfo2->text(), QStringLiteral("Line two"));
    }
};

QTEST_MAIN(TestPasswordDialog)
#include "tst_password_dialog.moc"
