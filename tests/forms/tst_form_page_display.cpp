// What the pages of all seven application forms show on screen: multi-line boxes show whole lines
// in their design size, captions show whole with their lines apart, input boxes have an edge that
// stands out from the page, values show from their start, and every tab of the strip shows.
#include "KindFormFixture.h"
#include "forms/views/CaptionText.h"
#include "forms/views/FormPage.h"
#include "forms/views/FormView.h"
#include "forms/views/FormWindow.h"
#include "forms/views/FormWindowFactory.h"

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
    // Every multi-line box keeps its design size and shows as many whole lines as its height holds
    // at its font (its height in ems): the ink of each of those lines lies inside the box.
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
            const int holds = int(height / emPixels(box));
            QVERIFY2(holds >= 1, qPrintable(place(c)));
            QStringList lines;
            for (int i = 0; i <= holds; ++i)
                lines << QStringLiteral("国%1").arg(i);
            env.model().setText(slot, lines.join(QStringLiteral("\r\n")));
            QApplication::processEvents();

            const QRectF ink = QFontMetricsF(box->font(), box->viewport()).tightBoundingRect(QStringLiteral("国"));
            for (int i = 0; i < holds; ++i) {
                qreal baseline = 0;
                if (auto* e = qobject_cast<QTextEdit*>(box))
                    baseline = baselineOf(e, i);
                else if (auto* e = qobject_cast<QPlainTextEdit*>(box))
                    baseline = baselineOf(e, i);
                else
                    QFAIL(qPrintable(place(c) + QStringLiteral(" is no text editor")));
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
