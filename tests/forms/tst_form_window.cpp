// The new-grant form's window under the offscreen platform: field keys, mineral picker, paging,
// resizing, placement and closing.
#include "FormFixture.h"
#include "KeySpy.h"
#include "forms/views/FieldWidgets.h"
#include "forms/views/FormPage.h"
#include "forms/views/FormView.h"
#include "forms/views/FormWindow.h"
#include "forms/views/FormWindowFactory.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTextEdit>
#include <QScrollBar>
#include <QTabBar>
#include <QTreeWidget>
#include <QWheelEvent>
#include <QtTest>

namespace {
// Types text, also characters that have no key of their own.
void typeText(QWidget* w, const QString& text)
{
    // Each character goes as its own press and release, with key code 0 and the character as its
    // text. Characters without a Qt key, such as Chinese ones, therefore still reach the widget's
    // text input.
    for (const QChar ch : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(w, &release);
    }
}
}  // namespace

class TestFormWindow : public QObject {
    Q_OBJECT

    struct Env {
        AppState state;
        testing::ScriptedPrompter prompter;
        Recorder rec;
        QMainWindow main;
        // Set as the central widget in the constructor, so main owns and deletes it.
        QMdiArea* area = new QMdiArea;
        // Both stay null until open() fills them.
        FormWindow* form = nullptr;
        QMdiSubWindow* sub = nullptr;

        explicit Env(bool show = true)
        {
            NewTabFixture seed;  // the same small dictionaries as the logic tests
            // Only these three dictionaries are copied from the fixture; the rest of state keeps
            // its defaults.
            state.GeneralCodes = seed.state.GeneralCodes;
            state.MineralClasses = seed.state.MineralClasses;
            state.MineralCodes = seed.state.MineralCodes;
            main.setCentralWidget(area);
            main.resize(1200, 1000);
            // A shown and exposed window is what gives the focus and painting checks a real window
            // to act on.
            if (show) {
                main.show();
                QVERIFY(QTest::qWaitForWindowExposed(&main));
            }
        }
        void open()
        {
            // The services callback ignores its kind argument and returns the recorder's services
            // for this Env's state.
            FormWindowFactory factory(state, prompter, [this](int) { return rec.services(state); });
            // Kind 0 gives no window.
            QCOMPARE(factory.create(0, area), nullptr);
            // Kind 1 is the new-grant form. The factory places it inside area, and its parent is
            // expected to be the QMdiSubWindow.
            form = dynamic_cast<FormWindow*>(factory.create(1, area));
            QVERIFY(form);
            sub = qobject_cast<QMdiSubWindow*>(form->parentWidget());
            QVERIFY(sub);
            // Activating the main window and then this subwindow makes the form current, so that
            // focus lands on its fields.
            main.activateWindow();
            area->setActiveSubWindow(sub);
        }
        template <typename T>
        T* widget(const char* array, int index = -1)
        {
            // Looks up the slot by array name and index (-1 for a control outside an array), then
            // the widget the view made for it. qobject_cast gives null if that widget is not a T.
            const int slot = form->model()->slot(QString::fromUtf8(array), index);
            return qobject_cast<T*>(form->view().controlWidget(slot));
        }
        // Reads the model's text, not the widget's, so checks see what was stored.
        QString text(const char* array, int index) { return form->model()->text(QString::fromUtf8(array), index); }
    };

private slots:
    // Label colours on screen: the change form's own kind word in its red, the others in the page's
    // ink; a disabled label grey, an enabled one dark.
    void labelColours()
    {
        Env env;
        FormWindowFactory factory(env.state, env.prompter, [&env](int) { return env.rec.services(env.state); });
        // Kind 2 is the change form, whose pages hold the coloured labels.
        auto* form = dynamic_cast<FormWindow*>(factory.create(2, env.area));
        QVERIFY(form);
        const FormModel& m = *form->model();
        // Shows a page, grabs it as an image and counts the pixels inside the control's design
        // rectangle, converted to pixels by the view's scale.
        const auto inks = [&](int page, const char* array, int index) {
            form->view().selectPage(page);
            const QImage image = form->view().pageWidget(page)->grab().toImage();
            const ControlDesign& c = m.controlDesign(m.slot(QString::fromUtf8(array), index));
            const QRect box = form->view().scale().rect(c.left, c.top, c.width, c.height);
            int red = 0, dark = 0, grey = 0;
            for (int y = box.top(); y <= box.bottom(); ++y)
                for (int x = box.left(); x <= box.right(); ++x) {
                    const QColor p = image.pixelColor(x, y);
                    // Each pixel counts at most once, in this order. Red needs red above 200 with
                    // green and blue below 80. Dark needs every channel below 90. Grey needs red
                    // and blue within 20 of each other, with red between 100 and 200.
                    if (p.red() > 200 && p.green() < 80 && p.blue() < 80)
                        ++red;
                    else if (std::max({p.red(), p.green(), p.blue()}) < 90)
                        ++dark;
                    else if (std::abs(p.red() - p.blue()) < 20 && p.red() > 100 && p.red() < 200)
                        ++grey;
                }
            return std::array<int, 3>{red, dark, grey};
        };
        // KnBGLab 0 holds the form's own kind word and must contain red; KnBGLab 1 must contain
        // none and be dark instead.
        const auto own = inks(0, "KnBGLab", 0);
        QVERIFY(own[0] > 20);
        const auto other = inks(0, "KnBGLab", 1);
        QCOMPARE(other[0], 0);
        QVERIFY(other[1] > 20);
        // On page 5, Kn3LAB 8 is enabled and drawn dark, while Kn3LAB 10 is disabled and has no
        // dark pixels, only grey.
        const auto enabled = inks(5, "Kn3LAB", 8);
        QVERIFY(enabled[1] > 5);
        const auto disabled = inks(5, "Kn3LAB", 10);
        QCOMPARE(disabled[1], 0);
        QVERIFY(disabled[2] > 5);
    }

    // The change content takes at most 80 typed characters; a longer text from a file stays whole.
    void changeContentTypingLimit()
    {
        Env env;
        FormWindowFactory factory(env.state, env.prompter, [&env](int) { return env.rec.services(env.state); });
        auto* form = dynamic_cast<FormWindow*>(factory.create(2, env.area));
        QVERIFY(form);
        FormModel& m = *form->model();
        const int slot = m.slot(QStringLiteral("KN3TxT"), 9);
        auto* box = qobject_cast<QTextEdit*>(form->view().controlWidget(slot));
        QVERIFY(box);
        form->view().selectPage(5);
        box->setFocus();
        // Typing 85 characters keeps only the first 80 in the model.
        QTest::keyClicks(box, QString(85, QLatin1Char('a')));
        QCOMPARE(m.text(slot), QString(80, QLatin1Char('a')));
        // A text set through the model is not cut, so all 90 characters reach the box.
        m.setText(slot, QString(90, QLatin1Char('b')));
        QCOMPARE(box->toPlainText(), QString(90, QLatin1Char('b')));
        // Deleting from the over-long text still works: one Backspace at the end leaves 89
        // characters.
        QTest::keyClick(box, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClick(box, Qt::Key_Backspace);
        QCOMPARE(m.text(slot).size(), 89);
    }

    void opensAsNewForm()
    {
        Env env;
        env.open();
        QCOMPARE(env.form->kind(), 1);
        QCOMPARE(env.sub->windowTitle(), QStringLiteral("探矿权新立申请"));
        // The subwindow has a minimise button but no maximise button.
        QVERIFY(env.sub->windowFlags() & Qt::WindowMinimizeButtonHint);
        QVERIFY(!(env.sub->windowFlags() & Qt::WindowMaximizeButtonHint));
        // There are six pages, and only the current one, page 0, is shown.
        QCOMPARE(env.form->view().tabStrip()->count(), 6);
        QCOMPARE(env.form->view().tabStrip()->tabText(4), QStringLiteral("坐 标"));
        QCOMPARE(env.form->view().currentPage(), 0);
        QVERIFY(!env.form->view().pageWidget(0)->isHidden());
        QVERIFY(env.form->view().pageWidget(3)->isHidden());
        QCOMPARE(env.state.CurrentKind, 1);
        QCOMPARE(env.rec.status.value(1), QStringLiteral("编辑探矿权新立申请登记书..."));
        // The text box shows the model's text with its CR LF breaks turned into LF.
        QCOMPARE(env.widget<QTextEdit>("Kn2TxT", 1)->toPlainText(),
                 QString(env.text("Kn2TxT", 1)).replace("\r\n", "\n"));
        QCOMPARE(env.widget<QComboBox>("Kn1COM", 5)->count(), 2);
        QCOMPARE(env.form->coverText(0), QString());
        // Loading a new form does not mark the document changed.
        QVERIFY(!env.state.DocChanged[1]);
        // The hidden seal captions and the closed picker are not shown.
        QVERIFY(env.widget<QListWidget>("List1")->isHidden());
        QVERIFY(env.widget<QTreeWidget>("TreeView2")->isHidden());
    }

    void fieldKeys()
    {
        Env env;
        env.open();
        env.form->view().selectPage(2);
        auto* address = env.widget<QLineEdit>("Kn1TxT", 13);
        auto* post = env.widget<QLineEdit>("Kn1TxT", 14);
        auto* task = env.widget<QTextEdit>("Kn1TxT", 20);
        QVERIFY(address && post && task);
        address->setFocus();
        // Focus arrives through events, so QTRY waits for it.
        QTRY_VERIFY(address->hasFocus());
        typeText(address, "北京");
        // The typed text reaches the model at once and marks the document changed.
        QCOMPARE(env.text("Kn1TxT", 13), QStringLiteral("北京"));
        QVERIFY(env.state.DocChanged[1]);

        KeySpy spy;
        // The spy counts key presses that reach the page, so a count of 0 means the field kept the
        // key.
        env.form->view().pageWidget(2)->installEventFilter(&spy);
        // Enter moves focus to the next field without changing the text.
        QTest::keyClick(address, Qt::Key_Return);
        QVERIFY(post->hasFocus());
        QCOMPARE(env.text("Kn1TxT", 13), QStringLiteral("北京"));
        QCOMPARE(spy.presses, 0);  // Enter swallowed
        // Up and Down move between neighbouring fields.
        QTest::keyClick(post, Qt::Key_Up);
        QVERIFY(address->hasFocus());
        QTest::keyClick(address, Qt::Key_Down);
        QVERIFY(post->hasFocus());
        QTest::keyClick(post, Qt::Key_Escape);
        QCOMPARE(spy.presses, 0);  // Esc swallowed

        task->setFocus();
        QTRY_VERIFY(task->hasFocus());
        typeText(task, "甲");
        // In the multi-line box, Enter makes a new line, stored as CR LF, and focus stays in the
        // box.
        QTest::keyClick(task, Qt::Key_Return);
        typeText(task, "乙");
        QVERIFY(task->hasFocus());
        QCOMPARE(env.text("Kn1TxT", 20), QStringLiteral("甲\r\n乙"));
        // Esc is swallowed in the multi-line box too, as the rule table says.
        QTest::keyClick(task, Qt::Key_Escape);
        QCOMPARE(spy.presses, 0);

        env.rec.calls.clear();
        // F1 in a field makes exactly one help call, with the number the test expects for that
        // field.
        QTest::keyClick(address, Qt::Key_F1);
        QCOMPARE(env.rec.calls, QStringList({"help 3110"}));
    }

    void regionCodeTypingLimit()
    {
        Env env;
        env.open();
        auto* region = env.widget<QLineEdit>("Kn1TxT", 27);
        // A text set through the model is not cut to the typing limit.
        env.form->model()->setText(env.form->model()->slot("Kn1TxT", 27), "12345678");
        QCOMPARE(region->text(), QStringLiteral("12345678"));  // a loaded text stays whole
        env.form->model()->setText(env.form->model()->slot("Kn1TxT", 27), "");
        env.form->view().selectPage(2);
        region->setFocus();
        // Typing seven digits keeps only six.
        QTest::keyClicks(region, "1101019");
        QCOMPARE(env.text("Kn1TxT", 27), QStringLiteral("110101"));
    }

    void mineralPicker()
    {
        Env env;
        env.open();
        env.form->view().selectPage(2);
        auto* combo = env.widget<QComboBox>("Kn1COM", 0);
        auto* list = env.widget<QListWidget>("List1");
        auto* tree = env.widget<QTreeWidget>("TreeView2");
        QVERIFY(combo && list && tree);
        combo->setFocus();
        // Typing into the combo's editor opens the match list with two entries. The combo shows
        // the first match, and focus moves to the list.
        typeText(combo->lineEdit(), "铁");
        QVERIFY(!list->isHidden());
        QCOMPARE(list->count(), 2);
        QCOMPARE(combo->currentText(), QStringLiteral("201 铁"));
        QTRY_VERIFY(list->hasFocus());
        // Clicking the second entry writes it to both the field and the combo, then hides the
        // list.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(1)).center());
        QCOMPARE(env.text("Kn1COM", 0), QStringLiteral("203 硫铁矿"));
        QCOMPARE(combo->currentText(), QStringLiteral("203 硫铁矿"));
        QVERIFY(list->isHidden());

        // Opening the popup shows the class tree, with its two classes at the top level, and gives
        // it focus.
        combo->showPopup();
        QVERIFY(!tree->isHidden());
        QTRY_VERIFY(tree->hasFocus());
        QCOMPARE(tree->topLevelItemCount(), 2);
        // This is the first child of the second class. expandAll makes it visible so that its
        // rectangle can be clicked.
        QTreeWidgetItem* iron = tree->topLevelItem(1)->child(0);
        tree->expandAll();
        tree->setCurrentItem(iron);
        // A single click already writes the item to the field.
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(iron).center());
        QCOMPARE(env.text("Kn1COM", 0), QStringLiteral("201 铁"));
        // The flag is cleared first so the check after the double click sees only that click's
        // effect. The double click closes the tree and marks the document changed.
        env.state.DocChanged[1] = false;
        QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(iron).center());
        QVERIFY(tree->isHidden());
        QVERIFY(env.state.DocChanged[1]);

        // Losing the focus closes an open tree.
        combo->showPopup();
        QVERIFY(!tree->isHidden());
        // Moving focus to another field closes the tree; QTRY waits for the focus change to take
        // effect.
        env.widget<QLineEdit>("Kn1TxT", 0)->setFocus();
        QTRY_VERIFY(tree->isHidden());
    }

    // The class tree draws tree lines with plus and minus boxes, also at the root: a dotted line
    // joins the boxes of two neighbouring classes.
    void mineralTreeDrawsLines()
    {
        Env env;
        env.open();
        env.form->view().selectPage(2);
        auto* tree = env.widget<QTreeWidget>("TreeView2");
        env.widget<QComboBox>("Kn1COM", 0)->showPopup();
        QVERIFY(!tree->isHidden());
        QCOMPARE(tree->topLevelItemCount(), 2);
        const QRect first = tree->visualItemRect(tree->topLevelItem(0));
        const QRect second = tree->visualItemRect(tree->topLevelItem(1));
        const QImage image = tree->viewport()->grab().toImage();
        // At the root, the line runs at half the indentation, which is the column of the plus and
        // minus boxes.
        const int mid = tree->indentation() / 2;
        int dark = 0;
        // Scans a strip 3 pixels wide between the two classes, keeping 5 pixels clear of each
        // item's centre, and counts pixels darker than grey level 192.
        for (int y = first.center().y() + 5; y <= second.center().y() - 5; ++y)
            for (int x = mid - 1; x <= mid + 1; ++x)
                dark += qGray(image.pixel(x, y)) < 192 ? 1 : 0;
        QVERIFY2(dark > 0, "no line between the class boxes");
    }

    void regionButton()
    {
        Env env;
        env.open();
        // The recorder's region answer is what the button writes into Kn1TxT 27.
        env.rec.region = "110101";
        env.form->view().selectPage(2);
        auto* button = env.form->view().controlWidget(env.form->model()->slot("Command1", -1));
        QVERIFY(button);
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(env.text("Kn1TxT", 27), QStringLiteral("110101"));
        QVERIFY(env.state.DocChanged[1]);
        // The click also stores a positive anchor top for the picker in state.
        QVERIFY(env.state.PickerAnchorTop > 0);
    }

    // Each page keeps its scroll position; the bars come back to the shown page's offset.
    void scrollPositionPerPage()
    {
        Env env;
        env.open();
        // A 500x400 window is smaller than the page, so the vertical bar shows.
        env.sub->resize(500, 400);
        FormView& v = env.form->view();
        QVERIFY(!v.verticalBar()->isHidden());
        v.selectPage(3);
        // The offset is the page's rest position of 100 minus the bar value. With the bar at 600,
        // y is 100-600 = -500, while x stays at 100.
        v.verticalBar()->setValue(600);
        QCOMPARE(v.pageOffset(3), QPoint(100, -500));
        // The page widget's y is that offset converted to pixels by the scale.
        QCOMPARE(v.pageWidget(3)->y(), v.scale().px(-500));
        v.selectPage(4);
        // Page 4 was never scrolled, so its bar is at 0 and its offset is 100,100.
        QCOMPARE(v.verticalBar()->value(), 0);
        QCOMPARE(v.pageOffset(4), QPoint(100, 100));
        v.selectPage(3);
        // Returning to page 3 restores its bar at 600.
        QCOMPARE(v.verticalBar()->value(), 600);
        QCOMPARE(v.pageOffset(3), QPoint(100, -500));
        // The tab strip's click does the same.
        v.tabStrip()->setCurrentIndex(4);
        QCOMPARE(v.currentPage(), 4);
        QVERIFY(v.pageWidget(3)->isHidden());
    }

    // The wheel over a page larger than its window scrolls it: down and up, sideways with Shift or a
    // sideways wheel; nothing past the bar's ends. (The wheel over a page, or over a field that does
    // not scroll itself, reaches the view as Qt passes an unused wheel to the parent.)
    void wheelScrollsThePage()
    {
        Env env;
        env.open();
        env.sub->resize(500, 400);
        FormView& v = env.form->view();
        v.selectPage(0);
        QVERIFY(!v.verticalBar()->isHidden() && !v.horizontalBar()->isHidden());
        // Sends a wheel event at the page's centre straight to the view and returns whether the
        // view accepted it.
        auto wheel = [&v](QPoint delta, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
            const QPointF at = v.pageWidget(0)->geometry().center();
            QWheelEvent e(at, v.mapToGlobal(at), QPoint(), delta, Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
            QApplication::sendEvent(&v, &e);
            return e.isAccepted();
        };
        QVERIFY(wheel(QPoint(0, -120)));  // one notch towards the user: down
        const int down = v.verticalBar()->value();
        QVERIFY(down > 0);
        QCOMPARE(v.pageOffset(0).y(), 100 - down);
        QCOMPARE(v.pageWidget(0)->y(), v.scale().px(100 - down));
        wheel(QPoint(0, -120));
        // Each notch moves the bar by the same step.
        QCOMPARE(v.verticalBar()->value(), 2 * down);
        // Three notches up from two down stop at 0 rather than going past the top.
        wheel(QPoint(0, 360));
        QCOMPARE(v.verticalBar()->value(), 0);
        QVERIFY(wheel(QPoint(0, 120)));  // already at the top: stays
        QCOMPARE(v.verticalBar()->value(), 0);

        // With Shift, a vertical wheel scrolls sideways and leaves the vertical bar alone.
        wheel(QPoint(0, -120), Qt::ShiftModifier);
        QVERIFY(v.horizontalBar()->value() > 0);
        QCOMPARE(v.verticalBar()->value(), 0);
        const int right = v.horizontalBar()->value();
        // A positive sideways delta scrolls back to the left.
        wheel(QPoint(120, 0));  // a sideways wheel
        QVERIFY(v.horizontalBar()->value() < right);

        // A page that fits its window leaves the wheel to others.
        env.sub->resize(v.scale().px(11000), v.scale().px(12000));
        QVERIFY(v.verticalBar()->isHidden());
        QVERIFY(!wheel(QPoint(0, -120)));
    }

    void resizeAndPlacement()
    {
        Env env;
        env.state.FormLoaded[2] = env.state.FormLoaded[6] = true;  // two other forms open
        env.open();
        const TwipScale s = env.form->view().scale();
        // With forms 2 and 6 loaded, the new window is placed at 500,500 in scale units.
        QCOMPARE(env.sub->pos(), QPoint(s.px(500), s.px(500)));
        QCOMPARE(env.sub->minimumSize(), QSize(s.px(6000), s.px(6000)));
        // A resize below the minimum is raised to 6000x6000.
        env.sub->resize(s.px(3000), s.px(3000));
        QCOMPARE(env.sub->size(), QSize(s.px(6000), s.px(6000)));
        // A window as large as the page hides both scroll bars.
        env.sub->resize(s.px(11000), s.px(12000));
        QVERIFY(env.form->view().verticalBar()->isHidden());
        QVERIFY(env.form->view().horizontalBar()->isHidden());
    }

    void closing()
    {
        Env env;
        env.open();
        QPointer<FormWindow> form = env.form;
        // A text in KnData 0 makes the close ask first.
        env.form->model()->setText(env.form->model()->slot("KnData", 0), "项目");
        env.rec.saveResult = false;
        // With the recorder's save set to fail, a Yes answer refuses the close. The form stays
        // alive and loaded, and no manifest is deleted.
        env.prompter.answers.enqueue(core::MsgAnswer::Yes);
        QVERIFY(!env.sub->close());
        QVERIFY(form);
        QVERIFY(env.state.FormLoaded[1]);
        QVERIFY(env.rec.manifestsDeleted.isEmpty());

        // A No answer closes without saving. The window is deleted later, so QTRY waits on the
        // QPointer.
        env.prompter.answers.enqueue(core::MsgAnswer::No);
        QVERIFY(env.sub->close());
        QTRY_VERIFY(!form);
        QVERIFY(!env.state.FormLoaded[1]);
        // The close deletes manifest 1, clears FormLoaded, resets CurrentKind to 0, and leaves the
        // prompter asked once per close.
        QCOMPARE(env.rec.manifestsDeleted, QList<int>({1}));
        QCOMPARE(env.state.CurrentKind, 0);
        QCOMPARE(env.prompter.asked.size(), 2);
    }

    // The main window asks first; the close that follows asks nothing more.
    void confirmCloseThenClose()
    {
        Env env;
        env.open();
        env.form->model()->setText(env.form->model()->slot("KnData", 0), "项目");
        env.prompter.answers.enqueue(core::MsgAnswer::No);
        // After confirmClose has received its answer, the close itself asks nothing, so only one
        // question is recorded.
        QVERIFY(env.form->confirmClose());
        QVERIFY(env.sub->close());
        QCOMPARE(env.prompter.asked.size(), 1);
    }

    void clearTabThroughTheWindow()
    {
        Env env;
        env.open();
        env.form->model()->setText(env.form->model()->slot("Kn1TxT", 0), "位置");
        env.rec.saveResult = false;
        env.prompter.answers.enqueue(core::MsgAnswer::Yes);
        // A Yes answer with a failing save refuses the clear and keeps the text.
        QVERIFY(!env.form->Clear_Tab(true));
        QCOMPARE(env.text("Kn1TxT", 0), QStringLiteral("位置"));
        env.prompter.answers.enqueue(core::MsgAnswer::No);
        // A No answer clears without saving, and the widget then shows an empty text.
        QVERIFY(env.form->Clear_Tab(true));
        QCOMPARE(env.widget<QLineEdit>("Kn1TxT", 0)->text(), QString());
    }

    void sketchPaint()
    {
        Env env;
        QVector<QRect> drawn;
        env.rec.calls.clear();
        FormWindowFactory factory(env.state, env.prompter, [&](int) {
            FormServices s = env.rec.services(env.state);
            // The outline callback fills four entries and returns true, after which the sketch can
            // be drawn.
            s.gridOutline = [](FormModel&, QStringList& ex) {
                ex = {"a", "b", "c", "d"};
                return true;
            };
            // Records every rectangle the sketch is drawn into.
            s.renderSketch = [&drawn](QPainter&, const QRect& r) { drawn.append(r); };
            return s;
        });
        auto* form = dynamic_cast<FormWindow*>(factory.create(1, env.area));
        QVERIFY(form);
        form->view().selectPage(3);
        // Repainting the sketch page calls renderSketch. The rectangle starts at 600,3510 in scale
        // units, and the state keeps the sketch corners in pixels.
        form->view().pageWidget(3)->repaint();
        QVERIFY(!drawn.isEmpty());
        const TwipScale s = form->view().scale();
        QCOMPARE(drawn.last().topLeft(), QPoint(s.px(600), s.px(3510)));
        QCOMPARE(env.state.SketchX1, s.px(600));
        QCOMPARE(env.state.SketchY1, s.px(3510));
        QCOMPARE(env.state.SketchX2, s.px(8000));
        QCOMPARE(env.state.SketchY2, s.px(7380));
        // A grid filled while the sketch page shows (a load, an import) is drawn at once.
        drawn.clear();
        // Filling the grid while page 3 shows draws the sketch again; QTRY waits for the paint to
        // happen.
        form->model()->grid()->setDataRows({{"116.3000", "40.1000"}, {"116.3500", "40.1000"}, {"0", "0"}});
        QTRY_VERIFY(!drawn.isEmpty());
        drawn.clear();
        // While printing, painting the page neither draws nor updates the corners, so the -7
        // survives.
        env.state.PrintingSketch = true;
        env.state.SketchX1 = -7;
        form->view().pageWidget(3)->repaint();
        QVERIFY(drawn.isEmpty());
        QCOMPARE(env.state.SketchX1, -7);
    }

    void coordinatePagePieces()
    {
        Env env;
        env.open();
        auto* editor = new QLineEdit;
        // The editor takes the place of the Area_Flex control. It becomes a child of page 4 and
        // gets the grid's design rectangle, converted to pixels.
        env.form->setAreaGridWidget(editor);
        const int grid = env.form->model()->slot("Area_Flex", -1);
        QCOMPARE(env.form->view().controlWidget(grid), editor);
        QCOMPARE(editor->parentWidget(), env.form->view().pageWidget(4));
        const TwipScale s = env.form->view().scale();
        QCOMPARE(editor->geometry(), s.rect(240, 600, 5400, 5475));
        // focusAreaGrid switches to page 4 and gives the editor focus.
        env.form->focusAreaGrid();
        QCOMPARE(env.form->view().currentPage(), 4);
        QTRY_VERIFY(editor->hasFocus());

        int calc = 0;
        // Only CalcM gets the handler; clicking ReadC does not call it, so calc ends at 1.
        env.form->setButtonHandler("CalcM", [&calc] { ++calc; });
        QTest::mouseClick(env.form->view().controlWidget(env.form->model()->slot("CalcM", -1)), Qt::LeftButton);
        QTest::mouseClick(env.form->view().controlWidget(env.form->model()->slot("ReadC", -1)), Qt::LeftButton);
        QCOMPARE(calc, 1);
    }
};

// Unlike the appless main, QTEST_MAIN creates an application object, which these widget tests
// need.
QTEST_MAIN(TestFormWindow)
#include "tst_form_window.moc"
