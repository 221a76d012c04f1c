// Invariants of the new-grant form's design table.
#include "forms/NewTabDesign.h"
#include "shell/AppState.h"
#include "submission/FieldTables.h"

#include <QSet>
#include <QtTest>

class TestNewTabDesign : public QObject {
    Q_OBJECT
private:
    // The design table under test, bound once for the whole test object; every slot reads controls
    // and pages through this reference.
    const FormDesign& d = NewTabDesign();

    // Looks a control up by array name and index through FormDesign::find and turns a negative
    // result into nullptr, so each caller must QVERIFY the pointer before reading it.
    const ControlDesign* find(const QString& array, int index) const
    {
        const int i = d.find(array, index);
        return i < 0 ? nullptr : &d.controls[i];
    }
    // A data control is a text box or combo box that carries a label; labelled controls of any
    // other kind, and unlabelled boxes, are left out of the label checks.
    static bool isDataControl(const ControlDesign& c)
    {
        return !c.label.isEmpty() && (c.kind == ControlKind::TextBox || c.kind == ControlKind::ComboBox);
    }

private slots:
    // The key has the form "Array(index)", for example "KnLab(4)"; the first repeat fails and is
    // named in the message, and the comparison is case-sensitive.
    void arrayIndexPairsAreUnique()
    {
        QSet<QString> seen;
        for (const ControlDesign& c : d.controls) {
            const QString key = c.array + QLatin1Char('(') + QString::number(c.index) + QLatin1Char(')');
            QVERIFY2(!seen.contains(key), qPrintable(key));
            seen.insert(key);
        }
    }

    void pagesAndTabs()
    {
        // All six pages are checked in tab order against their key and caption, and all must share
        // the same 8250 by 9000 size.
        QCOMPARE(d.pages.size(), 6);
        const QStringList keys = {"Cover", "Explain", "First", "Scond", "Area_Range", "Check"};
        const QStringList captions = {"封 页", "说 明", "第一页", "第二页", "坐 标", "核查表"};
        for (int i = 0; i < 6; ++i) {
            QCOMPARE(d.pages[i].key, keys[i]);
            QCOMPARE(d.pages[i].caption, captions[i]);
            QCOMPARE(d.pages[i].width, 8250);
            QCOMPARE(d.pages[i].height, 9000);
        }
        // Only page 3 ("Scond") is checked for a rectangle tag, and its right edge of 8000 must
        // also appear as sketchRight; only the first two pages' gradients are checked.
        QCOMPARE(d.pages[3].tag, QStringLiteral("(600,3510)-(8000,7380)"));
        QCOMPARE(d.pages[3].sketchRight, 8000);
        QCOMPARE(d.pages[0].gradient, PageDesign::Gradient::TopToBottom);
        QCOMPARE(d.pages[0].gradientEnd, 0xC8FFC8);
        QCOMPARE(d.pages[1].gradient, PageDesign::Gradient::LeftToRight);
        QCOMPARE(d.pages[1].gradientEnd, 0xC8F0FF);
        QCOMPARE(d.caption, QStringLiteral("探矿权新立申请"));
        QCOMPARE(d.kind, 1);
        QCOMPARE(d.helpContextId, 3110);
    }

    // Every field label equals its row of the kind-1 field table, except the four fields that do
    // not travel in the exchange file; every table row but the computed ones has its control.
    void labelsMatchTheFieldTable()
    {
        // The field tables are built into a fresh AppState, and only table 1 is read, to match the
        // form's kind of 1.
        AppState state;
        InitFieldTables(state);
        const QSet<QString> notExchanged = {"所在行政区", "基本区块数", "四分之一区块数", "小区块数"};
        // Table rows with no control of their own; they are excused only from the table-to-form
        // direction below.
        const QSet<QString> computed = {"业务名称", "业务分类", "业务类型", "区域范围", "坐标系统"};
        QSet<QString> tableLabels;
        for (const FieldTableRow& row : state.FieldTable[1])
            if (!row.label.isEmpty())
                tableLabels.insert(row.label);
        QSet<QString> formLabels;
        for (const ControlDesign& c : d.controls) {
            if (!isDataControl(c))
                continue;
            // A label borne by two data controls fails here, before the table checks run.
            QVERIFY2(!formLabels.contains(c.label), qPrintable(c.label));
            formLabels.insert(c.label);
            // Not-exchanged labels must be absent from the table, and every other data label must
            // be present in it; the message adds the array name for the missing case.
            if (notExchanged.contains(c.label))
                QVERIFY2(!tableLabels.contains(c.label), qPrintable(c.label));
            else
                QVERIFY2(tableLabels.contains(c.label), qPrintable(c.array + " " + c.label));
        }
        // The reverse direction: each non-empty table label outside the computed set must have a
        // data control on the form.
        for (const QString& label : tableLabels)
            if (!computed.contains(label))
                QVERIFY2(formLabels.contains(label), qPrintable(label));
        QCOMPARE(formLabels.size(), 51 + 4);  // 56 table rows less the 5 computed ones, and the 4 not exchanged
    }

    void boxesInsideTheirPages()
    {
        // The seal places beside the cover fields reach past the page's right edge on the layout
        // sheet; they are hidden on screen and only printed.
        const QSet<QString> reachOut = {"KnLab(10)", "KnLab(11)"};
        // A control's page index is checked before it is used to pick the page whose bounds apply.
        for (const ControlDesign& c : d.controls) {
            const QString name = c.array + QLatin1Char('(') + QString::number(c.index) + QLatin1Char(')');
            QVERIFY2(c.page >= 0 && c.page < d.pages.size(), qPrintable(name));
            const PageDesign& p = d.pages[c.page];
            QVERIFY2(c.left >= 0 && c.top >= 0 && c.width >= 0 && c.height >= 0, qPrintable(name));
            // The two listed seals skip the edge check, but only if they carry FlagHiddenOnScreen;
            // any other control reaching out fails.
            if (reachOut.contains(name)) {
                QVERIFY(c.has(FlagHiddenOnScreen));
                continue;
            }
            // Right and bottom edges are measured against that page's own size; an edge exactly on
            // the page bound passes.
            QVERIFY2(c.left + c.width <= p.width && c.top + c.height <= p.height, qPrintable(name));
        }
    }

    void staticCaptions()
    {
        int captions = 0;
        for (const ControlDesign& c : d.controls)
            if (c.kind == ControlKind::Label && !c.caption.isEmpty() && !(c.array == "Kn1LAB" && c.index == 39))
                ++captions;
        QCOMPARE(captions, 118);
    }

    void captionTexts_data()
    {
        QTest::addColumn<QString>("array");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("tag");
        // Captions are compared whole, so each run of blanks must have exactly the length shown;
        // tags are compared as one string, an empty tag included.
        QTest::newRow("two blanks") << "KnLab" << 4 << "项  目  名  称" << "F,ZN仿宋_GB2312,ZS16";
        QTest::newRow("four blanks") << "KnLab" << 5 << "申    请    人" << "F,ZN仿宋_GB2312,ZS16";
        QTest::newRow("title") << "KnName" << 0 << "申 请 登 记 书" << "ZN宋体,ZS48";
        QTest::newRow("ascii quotes") << "KsLAB" << 4
                                      << "    4、          应填写预期勘查的一个主矿种。原则上应按照《矿产资源法实施细则》附件\"矿产资源分类细目\"中的矿种填写。"
                                      << "";
        QTest::newRow("unnumbered note") << "KsLAB" << 9 << "                 应填写实际申请的1/4区块数。" << "";
        QTest::newRow("heading with blank") << "KhLAB" << 9 << " 小区块:" << "";
        QTest::newRow("investment") << "Kn1LAB" << 27 << "计  划  勘  查  投  入  (  万  元  )" << "";
        QTest::newRow("blanks before colon") << "Kn2LAB" << 12 << "核查签字时间  ：" << "ZN仿宋_GB2312,ZS13";
        QTest::newRow("seal") << "Kn2LAB" << 11 << "（单位盖章）" << "ZN仿宋_GB2312,ZS13,[V]";
    }
    void captionTexts()
    {
        QFETCH(QString, array);
        QFETCH(int, index);
        QFETCH(QString, caption);
        QFETCH(QString, tag);
        const ControlDesign* c = find(array, index);
        QVERIFY(c);
        QCOMPARE(c->caption, caption);
        QCOMPARE(c->tag, tag);
    }

    void hiddenOnScreenLabelsPrint()
    {
        int hidden = 0;
        for (const ControlDesign& c : d.controls)
            if (c.kind == ControlKind::Label && c.has(FlagHiddenOnScreen)) {
                ++hidden;
                // The tag is split on commas, and "[V]" must be one of its items on each
                // hidden-on-screen label.
                QVERIFY2(c.tag.split(',').contains("[V]"), qPrintable(c.array));
            }
        // Four in all, the two reach-out seals of boxesInsideTheirPages among them.
        QCOMPARE(hidden, 4);
    }

    void rulesAndFrames()
    {
        // Counts are kept per page in vectors of six, one slot per page of pagesAndTabs.
        QVector<int> linesPerPage(6), framesPerPage(6);
        for (const ControlDesign& c : d.controls) {
            if (c.kind == ControlKind::Line) {
                ++linesPerPage[c.page];
                // Every line control must be horizontal or vertical, with a width or a height of
                // zero.
                QVERIFY(c.width == 0 || c.height == 0);
            }
            if (c.kind == ControlKind::Rectangle)
                ++framesPerPage[c.page];
        }
        QCOMPARE(linesPerPage, QVector<int>({0, 0, 16 + 34, 5, 0, 5}));
        QCOMPARE(framesPerPage, QVector<int>({0, 0, 1, 1, 0, 1}));
    }

    void dataControlSettings_data()
    {
        QTest::addColumn<QString>("array");
        QTest::addColumn<int>("index");
        // The flags column lists bits that must all be set; other bits are left unchecked.
        QTest::addColumn<unsigned>("flags");
        QTest::addColumn<QString>("tag");
        QTest::addColumn<int>("dict");
        QTest::newRow("fill date") << "KnData" << 4 << unsigned(FlagDate) << "X,D" << 0;
        QTest::newRow("office") << "KsData" << 2 << unsigned(FlagDisabled) << "X,D,PN" << 0;
        QTest::newRow("mineral") << "Kn1COM" << 0 << unsigned(FlagEditable) << "Y" << 0;
        QTest::newRow("economic type") << "Kn1COM" << 3 << 0u << "Y" << 1;
        QTest::newRow("stage") << "Kn1COM" << 1 << 0u << "Y" << 2;
        QTest::newRow("nature") << "Kn1COM" << 2 << 0u << "Y" << 3;
        QTest::newRow("obtained") << "Kn1COM" << 4 << 0u << "Y" << 16;
        QTest::newRow("unit nature") << "Kn1COM" << 5 << 0u << "Y" << 18;
        QTest::newRow("block count") << "Kn1TxT" << 24 << unsigned(FlagLocked) << "" << 0;
        QTest::newRow("task") << "Kn1TxT" << 20 << unsigned(FlagMultiLine | FlagVScroll) << "" << 0;
        QTest::newRow("extreme") << "Kn2TxT" << 3 << unsigned(FlagDisabled) << "" << 0;
        QTest::newRow("checker") << "Kn5TxT" << 1 << 0u << "ZN仿宋_GB2312,ZS13,X" << 0;
        QTest::newRow("check date") << "Kn5TxT" << 2 << unsigned(FlagDate) << "ZN仿宋_GB2312,ZS13,X,D" << 0;
        QTest::newRow("system frame") << "Frame1" << -1 << unsigned(FlagDisabled) << "" << 0;
        QTest::newRow("xi'an") << "Coor_Type" << 0 << unsigned(FlagChecked) << "" << 0;
        QTest::newRow("tree") << "TreeView2" << -1 << unsigned(FlagHiddenOnScreen) << "" << 0;
        QTest::newRow("list") << "List1" << -1 << unsigned(FlagHiddenOnScreen) << "" << 0;
    }
    void dataControlSettings()
    {
        QFETCH(QString, array);
        QFETCH(int, index);
        QFETCH(unsigned, flags);
        QFETCH(QString, tag);
        QFETCH(int, dict);
        const ControlDesign* c = find(array, index);
        QVERIFY(c);
        // A subset test: a row with 0u checks no flag at all, while tag and dictCategory are
        // always compared exactly.
        QCOMPARE(c->flags & flags, flags);
        QCOMPARE(c->tag, tag);
        QCOMPARE(c->dictCategory, dict);
    }

    void regionFieldLimitAndButton()
    {
        const ControlDesign* f = find("Kn1TxT", 27);
        QVERIFY(f);
        // Kn1TxT(27) accepts at most six characters.
        QCOMPARE(f->maxLength, 6);
        const ControlDesign* b = find("Command1", -1);
        QVERIFY(b);
        QCOMPARE(b->caption, QStringLiteral(">"));
        // The ">" button's rectangle is compared as left, top, width and height.
        QCOMPARE(QRect(b->left, b->top, b->width, b->height), QRect(7680, 1320, 299, 345));
    }
};

// No application object is created, since the tests only read design and field tables.
QTEST_APPLESS_MAIN(TestNewTabDesign)
#include "tst_newtab_design.moc"
