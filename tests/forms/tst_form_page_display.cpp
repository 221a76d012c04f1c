// What the pages of all seven application forms show on screen: multi-line boxes show whole lines
// in their design size, captions show whole with their lines apart, no character drawn covers
// another or is cut by its box, input boxes have an edge that stands out from the page, values show
// from their start, and every tab of the strip shows.
#include "DrawnText.h"
#include "KindFormFixture.h"
#include "forms/views/CaptionText.h"
#include "forms/views/FormPage.h"
#include "forms/views/FormView.h"
#include "forms/views/FormWindow.h"
#include "forms/views/FormWindowFactory.h"
#include "forms/views/InputBoxes.h"
#include "shell/FontSubstitutions.h"

#include <QComboBox>
#include <QFontMetricsF>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTextBlock>
#include <QTextEdit>
#include <QtTest>

namespace {

double luminance(const QColor& c)
{
    auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

double contrast(const QColor& a, const QColor& b)
{
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QString place(const ControlDesign& c)
{
    return c.index >= 0 ? QStringLiteral("%1(%2)").arg(c.array).arg(c.index) : c.array;
}

qreal emPixels(const QWidget* w)
{
    return w->font().pointSizeF() * w->logicalDpiY() / 72.0;
}

// The baseline of the box's block `line`, in the coordinates of its viewport.
template <typename Edit>
qreal baselineOf(Edit* e, int line)
{
    const QTextCursor at(e->document()->findBlockByNumber(line));
    return e->cursorRect(at).top() + QFontMetricsF(e->font(), e->viewport()).ascent();
}

// What is wrong with the characters drawn on a page: a character whose ink shows in part only (cut at
// the top or bottom of its box; a value longer than its box runs past its side as typing leaves it),
// and characters of different lines, or different captions, whose ink overlaps. The characters of
// one line stand where the font puts them.
QStringList drawingFaults(QWidget& page, const QString& when)
{
    const QVector<DrawnGlyph> glyphs = drawnGlyphs(page);
    auto where = [&page](const DrawnGlyph& g) {
        const QWidget* w = page.childAt(g.ink.center().toPoint());
        while (w && w->parentWidget() != &page)
            w = w->parentWidget();
        return QStringLiteral("'%1' of \"%2\" in %3 at (%4, %5)-(%6, %7)")
            .arg(g.character)
            .arg(g.run)
            .arg(w ? w->objectName() : QStringLiteral("the page"))
            .arg(g.ink.left(), 0, 'f', 1).arg(g.ink.top(), 0, 'f', 1)
            .arg(g.ink.right(), 0, 'f', 1).arg(g.ink.bottom(), 0, 'f', 1);
    };
    QVector<const DrawnGlyph*> shown;
    QStringList faults;
    for (const DrawnGlyph& g : glyphs) {
        if (!g.ink.intersects(g.clip))
            continue;
        shown << &g;
        if (g.ink.top() < g.clip.top() || g.ink.bottom() > g.clip.bottom())
            faults << QStringLiteral("%1: %2 cut by its box (%3..%4)")
                          .arg(when, where(g)).arg(g.clip.top()).arg(g.clip.bottom());
    }
    auto visible = [](const DrawnGlyph* g) { return g->ink.intersected(g->clip); };
    for (int i = 0; i < shown.size(); ++i)
        for (int j = i + 1; j < shown.size(); ++j)
            if (shown[i]->runIndex != shown[j]->runIndex && visible(shown[i]).intersects(visible(shown[j])))
                faults << QStringLiteral("%1: %2 over %3").arg(when, where(*shown[i]), where(*shown[j]));
    return faults;
}

}  // namespace

class TestFormPageDisplay : public QObject {
    Q_OBJECT

    struct Env {
        KindFixture seed;
        QMainWindow main;
        QMdiArea* area = new QMdiArea;
        FormWindow* form = nullptr;

        explicit Env(int kind) : seed(kind)
        {
            main.setCentralWidget(area);
            main.resize(1200, 1000);
            main.show();
            QVERIFY(QTest::qWaitForWindowExposed(&main));
            FormWindowFactory factory(seed.state, seed.prompter, [this](int) { return seed.rec.services(seed.state); });
            form = dynamic_cast<FormWindow*>(factory.create(kind, area));
            QVERIFY(form);
            area->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(form->parentWidget()));
        }
        FormModel& model() { return *form->model(); }
        FormView& view() { return form->view(); }
        QWidget* widget(int slot) { return view().controlWidget(slot); }
        QWidget* widget(const char* array, int index) { return widget(model().slot(QString::fromUtf8(array), index)); }
        // Shows a page with its widgets laid out and painted.
        FormPage* show(int page)
        {
            view().selectPage(page);
            QApplication::processEvents();
            return view().pageWidget(page);
        }
    };

    static void kinds()
    {
        QTest::addColumn<int>("kind");
        for (int kind = 1; kind <= 7; ++kind)
            QTest::addRow("kind %d", kind) << kind;
    }

private slots:
    void initTestCase() { RegisterFontSubstitutions(); }

    // Every multi-line box keeps its design size and shows whole the lines it says it shows, at least
    // as many as its height holds at the font's own line spacing, and one; a box with room for two
    // lines or more at that spacing keeps its lines that far apart.
    void multiLineBoxesShowWholeLines_data() { kinds(); }
    void multiLineBoxesShowWholeLines()
    {
        QFETCH(int, kind);
        Env env(kind);
        int boxes = 0;
        for (int slot = 0; slot < env.model().controlCount(); ++slot) {
            const ControlDesign& c = env.model().controlDesign(slot);
            if (c.kind != ControlKind::TextBox || !c.has(FlagMultiLine))
                continue;
            ++boxes;
            env.show(c.page);
            auto* box = qobject_cast<QAbstractScrollArea*>(env.widget(slot));
            QVERIFY2(box, qPrintable(place(c)));
            QCOMPARE(box->geometry(), env.view().scale().rect(c.left, c.top, c.width, c.height));

            const int height = box->viewport()->height();
            auto* shown = qobject_cast<BoxTextEdit*>(box);
            QVERIFY2(shown, qPrintable(place(c)));
            const int holds = shown->visibleLines();
            const qreal spacing = QFontMetricsF(box->font(), box->viewport()).lineSpacing();
            QVERIFY2(holds >= std::max(1, int(height / spacing)), qPrintable(place(c)));
            QStringList lines;
            for (int i = 0; i <= holds; ++i)
                lines << QStringLiteral("国%1").arg(i);
            env.model().setText(slot, lines.join(QStringLiteral("\r\n")));
            QApplication::processEvents();

            const QRectF ink = QFontMetricsF(box->font(), box->viewport()).tightBoundingRect(QStringLiteral("国"));
            qreal previous = 0;
            for (int i = 0; i < holds; ++i) {
                qreal baseline = 0;
                if (auto* e = qobject_cast<QTextEdit*>(box))
                    baseline = baselineOf(e, i);
                else if (auto* e = qobject_cast<QPlainTextEdit*>(box))
                    baseline = baselineOf(e, i);
                else
                    QFAIL(qPrintable(place(c) + QStringLiteral(" is no text editor")));
                if (i > 0 && height >= 2 * spacing)
                    QVERIFY2(baseline - previous >= spacing - 1,  // the cursor stands on whole pixels
                             qPrintable(QStringLiteral("%1: lines %2 and %3 %4 pixels apart, the font's spacing %5")
                                            .arg(place(c)).arg(i).arg(i + 1).arg(baseline - previous).arg(spacing)));
                previous = baseline;
                QVERIFY2(baseline + ink.top() >= 0 && baseline + ink.bottom() <= height,
                         qPrintable(QStringLiteral("%1: line %2 of %3 reaches %4..%5 of %6 pixels")
                                        .arg(place(c))
                                        .arg(i + 1)
                                        .arg(holds)
                                        .arg(baseline + ink.top())
                                        .arg(baseline + ink.bottom())
                                        .arg(height)));
            }
        }
        QVERIFY(boxes > 0);
    }

    // Every caption shows whole: its lines lie inside its box, under no field, and the characters of
    // two lines do not touch (two pixels apart, as their smoothed edges take a pixel each).
    void captionsShowWhole_data() { kinds(); }
    void captionsShowWhole()
    {
        QFETCH(int, kind);
        Env env(kind);
        const FormDesign& d = env.model().design();
        for (int slot = 0; slot < env.model().controlCount(); ++slot) {
            const ControlDesign& c = env.model().controlDesign(slot);
            const QString caption = env.model().text(slot);
            if (c.kind != ControlKind::Label || caption.isEmpty() || !env.model().visible(slot))
                continue;
            FormPage* page = env.show(c.page);
            const QRect box = env.view().scale().rect(c.left, c.top, c.width, c.height);
            QFont font(c.fontName.isEmpty() ? d.defaultFontName : c.fontName);
            font.setPointSizeF(c.fontSize > 0 ? c.fontSize : d.defaultFontSize);
            font.setBold(c.has(FlagBold));
            const Qt::Alignment align = c.align == Align::Center ? Qt::AlignHCenter
                                        : c.align == Align::Right ? Qt::AlignRight
                                                                  : Qt::AlignLeft;
            const QVector<CaptionLine> lines = layoutCaption(box, caption, font, align, page);
            QVERIFY2(!lines.isEmpty(), qPrintable(place(c)));
            QRectF previous;
            for (const CaptionLine& line : lines) {
                if (line.ink.isEmpty())
                    continue;
                const QString where = QStringLiteral("%1 \"%2\" line \"%3\" ink (%4, %5)-(%6, %7) box (%8, %9)-(%10, %11)")
                                          .arg(place(c), caption, line.text)
                                          .arg(line.ink.left()).arg(line.ink.top())
                                          .arg(line.ink.right()).arg(line.ink.bottom())
                                          .arg(box.left()).arg(box.top())
                                          .arg(box.left() + box.width()).arg(box.top() + box.height());
                QVERIFY2(line.ink.top() >= box.top() && line.ink.bottom() <= box.top() + box.height(), qPrintable(where));
                if (!previous.isNull())
                    QVERIFY2(line.ink.top() - previous.bottom() >= 2, qPrintable(where));
                previous = line.ink;
                for (const QObject* child : page->children()) {
                    const auto* w = qobject_cast<const QWidget*>(child);
                    if (w && !w->isHidden())
                        QVERIFY2(!QRectF(w->geometry()).intersects(line.ink),
                                 qPrintable(where + QStringLiteral(" under ") + w->objectName()));
                }
            }
        }
    }

    // With every box of the form filled, no character drawn on a page covers another or is cut by its
    // box: the notes with their bold headings, one-line boxes with Latin letters that reach below the
    // baseline, and multi-line boxes typed one line past what they hold, while being edited and after.
    void drawnCharactersStandApart_data() { kinds(); }
    void drawnCharactersStandApart()
    {
        QFETCH(int, kind);
        Env env(kind);
        const QString latin = QStringLiteral("Neimenggu Siziwangqi");
        const QString dms = QStringLiteral("113°27′30″");  // what the program writes in the boxes it fills
        QVector<int> multiLine;
        for (int slot = 0; slot < env.model().controlCount(); ++slot) {
            const ControlDesign& c = env.model().controlDesign(slot);
            if (c.kind != ControlKind::TextBox || !env.widget(slot))
                continue;
            if (c.has(FlagMultiLine))
                multiLine << slot;
            else
                env.model().setText(slot, c.has(FlagDisabled) ? dms : latin);
        }
        QStringList faults;
        for (int page = 0; page < env.model().design().pages.size(); ++page)
            faults << drawingFaults(*env.show(page), QStringLiteral("page %1").arg(page));

        for (int slot : multiLine) {
            const ControlDesign& c = env.model().controlDesign(slot);
            FormPage* page = env.show(c.page);
            auto* box = qobject_cast<QTextEdit*>(env.widget(slot));
            QVERIFY2(box, qPrintable(place(c)));
            if (box->isReadOnly() || !env.model().enabled(slot) || !env.model().visible(slot))
                continue;
            env.model().setText(slot, QString());
            box->setFocus();
            QTRY_VERIFY(box->hasFocus());
            const int lines = int(box->viewport()->height() / emPixels(box)) + 1;
            for (int i = 0; i < lines; ++i) {
                if (i > 0)
                    QTest::keyClick(box, Qt::Key_Return);
                // Every other line has its descenders above the next one's ideographs.
                const QString line = i % 2 ? QStringLiteral("gy 国土 %1") : QStringLiteral("国土 gypsy %1");
                for (const QChar ch : line.arg(i + 1))
                    QTest::sendKeyEvent(QTest::Click, box, Qt::Key_unknown, QString(ch), Qt::NoModifier);
            }
            QApplication::processEvents();
            faults << drawingFaults(*page, place(c) + QStringLiteral(" typed"));
            env.view().tabStrip()->setFocus();
            QTRY_VERIFY(!box->hasFocus());
            QApplication::processEvents();
            faults << drawingFaults(*page, place(c) + QStringLiteral(" left"));
        }
        for (const QString& fault : faults.mid(0, 20))
            qWarning("%s", qPrintable(fault));
        QVERIFY2(faults.isEmpty(), qPrintable(QStringLiteral("%1 characters drawn over others or cut").arg(faults.size())));
    }

    // A 6-digit region code fits its box whole, and a box that is not being edited shows its value
    // from its first character: set from a file, and after the user typed in it and left it.
    void valuesShowFromTheirStart_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("array");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("whole");
        for (int kind = 1; kind <= 4; ++kind)
            QTest::addRow("region code, kind %d", kind) << kind << "Kn1TxT" << 27 << "150929" << true;
        QTest::newRow("long address") << 1 << "Kn1TxT" << 13 << QString(60, QChar(0x5730)) << false;
        QTest::newRow("long project name") << 6 << "KnData" << 0 << QStringLiteral("项目").repeated(30) << false;
    }
    void valuesShowFromTheirStart()
    {
        QFETCH(int, kind);
        QFETCH(QString, array);
        QFETCH(int, index);
        QFETCH(QString, value);
        QFETCH(bool, whole);
        Env env(kind);
        const int slot = env.model().slot(array, index);
        auto* box = qobject_cast<QLineEdit*>(env.widget(slot));
        QVERIFY(box);
        env.show(env.model().controlDesign(slot).page);
        const QPoint start(2, box->height() / 2), end(box->width() - 3, box->height() / 2);

        env.model().setText(slot, value);
        box->grab();  // lays the text out as it is painted
        QCOMPARE(box->cursorPositionAt(start), 0);
        if (whole) {
            // Also with the cursor at its end the code shows from its first to its last digit.
            box->setCursorPosition(int(value.size()));
            box->grab();
            QCOMPARE(box->cursorPositionAt(start), 0);
            QCOMPARE(box->cursorPositionAt(end), int(value.size()));
        }

        // Typed at its end and left: shown from its start again.
        box->setFocus();
        QTRY_VERIFY(box->hasFocus());
        QTest::keyClick(box, Qt::Key_End);
        QTest::keyClicks(box, QStringLiteral("1"));
        box->grab();
        QVERIFY(whole || box->cursorPositionAt(start) > 0);
        env.view().tabStrip()->setFocus();
        QTRY_VERIFY(!box->hasFocus());
        box->grab();
        QCOMPARE(box->cursorPositionAt(start), 0);
    }

    // Every input box has an edge of at least 3:1 contrast against the page around it, as drawn.
    void inputBoxesStandOut_data() { kinds(); }
    void inputBoxesStandOut()
    {
        QFETCH(int, kind);
        Env env(kind);
        const FormDesign& d = env.model().design();
        for (int page = 0; page < d.pages.size(); ++page) {
            FormPage* shown = env.show(page);
            QVector<QWidget*> boxes;
            for (int slot = 0; slot < env.model().controlCount(); ++slot) {
                const ControlDesign& c = env.model().controlDesign(slot);
                QWidget* w = env.widget(slot);
                if (c.page == page && w && !w->isHidden()
                    && (c.kind == ControlKind::TextBox || c.kind == ControlKind::ComboBox))
                    boxes << w;
            }
            for (QWidget* w : boxes)
                w->hide();
            const QImage bare = shown->grab().toImage();
            for (QWidget* w : boxes)
                w->show();
            const QImage drawn = shown->grab().toImage();
            const qreal ratio = drawn.devicePixelRatio();
            for (QWidget* w : boxes) {
                const QRect r = w->geometry();
                const QPoint edges[] = {{r.left(), r.center().y()}, {r.right(), r.center().y()},
                                        {r.center().x(), r.top()}, {r.center().x(), r.bottom()}};
                for (const QPoint& p : edges) {
                    const QPoint at = (QPointF(p) * ratio).toPoint();
                    const double c = contrast(drawn.pixelColor(at), bare.pixelColor(at));
                    QVERIFY2(c >= 3.0, qPrintable(QStringLiteral("page %1 %2 at (%3, %4): edge %5 on page %6, %7:1")
                                                      .arg(page)
                                                      .arg(w->objectName())
                                                      .arg(p.x()).arg(p.y())
                                                      .arg(drawn.pixelColor(at).name(), bare.pixelColor(at).name())
                                                      .arg(c)));
                }
            }
        }
    }

    // At the form's own size every tab of the strip shows whole, without scroll arrows.
    void allTabsShow_data() { kinds(); }
    void allTabsShow()
    {
        QFETCH(int, kind);
        Env env(kind);
        QTabBar* strip = env.view().tabStrip();
        QVERIFY(strip->width() >= strip->sizeHint().width());
        for (int i = 0; i < strip->count(); ++i)
            QVERIFY(strip->rect().contains(strip->tabRect(i)));
    }
};

QTEST_MAIN(TestFormPageDisplay)
#include "tst_form_page_display.moc"
