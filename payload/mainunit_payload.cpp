// The branding payload in the main window: discovery, the branded layout,
// the digest check's message and the payload's texts.
#include "mainunit.h"

#include "payload_loader.h"
#include "payload_texts.h"
#include "status_line.h"

#include <QCoreApplication>
#include <QDate>
#include <QGroupBox>
#include <QImageReader>
#include <QProgressBar>
#include <QPushButton>

namespace {
// Moves a control into another container at a place, keeping it visible.
void moveInto(QWidget *control, QWidget *container, int left, int top, int width, int height)
{
    // setParent hides a widget even if it was shown, so the visibility is read first and restored
    // after the move.
    const bool visible = !control->isHidden();
    control->setParent(container);
    control->setGeometry(left, top, width, height);
    control->setVisible(visible);
}
} // namespace

void TTheTinbrook::showBrandedLayout()
{
    // Hides the default layout's groups, logos, links and headers; only the crust group and the
    // controls moved into it stay visible.
    for (QWidget *w : std::initializer_list<QWidget *>{
             lblNoobs, lblNoobs2, gbNoobs, lblFreezer, lblFreezer2, gbFreezer, lblRecipe, lblRecipe2, gbRecipe,
             logoImage, lblTitle, lblQuorvaneLink1, lblIconDesign, lblHeader1, lblHeader2})
        w->hide();

    // The window is sized from the group: the group's left margin on both sides and 14 pixels
    // below it. With the group at (8, 8), say, that gives 495 by 208.
    gbCrust->resize(479, 186);
    const int width = gbCrust->width() + 2 * gbCrust->x();
    const int height = gbCrust->y() + gbCrust->height() + 14;
    setFixedSize(width, height);

    moveInto(btnWriteIMG, gbCrust, 13, 128, 128, btnWriteIMG->height());
    btnWriteIMG->setIcon(QIcon());
    btnWriteIMG->show();

    // The abort button sits 34 pixels in from the group's right edge, on the write button's row,
    // and starts disabled.
    moveInto(btnAbort, gbCrust, gbCrust->width() - btnAbort->width() - 34, btnWriteIMG->y(), btnAbort->width(),
             btnAbort->height());
    btnAbort->show();
    btnAbort->setEnabled(false);

    // The bar fills the gap between the two buttons with 8 pixels on each side. It runs from x 149
    // (13 + 128 + 8) to 8 pixels short of the abort button, and is one pixel shorter than the
    // write button.
    const int barLeft = btnWriteIMG->x() + btnWriteIMG->width() + 8;
    moveInto(progressDD, gbCrust, barLeft, 128, btnAbort->x() - barLeft - 8, btnWriteIMG->height() - 1);
    progressDD->show();

    // The background covers the whole window and is lowered beneath its siblings, so the moved
    // controls draw on top of it.
    PayloadBackground->setGeometry(0, 0, width, height);
    PayloadBackground->show();
    PayloadBackground->lower();
    // The picture is read by its content, PNG or JPEG; one that cannot be
    // read leaves the background empty.
    QImageReader reader(PayloadImage);
    reader.setDecideFormatFromContent(true);
    const QImage picture = reader.read();
    PayloadBackground->setPixmap(picture.isNull() ? QPixmap() : QPixmap::fromImage(picture));
    PayloadBackground->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    PayloadBackground->repaint();

    lblPoweredBy->show();
    // Its right edge sits 2 pixels inside the abort button's right edge, and its top 24 pixels
    // above the group's height.
    lblPoweredBy->move(btnAbort->x() + btnAbort->width() - lblPoweredBy->width() - 2, gbCrust->height() - 24);

    for (QWidget *w : {static_cast<QWidget *>(lblForMoreInfo), static_cast<QWidget *>(lblAndOr),
                       static_cast<QWidget *>(lblQuorvaneLink2), static_cast<QWidget *>(lblRaspberryLink)})
        w->hide();
}

void TTheTinbrook::applyPayloadTexts(const payload::IniText &settings)
{
    // Any text missing from the settings falls back to a built-in default, with the product name
    // and the version text filled in.
    const payload::PayloadTexts t = payload::readPayloadTexts(settings, VersionText);
    ProductName = t.productName;
    PasswordTitle = t.passwordTitle;
    PasswordLine1 = t.passwordLine1;
    PasswordLine2 = t.passwordLine2;
    setWindowTitle(t.mainWindowTitle + Settings.makerNoticeFor(QDate::currentDate().year()));
    lblCrust->setText(t.selectSDCard);
    // adjustSize fits the label to the new caption, which can differ in length from the default.
    lblCrust->adjustSize();
    btnWriteIMG->setText(t.flashButton);
    StatusIdle = t.statusIdle;
    StatusPartitioning = t.statusPartitioning;
    StatusUnmounting = t.statusUnmounting;
    StatusWriting = t.statusWriting;
    StatusReading = t.statusReading;
    StatusWriteNoobs = t.statusWriteNoobs;
    StatusEject = t.statusEject;
    StatusSizing = t.statusSizing;
    CardNickname = t.cardNickname;
    // Shows the payload's idle text at once instead of the default one.
    setStatusLine(plainStatusLine(StatusIdle));
}

bool TTheTinbrook::LoadPayload()
{
    const QString executableDir =
        Settings.executableDir.isEmpty() ? QCoreApplication::applicationDirPath() : Settings.executableDir;
    const QString basePath = payload::payloadBasePath(executableDir);
    const payload::PayloadFiles files = payload::findPayloadFiles(basePath);
    // The found paths are stored even when the payload is incomplete; in that case the default
    // layout stays and the method returns false.
    PayloadArchive = files.archive;
    PayloadImage = files.picture;
    PayloadSettings = files.settings;
    if (!files.complete())
        return false;

    // The branded layout is shown before the settings are read, so a corruption message appears
    // over it.
    showBrandedLayout();
    const payload::PayloadReading reading = payload::readPayload(basePath, files, Settings.payloadKey);
    if (reading.corrupt) {
        Prompts.message(this, QStringLiteral("File corruption detected"),
                        QStringLiteral("The data files appear corrupted.\nPlease try downloading the application "
                                       "again or contact your supplier for a new copy."),
                        PromptIcon::Error, {PromptButton::Abort});
        // The program ends once start-up is over, before the password is asked.
        TerminateRequested = true;
    }
    // Texts are applied even after corruption. A damaged sealed file leaves the settings empty, so
    // the defaults show; a digest mismatch keeps the decrypted texts.
    applyPayloadTexts(reading.settings);
    return true;
}
