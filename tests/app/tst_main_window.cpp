/*
 * Qt Test cases for the idle main window. They cover the caption and fixed size, and the place,
 * text and enabled state of each control. They also check which widgets the plain layout hides,
 * the grey idle status line, the file-dialog filters, the 22-frame activity indicator and the link
 * labels. init builds a fresh window with fresh ScriptedPrompts before each test, and cleanup
 * destroys it, so no test sees another's state. Controls are found by object name through control,
 * which aborts the whole run with qFatal when a name is missing.
 */
#include "mainunit.h"
#include "scripted_prompts.h"
#include "status_line.h"

#include <QCheckBox>
#include <QDate>
#include <QDir>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

// The idle window as a user first meets it, the status panel, the activity
// indicator and the links.
class TestMainWindow : public QObject
{
    Q_OBJECT

    ScriptedPrompts prompts;
    // Owned by the fixture and reset in cleanup, so each test's window is gone before the next is
    // built.
    std::unique_ptr<TTheTinbrook> window;

    PlatformSettings settings() const
    {
        // Host settings resolved against the built executable's folder, with a fixed version and
        // maker notice, so the caption can be predicted exactly.
        PlatformSettings s = PlatformSettings::host().resolvedFor(QStringLiteral(TINBROOK_EXE_DIR));
        s.fileVersion = QStringLiteral("2.4.1.77");
        // The {year} placeholder is expected in the caption as the current year.
        s.makerNotice = QStringLiteral(" - (c) {year} Maker");
        return s;
    }

    template<typename W = QWidget>
    W *control(const char *name) const
    {
        // findChild searches all descendants, so controls nested inside group boxes are found as
        // well.
        W *w = window->findChild<W *>(QLatin1String(name));
        if (!w)
            qFatal("no control %s", name);
        return w;
    }

private slots:
    void init()
    {
        // Reassigned before the window is made, so the recorded messages and opened URLs start
        // empty in every test.
        prompts = ScriptedPrompts();
        window = std::make_unique<TTheTinbrook>(settings(), prompts);
    }
    void cleanup() { window.reset(); }

    void captionAndFixedSize()
    {
        QCOMPARE(window->windowTitle(),
                 QStringLiteral("Tinbrook v2.4.1 - (c) %1 Maker").arg(QDate::currentDate().year()));
        // Size, minimum and maximum are all 800 x 448, so the window cannot be resized, and
        // neither a maximise nor a minimise button is offered.
        QCOMPARE(window->size(), QSize(800, 448));
        QCOMPARE(window->minimumSize(), QSize(800, 448));
        QCOMPARE(window->maximumSize(), QSize(800, 448));
        QVERIFY(!(window->windowFlags() & Qt::WindowMaximizeButtonHint));
        QVERIFY(!(window->windowFlags() & Qt::WindowMinimizeButtonHint));
    }

    void controlsAtTheirPlaces_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("geometry");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("enabled");
        // Geometries are relative to each control's parent. Only the three action buttons start
        // disabled. An empty text is still compared for buttons, but skipped for labels.
        QTest::newRow("lbDrives") << "lbDrives" << QRect(12, 14, 332, 106) << "" << true;
        QTest::newRow("btnRefreshList") << "btnRefreshList" << QRect(348, 14, 15, 22) << "" << true;
        QTest::newRow("btnEjectDevice") << "btnEjectDevice" << QRect(348, 103, 16, 15) << "" << true;
        QTest::newRow("gbCrust") << "gbCrust" << QRect(16, 164, 379, 140) << "" << true;
        QTest::newRow("gbRecipe") << "gbRecipe" << QRect(408, 164, 379, 140) << "" << true;
        QTest::newRow("gbNoobs") << "gbNoobs" << QRect(16, 332, 379, 60) << "" << true;
        QTest::newRow("gbFreezer") << "gbFreezer" << QRect(408, 332, 379, 103) << "" << true;
        QTest::newRow("btnWriteIMG") << "btnWriteIMG" << QRect(12, 14, 147, 30) << "Restore Backup    " << false;
        QTest::newRow("btnPartitionDisk") << "btnPartitionDisk" << QRect(13, 14, 147, 30) << "Prep for NOOBS   " << false;
        QTest::newRow("btnBackupDisk") << "btnBackupDisk" << QRect(12, 14, 147, 30) << "Create Backup     " << false;
        QTest::newRow("btnAbort") << "btnAbort" << QRect(304, 405, 89, 30) << "Abort     " << true;
        QTest::newRow("edInputFile") << "edInputFile" << QRect(92, 60, 240, 22) << "" << true;
        // The select button's text is the single horizontal-ellipsis character U+2026.
        QTest::newRow("btnSelectIMGFile") << "btnSelectIMGFile" << QRect(332, 60, 30, 20) << QString(QChar(0x2026)) << true;
        QTest::newRow("cbAutoEject") << "cbAutoEject" << QRect(91, 80, 153, 18) << "Auto eject after successful restore" << true;
        QTest::newRow("progressDD") << "progressDD" << QRect(91, 101, 272, 24) << "" << true;
        QTest::newRow("progressBackup") << "progressBackup" << QRect(91, 60, 272, 24) << "" << true;
        QTest::newRow("pnStatus") << "pnStatus" << QRect(-8, 104, 816, 24) << "      Waiting for Recipe (idle) ..." << true;
        QTest::newRow("AnimationImage") << "AnimationImage" << QRect(584, 10, 20, 20) << "" << true;
        QTest::newRow("logoImage") << "logoImage" << QRect(8, 0, 100, 100) << "" << true;
        QTest::newRow("lblHeader1") << "lblHeader1" << QRect(112, 64, 674, 24)
                                    << "Free MacOS X application for writing IMG files, compressed or not, to SD-cards and/or USB devices."
                                    << true;
        QTest::newRow("Memo1") << "Memo1" << QRect(816, 16, 347, 131) << "" << true;
    }
    void controlsAtTheirPlaces()
    {
        QFETCH(QString, name);
        QFETCH(QRect, geometry);
        QFETCH(QString, text);
        QFETCH(bool, enabled);
        QWidget *w = control(name.toLatin1().constData());
        // A check box is sized to its text, so its position and height are compared exactly but
        // its width only as a minimum.
        if (qobject_cast<QCheckBox *>(w)) { // sized to its text, never below the design width
            QCOMPARE(w->pos(), geometry.topLeft());
            QCOMPARE(w->height(), geometry.height());
            QVERIFY(w->width() >= geometry.width());
        } else {
            QCOMPARE(w->geometry(), geometry);
        }
        QCOMPARE(w->isEnabled(), enabled);
        // Buttons always have their text compared. Labels do only when the row supplies a
        // non-empty text.
        if (auto *b = qobject_cast<QAbstractButton *>(w))
            QCOMPARE(b->text(), text);
        else if (auto *l = qobject_cast<QLabel *>(w); l && !text.isEmpty())
            QCOMPARE(l->text(), text);
    }

    void normalLayoutShowsGroupsAndLinksOnly()
    {
        // isHidden tests each widget's own hidden flag. isVisible would be false for everything,
        // because the window is never shown.
        for (const char *name : {"gbCrust", "gbRecipe", "gbNoobs", "gbFreezer", "lblQuorvaneLink1", "lblIconDesign",
                                 "lblRaspberryLink", "lblQuorvaneLink2", "lblForMoreInfo"})
            QVERIFY2(!control(name)->isHidden(), name);
        for (const char *name : {"lblPoweredBy", "btnAbort", "Memo1", "AnimationImage", "PayloadBackground"})
            QVERIFY2(control(name)->isHidden(), name);
        // Auto eject starts ticked, and the input-file field accepts no typing.
        QVERIFY(control<QCheckBox>("cbAutoEject")->isChecked());
        QVERIFY(control<QLineEdit>("edInputFile")->isReadOnly());
    }

    void statusPanelStartsGreyAndIdle()
    {
        QCOMPARE(window->pnStatus->text(), QStringLiteral("      Waiting for Recipe (idle) ..."));
        // The idle colour is mid grey, 128,128,128.
        QCOMPARE(window->statusColour(), QColor(128, 128, 128));
    }

    void fileDialogsAreSetUp()
    {
        // The filter is in "description|patterns" form. qtNameFilters turns it into Qt name
        // filters, where the ";"-separated patterns become blank-separated inside parentheses, as
        // the last comparison shows.
        QCOMPARE(window->OpenDialog.filter,
                 QStringLiteral("IMG, ISO or IMG archive (Zip, 7Z, GZip, GZ)|*.img;*.iso;*.7z;*.zip;*.gzip;*.gz"));
        QCOMPARE(window->OpenDialog.initialDir, QDir::homePath());
        QCOMPARE(window->SaveDialog.initialDir, QDir::homePath());
        QCOMPARE(qtNameFilters(window->SaveDialog.filter),
                 (QStringList{"IMG files (Default) (*.img)", "7Zip Compressed IMG archive (*.7z)",
                              "ZIP Compressed IMG archive (*.zip)", "GZip Compressed IMG archive (*.gz *.gzip)",
                              "ISO files (caution!) (*.iso)"}));
        QCOMPARE(qtNameFilters(window->OpenDialog.filter),
                 QStringList{"IMG, ISO or IMG archive (Zip, 7Z, GZip, GZ) (*.img *.iso *.7z *.zip *.gzip *.gz)"});
    }

    void indicatorWalksThroughTwentyTwoFrames()
    {
        auto shows = [this](int frame) {
            // Identical cacheKey values mean the label shows the very pixmap stored for that
            // frame.
            return window->AnimationImage->pixmap().cacheKey() == window->AnimationImages.at(frame).cacheKey();
        };
        QCOMPARE(window->AnimationImages.size(), 22);
        // A non-stop call advances to the next frame and shows the indicator. A stop hides it and
        // rewinds to frame 0. After the rewind, the 22 steps show frames 1 to 21 and then frame 0
        // again, since 22 % 22 is 0.
        window->AnimateActivity(false);
        QVERIFY(shows(1));
        QVERIFY(!window->AnimationImage->isHidden());
        window->AnimateActivity(true);
        QVERIFY(shows(0));
        QVERIFY(window->AnimationImage->isHidden());
        for (int expected = 1; expected <= 22; ++expected) {
            window->AnimateActivity(false);
            QVERIFY2(shows(expected % 22), qPrintable(QString::number(expected)));
        }
        // A stop while hidden stays hidden, rewinds and shows the idle line.
        window->AnimateActivity(true);
        // A stop while already hidden still replaces the status text, here "busy", with the idle
        // line.
        window->setStatusLine(QStringLiteral("busy"));
        window->AnimateActivity(true);
        QVERIFY(window->AnimationImage->isHidden());
        QVERIFY(shows(0));
        QCOMPARE(window->pnStatus->text(), plainStatusLine(window->StatusIdle));
    }

    void timersDriveTheIndicator()
    {
        window->setStatusLine(progressStatusLine(window->StatusWriting, QStringLiteral("1.0 Mb/s")), statusRed());
        // Enabling backupTimer starts the indicator at once, with frame 1 showing before any tick.
        // Disabling it restores the idle text but keeps the red colour.
        window->backupTimer->setEnabled(true);
        QVERIFY(!window->AnimationImage->isHidden());
        QCOMPARE(window->AnimationFrame, 1);
        window->backupTimer->setEnabled(false);
        QVERIFY(window->AnimationImage->isHidden());
        QCOMPARE(window->pnStatus->text(), QStringLiteral("      Waiting for Recipe (idle) ..."));
        QCOMPARE(window->statusColour(), statusRed()); // stopping leaves the colour alone
        // The copy-polling timer ticks every 800 ms.
        QCOMPARE(window->timer->interval(), 800);
    }

    void statusLineForms()
    {
        // Every form starts with six blanks. The progress form appends the rate after a blank, and
        // the device form appends the device and " ...".
        QCOMPARE(plainStatusLine(QStringLiteral("Baking IMG recipe ...")), QStringLiteral("      Baking IMG recipe ..."));
        QCOMPARE(progressStatusLine(QStringLiteral("Baking IMG recipe ..."), QStringLiteral("1.4 Mb/s")),
                 QStringLiteral("      Baking IMG recipe ... 1.4 Mb/s"));
        QCOMPARE(deviceStatusLine(QStringLiteral("Taking out of the oven"), QStringLiteral("/dev/disk2")),
                 QStringLiteral("      Taking out of the oven /dev/disk2 ..."));
    }

    void linksOpenTheirPages()
    {
        // lblPoweredBy is hidden in the plain layout, so it is shown first to be clickable.
        window->lblPoweredBy->show(); // the branded layout's link
        const PlatformSettings s = settings();
        const QList<std::pair<const char *, QString>> links{{"lblQuorvaneLink1", s.makerHomeUrl},
                                                            {"lblIconDesign", s.iconDesignerUrl},
                                                            {"lblRaspberryLink", s.downloadsUrl},
                                                            {"lblQuorvaneLink2", s.productUrl},
                                                            {"lblPoweredBy", s.productUrl}};
        for (const auto &[name, url] : links) {
            // Each click must add its own URL as the newest opened one. The final count proves one
            // URL per click, and no message may appear.
            QTest::mouseClick(control(name), Qt::LeftButton);
            QCOMPARE(prompts.openedUrls.constLast(), QUrl(url));
        }
        QCOMPARE(prompts.openedUrls.size(), links.size());
        QVERIFY(prompts.messages.isEmpty());
    }
};

QTEST_MAIN(TestMainWindow)
#include "tst_main_window.moc"
