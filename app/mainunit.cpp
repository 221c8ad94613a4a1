/*
 * Builds the main window: its controls at fixed pixel positions, its child processes and timers,
 * and the wiring of their signals to the window's handlers. The constructor registers the window
 * as the program-wide TheTinbrook, then lays out, connects and finally runs FormCreate, so
 * FormCreate finds every control and component in place. Small helpers give each widget its object
 * name, geometry, pixel font and colour. Three widget subclasses add the click signals and
 * start/stop notifications the handlers listen for. The destructor kills the four child processes
 * before Qt deletes the window's children.
 */
#include "mainunit.h"

#include "artwork.h"
#include "status_line.h"
#include "window_font.h"

#include <QCheckBox>
#include <QFontDatabase>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>

// Set by the constructor and cleared by the destructor only when it still points at that window.
TTheTinbrook *TheTinbrook = nullptr;

void TLinkLabel::mouseReleaseEvent(QMouseEvent *event)
{
    // The base handling runs first so the label's usual behaviour is kept.
    QLabel::mouseReleaseEvent(event);
    // A click counts only when the left button is released inside the label, so a press dragged
    // off it does nothing.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
}

void TClickableEdit::mouseReleaseEvent(QMouseEvent *event)
{
    // Same rule as the link label: a left release inside the field, after the usual line edit
    // handling.
    QLineEdit::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
}

void TTimer::setEnabled(bool enabled)
{
    // A call that does not change the state returns at once, so started and stopped are emitted
    // only on a real change; plain start() or stop() calls emit neither.
    if (enabled == isActive())
        return;
    if (enabled) {
        // start() reuses the interval set earlier; both timers of this window use 800 ms.
        start();
        emit started();
    } else {
        stop();
        emit stopped();
    }
}

namespace {
template<typename W>
W *place(W *widget, const char *name, int left, int top, int width = -1, int height = -1)
{
    widget->setObjectName(QLatin1String(name));
    if (width < 0 || height < 0) {
        widget->adjustSize();
        widget->move(left, top);
    } else {
        widget->setGeometry(left, top, width, height);
    }
    return widget;
}

void setPixelFont(QWidget *w, int pixels)
{
    // Only the pixel size changes, matching the layout's pixel coordinates; the rest of the
    // inherited font is kept.
    QFont f = w->font();
    f.setPixelSize(pixels);
    w->setFont(f);
}

void setTextColour(QWidget *w, const QColor &c)
{
    // Both roles are set: WindowText colours labels and check boxes, Text colours the text of
    // editable widgets.
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, c);
    p.setColor(QPalette::Text, c);
    w->setPalette(p);
}

const QColor grey(128, 128, 128);
const QColor silver(192, 192, 192);

QLabel *greySmall(QLabel *label, Qt::Alignment align = Qt::AlignLeft | Qt::AlignTop)
{
    // Word wrap works within the width given, so callers give the label its fixed box through
    // place first.
    setPixelFont(label, 11);
    setTextColour(label, grey);
    label->setWordWrap(true);
    label->setAlignment(align);
    return label;
}

QLabel *caption14(QLabel *label)
{
    // Called after place, so adjustSize fits the label again to the larger 14-pixel text.
    setPixelFont(label, 14);
    setTextColour(label, grey);
    label->adjustSize();
    return label;
}

TLinkLabel *linkStyle(TLinkLabel *label)
{
    QFont f = label->font();
    f.setPixelSize(11);
    f.setUnderline(true);
    label->setFont(f);
    setTextColour(label, Qt::blue);
    label->setCursor(Qt::PointingHandCursor);
    // Fitting the label to its text makes the rect() test in TLinkLabel cover just the underlined
    // text.
    label->adjustSize();
    return label;
}

QProgressBar *progressBar(QWidget *parent, const char *name, int left, int top)
{
    auto *bar = place(new QProgressBar(parent), name, left, top, 272, 24);
    // The range 0 to 100 makes a bar value a percentage; the text is hidden and the chunk colour
    // comes from a style sheet.
    bar->setRange(0, 100);
    bar->setValue(0);
    bar->setTextVisible(false);
    bar->setStyleSheet(QStringLiteral("QProgressBar::chunk { background-color: rgb(255,10,76); }"));
    return bar;
}

QGroupBox *group(QWidget *parent, const char *name, int left, int top, int width, int height)
{
    auto *box = place(new QGroupBox(parent), name, left, top, width, height);
    // The title stays empty; each group's caption is a separate label placed above it.
    box->setTitle(QString());
    return box;
}

QPushButton *pictureButton(QWidget *parent, const char *name, const QString &text, artwork::Glyph glyph,
                           int left, int top, int width, int height)
{
    auto *button = place(new QPushButton(text, parent), name, left, top, width, height);
    button->setIcon(QIcon(artwork::glyph(glyph, 16)));
    // Right-to-left direction puts the icon after the text, as the comment says; the trailing
    // blanks in each caption give it room.
    button->setLayoutDirection(Qt::RightToLeft); // picture after the text, in the room the blanks leave
    return button;
}

QToolButton *flatButton(QWidget *parent, const char *name, artwork::Glyph glyph, const QString &hint,
                        int left, int top, int width, int height)
{
    // Auto-raise draws the button flat until the pointer is over it; the hint is the only text it
    // shows.
    auto *button = place(new QToolButton(parent), name, left, top, width, height);
    button->setAutoRaise(true);
    button->setIcon(QIcon(artwork::glyph(glyph, 14)));
    button->setToolTip(hint);
    return button;
}
} // namespace

// endProgram defaults to ending the process at once with the given code.
TTheTinbrook::TTheTinbrook(const PlatformSettings &settings, UserPrompts &prompts, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , endProgram([](int code) { std::exit(code); })
    , Settings(settings)
    , Prompts(prompts)
{
    setObjectName(QStringLiteral("TheTinbrook"));
    // Registered before FormCreate runs, so the global is valid for the whole of it.
    TheTinbrook = this;
    buildLayout();
    connectHandlers();
    // Last, because FormCreate fills the controls and dialog settings that buildLayout creates.
    FormCreate();
}

TTheTinbrook::~TTheTinbrook()
{
    // Each process is killed and given up to 3 seconds to end before Qt deletes it as a child of
    // this window; waitForFinished returns at once for one that is not running.
    for (QProcess *p : {mainProcess, helperProcess, ddStatus, getDevSizeProcess}) {
        p->kill();
        p->waitForFinished(3000);
    }
    // Cleared only when it still refers to this window, so another window's registration is not
    // undone.
    if (TheTinbrook == this)
        TheTinbrook = nullptr;
}

void TTheTinbrook::buildLayout()
{
    // FormCreate fixes an unbranded window at 800x448, which leaves everything at x 816 and
    // beyond, such as Memo1, outside it.
    resize(1137, 448);
    setFont(windowFont());

    // Spans the whole window and is lowered beneath every other control; it stays hidden until
    // something shows it.
    PayloadBackground = place(new QLabel(this), "PayloadBackground", 0, 0, 1137, 448);
    PayloadBackground->hide();
    PayloadBackground->lower();

    logoImage = place(new QLabel(this), "logoImage", 8, 0, 100, 100);
    logoImage->setPixmap(artwork::logo(100));
    lblTitle = place(new QLabel(QStringLiteral("Tinbrook"), this), "lblTitle", 614, 6);
    setPixelFont(lblTitle, 25);
    lblTitle->adjustSize();
    AnimationImage = place(new QLabel(this), "AnimationImage", 584, 10, 20, 20);
    AnimationImage->hide();
    // The link's text is the maker's web address taken from the settings; its tooltip names the
    // maker's site.
    lblQuorvaneLink1 = linkStyle(place(new TLinkLabel(Settings.makerWebAddress, this), "lblQuorvaneLink1", 659, 34));
    lblQuorvaneLink1->setToolTip(QStringLiteral("Visit the ") + Settings.makerSiteName + QStringLiteral(" web site"));
    lblIconDesign = linkStyle(place(new TLinkLabel(QStringLiteral("Icon Design by ") + Settings.iconDesignerName, this),
                                    "lblIconDesign", 634, 48));
    lblHeader1 = greySmall(place(new QLabel(QStringLiteral("Free MacOS X application for writing IMG files, compressed or "
                                                           "not, to SD-cards and/or USB devices."),
                                            this),
                                 "lblHeader1", 112, 64, 674, 24),
                           Qt::AlignRight | Qt::AlignTop);
    lblHeader2 = greySmall(place(new QLabel(QStringLiteral("Originally intended for Raspberry Pi users, but suitable for "
                                                           "other applications as well."),
                                            this),
                                 "lblHeader2", 112, 80, 673, 26),
                           Qt::AlignRight | Qt::AlignTop);
    // Starts 8 pixels left of the window edge; the six-blank indent of plainStatusLine sets where
    // the text appears.
    pnStatus = place(new QLabel(this), "pnStatus", -8, 104, 816, 24);
    pnStatus->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    pnStatus->setAutoFillBackground(false);
    // Grey idle line until FormCreate sets the status again.
    setStatusLine(plainStatusLine(QStringLiteral("Waiting for Recipe (idle) ...")), statusGrey());

    // Device group.
    lblCrust = caption14(place(new QLabel(QStringLiteral("Pi-Crust : Select SD-Card or USB drive"), this), "lblCrust", 21, 144));
    gbCrust = group(this, "gbCrust", 16, 164, 379, 140);
    lbDrives = place(new QListWidget(gbCrust), "lbDrives", 12, 14, 332, 106);
    lbDrives->setSelectionMode(QAbstractItemView::SingleSelection);
    btnRefreshList = flatButton(gbCrust, "btnRefreshList", artwork::Glyph::Refresh, QStringLiteral("Refresh list of devices"),
                                348, 14, 15, 22);
    btnEjectDevice = flatButton(gbCrust, "btnEjectDevice", artwork::Glyph::Eject, QStringLiteral("Eject selected device"),
                                348, 103, 16, 15);
    lblPoweredBy = linkStyle(place(new TLinkLabel(QStringLiteral("Powered by Tinbrook"), gbCrust), "lblPoweredBy", 13, 119));
    lblPoweredBy->setGeometry(13, 119, 140, 14); // link style sizes to the text; this one has a fixed box
    lblPoweredBy->setToolTip(QStringLiteral("This link brings you to the Tinbrook main page"));
    lblPoweredBy->hide();

    // Restore group.
    lblRecipe = caption14(place(new QLabel(QStringLiteral("Pi-Ingredients : IMG Recipe"), this), "lblRecipe", 416, 144));
    lblRecipe2 = place(new QLabel(QStringLiteral("(Restore)"), this), "lblRecipe2", 730, 144);
    setTextColour(lblRecipe2, silver);
    gbRecipe = group(this, "gbRecipe", 408, 164, 379, 140);
    btnWriteIMG = pictureButton(gbRecipe, "btnWriteIMG", QStringLiteral("Restore Backup    "), artwork::Glyph::Restore, 12, 14, 147, 30);
    // Starts disabled, as do the partition and backup buttons.
    btnWriteIMG->setEnabled(false);
    Label3 = greySmall(place(new QLabel(QStringLiteral("Restore to selected USB drive or SD-Card (IMG, Zip, 7z, GZip)."), gbRecipe),
                             "Label3", 171, 14, 193, 44));
    Label2 = place(new QLabel(QStringLiteral("IMG file:"), gbRecipe), "Label2", 12, 60);
    // Read-only, so the path changes only through the file dialog that a click in the field opens.
    edInputFile = place(new TClickableEdit(gbRecipe), "edInputFile", 92, 60, 240, 22);
    edInputFile->setReadOnly(true);
    // Its caption is a single ellipsis character.
    btnSelectIMGFile = place(new QPushButton(QString(QChar(0x2026)), gbRecipe), "btnSelectIMGFile", 332, 60, 30, 20);
    cbAutoEject = place(new QCheckBox(QStringLiteral("Auto eject after successful restore"), gbRecipe), "cbAutoEject", 91, 80, 153, 18);
    // Auto eject starts switched on.
    cbAutoEject->setChecked(true);
    // A check box grows with its text, as an auto-sized one does.
    cbAutoEject->resize(qMax(cbAutoEject->width(), cbAutoEject->sizeHint().width()), cbAutoEject->height());
    Label7 = place(new QLabel(QStringLiteral("Progress:"), gbRecipe), "Label7", 12, 101);
    progressDD = progressBar(gbRecipe, "progressDD", 91, 101);

    // NOOBS group.
    lblNoobs = caption14(place(new QLabel(QStringLiteral("Pi-Ingredients : NOOBS Recipe"), this), "lblNoobs", 21, 312));
    lblNoobs2 = place(new QLabel(QStringLiteral("(Prepare)"), this), "lblNoobs2", 337, 312);
    setTextColour(lblNoobs2, silver);
    gbNoobs = group(this, "gbNoobs", 16, 332, 379, 60);
    btnPartitionDisk = pictureButton(gbNoobs, "btnPartitionDisk", QStringLiteral("Prep for NOOBS   "), artwork::Glyph::Prepare, 13, 14, 147, 30);
    btnPartitionDisk->setEnabled(false);
    Label1 = greySmall(place(new QLabel(QStringLiteral("Create single FAT32 partiton (MBR) ready for use with NOOBS."), gbNoobs),
                             "Label1", 171, 14, 193, 32));

    // Backup group.
    lblFreezer = caption14(place(new QLabel(QStringLiteral("Pi-in-the-Freezer"), this), "lblFreezer", 416, 312));
    lblFreezer2 = place(new QLabel(QStringLiteral("(Backup)"), this), "lblFreezer2", 732, 312);
    setTextColour(lblFreezer2, silver);
    gbFreezer = group(this, "gbFreezer", 408, 332, 379, 103);
    btnBackupDisk = pictureButton(gbFreezer, "btnBackupDisk", QStringLiteral("Create Backup     "), artwork::Glyph::Backup, 12, 14, 147, 30);
    btnBackupDisk->setEnabled(false);
    Label10 = greySmall(place(new QLabel(QStringLiteral("Backup selected USB drive or SD-Card (IMG, Zip, 7z, or GZip)."), gbFreezer),
                              "Label10", 171, 14, 193, 42));
    Label11 = place(new QLabel(QStringLiteral("Progress:"), gbFreezer), "Label11", 12, 60);
    progressBackup = progressBar(gbFreezer, "progressBackup", 91, 60);

    // Footer.
    lblForMoreInfo = place(new QLabel(QStringLiteral("For more information visit:"), this), "lblForMoreInfo", 21, 404);
    lblRaspberryLink = linkStyle(place(new TLinkLabel(Settings.downloadsSiteName, this), "lblRaspberryLink", 21, 418));
    lblRaspberryLink->setToolTip(QStringLiteral("This link brings you the official Raspberry Pi Downloads page"));
    lblAndOr = place(new QLabel(QStringLiteral("and/or"), this), "lblAndOr", 112, 418);
    lblQuorvaneLink2 = linkStyle(place(new TLinkLabel(Settings.makerSiteName, this), "lblQuorvaneLink2", 154, 418));
    lblQuorvaneLink2->setToolTip(QStringLiteral("This link brings you to the Tinbrook main page"));
    // Hidden until a handler shows it for a running job.
    btnAbort = pictureButton(this, "btnAbort", QStringLiteral("Abort     "), artwork::Glyph::Abort, 304, 405, 89, 30);
    btnAbort->setToolTip(QStringLiteral("Abort running process ..."));
    btnAbort->hide();

    Memo1 = place(new QPlainTextEdit(this), "Memo1", 816, 16, 347, 131);
    // The system fixed-width font keeps columns of logged output aligned; the log starts hidden.
    Memo1->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    Memo1->hide();

    // Non-visual components.
    OpenDialog.title = QStringLiteral("Select IMG or Compressed IMG file");
    // Reaches setDefaultSuffix as "*.img" once runFileDialog strips the leading dot.
    OpenDialog.defaultExtension = QStringLiteral(".*.img");
    SaveDialog.title = QStringLiteral("Save IMG or Compressed IMG as");
    SaveDialog.defaultExtension = QStringLiteral(".img");

    // All four processes are children of the window; mainProcess alone gets no program here.
    mainProcess = new QProcess(this);
    mainProcess->setObjectName(QStringLiteral("mainProcess"));
    helperProcess = new QProcess(this);
    helperProcess->setObjectName(QStringLiteral("helperProcess"));
    // helperProcess and ddStatus both run the shell named in the settings, while getDevSizeProcess
    // runs the disk utility.
    helperProcess->setProgram(Settings.bash);
    ddStatus = new QProcess(this);
    ddStatus->setObjectName(QStringLiteral("ddStatus"));
    ddStatus->setProgram(Settings.bash);
    getDevSizeProcess = new QProcess(this);
    getDevSizeProcess->setObjectName(QStringLiteral("getDevSizeProcess"));
    getDevSizeProcess->setProgram(Settings.diskutilPath);

    // The indicator's frames are loaded once; AnimationFrame tracks the current one.
    AnimationImages = artwork::indicatorFrames();
    timer = new TTimer(this);
    timer->setObjectName(QStringLiteral("timer"));
    backupTimer = new TTimer(this);
    backupTimer->setObjectName(QStringLiteral("backupTimer"));
    // Both timers tick every 800 ms.
    for (TTimer *t : {timer, backupTimer})
        t->setInterval(800);
}

void TTheTinbrook::connectHandlers()
{
    for (TTimer *t : {timer, backupTimer}) {
        // The started and stopped signals of either timer go to the same pair of handlers; they
        // fire only through TTimer::setEnabled.
        connect(t, &TTimer::started, this, &TTheTinbrook::timerStartTimer);
        connect(t, &TTimer::stopped, this, &TTheTinbrook::timerStopTimer);
    }
    connect(lblQuorvaneLink1, &TLinkLabel::clicked, this, &TTheTinbrook::lblQuorvaneLink1Click);
    connect(lblIconDesign, &TLinkLabel::clicked, this, &TTheTinbrook::lblIconDesignClick);
    connect(lblRaspberryLink, &TLinkLabel::clicked, this, &TTheTinbrook::lblRaspberryLinkClick);
    connect(lblQuorvaneLink2, &TLinkLabel::clicked, this, &TTheTinbrook::lblQuorvaneLink2Click);
    // The powered-by link shares the handler of the second maker link.
    connect(lblPoweredBy, &TLinkLabel::clicked, this, &TTheTinbrook::lblQuorvaneLink2Click);

    connect(btnAbort, &QPushButton::clicked, this, &TTheTinbrook::btnAbortClick);
    connect(btnRefreshList, &QToolButton::clicked, this, &TTheTinbrook::btnDetectSDCardsClick);
    connect(btnEjectDevice, &QToolButton::clicked, this, &TTheTinbrook::btnEjectDeviceClick);
    connect(btnPartitionDisk, &QPushButton::clicked, this, &TTheTinbrook::PartitionDiskClick);
    connect(btnWriteIMG, &QPushButton::clicked, this, &TTheTinbrook::btnWriteIMGClick);
    connect(btnSelectIMGFile, &QPushButton::clicked, this, &TTheTinbrook::btnInputFileClick);
    // Both the ellipsis button and a click in the path field open the file dialog.
    connect(edInputFile, &TClickableEdit::clicked, this, &TTheTinbrook::btnInputFileClick);
    // textChanged also fires when code sets the text, so a path set by the dialog reaches this
    // handler too.
    connect(edInputFile, &QLineEdit::textChanged, this, &TTheTinbrook::edInputFileChange);
    connect(timer, &QTimer::timeout, this, &TTheTinbrook::timerTimer);
    connect(backupTimer, &QTimer::timeout, this, &TTheTinbrook::backupTimerTimer);
    connect(btnBackupDisk, &QPushButton::clicked, this, &TTheTinbrook::btnBackupDiskClick);
    connect(lbDrives, &QListWidget::itemClicked, this, &TTheTinbrook::lbDrivesClick);
    // Both a click and a change of selection are handled; a click on the item already selected
    // gives only itemClicked.
    connect(lbDrives, &QListWidget::itemSelectionChanged, this, &TTheTinbrook::lbDrivesSelectionChange);
}
