/*
 * Checks that every visible label, button and check box draws its whole text. This covers the
 * plain and branded main windows, the password dialog and the file picker. textOf works out the
 * rectangle a text needs and the room its widget offers, both in the widget's coordinates.
 * problems compares the two, walks the parent chain to catch text running past a container, checks
 * the drawn font family, and flags sibling texts on the same lines less than two pixels apart.
 * aCutTextIsFound builds a window with a too-narrow check box and a label past the edge to show
 * both kinds of cut are reported.
 */
#include "mainunit.h"
#include "pwddialog.h"
#include "selectfiledialog.h"
#include "scripted_prompts.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFontInfo>
#include <QLabel>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QTemporaryDir>
#include <QTest>

// Every label, button and check box of the main window (plain and branded)
// and of the dialogs shows its whole text in the font it is drawn with: not
// cut by its own box, its container or the window's edge, and not touching
// the text beside it.
class TestTextsFit : public QObject
{
    Q_OBJECT

    ScriptedPrompts prompts;

    // needed and room share the widget's coordinates, so room.contains(needed) decides whether the
    // text fits.
    struct Text
    {
        QWidget *widget;
        QRect needed;   // where the text is drawn, in the widget
        QRect room;     // what the widget offers it, in the widget
    };

    // Each test points executableDir into a temporary bundle, with or without a Payload folder,
    // and checks PayloadActive to confirm the layout it got.
    static PlatformSettings settings(const QString &executableDir)
    {
        PlatformSettings s = PlatformSettings::host().resolvedFor(QStringLiteral(TINBROOK_EXE_DIR));
        s.executableDir = executableDir;
        return s;
    }

    static QString describe(const QWidget *w)
    {
        // Problem lines name controls as "windowName.controlName".
        return w->window()->objectName() + QLatin1Char('.') + w->objectName();
    }

    static std::optional<Text> textOf(QWidget *w)
    {
        const QFontMetrics fm(w->font());
        if (auto *label = qobject_cast<QLabel *>(w)) {
            if (label->text().isEmpty())
                return std::nullopt;
            // The room is the contents rectangle shrunk by the label's margin on every side.
            const QRect room = label->contentsRect().adjusted(label->margin(), label->margin(), -label->margin(),
                                                              -label->margin());
            const int flags = int(label->alignment()) | (label->wordWrap() ? Qt::TextWordWrap : 0);
            QRect needed = fm.boundingRect(room, flags, label->text());
            if (!label->wordWrap()) { // leading and trailing blanks are room, not text
                const QString text = label->text();
                const QString trimmed = text.trimmed();
                // For a text with no wrap, the blanks at either end count as room. For "   Abort
                // ", needed loses the width of "   " on the left and of "  " on the right. An
                // all-blank text gives lead 0 and shrinks needed by its whole width.
                const int lead = fm.horizontalAdvance(text.left(text.indexOf(trimmed.isEmpty() ? text : trimmed)));
                needed.adjust(lead, 0, -(fm.horizontalAdvance(text) - lead - fm.horizontalAdvance(trimmed)), 0);
            }
            // A wrapped label needs at least the width of its widest word, since wrapping cannot
            // split a word.
            if (label->wordWrap()) // a word longer than the line is cut, not wrapped
                for (const QString &word : label->text().split(QLatin1Char(' '), Qt::SkipEmptyParts))
                    needed.setWidth(qMax(needed.width(), fm.horizontalAdvance(word)));
            return Text{w, needed, room};
        }
        if (auto *check = qobject_cast<QCheckBox *>(w)) {
            QStyleOptionButton opt;
            opt.initFrom(check);
            opt.text = check->text();
            // The room is the style's content area beside the indicator. needed is one line of the
            // full text, starting at that area's top-left.
            const QRect room = check->style()->subElementRect(QStyle::SE_CheckBoxContents, &opt, check);
            const QRect needed(room.topLeft(), QSize(fm.horizontalAdvance(check->text()), fm.height()));
            return Text{w, needed, room};
        }
        if (auto *button = qobject_cast<QPushButton *>(w)) {
            if (button->text().isEmpty())
                return std::nullopt;
            QStyleOptionButton opt;
            opt.initFrom(button);
            opt.text = button->text();
            const QRect room = button->style()->subElementRect(QStyle::SE_PushButtonContents, &opt, button);
            int width = fm.horizontalAdvance(button->text());
            // An icon adds its width plus 4 pixels. The whole is centred in the room, matching how
            // a push button centres its content.
            if (!button->icon().isNull())
                width += button->iconSize().width() + 4;
            const QRect needed(room.center().x() - width / 2, room.center().y() - fm.height() / 2, width, fm.height());
            return Text{w, needed, room};
        }
        return std::nullopt;
    }

    // Every problem of one window, one line each.
    static QStringList problems(QWidget *window)
    {
        // Polishing applies the style and its fonts before anything is measured.
        window->ensurePolished();
        QStringList found;
        QList<Text> texts;
        for (QWidget *w : window->findChildren<QWidget *>()) {
            // isVisibleTo is used because the window is never shown. Controls hidden in this
            // layout are skipped.
            if (!w->isVisibleTo(window))
                continue;
            w->ensurePolished();
            const std::optional<Text> t = textOf(w);
            if (!t)
                continue;
            texts << *t;
            const QString family = QFontInfo(w->font()).family();
            // QFontInfo reports the family actually matched, not the one requested, so a missing
            // font shows up here.
            if (family != QStringLiteral("Liberation Sans"))
                found << describe(w) + QStringLiteral(" is drawn in ") + family;
            if (!t->room.contains(t->needed))
                found << QStringLiteral("%1: \"%2\" needs %3 x %4, has %5 x %6")
                             .arg(describe(w), w->property("text").toString())
                             .arg(t->needed.width()).arg(t->needed.height())
                             .arg(t->room.width()).arg(t->room.height());
            // Every container up to the window shows the whole text.
            QRect drawn = t->needed.intersected(t->room);
            for (QWidget *c = w; c != window; c = c->parentWidget()) {
                drawn.translate(c->pos());
                if (!c->parentWidget()->rect().contains(drawn))
                    found << QStringLiteral("%1: \"%2\" runs past the edge of %3")
                                 .arg(describe(w), w->property("text").toString(), c->parentWidget()->objectName());
            }
        }
        // Texts side by side keep a gap.
        for (qsizetype i = 0; i < texts.size(); ++i) {
            for (qsizetype j = i + 1; j < texts.size(); ++j) {
                const Text &a = texts.at(i), &b = texts.at(j);
                // Only siblings are compared, because positions are taken in the shared parent.
                if (a.widget->parentWidget() != b.widget->parentWidget())
                    continue;
                const QRect ra = a.needed.translated(a.widget->pos()), rb = b.needed.translated(b.widget->pos());
                const bool sameLines = ra.top() <= rb.bottom() && rb.top() <= ra.bottom();
                // right() is the last pixel column, so gap counts the blank columns between the
                // texts. With ra.right 99 and rb.left 102 it is 2 and passes; with rb.left 101 it
                // is 1 and is flagged. Overlapping texts give a negative gap.
                const int gap = qMax(rb.left() - ra.right(), ra.left() - rb.right()) - 1;
                if (sameLines && gap < 2)
                    found << QStringLiteral("%1 and %2 touch").arg(describe(a.widget), describe(b.widget));
            }
        }
        return found;
    }

    static void expectNoProblems(QWidget *window)
    {
        // Every problem of the window is reported in a single failure, one per line.
        const QStringList found = problems(window);
        if (!found.isEmpty())
            QFAIL(qPrintable(found.join(QLatin1Char('\n'))));
    }

    static void copySample(const QString &folder, const QString &name)
    {
        // Copies one sample payload file from the test fixtures into the bundle's Payload folder.
        QVERIFY(QFile::copy(QStringLiteral(TINBROOK_TEST_FIXTURES "/payload/") + name, folder + QLatin1Char('/') + name));
    }

private slots:
    void plainWindowAndPasswordDialog()
    {
        QTemporaryDir bundle;
        TTheTinbrook window(settings(bundle.path() + QStringLiteral("/Contents/MacOS")), prompts);
        // Without a Payload folder, the window comes up in the plain layout.
        QVERIFY(!window.PayloadActive);
        expectNoProblems(&window);

        TfmPassword dialog(&window);
        dialog.FormCreate(window.PayloadActive, window.PasswordTitle, window.PasswordLine1, window.PasswordLine2);
        expectNoProblems(&dialog);
        // The password dialog is checked with the password both hidden and shown.
        dialog.cbShowPwd->setChecked(true);
        expectNoProblems(&dialog);

        TfmSelectFile picker(&window);
        expectNoProblems(&picker);
    }

    void brandedWindowAndPasswordDialog()
    {
        QTemporaryDir bundle;
        const QString folder = bundle.path() + QStringLiteral("/Contents/Resources/Payload");
        QVERIFY(QDir().mkpath(folder));
        // The three sample files make the window branded, as PayloadActive confirms.
        for (const char *name : {"payload.zip", "payload.png", "payload.ini"})
            copySample(folder, QLatin1String(name));
        TTheTinbrook window(settings(bundle.path() + QStringLiteral("/Contents/MacOS")), prompts);
        QVERIFY(window.PayloadActive);
        expectNoProblems(&window);

        TfmPassword dialog(&window);
        dialog.FormCreate(window.PayloadActive, window.PasswordTitle, window.PasswordLine1, window.PasswordLine2);
        expectNoProblems(&dialog);
    }

    // The check itself sees a cut text.
    void aCutTextIsFound()
    {
        QWidget window;
        window.setObjectName(QStringLiteral("window"));
        window.resize(200, 100);
        auto *box = new QCheckBox(QStringLiteral("Auto eject after successful restore"), &window);
        box->setObjectName(QStringLiteral("box"));
        // A 60-pixel box cannot hold the long check-box text. The label, sized to its text at x
        // 150 in a 200-pixel window, runs past the window's edge.
        box->setGeometry(10, 10, 60, 18);
        auto *link = new QLabel(QStringLiteral("A link that runs past the window's edge"), &window);
        link->setObjectName(QStringLiteral("link"));
        link->move(150, 50);
        link->adjustSize();
        const QString found = problems(&window).join(QLatin1Char('\n'));
        QVERIFY2(found.contains(QStringLiteral("window.box: \"Auto eject")), qPrintable(found));
        QVERIFY2(found.contains(QStringLiteral("window.link: \"A link that runs past the window's edge\" runs past")),
                 qPrintable(found));
    }
};

QTEST_MAIN(TestTextsFit)
#include "tst_texts_fit.moc"
