// The per-form options of the shared form engine: the month label's texts around the count, the
// toolbar looks a form sets, a combo with a fixed item list, and the key rules of boxes and combos.
#include "FormFixture.h"
#include "forms/KeyRules.h"

#include <QtTest>

// Checks the per-form options of the form rules by building a controller over a NewTabFixture with
// an edited copy of the new-grant rules, and checks two key helpers from KeyRules directly. The
// Options struct holds the fixture, the rules and the controller. A test edits the rules first and
// then calls start(), which hands them to the FormController constructor and loads the form. Each
// row-driven test has a same-named _data function that supplies its columns.
class TestFormRuleOptions : public QObject {
    Q_OBJECT
private:
    // The new-grant form's design driven by a copy of its rules with some options changed.
    struct Options {
        NewTabFixture f;
        FormRules rules = NewTabRules();
        // Empty until start(), so a test that uses ctl must call start() first.
        std::unique_ptr<FormController> ctl;
        void start()
        {
            // Rule edits belong before this line, because this is where the controller is built
            // from the fixture's model, state, prompter and recorder services.
            ctl = std::make_unique<FormController>(f.model, f.state, f.prompter, f.rec.services(f.state), rules);
            ctl->Load();
        }
    };

private slots:
    void monthsWithPrefixAndSuffix_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("label");
        // Two whole years give 24 months; the prefix and suffix then wrap the count.
        QTest::newRow("two years") << "2009/1/1" << "2011/1/1" << "共 24 个月";
        // A part of a month still counts as 1.
        QTest::newRow("part of a month") << "2009/1/1" << "2009/1/20" << "共 1 个月";
        // From Jan 31 to Feb 1 the count is 0, not 1.
        QTest::newRow("month end") << "2009/1/31" << "2009/2/1" << "共 0 个月";
        // An end date that is not a date leaves the count empty while the prefix and suffix stay,
        // so two blanks meet in the middle.
        QTest::newRow("not a date") << "2009/1/1" << "明年" << "共  个月";
    }
    void monthsWithPrefixAndSuffix()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QString, label);
        Options o;
        // Only the first month rule gets the texts; the test expects them around the count shown
        // in Kn1LAB 39.
        o.rules.months[0].prefix = QStringLiteral("共 ");
        o.rules.months[0].suffix = QStringLiteral(" 个月");
        o.start();
        // Typing both dates into Kn1TxT 1 and 2 is what makes the label recount.
        o.f.type("Kn1TxT", 1, from);
        o.f.type("Kn1TxT", 2, to);
        QCOMPARE(o.f.text("Kn1LAB", 39), label);
    }

    void toolbarLooks_data()
    {
        QTest::addColumn<bool>("proOn");
        QTest::addColumn<bool>("hasAnnex");
        QTest::newRow("all on") << true << true;
        QTest::newRow("PRO off") << false << true;
        QTest::newRow("annex off, left at closing") << true << false;
    }
    void toolbarLooks()
    {
        QFETCH(bool, proOn);
        QFETCH(bool, hasAnnex);
        Options o;
        o.rules.proOn = proOn;
        o.rules.hasAnnex = hasAnnex;
        o.f.rec.buttons["annex"] = true;  // as another form left it
        o.start();
        // Load sets PRO from proOn.
        QCOMPARE(o.f.rec.buttons.value("PRO"), proOn);
        QCOMPARE(o.f.rec.buttons.value("annex"), true);  // the load leaves annex alone
        // PRO is flipped so the next check proves that Activate writes it again rather than
        // leaving it alone.
        o.f.rec.buttons["PRO"] = !proOn;
        o.ctl->Activate();
        QCOMPARE(o.f.rec.buttons.value("PRO"), proOn);
        // Unlike Load, Activate also sets annex from hasAnnex.
        QCOMPARE(o.f.rec.buttons.value("annex"), hasAnnex);
        // Annex is turned back on so that the check after Unload shows only what Unload wrote.
        o.f.rec.buttons["annex"] = true;
        QVERIFY(o.ctl->Unload());
        // Unload turns PRO off and sets annex to the inverse of hasAnnex. A form without an annex
        // therefore leaves annex on at closing, while a form with one turns it off.
        QCOMPARE(o.f.rec.buttons.value("PRO"), false);
        QCOMPARE(o.f.rec.buttons.value("annex"), !hasAnnex);
    }

    // A fixed list replaces the combo's items at load; its entries are chosen by their code as a
    // stored file gives it, like any other combo.
    void fixedList()
    {
        Options o;
        // The key is the combo's array name and index; the list replaces Kn1COM 1's items when the
        // form loads.
        o.rules.fixedLists.append({{QStringLiteral("Kn1COM"), 1}, {QStringLiteral("1 无争议"), QStringLiteral("2 有争议")}});
        o.start();
        const int combo = o.f.slot("Kn1COM", 1);
        QCOMPARE(o.f.model.state(combo).items, QStringList({"1 无争议", "2 有争议"}));
        // Nothing is selected after the load.
        QCOMPARE(o.f.model.listIndex(combo), -1);
        // Choosing index 1 sets the field text to that item and marks the form changed.
        o.f.model.setListIndex(combo, 1);
        QCOMPARE(o.f.text("Kn1COM", 1), QStringLiteral("2 有争议"));
        QVERIFY(o.f.changed());
        // Clear_Tab(false) succeeds although the form has changed. It empties the selection but
        // keeps both fixed items.
        QVERIFY(o.ctl->Clear_Tab(false));
        QCOMPARE(o.f.model.listIndex(combo), -1);
        QCOMPARE(o.f.model.state(combo).items.size(), 2);
    }

    void fieldKeys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("multiLine");
        QTest::addColumn<bool>("swallows");
        // A move of 1 goes to the next field, -1 to the previous one, and 0 stays put. Swallowed
        // means the box never gets the key.
        QTest::addColumn<int>("move");
        QTest::addColumn<bool>("swallowed");
        QTest::newRow("enter") << int(Qt::Key_Return) << false << true << 1 << true;
        // With swallows off, Enter still moves to the next field, but the box gets the key as
        // well.
        QTest::newRow("enter reaches the box") << int(Qt::Key_Return) << false << false << 1 << false;
        QTest::newRow("esc") << int(Qt::Key_Escape) << false << true << 0 << true;
        QTest::newRow("esc reaches the box") << int(Qt::Key_Escape) << false << false << 0 << false;
        QTest::newRow("up") << int(Qt::Key_Up) << false << false << -1 << false;
        // In a multi-line box, Enter neither moves nor is swallowed, even with swallows on. Esc is
        // still swallowed there.
        QTest::newRow("multi-line enter") << int(Qt::Key_Return) << true << true << 0 << false;
        QTest::newRow("multi-line esc") << int(Qt::Key_Escape) << true << true << 0 << true;
    }
    void fieldKeys()
    {
        QFETCH(int, key);
        QFETCH(bool, multiLine);
        QFETCH(bool, swallows);
        QFETCH(int, move);
        QFETCH(bool, swallowed);
        const forms::FieldKeyAction a = forms::fieldKeyAction(key, multiLine, swallows);
        QCOMPARE(a.move, move);
        QCOMPARE(a.swallow, swallowed);
    }

    void typedCharacters_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("discarded");
        // Printable text, Backspace, Enter and the paste row are discarded; navigation keys, Tab
        // and Delete are not.
        QTest::newRow("letter") << int(Qt::Key_A) << "a" << true;
        QTest::newRow("digit") << int(Qt::Key_1) << "1" << true;
        QTest::newRow("blank") << int(Qt::Key_Space) << " " << true;
        QTest::newRow("backspace") << int(Qt::Key_Backspace) << "\b" << true;
        QTest::newRow("enter") << int(Qt::Key_Return) << "\r" << true;
        QTest::newRow("paste") << int(Qt::Key_V) << "\x16" << true;
        QTest::newRow("down") << int(Qt::Key_Down) << "" << false;
        QTest::newRow("page up") << int(Qt::Key_PageUp) << "" << false;
        QTest::newRow("tab") << int(Qt::Key_Tab) << "\t" << false;
        QTest::newRow("delete") << int(Qt::Key_Delete) << "\x7f" << false;
    }
    void typedCharacters()
    {
        QFETCH(int, key);
        QFETCH(QString, text);
        QFETCH(bool, discarded);
        QCOMPARE(forms::typedCharacterDiscarded(key, text), discarded);
    }
};

// The test runs without creating a QApplication, so no widget may be made here.
QTEST_APPLESS_MAIN(TestFormRuleOptions)
#include "tst_form_rule_options.moc"
