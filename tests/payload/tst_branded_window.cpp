/*
 * Checks how the main window changes when a payload folder sits next to the executable: the fixed
 * branded layout, texts taken from the payload settings, the background picture, the password
 * dialog and the corruption prompt. init gives each test an empty folder and fresh scripted
 * prompts; the test fills the folder and only then calls start(), since the window is expected to
 * read the payload when it is constructed. The prompts object records every message instead of
 * showing it, so tests inspect titles, texts, icons and buttons afterwards. Without all three
 * files the stock 800×448 layout stays.
 */
#include "mainunit.h"
#include "payload_folder.h"
#include "payload_loader.h"
#include "pwddialog.h"
#include "scripted_prompts.h"
#include "sealed_settings.h"

#include <QCheckBox>
#include <QCryptographicHash>
#include <QDate>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

// The main window with a payload in its bundle: the branded layout, the
// payload's texts in the window and the password dialog, the picture, and
// the corruption message.
class TestBrandedWindow : public QObject
{
    Q_OBJECT

    std::unique_ptr<PayloadFolder> payload;
    // Reassigned in init so that messages recorded by an earlier test never count.
    ScriptedPrompts prompts;
    std::unique_ptr<TTheTinbrook> window;

    // Fixes the file version and a notice with a {year} placeholder so expected titles can be
    // written out, and points the executable directory at the temporary payload folder.
    PlatformSettings settings() const
    {
        PlatformSettings s = PlatformSettings::host().resolvedFor(QStringLiteral(TINBROOK_EXE_DIR));
        s.fileVersion = QStringLiteral("2.4.1.77");
        s.makerNotice = QStringLiteral(" - (c) {year} Maker");
        s.executableDir = payload->executableDir();
        return s;
    }
    void start() { window = std::make_unique<TTheTinbrook>(settings(), prompts); }
    // The notice as the window is expected to show it, with {year} replaced by the current year.
    QString notice() const { return QStringLiteral(" - (c) %1 Maker").arg(QDate::currentDate().year()); }

    template<typename W = QWidget>
    W *control(const char *name) const
    {
        // Searches all descendants by object name; an unknown name aborts the whole run through
        // qFatal instead of failing one test, so a renamed control shows at once.
        W *w = window->findChild<W *>(QLatin1String(name));
        if (!w)
            qFatal("no control %s", name);
        return w;
    }

    void addSamplePayload() const
    {
        payload->addSample("payload.zip", "zip");
        payload->addSample("payload.png", "png");
        payload->addSample("payload.ini", "ini");
    }

private slots:
    void init()
    {
        payload = std::make_unique<PayloadFolder>();
        prompts = ScriptedPrompts();
    }
    void cleanup()
    {
        window.reset();
        payload.reset();
    }

    void brandedLayout()
    {
        addSamplePayload();
        start();
        // A good plain payload activates the branded mode silently: no prompt and no request to
        // end.
        QVERIFY(window->PayloadActive);
        QCOMPARE(window->PayloadArchive, payload->path("zip"));
        QCOMPARE(window->PayloadImage, payload->path("png"));
        QCOMPARE(window->PayloadSettings, payload->path("ini"));
        QVERIFY(prompts.messages.isEmpty());
        QVERIFY(!window->TerminateRequested);

        // Equal size, minimum and maximum keep the branded window from being resized.
        QCOMPARE(window->size(), QSize(511, 364));
        QCOMPARE(window->minimumSize(), QSize(511, 364));
        QCOMPARE(window->maximumSize(), QSize(511, 364));
        QCOMPARE(control("gbCrust")->geometry(), QRect(16, 164, 479, 186));

        auto *write = control<QPushButton>("btnWriteIMG");
        // The write button, abort button and progress bar belong to gbCrust, so their geometries
        // are relative to that group, not to the window.
        QCOMPARE(write->parentWidget(), control("gbCrust"));
        QCOMPARE(write->geometry(), QRect(13, 128, 128, 30));
        QVERIFY(write->icon().isNull());
        auto *abort = control<QPushButton>("btnAbort");
        QCOMPARE(abort->parentWidget(), control("gbCrust"));
        QCOMPARE(abort->geometry(), QRect(356, 128, 89, 30));
        QVERIFY(!abort->isHidden());
        // Abort is visible but disabled until a copy runs.
        QVERIFY(!abort->isEnabled());
        QCOMPARE(control("progressDD")->parentWidget(), control("gbCrust"));
        QCOMPARE(control("progressDD")->geometry(), QRect(149, 128, 199, 29));
        QCOMPARE(control("lblPoweredBy")->geometry(), QRect(303, 162, 140, 14));
        QVERIFY(!control("lblPoweredBy")->isHidden());

        auto *background = control<QLabel>("PayloadBackground");
        QVERIFY(!background->isHidden());
        // The picture fills the whole fixed window size.
        QCOMPARE(background->pixmap().size(), QSize(511, 364));

        // Every stock group, label, logo and animation must be hidden; the name is passed as the
        // failure message so a failing row names its control.
        for (const char *name : {"lblNoobs", "lblNoobs2", "gbNoobs", "lblFreezer", "lblFreezer2", "gbFreezer", "lblRecipe",
                                 "lblRecipe2", "gbRecipe", "logoImage", "lblTitle", "lblQuorvaneLink1", "lblIconDesign",
                                 "lblHeader1", "lblHeader2", "lblForMoreInfo", "lblAndOr", "lblQuorvaneLink2",
                                 "lblRaspberryLink", "AnimationImage"})
            QVERIFY2(control(name)->isHidden(), name);
        // Only the crust group, its drive list, label, status, progress bar and write button stay
        // visible.
        for (const char *name : {"gbCrust", "lbDrives", "lblCrust", "pnStatus", "progressDD", "btnWriteIMG"})
            QVERIFY2(!control(name)->isHidden(), name);
        // The auto-eject box is hidden with its group and stays checked.
        QVERIFY(control<QCheckBox>("cbAutoEject")->isChecked());
    }

    void payloadTexts()
    {
        addSamplePayload();
        start();
        // The window title comes from the sample settings, followed by the notice; the file
        // version does not appear.
        QCOMPARE(window->windowTitle(), "Acme Flasher 1.0" + notice());
        QCOMPARE(window->ProductName, QStringLiteral("Acme Flasher"));
        QCOMPARE(control<QLabel>("lblCrust")->text(), QStringLiteral("Choose the card for Acme OS"));
        QCOMPARE(control<QPushButton>("btnWriteIMG")->text(), QStringLiteral("Write Acme OS"));
        QCOMPARE(control<QLabel>("pnStatus")->text(), QStringLiteral("      Ready for a card ..."));
        QCOMPARE(window->StatusUnmounting, QStringLiteral("Unmounting the card ..."));
        QCOMPARE(window->StatusWriting, QStringLiteral("Writing Acme OS ..."));
        QCOMPARE(window->StatusEject, QStringLiteral("Ejecting the card"));
        // The sample gives no reading text, so the built-in one remains, as in the defaults test
        // below.
        QCOMPARE(window->StatusReading, QStringLiteral("Freezing Pi (Backup) ..."));
        QCOMPARE(window->CardNickname, QStringLiteral("Acme card"));

        TfmPassword dialog(window.get());
        // FormCreate receives the payload flag and the three texts the window took from the
        // settings, and the dialog shows them in its title and two labels.
        dialog.FormCreate(window->PayloadActive, window->PasswordTitle, window->PasswordLine1, window->PasswordLine2);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Acme Flasher - Administrator"));
        QCOMPARE(dialog.lblPwdInfo1->text(),
                 QStringLiteral("Acme Flasher writes Acme OS to your card and needs the administrator password."));
        QCOMPARE(dialog.lblPwdInfo2->text(),
                 QStringLiteral("The password is kept in memory only and asked again at the next start."));
    }

    void defaultsFollowThePayloadName()
    {
        payload->addSample("payload.zip", "zip");
        payload->addSample("payload.png", "png");
        // Only a name, with the section and key in other cases and blanks around '=', which the
        // lookup must ignore.
        payload->write("ini", "[application]\nNAME = Acme\n");
        start();
        QCOMPARE(window->windowTitle(), "Acme v2.4.1" + notice());
        QCOMPARE(window->PasswordTitle, QStringLiteral("Acme - Admin Password"));
        QCOMPARE(window->PasswordLine1,
                 QStringLiteral("Acme needs SUDO (Admin) access to read/write SD-Cards or USB drives."));
        QCOMPARE(window->PasswordLine2,
                 QStringLiteral("Your password will NOT be stored, so next time you start Acme, it will ask again!"));
        QCOMPARE(control<QLabel>("lblCrust")->text(), QStringLiteral("Pi-Crust : Select SD-Card or USB drive"));
        QCOMPARE(control<QPushButton>("btnWriteIMG")->text(), QStringLiteral("Restore Backup"));
        QCOMPARE(control<QLabel>("pnStatus")->text(), QStringLiteral("      Waiting for Recipe (idle) ..."));
        // With no payload texts the built-in status texts and card nickname remain in this order.
        const QStringList builtIn{window->StatusPartitioning, window->StatusUnmounting, window->StatusWriting,
                                  window->StatusReading, window->StatusWriteNoobs, window->StatusEject,
                                  window->StatusSizing, window->CardNickname};
        QCOMPARE(builtIn, (QStringList{"Preparing crust (partitioning) ...", "Preparing crust (unmounting disk) ...",
                                       "Baking IMG recipe ...", "Freezing Pi (Backup) ...", "Baking NOOBS Recipe ...",
                                       "Taking out of the oven", "Determine container size ...", "Bramblet"}));
    }

    void noPayloadWithoutAllThreeFiles_data()
    {
        QTest::addColumn<QStringList>("present");
        QTest::newRow("none") << QStringList{};
        // Each row leaves out exactly one of the three files, or all of them.
        QTest::newRow("no settings") << QStringList{"zip", "png"};
        QTest::newRow("no archive") << QStringList{"ini", "png"};
        QTest::newRow("no picture") << QStringList{"zip", "ini"};
    }
    void noPayloadWithoutAllThreeFiles()
    {
        QFETCH(QStringList, present);
        for (const QString &ext : present)
            payload->addSample("payload." + ext, ext);
        start();
        QVERIFY(!window->PayloadActive);
        // The stock 800×448 layout, with the write button back in gbRecipe and the stock name in
        // the title.
        QCOMPARE(window->size(), QSize(800, 448));
        QVERIFY(control("PayloadBackground")->isHidden());
        QVERIFY(!control("gbRecipe")->isHidden());
        QCOMPARE(control("btnWriteIMG")->parentWidget(), control("gbRecipe"));
        QCOMPARE(window->windowTitle(), "Tinbrook v2.4.1" + notice());
        // Paths of files that were found are still recorded, even though the payload stays
        // inactive.
        QCOMPARE(window->PayloadArchive, present.contains("zip") ? payload->path("zip") : QString());
        QCOMPARE(window->PayloadSettings, present.contains("ini") ? payload->path("ini") : QString());
    }

    void pictures_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("shown");
        QTest::newRow("JPEG") << "jpeg" << true;
        QTest::newRow("JPEG content named .png") << "jpeg as png" << true;
        QTest::newRow("not a picture") << "garbage" << false;
        QTest::newRow("empty file") << "empty" << false;
    }
    void pictures()
    {
        QFETCH(QString, kind);
        QFETCH(bool, shown);
        payload->addSample("payload.zip", "zip");
        // No title setting, so the expected title is built from Name and the version.
        payload->write("ini", "[Application]\nName=Acme\n");
        if (kind == "jpeg") {
            payload->addJpegPicture();
        } else if (kind == "jpeg as png") {
            payload->addJpegPicture();
            // Only the content decides: JPEG bytes under a .png name are still shown.
            QVERIFY(QFile::rename(payload->path("jpg"), payload->path("png")));
        } else {
            // A PNG signature followed by junk, 15 bytes in all, or an empty file: neither decodes
            // to a picture.
            payload->write("png", kind == "garbage" ? QByteArray("\x89PNG not really", 15) : QByteArray());
        }
        start();
        // An unreadable picture leaves the payload active and silent; only the pixmap is null.
        QVERIFY(window->PayloadActive);
        QVERIFY(prompts.messages.isEmpty());
        QCOMPARE(window->size(), QSize(511, 364));
        QCOMPARE(control<QLabel>("PayloadBackground")->pixmap().isNull(), !shown);
        QCOMPARE(window->windowTitle(), "Acme v2.4.1" + notice());
    }

    void corruptionEndsTheProgram()
    {
        payload->addSample("payload.zip", "zip");
        payload->addSample("payload.png", "png");
        // Seals settings whose stored digests are "0", which cannot equal the real files' MD5
        // values.
        payload->write("huw", payload::sealSettingsText("TinbrookPayloadKey20",
                                                        "[Application]\nName=Acme\n[MD5]\nimage=0\narchive=0\n"));
        PlatformSettings s = settings();
        // The window uses the same key the file was sealed with, so the failure comes from the
        // digests alone.
        s.payloadKey = "TinbrookPayloadKey20";
        window = std::make_unique<TTheTinbrook>(s, prompts);
        QVERIFY(window->PayloadActive);
        // The payload stays active while the program is asked to end, after exactly one error
        // prompt offering only Abort.
        QVERIFY(window->TerminateRequested);
        QCOMPARE(prompts.messages.size(), 1);
        const ScriptedPrompts::Shown &m = prompts.messages.constFirst();
        QCOMPARE(m.title, QStringLiteral("File corruption detected"));
        QCOMPARE(m.text, QStringLiteral("The data files appear corrupted.\nPlease try downloading the application "
                                        "again or contact your supplier for a new copy."));
        QCOMPARE(m.icon, PromptIcon::Error);
        QVERIFY(m.buttons == QList<PromptButton>{PromptButton::Abort});
    }

    void sealedSampleStartsTwice()
    {
        addSamplePayload();
        QFile ini(payload->path("ini"));
        QVERIFY(ini.open(QIODevice::Append));
        // Appends a second [Application] block; lookups continue a repeated section, so EncryptMe
        // is found there.
        ini.write("[Application]\nEncryptMe=1\n");
        ini.close();

        start();
        QVERIFY(!window->TerminateRequested);
        // The first start seals the payload: the sealed file replaces the plain one and the
        // program goes on.
        QVERIFY(QFile::exists(payload->path("huw")));
        QVERIFY(!QFile::exists(payload->path("ini")));
        QCOMPARE(window->windowTitle(), "Acme Flasher 1.0" + notice());

        window.reset();
        start();
        // The second start finds the sealed file as settings, checks its digests and passes with
        // the same texts.
        QCOMPARE(window->PayloadSettings, payload->path("huw"));
        QVERIFY(!window->TerminateRequested);
        // Prompts are not reset between starts, so the empty list also shows the first start
        // prompted nothing.
        QVERIFY(prompts.messages.isEmpty());
        QCOMPARE(window->windowTitle(), "Acme Flasher 1.0" + notice());
        QCOMPARE(window->CardNickname, QStringLiteral("Acme card"));

        window.reset();
        // One changed archive byte changes its digest, so the third start ends in the corruption
        // prompt.
        payload->flipByte("zip");
        start();
        QVERIFY(window->TerminateRequested);
        QCOMPARE(prompts.titles(), QStringList{"File corruption detected"});
    }

    void abortIsEnabledNotShown()
    {
        addSamplePayload();
        start();
        auto *abort = control<QPushButton>("btnAbort");
        // In the branded layout showAbortButton only enables or disables the button; it is never
        // hidden.
        window->showAbortButton(true);
        QVERIFY(!abort->isHidden());
        QVERIFY(abort->isEnabled());
        window->showAbortButton(false);
        QVERIFY(!abort->isHidden());
        QVERIFY(!abort->isEnabled());
    }
};

QTEST_MAIN(TestBrandedWindow)
#include "tst_branded_window.moc"
