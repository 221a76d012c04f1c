// The life cycle of an application form: clearing, the save question, activation with a pending
// stored submission, closing; and the mineral picker and region button.
#include "FormFixture.h"

#include <QtTest>

using core::MsgAnswer;

namespace {
// The exact text Load and Clear_Tab must write into Kn2TxT(1). The comparison is exact, so any
// change to its spacing or its \r\n line ends fails both tests that read it.
const QString kPreset = QStringLiteral(
    "①勘查单位资格证书复印件    份；\r\n②勘查实施方案及附件      份；\r\n"
    "③勘查工作计划、勘查合同或者委托勘查的证明文件    份；\r\n④勘查项目资金来源的证明     份；\r\n"
    "⑤申请的区块范围图共    张；");
// The exact text of the save question; saveQuestionOnlyWhenChanged compares it whole.
const QString kQuestion = QStringLiteral("[探矿权新立申请]已经发生改变,保存吗?");
// Answer columns: a MsgAnswer, kNone for no question expected, kEscape for the box closed with Esc or
// its close box.
constexpr int kNone = -1, kEscape = -2;
// Queues at most one answer for a data row. kEscape queues the prompter's Escape marker. Any value
// from zero up is cast to a MsgAnswer. kNone, like any other negative value, queues nothing. For
// example, -2 gives Escape, -1 gives nothing, and int(MsgAnswer::Yes) gives Yes.
void script(testing::ScriptedPrompter& prompter, int answer)
{
    if (answer == kEscape)
        prompter.answers.enqueue(testing::ScriptedPrompter::Escape);
    else if (answer >= 0)
        prompter.answers.enqueue(MsgAnswer(answer));
}
}  // namespace

// Each slot builds its own NewTabFixture, so state, recorder and prompter start fresh. The
// controller works on kind 1, which is why FormLoaded, DocPath and DocChanged are always read at
// index 1.
class TestFormLifecycle : public QObject {
    Q_OBJECT
private slots:
    // Load makes kind 1 current whatever CurrentKind held before (5 here), marks the form loaded,
    // writes the preset and leaves it unchanged. The default of true in value(key, true) means a
    // key that was never recorded fails: SAVE, SAVETXT and SAVEXML must have been turned off
    // explicitly.
    void loadGivesAnEmptyUnchangedForm()
    {
        NewTabFixture f;
        f.state.CurrentKind = 5;
        f.ctl.Load();
        QCOMPARE(f.state.CurrentKind, 1);
        QVERIFY(f.state.FormLoaded[1]);
        QVERIFY(!f.changed());
        QCOMPARE(f.text("Kn2TxT", 1), kPreset);
        QCOMPARE(f.rec.buttons.value("SAVE", true), false);
        QCOMPARE(f.rec.commands.value("SAVETXT", true), false);
        QCOMPARE(f.rec.commands.value("SAVEXML", true), false);
        QCOMPARE(f.rec.commands.value("TAB"), true);
        QCOMPARE(f.rec.buttons.value("WIN"), true);
        QCOMPARE(f.rec.buttons.value("PRO"), true);
        QVERIFY(f.prompter.asked.isEmpty());
        // A freshly loaded grid has two rows.
        QCOMPARE(f.model.grid()->rows(), 2);
    }

    // Clear_Tab empties the fields, writes the exact attachment preset, resets the grid and combos,
    // and leaves the form unchanged; office boxes and the coordinate system stay.
    void clearTabPreset()
    {
        NewTabFixture f;
        f.ctl.Load();
        f.type("KnData", 0, "项目");
        f.type("Kn1TxT", 20, "任务\r\n目的");
        f.type("Kn2TxT", 1, "别的附件");
        f.type("Kn5TxT", 3, "单位");
        f.type("KsData", 1, "T123");
        f.type("Kn1COM", 0, "铁矿石");
        // A list selection on the second combo, which Clear_Tab must reset to -1.
        f.model.setListIndex(f.slot("Kn1COM", 1), 1);
        // KsData(1) and Coor_Type(1) are set so the test can check that Clear_Tab keeps them.
        f.model.setChecked(f.slot("Coor_Type", 1), true);
        f.model.grid()->setDataRows({{"110.0000", "30.0000"}, {"0", "0"}});
        QVERIFY(f.changed());

        // With false, Clear_Tab clears a changed form without asking and returns true.
        QVERIFY(f.ctl.Clear_Tab(false));
        QVERIFY(f.prompter.asked.isEmpty());
        QCOMPARE(f.text("KnData", 0), QString());
        QCOMPARE(f.text("Kn5LAB", 1), QString());
        QCOMPARE(f.text("Kn1TxT", 20), QString());
        QCOMPARE(f.text("Kn5TxT", 3), QString());
        QCOMPARE(f.text("Kn2TxT", 1), kPreset);
        QCOMPARE(f.text("Kn1COM", 0), QString());
        QCOMPARE(f.model.listIndex(f.slot("Kn1COM", 1)), -1);
        QCOMPARE(f.text("KsData", 1), QStringLiteral("T123"));
        QVERIFY(f.model.checked(f.slot("Coor_Type", 1)));
        // The grid is reset to its two starting rows, not left with the typed data.
        QCOMPARE(f.model.grid()->rows(), 2);
        QVERIFY(!f.changed());
        QCOMPARE(f.rec.buttons.value("SAVE"), false);
        QCOMPARE(f.rec.commands.value("SAVETXT"), false);
    }

    // Clear_Tab(true) asks only when the form has changed. Here an unchanged form gets no
    // question. After an edit, a No answer means one question, no save, and the fields are
    // cleared.
    void saveQuestionOnlyWhenChanged()
    {
        NewTabFixture f;
        f.ctl.Load();
        QVERIFY(f.ctl.Clear_Tab(true));
        QVERIFY(f.prompter.asked.isEmpty());
        f.type("KnData", 0, "项目");
        f.prompter.answers.enqueue(MsgAnswer::No);
        QVERIFY(f.ctl.Clear_Tab(true));
        QCOMPARE(f.prompter.asked.size(), 1);
        QCOMPARE(f.prompter.asked[0].text, kQuestion);
        QCOMPARE(f.prompter.asked[0].caption, QStringLiteral("提示"));
        QCOMPARE(f.prompter.asked[0].icon, core::MsgIcon::Question);
        QCOMPARE(f.prompter.asked[0].buttons, core::MsgButtons::YesNo);
        QCOMPARE(f.prompter.asked[0].escape, core::EscapeAnswer::Cancel);  // its No discards the edits
        QCOMPARE(f.rec.saves, 0);
        QCOMPARE(f.text("KnData", 0), QString());
    }

    // The question shows this form's own save state and makes it the current kind, so Yes saves it.
    void questionClaimsTheToolbar()
    {
        NewTabFixture f;
        f.ctl.Load();
        f.type("KnData", 0, "项目");
        // Another kind is made current and SAVE is turned off, so the test shows that
        // askSaveQuestion restores both before it saves.
        f.state.CurrentKind = 6;
        f.rec.buttons["SAVE"] = false;
        f.prompter.answers.enqueue(MsgAnswer::Yes);
        QCOMPARE(f.ctl.askSaveQuestion(), FormController::SaveAnswer::Saved);
        QCOMPARE(f.state.CurrentKind, 1);
        // The recorder's call log must show SAVE enabled before save 1 is called.
        QVERIFY(f.rec.calls.indexOf("button SAVE on") < f.rec.calls.indexOf("save 1"));
    }

    // Three answers in a row on one changed form. First, Yes with a failing save. Then Escape.
    // Each of these returns false and keeps the edit. Last, Yes with a working save, which clears
    // the form.
    void yesWithFailedSaveStopsTheClearing()
    {
        NewTabFixture f;
        f.ctl.Load();
        f.type("KnData", 0, "项目");
        f.rec.saveResult = false;
        f.prompter.answers.enqueue(MsgAnswer::Yes);
        QVERIFY(!f.ctl.Clear_Tab(true));
        QCOMPARE(f.rec.saves, 1);
        QCOMPARE(f.text("KnData", 0), QStringLiteral("项目"));
        QVERIFY(f.changed());

        // Esc or the close box on the question: nothing is saved and nothing cleared.
        f.prompter.answers.enqueue(testing::ScriptedPrompter::Escape);
        QVERIFY(!f.ctl.Clear_Tab(true));
        QCOMPARE(f.rec.saves, 1);
        QCOMPARE(f.text("KnData", 0), QStringLiteral("项目"));
        QVERIFY(f.changed());
        // The form stays changed after Escape, so SAVE stays enabled.
        QCOMPARE(f.rec.buttons.value("SAVE"), true);

        // Once the save succeeds, the same question clears the form and it is unchanged again.
        f.rec.saveResult = true;
        f.prompter.answers.enqueue(MsgAnswer::Yes);
        QVERIFY(f.ctl.Clear_Tab(true));
        QCOMPARE(f.text("KnData", 0), QString());
        QVERIFY(!f.changed());
    }

    // Activate makes kind 1 current and sets both status panels. Panel 2 shows DocPath. Activate
    // also sets the kind's NEW button and the tool buttons. SAVE follows the changed state on each
    // call, and nothing is loaded without a pending file.
    void activateSetsTheToolbar()
    {
        NewTabFixture f;
        f.ctl.Load();
        f.state.DocPath[1] = "/data/a.txt";
        f.state.CurrentKind = 2;
        f.rec.calls.clear();
        f.ctl.Activate();
        QCOMPARE(f.state.CurrentKind, 1);
        QCOMPARE(f.rec.status.value(1), QStringLiteral("编辑探矿权新立申请登记书..."));
        QCOMPARE(f.rec.status.value(2), QStringLiteral("/data/a.txt"));
        QCOMPARE(f.rec.kindButtons.value("NEW"), true);
        for (const char* b : {"WIN", "PRO", "annex", "TEST"})
            QCOMPARE(f.rec.buttons.value(b), true);
        QCOMPARE(f.rec.commands.value("TAB"), true);
        QCOMPARE(f.rec.buttons.value("SAVE"), false);
        // After an edit, the next Activate turns SAVE and SAVEXML on.
        f.type("Kn1TxT", 0, "位置");
        f.ctl.Activate();
        QCOMPARE(f.rec.buttons.value("SAVE"), true);
        QCOMPARE(f.rec.commands.value("SAVEXML"), true);
        QVERIFY(f.rec.loads.isEmpty());
    }

    // One row for each outcome of a pending load. Two rows end differently when the load fails.
    // "load fails" on an unchanged form ends unchanged. "changed, no, load fails" ends changed
    // with /old.txt kept. A failed save or a closed question skips the load entirely.
    void activateLoadsThePendingFile_data()
    {
        QTest::addColumn<bool>("changedBefore");
        // Also takes kEscape, for a question closed with Esc or its close box.
        QTest::addColumn<int>("answer");  // -1 none expected
        QTest::addColumn<bool>("saveOk");
        QTest::addColumn<bool>("loadOk");
        QTest::addColumn<bool>("loaded");
        QTest::addColumn<QString>("docPath");
        QTest::addColumn<bool>("changedAfter");
        QTest::newRow("unchanged, loads") << false << -1 << true << true << true << "/new.txt" << false;
        QTest::newRow("load fails") << false << -1 << true << false << true << "/old.txt" << false;
        QTest::newRow("changed, no") << true << int(MsgAnswer::No) << true << true << true << "/new.txt" << false;
        QTest::newRow("changed, no, load fails")
            << true << int(MsgAnswer::No) << true << false << true << "/old.txt" << true;
        QTest::newRow("changed, saved") << true << int(MsgAnswer::Yes) << true << true << true << "/new.txt" << false;
        QTest::newRow("changed, save failed") << true << int(MsgAnswer::Yes) << false << true << false << "/old.txt"
                                              << true;
        QTest::newRow("changed, question closed") << true << kEscape << true << true << false << "/old.txt" << true;
    }
    void activateLoadsThePendingFile()
    {
        QFETCH(bool, changedBefore);
        QFETCH(int, answer);
        QFETCH(bool, saveOk);
        QFETCH(bool, loadOk);
        QFETCH(bool, loaded);
        QFETCH(QString, docPath);
        QFETCH(bool, changedAfter);
        NewTabFixture f;
        f.ctl.Load();
        f.state.DocPath[1] = "/old.txt";
        if (changedBefore)
            f.type("Kn1TxT", 0, "位置");
        script(f.prompter, answer);
        f.rec.saveResult = saveOk;
        f.rec.loadResult = loadOk;
        // A file handed to kind 1, which the next Activate should pick up.
        f.state.PendingPath = "/new.txt";
        f.state.PendingKind = 1;
        f.rec.calls.clear();
        f.ctl.Activate();

        QCOMPARE(f.rec.loads.size(), loaded ? 1 : 0);
        // The pending path and kind are cleared in every row, also when nothing was loaded.
        QCOMPARE(f.state.PendingPath, QString());
        QCOMPARE(f.state.PendingKind, 0);
        QCOMPARE(f.state.DocPath[1], docPath);
        QCOMPARE(f.changed(), changedAfter);
        // Status panel 2 always shows the DocPath that results.
        QCOMPARE(f.rec.status.value(2), docPath);
        QCOMPARE(f.rec.buttons.value("SAVE"), changedAfter);
        if (loaded)
            QVERIFY(f.rec.calls.contains("status 1 提取探矿权新立申请数据..."));
        // Counts the format-error messages. There must be exactly one when a load was tried and
        // failed, and none otherwise.
        const int errors = int(std::count_if(f.prompter.asked.begin(), f.prompter.asked.end(), [](const auto& a) {
            return a.text == QStringLiteral("文件格式不正确,提取数据不完整...") && a.caption == QStringLiteral("错误")
                   && a.icon == core::MsgIcon::Critical;
        }));
        QCOMPARE(errors, loaded && !loadOk ? 1 : 0);
        // Every other message must be the save question: one when a row scripted an answer, none
        // for kNone.
        QCOMPARE(f.prompter.asked.size() - errors, answer == kNone ? 0 : 1);
    }

    // Only a file the opener hands to this form's kind is loaded: not a path a save command holds,
    // not a file pending for another kind, and not twice when the form is activated again while its
    // save question is open (the user switched to another program and back).
    void activateLoadsOnlyWhatWasHandedToIt()
    {
        NewTabFixture f;
        f.ctl.Load();
        f.type("Kn1TxT", 0, "位置");
        // A path set without PendingKind pointing at kind 1 is not loaded. The same goes for
        // PendingKind 2 below. Because nothing is to be loaded, the changed form is not asked
        // about either.
        f.state.PendingPath = "/target-of-a-save.txt";
        f.ctl.Activate();
        f.state.PendingKind = 2;
        f.ctl.Activate();
        QVERIFY(f.rec.loads.isEmpty());
        QVERIFY(f.prompter.asked.isEmpty());

        f.state.PendingKind = 1;
        f.state.PendingPath = "/new.txt";
        int shown = 0;
        // whileShown runs while the question is on screen. On the first showing it calls Activate
        // again, as if the user came back from another program. The counter keeps that call from
        // happening again.
        f.prompter.whileShown = [&](const testing::AskedMessage&) {
            if (++shown == 1)
                f.ctl.Activate();
        };
        f.prompter.answers.enqueue(MsgAnswer::No);
        f.ctl.Activate();
        // The nested Activate asked no second question and loaded nothing on its own.
        QCOMPARE(f.prompter.asked.size(), 1);
        QCOMPARE(f.rec.loads, QStringList{"/new.txt"});
        // The pending file was used up, so activating again loads and asks nothing more.
        f.ctl.Activate();
        QCOMPARE(f.rec.loads.size(), 1);
        QCOMPARE(f.prompter.asked.size(), 1);
    }

    // Unload returns whether the form closes. It closes when the form is unchanged, after No, or
    // after Yes with a successful save. It stays open when the save fails or the question is
    // closed.
    void unload_data()
    {
        QTest::addColumn<bool>("changed");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("saveOk");
        QTest::addColumn<bool>("closes");
        QTest::newRow("unchanged") << false << -1 << true << true;
        QTest::newRow("no") << true << int(MsgAnswer::No) << true << true;
        QTest::newRow("yes, saved") << true << int(MsgAnswer::Yes) << true << true;
        QTest::newRow("yes, save failed") << true << int(MsgAnswer::Yes) << false << false;
        QTest::newRow("question closed") << true << kEscape << true << false;
    }
    void unload()
    {
        QFETCH(bool, changed);
        QFETCH(int, answer);
        QFETCH(bool, saveOk);
        QFETCH(bool, closes);
        NewTabFixture f;
        f.ctl.Load();
        // Activate first so the toolbar is on, and the closing rows can check that Unload turns it
        // off.
        f.ctl.Activate();
        f.state.DocPath[1] = "/a.txt";
        f.state.AnnexFolder = "/store/x";
        if (changed)
            f.type("Kn1TxT", 0, "位置");
        script(f.prompter, answer);
        f.rec.saveResult = saveOk;
        // Another kind is made current. If the form stays open it becomes 1 again; if it closes it
        // becomes 0.
        f.state.CurrentKind = 3;
        f.rec.calls.clear();

        QCOMPARE(f.ctl.Unload(), closes);
        QCOMPARE(f.prompter.asked.size(), answer == kNone ? 0 : 1);
        QCOMPARE(f.rec.saves, answer == int(MsgAnswer::Yes) ? 1 : 0);
        // When the form stays open, its document path, loaded flag, annex folder, manifests and
        // NEW button are all left as they were.
        if (!closes) {
            QCOMPARE(f.state.DocPath[1], QStringLiteral("/a.txt"));
            QVERIFY(f.state.FormLoaded[1]);
            QCOMPARE(f.state.AnnexFolder, QStringLiteral("/store/x"));
            QVERIFY(f.rec.manifestsDeleted.isEmpty());
            QCOMPARE(f.rec.kindButtons.value("NEW"), true);
            QCOMPARE(f.state.CurrentKind, 1);
            return;
        }
        QCOMPARE(f.state.DocPath[1], QString());
        QVERIFY(!f.state.FormLoaded[1]);
        QCOMPARE(f.state.AnnexFolder, QString());
        // Closing deletes the manifest of kind 1 only.
        QCOMPARE(f.rec.manifestsDeleted, QList<int>({1}));
        QCOMPARE(f.rec.kindButtons.value("NEW"), false);
        QCOMPARE(f.rec.status.value(1), QStringLiteral("待命..."));
        QCOMPARE(f.rec.status.value(2), QString());
        // The default of true again requires each button and command to have been turned off
        // explicitly.
        for (const char* b : {"SAVE", "WIN", "PRO", "annex", "TEST"})
            QCOMPARE(f.rec.buttons.value(b, true), false);
        for (const char* c : {"TAB", "SAVETXT", "SAVEXML"})
            QCOMPARE(f.rec.commands.value(c, true), false);
        QCOMPARE(f.state.CurrentKind, 0);
    }

    // When the recorder reports another form open, Unload leaves kind 1 current instead of 0.
    void unloadWithAnotherFormOpenKeepsTheKind()
    {
        NewTabFixture f;
        f.ctl.Load();
        f.rec.anotherForm = true;
        f.state.CurrentKind = 6;
        QVERIFY(f.ctl.Unload());
        QCOMPARE(f.state.CurrentKind, 1);
    }

    // The extremes follow every grid change; a grid without an outline leaves the boxes alone.
    void gridChangeRecomputesExtremes()
    {
        NewTabFixture f;
        bool outline = true;
        FormServices services = f.rec.services(f.state);
        // The stub writes the number of valid rows into the first extreme and returns the outline
        // flag. Its four values end up in Kn2TxT(2) to Kn2TxT(5).
        services.gridOutline = [&outline](FormModel& m, QStringList& ex) {
            ex = {QString::number(m.grid()->nValidRows()), "b", "c", "d"};
            return outline;
        };
        // A second controller on the same model and state, built with these services instead of
        // the fixture's.
        FormController ctl(f.model, f.state, f.prompter, services, NewTabRules());
        ctl.Load();
        f.model.grid()->setDataRows({{"110.0000", "30.0000"}, {"111.0000", "30.0000"}});
        // Two valid rows, so the stub writes "2" into Kn2TxT(2).
        QCOMPARE(f.text("Kn2TxT", 2), QStringLiteral("2"));
        QCOMPARE(f.text("Kn2TxT", 5), QStringLiteral("d"));
        outline = false;
        f.model.grid()->setDataRows({{"110.0000", "30.0000"}});
        // With no outline, the one-row grid leaves the earlier "2" in place.
        QCOMPARE(f.text("Kn2TxT", 2), QStringLiteral("2"));
        QVERIFY(ctl.Clear_Tab(false));
        QCOMPARE(f.text("Kn2TxT", 2), QString());
    }

    // ---- mineral picker ----------------------------------------------------------------------

    void mineralTree()
    {
        NewTabFixture f;
        f.state.MineralCodes.append({1, 103, QStringLiteral("油页岩")});  // a second block of class 1
        f.ctl.Load();
        const auto& t = f.ctl.mineralTree();
        QStringList texts, keys;
        for (const auto& n : t) {
            texts << n.text;
            keys << n.key;
        }
        // The tree is a flat list in display order. Each class node comes first, then its minerals
        // shown as "code name".
        QCOMPARE(texts, QStringList({"能源矿产", "101 煤", "102 石煤", "金属矿产", "201 铁", "202 锰", "203 硫铁矿"}));
        // Class nodes are keyed A0, A1, and no two nodes share a key.
        QCOMPARE(keys.mid(0, 1), QStringList({"A0"}));
        QCOMPARE(keys[3], QStringLiteral("A1"));
        QCOMPARE(QSet<QString>(keys.begin(), keys.end()).size(), keys.size());
        // parent is the list index of the class node: t[1] belongs to index 0 and t[6] to index 3.
        QCOMPARE(t[1].parent, 0);
        QCOMPARE(t[6].parent, 3);
    }

    // Only typed text with a name fragment opens the list. Input that starts with a digit, that
    // matches nothing, or that is blank leaves the list hidden and the typed text as it is.
    void mineralSearch_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<QString>("comboAfter");
        QTest::newRow("one character") << "铁" << QStringList{"201 铁", "203 硫铁矿"} << true << "201 铁";
        QTest::newRow("fragment") << "石" << QStringList{"102 石煤"} << true << "102 石煤";
        QTest::newRow("no match") << "金" << QStringList{} << false << "金";
        QTest::newRow("digits") << "20" << QStringList{} << false << "20";
        QTest::newRow("zero then name") << "0铁" << QStringList{} << false << "0铁";
        QTest::newRow("blanks") << "  " << QStringList{} << false << "  ";
    }
    void mineralSearch()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, entries);
        QFETCH(bool, shown);
        QFETCH(QString, comboAfter);
        NewTabFixture f;
        f.ctl.Load();
        const int list = f.slot("List1");
        // focusRequested is emitted once when the list shows, and not at all otherwise.
        QSignalSpy focus(&f.ctl, &FormController::focusRequested);
        f.type("Kn1COM", 0, typed);
        QCOMPARE(f.model.state(list).items, entries);
        QCOMPARE(f.model.visible(list), shown);
        // When the list shows, its first entry replaces the typed text and is selected.
        QCOMPARE(f.text("Kn1COM", 0), comboAfter);
        QCOMPARE(focus.size(), shown ? 1 : 0);
        QVERIFY(f.changed());
        if (shown) {
            QCOMPARE(f.model.listIndex(list), 0);
            // Typing digits afterwards closes the list.
            f.type("Kn1COM", 0, "2");
            QVERIFY(!f.model.visible(list));
        }
    }

    void mineralListClick()
    {
        NewTabFixture f;
        f.ctl.Load();
        f.type("Kn1COM", 0, "铁");
        // Index 1 of the two entries shown for the typed character is "203 硫铁矿".
        f.ctl.mineralListClicked(1);
        QCOMPARE(f.text("Kn1COM", 0), QStringLiteral("203 硫铁矿"));
        QVERIFY(!f.model.visible(f.slot("List1")));
        f.model.setVisible(f.slot("List1"), true);
        // The list also hides when it loses focus.
        f.ctl.mineralListLostFocus();
        QVERIFY(!f.model.visible(f.slot("List1")));
    }

    void mineralTreePick()
    {
        NewTabFixture f;
        f.ctl.Load();
        const int tree = f.slot("TreeView2");
        f.type("Kn1COM", 0, "铁");
        QVERIFY(f.model.visible(f.slot("List1")));
        // The drop-down hides the search list and shows the tree.
        f.ctl.mineralDropDown();
        QVERIFY(!f.model.visible(f.slot("List1")));
        QVERIFY(f.model.visible(tree));
        // Node 3 is a class node, so the combo keeps the entry the search put there.
        f.ctl.mineralNodeClicked(3);  // a class: nothing
        QCOMPARE(f.text("Kn1COM", 0), QStringLiteral("201 铁"));
        f.ctl.mineralNodeClicked(5);
        QCOMPARE(f.text("Kn1COM", 0), QStringLiteral("202 锰"));
        QVERIFY(f.model.visible(tree));
        f.ctl.mineralNodeDoubleClicked(4);  // not the combo's text: nothing
        QVERIFY(f.model.visible(tree));
        // The changed flag is reset so the test shows that the double-click itself marks the form
        // changed.
        f.state.DocChanged[1] = false;
        f.ctl.mineralNodeDoubleClicked(5);
        QVERIFY(!f.model.visible(tree));
        QVERIFY(f.changed());
        f.ctl.mineralDropDown();
        f.ctl.mineralTreeLostFocus();
        QVERIFY(!f.model.visible(tree));
    }

    void regionButton_data()
    {
        QTest::addColumn<QString>("picked");
        QTest::addColumn<QString>("field");
        QTest::addColumn<bool>("changed");
        // The recorder's region field stands for the picker's result. An empty result means the
        // pick was cancelled, which leaves the field and the changed flag alone.
        QTest::newRow("confirmed") << "110101" << "110101" << true;
        QTest::newRow("cancelled") << "" << "3201" << false;
    }
    void regionButton()
    {
        QFETCH(QString, picked);
        QFETCH(QString, field);
        QFETCH(bool, changed);
        NewTabFixture f;
        f.ctl.Load();
        f.type("Kn1TxT", 27, "3201");
        f.state.DocChanged[1] = false;
        f.rec.region = picked;
        // The two arguments are stored as the picker's top and right anchor.
        f.ctl.regionButtonClicked(4000, 9000);
        QCOMPARE(f.state.PickerAnchorTop, 4000);
        QCOMPARE(f.state.PickerAnchorRight, 9000);
        QCOMPARE(f.text("Kn1TxT", 27), field);
        QCOMPARE(f.changed(), changed);
    }
};

// No QApplication is created; the slots here use no widgets.
QTEST_APPLESS_MAIN(TestFormLifecycle)
#include "tst_form_lifecycle.moc"
