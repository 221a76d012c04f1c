// The windows of the geological-survey (5), transfer (6) and cancellation (7) forms under the
// offscreen platform: pages and tabs, combos that take no typing, and the third page's keys.
#include "KindFormFixture.h"
#include "KeySpy.h"
#include "forms/views/FormPage.h"
#include "forms/views/FormView.h"
#include "forms/views/FormWindow.h"
#include "forms/views/FormWindowFactory.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTabBar>
#include <QtTest>

// Each test builds its own Env, so the main window, the MDI area, the form and the fixture's state
// are fresh for every test and every data row.
class TestSurveyTransferCancelWindow : public QObject {
    Q_OBJECT

    struct Env {
        // Declared first, so it is constructed before the window and the area and destroyed after
        // them; the factory and its lambda read its state, prompter and rec.
        KindFixture seed;
        QMainWindow main;
        // setCentralWidget hands this area to main, which deletes it with itself.
        QMdiArea* area = new QMdiArea;
        FormWindow* form = nullptr;

        // The main window is shown and exposed before the form is created, so the focus and key
        // events of the tests reach a visible window.
        explicit Env(int kind) : seed(kind)
        {
            main.setCentralWidget(area);
            main.resize(1200, 1000);
            main.show();
            QVERIFY(QTest::qWaitForWindowExposed(&main));
            // The lambda ignores its int argument and always returns the services of seed.state;
            // it captures this, so it is only valid while this Env lives.
            FormWindowFactory factory(seed.state, seed.prompter, [this](int) { return seed.rec.services(seed.state); });
            // The factory returns a more general type; the dynamic_cast yields null, and QVERIFY
            // fails, when the created window is not a FormWindow.
            form = dynamic_cast<FormWindow*>(factory.create(kind, area));
            QVERIFY(form);
            main.activateWindow();
            // The form's parent widget is the QMdiSubWindow the factory put it in, which the title
            // check in opens also reads.
            area->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(form->parentWidget()));
        }
        // Looks up the model's slot for the field array name and index (default -1), then the
        // view's control for that slot; qobject_cast gives null when that control is not a T.
        template <typename T>
        T* widget(const char* array, int index = -1)
        {
            const int slot = form->model()->slot(QString::fromUtf8(array), index);
            return qobject_cast<T*>(form->view().controlWidget(slot));
        }
        FormModel& model() { return *form->model(); }
    };

private slots:
    void opens_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("tabs");
        QTest::addColumn<QString>("kindKey");
        // Each row gives the form kind, the sub-window title, the tab texts in order, and the key
        // that must turn true in rec.kindButtons.
        QTest::newRow("geological survey") << 5 << "探矿权地质调查申请" << QStringList{"封 页", "说 明", "第一页", "第二页", "坐 标"} << "DING";
        QTest::newRow("transfer") << 6 << "探矿权转让申请" << QStringList{"封 页", "说 明", "第一页", "第二页", "第三页"} << "CESSION";
        QTest::newRow("cancellation") << 7 << "探矿权注销申请" << QStringList{"封 页", "说 明", "完成夹页"} << "DEL";
    }
    void opens()
    {
        QFETCH(int, kind);
        QFETCH(QString, title);
        QFETCH(QStringList, tabs);
        QFETCH(QString, kindKey);
        Env env(kind);
        QCOMPARE(env.form->parentWidget()->windowTitle(), title);
        QTabBar* strip = env.form->view().tabStrip();
        QStringList shown;
        for (int i = 0; i < strip->count(); ++i)
            shown << strip->tabText(i);
        QCOMPARE(shown, tabs);
        QCOMPARE(env.seed.state.CurrentKind, kind);
        // QTRY_COMPARE keeps running the event loop until the value is true or the timeout passes,
        // so a kind button set after the window opened still counts.
        QTRY_COMPARE(env.seed.rec.kindButtons.value(kindKey), true);
        // The last tab shows its page.
        env.form->view().selectPage(tabs.size() - 1);
        QVERIFY(!env.form->view().pageWidget(tabs.size() - 1)->isHidden());
        QVERIFY(env.form->view().pageWidget(0)->isHidden());
    }

    // Typing changes none of the cancellation form's combos; the arrow keys still choose.
    void cancellationCombosTakeNoTyping()
    {
        // Page 2 is the third tab, 完成夹页, which holds the three Kn1COM combos.
        Env env(7);
        env.form->view().selectPage(2);
        for (int index : {0, 1, 2}) {
            auto* combo = env.widget<QComboBox>("Kn1COM", index);
            QVERIFY(combo);
            combo->setFocus();
            // An editable combo passes focus to its line edit, so either one holding focus counts.
            QTRY_VERIFY(combo->hasFocus() || (combo->lineEdit() && combo->lineEdit()->hasFocus()));
            QWidget* target = combo->lineEdit() ? static_cast<QWidget*>(combo->lineEdit()) : combo;
            QTest::keyClicks(target, "a1 ");
            // QTest::keyClicks types only characters that have a key code, so the CJK character is
            // sent as a key event with key 0 and only its text.
            QKeyEvent cjk(QEvent::KeyPress, 0, Qt::NoModifier, QStringLiteral("类"));
            QApplication::sendEvent(target, &cjk);
            QTest::keyClick(target, Qt::Key_Backspace);
            QCOMPARE(env.model().text(env.model().slot("Kn1COM", index)), QString());
            QCOMPARE(combo->currentText(), QString());
        }
        // None of the typing marked the document of kind 7 as changed.
        QVERIFY(!env.seed.state.DocChanged[7]);
        QVERIFY(env.widget<QWidget>("List1")->isHidden());

        auto* stage = env.widget<QComboBox>("Kn1COM", 2);
        stage->setFocus();
        // From no selection the first Down picks item 0, and the second picks item 1, whose text
        // is "2. 类2项2"; only that choice sets DocChanged[7].
        QTest::keyClick(stage, Qt::Key_Down);
        QCOMPARE(env.model().listIndex(env.model().slot("Kn1COM", 2)), 0);
        QTest::keyClick(stage, Qt::Key_Down);
        QCOMPARE(env.model().text(env.model().slot("Kn1COM", 2)), QStringLiteral("2. 类2项2"));
        QVERIFY(env.seed.state.DocChanged[7]);
    }

    // The third page's boxes move on Enter and Down but let Enter and Esc reach them.
    void transferThirdPageKeys()
    {
        Env env(6);
        // Page 4 is the fifth tab, 第三页.
        env.form->view().selectPage(4);
        auto* date = env.widget<QLineEdit>("KN3TxT", 1);
        QVERIFY(date);
        date->setFocus();
        QTRY_VERIFY(date->hasFocus());
        QSignalSpy entered(date, &QLineEdit::returnPressed);
        // The spy is installed on the page widget, so presses counts the key presses that the
        // focused box passes on to its page.
        KeySpy spy;
        env.form->view().pageWidget(4)->installEventFilter(&spy);
        QTest::keyClick(date, Qt::Key_Return);
        QCOMPARE(entered.size(), 1);
        QCOMPARE(spy.presses, 1);  // not swallowed: the box passes it on to the page
        QVERIFY(!date->hasFocus());
        date->setFocus();
        QTRY_VERIFY(date->hasFocus());
        QTest::keyClick(date, Qt::Key_Escape);
        QCOMPARE(spy.presses, 2);
        QTest::keyClick(date, Qt::Key_Down);
        QVERIFY(!date->hasFocus());

        // The first page's boxes keep the field keys that swallow Enter.
        env.form->view().selectPage(2);
        // On page 2 (第一页), Return moves focus away from the box without emitting returnPressed.
        auto* phone = env.widget<QLineEdit>("Kn1TxT", 2);
        phone->setFocus();
        QTRY_VERIFY(phone->hasFocus());
        QSignalSpy phoneEntered(phone, &QLineEdit::returnPressed);
        QTest::keyClick(phone, Qt::Key_Return);
        QCOMPARE(phoneEntered.size(), 0);
        QVERIFY(!phone->hasFocus());

        auto* dispute = env.widget<QComboBox>("Kn1COM", 1);
        QCOMPARE(dispute->count(), 2);
        QCOMPARE(dispute->itemText(1), QStringLiteral("2 有争议"));
    }
};

QTEST_MAIN(TestSurveyTransferCancelWindow)
#include "tst_survey_transfer_cancel_window.moc"
