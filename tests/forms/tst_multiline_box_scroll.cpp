// The scroll bar of a multi-line box of a form page, while the box has the focus and the caret: one
// step of an arrow, triggered or clicked, shows the next or the previous line in the box's first line
// place, one whole line on, up to the last lines and back to the first.
#include "KindFormFixture.h"
#include "forms/views/FormView.h"
#include "forms/views/FormWindow.h"
#include "forms/views/FormWindowFactory.h"
#include "forms/views/InputBoxes.h"
#include "shell/FontSubstitutions.h"

#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScrollBar>
#include <QStyleOptionSlider>
#include <QTextBlock>
#include <QtTest>

namespace {

// The line shown in the box's first line place (every typed line is a block of its own).
int firstShownLine(BoxTextEdit* box)
{
    const qreal place = qreal(box->viewport()->height()) / box->visibleLines();
    return box->cursorForPosition(QPoint(4, int(place / 2))).blockNumber();
}

// A click on the scroll bar's down or up arrow.
void clickArrow(QScrollBar* bar, bool down)
{
    QStyleOptionSlider opt;
    opt.initFrom(bar);
    opt.subControls = QStyle::SC_All;
    opt.orientation = bar->orientation();
    opt.minimum = bar->minimum();
    opt.maximum = bar->maximum();
    opt.sliderPosition = bar->sliderPosition();
    opt.sliderValue = bar->value();
    opt.singleStep = bar->singleStep();
    opt.pageStep = bar->pageStep();
    opt.upsideDown = bar->invertedAppearance();
    if (bar->orientation() == Qt::Horizontal)
        opt.state |= QStyle::State_Horizontal;
    const QRect arrow = bar->style()->subControlRect(
        QStyle::CC_ScrollBar, &opt, down ? QStyle::SC_ScrollBarAddLine : QStyle::SC_ScrollBarSubLine, bar);
    QVERIFY2(!arrow.isEmpty(), "the scroll bar shows no arrow");
    QTest::mouseClick(bar, Qt::LeftButton, {}, arrow.center());
}

}  // namespace

class TestMultiLineBoxScroll : public QObject {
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
    };

private slots:
    void initTestCase() { RegisterFontSubstitutions(); }

    // Boxes that show one line (价款处置方式, 探矿权获得时间及方式), two (价款处置情况, lines closer than the
    // scroll bar's own step), three (工作人员配备, 申请理由) and six. The lines are typed into the box,
    // and the caret left on the given line.
    void arrowStepsOneLine_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("array");
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("shows");
        QTest::addColumn<int>("lines");
        QTest::addColumn<int>("caretLine");
        QTest::addColumn<bool>("click");
        struct Box {
            const char* name;
            int kind;
            const char* array;
            int index, shows, lines, caretLine;
        };
        const Box boxes[] = {{"价款处置方式, caret on line 4", 1, "Kn1TxT", 19, 1, 4, 4},
                             {"价款处置方式, caret on line 1", 1, "Kn1TxT", 19, 1, 4, 1},
                             {"探矿权获得时间及方式, caret on line 2", 6, "Kn1TxT", 7, 1, 4, 2},
                             {"价款处置情况, caret on line 1", 7, "Kn1TxT", 3, 2, 5, 1},
                             {"工作人员配备, caret on line 1", 1, "Kn1TxT", 21, 3, 6, 1},
                             {"工作人员配备, caret on line 6", 1, "Kn1TxT", 21, 3, 6, 6},
                             {"申请理由, caret on line 1", 2, "KN3TxT", 10, 3, 6, 1},
                             {"工作任务目的, caret on line 1", 5, "Kn1TxT", 21, 6, 9, 1}};
        for (const Box& b : boxes)
            for (const bool click : {false, true})
                QTest::addRow("%s, %s", b.name, click ? "arrow clicked" : "arrow action")
                    << b.kind << QString::fromLatin1(b.array) << b.index << b.shows << b.lines << b.caretLine << click;
    }
    void arrowStepsOneLine()
    {
        QFETCH(int, kind);
        QFETCH(QString, array);
        QFETCH(int, index);
        QFETCH(int, shows);
        QFETCH(int, lines);
        QFETCH(int, caretLine);
        QFETCH(bool, click);
        Env env(kind);
        const int slot = env.model().slot(array, index);
        auto* box = qobject_cast<BoxTextEdit*>(env.view().controlWidget(slot));
        QVERIFY(box);
        env.view().selectPage(env.model().controlDesign(slot).page);
        QApplication::processEvents();
        QCOMPARE(box->visibleLines(), shows);

        box->setFocus();
        QTRY_VERIFY(box->hasFocus());
        for (int i = 1; i <= lines; ++i) {
            if (i > 1)
                QTest::keyClick(box, Qt::Key_Return);
            for (const QChar ch : QStringLiteral("国土%1").arg(i))
                QTest::sendKeyEvent(QTest::Click, box, Qt::Key_unknown, QString(ch), Qt::NoModifier);
        }
        QTest::keyClick(box, Qt::Key_Home, Qt::ControlModifier);
        for (int i = 1; i < caretLine; ++i)
            QTest::keyClick(box, Qt::Key_Down);
        QApplication::processEvents();
        QCOMPARE(box->textCursor().blockNumber(), caretLine - 1);
        QVERIFY(box->hasFocus());

        QScrollBar* bar = box->verticalScrollBar();
        const auto step = [&](bool down) {
            if (click)
                clickArrow(bar, down);
            else
                bar->triggerAction(down ? QAbstractSlider::SliderSingleStepAdd : QAbstractSlider::SliderSingleStepSub);
            QApplication::processEvents();
        };
        // Down to the last lines, and up to the first: a line at each step.
        const int last = lines - shows;
        for (int first = firstShownLine(box); first < last; ++first) {
            step(true);
            QCOMPARE(firstShownLine(box), first + 1);
        }
        step(true);
        QCOMPARE(firstShownLine(box), last);
        for (int first = last; first > 0; --first) {
            step(false);
            QCOMPARE(firstShownLine(box), first - 1);
        }
        step(false);
        QCOMPARE(firstShownLine(box), 0);
        // The caret stays where it was, and so does the focus.
        QCOMPARE(box->textCursor().blockNumber(), caretLine - 1);
        QVERIFY(box->hasFocus());
    }
};

QTEST_MAIN(TestMultiLineBoxScroll)
#include "tst_multiline_box_scroll.moc"
