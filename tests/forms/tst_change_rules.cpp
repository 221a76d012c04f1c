// The change, extension and retention forms on their real designs and rules: the change content
// that a change type writes, the coordinate rule of the fill date and the change type, the state
// after clearing, and the order in which a stored file's lines take effect.
#include "FormFixture.h"
#include "forms/ChangTabDesign.h"
#include "forms/ChangTabRules.h"
#include "submission/SubmissionLoader.h"
#include "TestFiles.h"
#include "TempProgramFolder.h"

#include "core/Codec.h"

#include <QtTest>

using namespace Qt::Literals::StringLiterals;

namespace {
const FormDesign& designOf(int kind)
{
    return kind == 2 ? ChangTabDesign() : kind == 3 ? ChangTab1Design() : ChangTab2Design();
}
const FormRules& rulesOf(int kind)
{
    return kind == 2 ? ChangTabRules() : kind == 3 ? ChangTab1Rules() : ChangTab2Rules();
}

// A loaded form of the change family with a small dictionary: change types of one and two digits,
// the second entry (list index 1) the one that takes part in the coordinate rule.
struct ChangeForm {
    AppState state;
    testing::ScriptedPrompter prompter;
    Recorder rec;
    FormModel model;
    FormController ctl;

    explicit ChangeForm(int kind)
        : model(designOf(kind)), ctl(model, state, prompter, services(), rulesOf(kind))
    {
        state.GeneralCodes = {{1, 10, u"国有"_s},  {2, 1, u"普查"_s},
                              {11, 1, u"改变勘查工作对象"_s}, {11, 2, u"扩大或缩小勘查区范围"_s}, {11, 12, u"探矿权人改变名称"_s},
                              {18, 1, u"事业单位"_s},  {18, 2, u"企业"_s}};
        ctl.Load();
    }
    FormServices services()
    {
        FormServices s = rec.services(state);
        s.loadSubmission = [this](FormModel& m, int kind, const QString& path) {
            return LoadSubmissionFile(state, m, kind, path, prompter);
        };
        return s;
    }
    int slot(const char* array, int index = -1) const { return model.slot(QString::fromUtf8(array), index); }
    QString text(const char* array, int index = -1) const { return model.text(slot(array, index)); }
    void chooseType(int index) { model.setListIndex(slot("KN3Com", 0), index); }
    bool xian() const { return model.checked(slot("Coor_Type", 0)); }
    bool frameFree() const { return model.enabled(slot("Frame1")); }
};
}  // namespace

class TestChangeRules : public QObject {
    Q_OBJECT
    testing::TempProgramFolder folder;

private slots:
    // Choosing a change type: the kind's word in front when missing, the type's name at the end
    // when missing; the type name is what follows the code and ". ", whatever the code's length.
    void changeContent_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("before");
        QTest::addColumn<int>("item");
        QTest::addColumn<QString>("after");
        QTest::newRow("change, empty") << 2 << QString() << 0 << u"改变勘查工作对象"_s;
        QTest::newRow("change, blanks only") << 2 << u"   "_s << 0 << u"改变勘查工作对象"_s;
        QTest::newRow("change, text kept trimmed") << 2 << u" 原因说明 "_s << 1 << u"原因说明、扩大或缩小勘查区范围"_s;
        QTest::newRow("change, name already there") << 2 << u"已改变勘查工作对象 "_s << 0 << u"已改变勘查工作对象 "_s;
        QTest::newRow("change, code of two digits") << 2 << u"甲"_s << 2 << u"甲、探矿权人改变名称"_s;
        QTest::newRow("change never adds a kind word") << 2 << u"矿权"_s << 0 << u"矿权、改变勘查工作对象"_s;
        QTest::newRow("extension, cleared") << 3 << u"矿权延续"_s << 1 << u"矿权延续、扩大或缩小勘查区范围"_s;
        QTest::newRow("extension, word missing") << 3 << u"原因"_s << 0 << u"矿权延续、原因、改变勘查工作对象"_s;
        QTest::newRow("extension, empty") << 3 << QString() << 0 << u"矿权延续、改变勘查工作对象"_s;
        QTest::newRow("extension, both there") << 3 << u"改变勘查工作对象，矿权延续"_s << 0 << u"改变勘查工作对象，矿权延续"_s;
        QTest::newRow("retention, word missing") << 4 << u"原因"_s << 2 << u"矿权保留、原因、探矿权人改变名称"_s;
        QTest::newRow("retention never adds 矿权延续") << 4 << u"矿权保留"_s << 0 << u"矿权保留、改变勘查工作对象"_s;
    }
    void changeContent()
    {
        QFETCH(int, kind);
        QFETCH(QString, before);
        QFETCH(int, item);
        QFETCH(QString, after);
        ChangeForm f(kind);
        f.model.setText(f.slot("KN3TxT", 9), before);
        f.state.DocChanged[kind] = false;
        f.chooseType(item);
        QCOMPARE(f.text("KN3TxT", 9), after);
        QVERIFY(f.state.DocChanged[kind]);
        QCOMPARE(f.rec.buttons.value("SAVE"), true);
    }

    void emptyChoiceAddsNothing()
    {
        ChangeForm f(2);
        f.chooseType(0);
        f.model.setText(f.slot("KN3TxT", 9), u"原因"_s);
        f.chooseType(-1);
        QCOMPARE(f.text("KN3TxT", 9), u"原因"_s);
    }

    // 1980西安坐标系 is forced, and the choice locked, only by a fill date after 2009/7/1 together
    // with the second change type; the rule runs on either change.
    void coordinateRule_data()
    {
        QTest::addColumn<QString>("date");
        QTest::addColumn<int>("item");
        QTest::addColumn<bool>("dateFirst");
        QTest::addColumn<bool>("locked");
        QTest::newRow("2009/7/1 itself") << u"2009/7/1"_s << 1 << true << false;
        QTest::newRow("2009/7/2") << u"2009/7/2"_s << 1 << true << true;
        QTest::newRow("2009/7/2, type chosen first") << u"2009/7/2"_s << 1 << false << true;
        QTest::newRow("first type") << u"2009-07-02"_s << 0 << true << false;
        QTest::newRow("third type") << u"2009-07-02"_s << 2 << false << false;
        QTest::newRow("no type") << u"2010年1月1日"_s << -1 << true << false;
        QTest::newRow("written date") << u"2010年1月1日"_s << 1 << false << true;
        QTest::newRow("not a date") << u"明天"_s << 1 << true << false;
        QTest::newRow("empty date") << QString() << 1 << true << false;
    }
    void coordinateRule()
    {
        QFETCH(QString, date);
        QFETCH(int, item);
        QFETCH(bool, dateFirst);
        QFETCH(bool, locked);
        ChangeForm f(2);
        f.model.setChecked(f.slot("Coor_Type", 1), true);  // 1954北京坐标系 chosen before
        QVERIFY(!f.xian());
        if (dateFirst)
            f.model.setText(f.slot("KnData", 4), date);
        f.chooseType(item);
        if (!dateFirst)
            f.model.setText(f.slot("KnData", 4), date);
        QCOMPARE(f.xian(), locked);
        QCOMPARE(f.model.checked(f.slot("Coor_Type", 1)), !locked);
        QCOMPARE(f.frameFree(), !locked);
        // Another change type frees the choice again and leaves the system as it is.
        f.chooseType(0);
        QVERIFY(f.frameFree());
        QCOMPARE(f.xian(), locked);
    }

    // Clearing, per kind: the change content's preset, the one count box open for typing, the
    // change type list (visible on the change form only) without choice, the kind's application
    // type selected; the coordinate system keeps its choice; the form unchanged.
    void stateAfterClearing_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("content");
        QTest::newRow("change") << 2 << QString();
        QTest::newRow("extension") << 3 << u"矿权延续"_s;
        QTest::newRow("retention") << 4 << u"矿权保留"_s;
    }
    void stateAfterClearing()
    {
        QFETCH(int, kind);
        QFETCH(QString, content);
        ChangeForm f(kind);
        for (int i = 0; i <= 10; ++i)
            f.model.setText(f.slot("KN3TxT", i), u"旧%1"_s.arg(i));
        f.model.setText(f.slot("KnData", 4), u"2010-01-01"_s);
        f.chooseType(1);
        QVERIFY(!f.frameFree());
        f.model.setChecked(f.slot("Coor_Type", 1), true);
        f.model.grid()->setDataRows({{u"110.0000"_s, u"30.0000"_s}});
        QVERIFY(f.state.DocChanged[kind]);

        QVERIFY(f.ctl.Clear_Tab(false));
        QCOMPARE(f.text("KN3TxT", 9), content);
        for (int i = 0; i <= 10; ++i)
            if (i != 9)
                QCOMPARE(f.text("KN3TxT", i), QString());
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(f.model.enabled(f.slot("KN3TxT", 6 + i)), i == kind - 2);
            QCOMPARE(f.model.checked(f.slot("KN3OPT", i)), i == kind - 2);
            QVERIFY(!f.model.enabled(f.slot("KN3OPT", i)));
            QCOMPARE(f.model.enabled(f.slot("Kn3LAB", 8 + 2 * i)), i == kind - 2);
            const ControlDesign& word = f.model.controlDesign(f.slot("KnBGLab", i));
            QCOMPARE(word.foreColor == 0xFF0000 && word.has(FlagUnderline), i == kind - 2);
        }
        QCOMPARE(f.model.listIndex(f.slot("KN3Com", 0)), -1);
        QCOMPARE(f.model.visible(f.slot("KN3Com", 0)), kind == 2);
        QVERIFY(f.frameFree());
        QVERIFY(f.model.checked(f.slot("Coor_Type", 1)));  // the system is not reset
        QVERIFY(f.text("Kn2TxT", 1).startsWith(u"①勘查单位资格证书复印件"_s));
        QCOMPARE(f.model.grid()->rows(), 2);
        QCOMPARE(f.text("Kn5LAB", 0), QString());
        QVERIFY(!f.state.DocChanged[kind]);
        QCOMPARE(f.rec.buttons.value("SAVE"), false);
        QCOMPARE(f.rec.commands.value("SAVETXT"), false);
        QCOMPARE(f.rec.commands.value("SAVEXML"), false);
    }

    // Only the form's own count box takes a stored count.
    void countsOfOtherKindsAreIgnored_data() { stateAfterClearing_data(); }
    void countsOfOtherKindsAreIgnored()
    {
        QFETCH(int, kind);
        ChangeForm f(kind);
        const QString path = folder.file(u"counts%1.txt"_s.arg(kind));
        QVERIFY(testing::writeFile(path, core::toGbk(u"[勘查项目申请]\r\n***勘查变更申请***\r\n变更次数=1\r\n延续次数=2\r\n保留次数=3\r\n"_s)));
        f.state.PendingPath = path;
        f.state.PendingKind = kind;
        f.ctl.Activate();
        for (int i = 0; i < 3; ++i)
            QCOMPARE(f.text("KN3TxT", 6 + i), i == kind - 2 ? QString::number(i + 1) : QString());
    }

    // A stored file's lines take effect in their order: the fill date and the second change type
    // force and lock 1980西安坐标系, and the 坐标系统 line after them still selects 1954北京坐标系,
    // which stays locked. The extension form puts its word in front of the stored change content.
    void loadOrder_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("content");
        QTest::newRow("change") << 2 << u"原因、扩大或缩小勘查区范围"_s;
        QTest::newRow("extension") << 3 << u"矿权延续、原因、扩大或缩小勘查区范围"_s;
    }
    void loadOrder()
    {
        QFETCH(int, kind);
        QFETCH(QString, content);
        ChangeForm f(kind);
        const QString path = folder.file(u"order%1.txt"_s.arg(kind));
        QVERIFY(testing::writeFile(path, core::toGbk(u"[勘查项目申请]\r\n***勘查变更申请***\r\n\r\n项目名称=甲\r\n"
                                                      u"填表时间=2010-01-01\r\n\r\n申请类型=2\r\n变更内容=原因\r\n"
                                                      u"变更类型=2\r\n\r\n坐标系统=1\r\n\r\n"_s)));
        f.state.PendingPath = path;
        f.state.PendingKind = kind;
        f.ctl.Activate();
        QCOMPARE(f.state.DocPath[kind], path);
        QCOMPARE(f.model.listIndex(f.slot("KN3Com", 0)), 1);
        QCOMPARE(f.text("KN3TxT", 9), content);
        QVERIFY(f.model.checked(f.slot("Coor_Type", 1)));
        QVERIFY(!f.xian());
        QVERIFY(!f.frameFree());
        QVERIFY(!f.state.DocChanged[kind]);
    }
};

QTEST_MAIN(TestChangeRules)
#include "tst_change_rules.moc"
