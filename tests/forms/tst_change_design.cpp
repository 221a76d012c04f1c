// Invariants of the change, extension and retention forms' design tables (one layout, three kinds).
#include "forms/ChangTabDesign.h"
#include "forms/NewTabDesign.h"
#include "shell/AppState.h"
#include "submission/FieldTables.h"

#include <QSet>
#include <QtTest>

namespace {
// Kind 2 gives the change design, 3 the extension design, and any other value, including 4, the
// retention design; kinds_data supplies only 2, 3 and 4.
const FormDesign& designOf(int kind)
{
    return kind == 2 ? ChangTabDesign() : kind == 3 ? ChangTab1Design() : ChangTab2Design();
}

// Names a control in failure messages and in the uniqueness check, e.g. array Kn3LAB with index 7
// gives "Kn3LAB(7)".
QString nameOf(const ControlDesign& c) { return c.array + QLatin1Char('(') + QString::number(c.index) + QLatin1Char(')'); }

// A negative result from d.find means no such control, returned as null so QVERIFY checks on the
// pointer can report a missing control.
const ControlDesign* find(const FormDesign& d, const QString& array, int index)
{
    const int i = d.find(array, index);
    return i < 0 ? nullptr : &d.controls[i];
}

// Only text and combo boxes carrying a field label count as data fields; captions, lines and
// unlabeled boxes are left out of the label checks.
bool isDataControl(const ControlDesign& c)
{
    return !c.label.isEmpty() && (c.kind == ControlKind::TextBox || c.kind == ControlKind::ComboBox);
}

// Width of a text in ems of its font: a half-width (ASCII) character is half an em, every other
// character a whole one, as in the forms' Chinese fonts.
double ems(const QString& text)
{
    // For "    1、" the four spaces and the digit give 2.5 ems and 、 adds 1.0, so 3.5 ems.
    double w = 0;
    for (const QChar ch : text)
        w += ch.unicode() < 128 ? 0.5 : 1.0;
    return w;
}

// Lines and frames carry running numbers of their own sheet; compare them by everything else.
QString withoutNumber(const ControlDesign& c)
{
    // Lines and rectangles are keyed by array name alone, dropping the index, so two sheets whose
    // frames are numbered differently still match when every other property agrees; other controls
    // keep the array(index) name.
    const bool numbered = c.kind == ControlKind::Line || c.kind == ControlKind::Rectangle;
    return (numbered ? c.array : nameOf(c)) + QStringLiteral("|%1|%2,%3,%4,%5|")
                                                   .arg(int(c.kind))
                                                   .arg(c.left)
                                                   .arg(c.top)
                                                   .arg(c.width)
                                                   .arg(c.height)
           + c.caption + u'|' + c.label + u'|' + c.tag + u'|' + c.fontName + u'|' + QString::number(c.fontSize) + u'|'
           + QString::number(int(c.align)) + u'|' + QString::number(c.flags) + u'|' + QString::number(c.dictCategory)
           + u'|' + QString::number(c.maxLength) + u'|' + QString::number(c.backColor) + u'|'
           + QString::number(c.foreColor) + u'|' + c.container;
}

// The design's control order is kept, so comparing two pages also checks that they list their
// controls in the same order.
QStringList pageControls(const FormDesign& d, int page)
{
    QStringList out;
    for (const ControlDesign& c : d.controls)
        if (c.page == page)
            out << withoutNumber(c);
    return out;
}
}  // namespace

class TestChangeDesign : public QObject {
    Q_OBJECT
private slots:
    // Every other _data function reuses these three rows, so each test runs once per kind.
    void kinds_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("change") << 2;
        QTest::newRow("extension") << 3;
        QTest::newRow("retention") << 4;
    }

    void formAndPages_data() { kinds_data(); }
    void formAndPages()
    {
        QFETCH(int, kind);
        const FormDesign& d = designOf(kind);
        QCOMPARE(d.kind, kind);
        // Form codes are 21, 22 and 23 for kinds 2, 3 and 4.
        QCOMPARE(d.formCode, 19 + kind);
        QCOMPARE(d.helpContextId, 3120);
        // kind - 2 turns kinds 2 to 4 into list indexes 0 to 2.
        QCOMPARE(d.formName, QStringList({"ChangTab", "ChangTab1", "ChangTab2"})[kind - 2]);
        QCOMPARE(d.caption, QStringList({"探矿权变更申请", "探矿权延续申请", "探矿权保留申请"})[kind - 2]);
        const QStringList keys = {"Cover", "Explain", "First", "Scond", "Area_Range", "Change", "Check"};
        const QStringList captions = {"封 页", "说 明", "第一页", "第二页", "坐 标",
                                      QStringList({"变更夹页", "延续夹页", "保留夹页"})[kind - 2], "核查表"};
        // Tab positions differ from page order: the kind's own insert page at index 5 is shown at
        // position 2, which moves First, Scond and Area_Range to positions 3, 4 and 5.
        const QVector<int> places = {0, 1, 3, 4, 5, 2, 6};
        QCOMPARE(d.pages.size(), 7);
        for (int i = 0; i < 7; ++i) {
            QCOMPARE(d.pages[i].key, keys[i]);
            QCOMPARE(d.pages[i].caption, captions[i]);
            QCOMPARE(d.pages[i].tabPosition, places[i]);
            QCOMPARE(d.pages[i].width, 8250);
            QCOMPARE(d.pages[i].height, 9000);
        }
        QCOMPARE(d.pages[0].gradient, PageDesign::Gradient::TopToBottom);
        QCOMPARE(d.pages[0].gradientEnd, 0xFFFF96);
        QCOMPARE(d.pages[1].gradient, PageDesign::Gradient::LeftToRight);
        QCOMPARE(d.pages[1].gradientEnd, 0xC8F0FF);
        // The second page draws the sketch; the check page keeps the same rectangle as text only.
        QCOMPARE(d.pages[3].tag, QStringLiteral("(600,3510)-(8000,7380)"));
        // The numbers in the tag and the sketch fields must describe the same corners, (600,3510)
        // and (8000,7380).
        QCOMPARE(QRect(QPoint(d.pages[3].sketchLeft, d.pages[3].sketchTop),
                       QPoint(d.pages[3].sketchRight, d.pages[3].sketchBottom)),
                 QRect(QPoint(600, 3510), QPoint(8000, 7380)));
        QCOMPARE(d.pages[6].tag, d.pages[3].tag);
        QCOMPARE(d.pages[6].sketchRight, 0);
        QCOMPARE(d.pages[6].sketchLeft, 0);
    }

    void arrayIndexPairsAreUnique_data() { kinds_data(); }
    void arrayIndexPairsAreUnique()
    {
        QFETCH(int, kind);
        // The first repeated array(index) pair fails with its own name as the message.
        QSet<QString> seen;
        for (const ControlDesign& c : designOf(kind).controls) {
            QVERIFY2(!seen.contains(nameOf(c)), qPrintable(nameOf(c)));
            seen.insert(nameOf(c));
        }
    }

    void boxesInsideTheirPages_data() { kinds_data(); }
    void boxesInsideTheirPages()
    {
        QFETCH(int, kind);
        const FormDesign& d = designOf(kind);
        for (const ControlDesign& c : d.controls) {
            // Each control must name an existing page and fit inside the 8250 by 9000 page size
            // that formAndPages checks.
            QVERIFY2(c.page >= 0 && c.page < d.pages.size(), qPrintable(nameOf(c)));
            QVERIFY2(c.left >= 0 && c.top >= 0 && c.width >= 0 && c.height >= 0, qPrintable(nameOf(c)));
            QVERIFY2(c.left + c.width <= 8250 && c.top + c.height <= 9000, qPrintable(nameOf(c)));
        }
    }

    // Every field label is a row of the kind-2 field table, except the four fields the exchange
    // file does not carry; every row but those the writers make themselves has its control.
    void labelsMatchTheFieldTable_data() { kinds_data(); }
    void labelsMatchTheFieldTable()
    {
        QFETCH(int, kind);
        AppState state;
        // The kind-2 field table serves as the reference for all three kinds, since they share one
        // layout.
        InitFieldTables(state);
        const QSet<QString> notExchanged = {"所在行政区", "基本区块数", "四分之一区块数", "小区块数"};
        const QSet<QString> written = {"业务名称", "业务分类", "业务类型", "区域范围", "坐标系统", "申请类型"};
        QSet<QString> tableLabels;
        for (const FieldTableRow& row : state.FieldTable[2])
            if (!row.label.isEmpty())
                tableLabels.insert(row.label);
        QSet<QString> formLabels;
        for (const ControlDesign& c : designOf(kind).controls) {
            if (!isDataControl(c))
                continue;
            // A label may sit on only one data control, which the count at the end relies on.
            QVERIFY2(!formLabels.contains(c.label), qPrintable(c.label));
            formLabels.insert(c.label);
            if (notExchanged.contains(c.label))
                QVERIFY2(!tableLabels.contains(c.label), qPrintable(c.label));
            else
                QVERIFY2(tableLabels.contains(c.label), qPrintable(nameOf(c) + " " + c.label));
        }
        for (const QString& label : tableLabels)
            if (!written.contains(label))
                QVERIFY2(formLabels.contains(label), qPrintable(label));
        // Written as 71 - 6 + 4 = 69: the checks above make the form's labels the table's labels
        // minus those in written, plus the four in notExchanged.
        QCOMPARE(formLabels.size(), 71 - 6 + 4);
    }

    // Pages 2, 3, 4 and 6 are the new-grant form's pages 2, 3, 4 and 5, but for the free coordinate
    // system frame and the check page's selected "变更勘查区范围".
    void sharedPagesAreTheNewGrantOnes_data() { kinds_data(); }
    void sharedPagesAreTheNewGrantOnes()
    {
        QFETCH(int, kind);
        const FormDesign& d = designOf(kind);
        const FormDesign& n = NewTabDesign();
        // Only the last pair differs in index: the kind's check page 6 is compared with new-grant
        // page 5.
        for (const auto& [own, theirs] : {std::pair{2, 2}, {3, 3}, {4, 4}, {6, 5}}) {
            QStringList expected;
            // c is taken by value, so the two edits below change only the expected text and leave
            // NewTabDesign untouched.
            for (ControlDesign c : n.controls) {
                if (c.page != theirs)
                    continue;
                if (c.array == "Frame1")
                    c.flags &= ~unsigned(FlagDisabled);
                if (c.array == "Option1")
                    c.flags = c.index == 1 ? (c.flags | FlagChecked) : (c.flags & ~unsigned(FlagChecked));
                expected << withoutNumber(c);
            }
            // The comparison is ordered, so controls on these pages must appear in the same order
            // as in NewTabDesign.
            QCOMPARE(pageControls(d, own), expected);
        }
        QVERIFY(!find(d, "Frame1", -1)->has(FlagDisabled));
        QVERIFY(find(NewTabDesign(), "Frame1", -1)->has(FlagDisabled));
        QVERIFY(find(d, "Option1", 1)->has(FlagChecked));
        QVERIFY(!find(d, "Option1", 0)->has(FlagChecked));
    }

    // The per-kind table: the kind's own cover word red, bold and underlined; its application type
    // selected; its count box the only enabled one, the other two's labels grey; the change type
    // list on the change form only.
    void perKindParameters_data() { kinds_data(); }
    void perKindParameters()
    {
        QFETCH(int, kind);
        const FormDesign& d = designOf(kind);
        // own is the index in the three-entry lists that belongs to this kind, e.g. 1 for
        // extension.
        const int own = kind - 2;
        for (int i = 0; i < 3; ++i) {
            const ControlDesign* word = find(d, "KnBGLab", i);
            QVERIFY(word && word->has(FlagBold));
            QCOMPARE(word->caption, QStringList({"变更", "延续", "保留"})[i]);
            QCOMPARE(word->tag, QStringLiteral("ZN宋体,ZS24"));
            // Only the own word gets the red 0xFF0000; the other two keep -1.
            QCOMPARE(word->foreColor, i == own ? 0xFF0000 : -1);
            QCOMPARE(word->has(FlagUnderline), i == own);

            const ControlDesign* type = find(d, "KN3OPT", i);
            QVERIFY(type && type->has(FlagDisabled));
            QCOMPARE(type->has(FlagChecked), i == own);
            QCOMPARE(type->caption, QStringList({"变 更", "延 续", "保 留"})[i]);

            // Count boxes are KN3TxT 6, 7 and 8 in kind order; each has two labels, Kn3LAB 8+2i
            // and 9+2i, e.g. extension (i 1) uses Kn3LAB 10 and 11.
            const ControlDesign* count = find(d, "KN3TxT", 6 + i);
            QVERIFY(count);
            QCOMPARE(count->label, QStringList({"变更次数", "延续次数", "保留次数"})[i]);
            QCOMPARE(count->has(FlagDisabled), i != own);
            for (int label : {8 + 2 * i, 9 + 2 * i}) {
                const ControlDesign* l = find(d, "Kn3LAB", label);
                QVERIFY(l);
                QCOMPARE(l->has(FlagDisabled), i != own);
            }
            // The second label of each pair reads 次 followed by the kind word, e.g. 次延续.
            QCOMPARE(find(d, "Kn3LAB", 9 + 2 * i)->caption, QStringLiteral("次") + QStringList({"变更", "延续", "保留"})[i]);
        }
        const ControlDesign* types = find(d, "KN3Com", 0);
        QVERIFY(types);
        // All three designs keep the change type list, but only kind 2 shows it on screen, and
        // none prints its text.
        QCOMPARE(types->has(FlagHiddenOnScreen), kind != 2);
        QVERIFY(types->has(FlagPrintsNoText));
        QCOMPARE(types->dictCategory, 11);
        QCOMPARE(types->label, QStringLiteral("变更类型"));
    }

    // The cover: office rows, title and kind words over the name, then the eight data rows in the
    // order of the form, ending above 8700.
    void cover()
    {
        // Only the change design's cover is checked here.
        const FormDesign& d = ChangTabDesign();
        QCOMPARE(find(d, "KnTitle", 0)->caption, QStringLiteral("探 矿 权"));
        QCOMPARE(find(d, "KnTitle", 0)->tag, QStringLiteral("ZN宋体,ZS35"));
        const ControlDesign* name = find(d, "KnName", 0);
        QCOMPARE(name->caption, QStringLiteral("申请登记书"));
        QCOMPARE(name->tag, QStringLiteral("ZN宋体,ZS48"));
        QCOMPARE(name->fontSize, 42.0);
        QVERIFY(name->has(FlagBold));
        for (int i = 0; i < 3; ++i) {
            const ControlDesign* word = find(d, "KnBGLab", i);
            QCOMPARE(word->fontSize, 21.0);
            // Each kind word must end left of the name and overlap its height, and may reach at
            // most 420 below the name's bottom.
            QVERIFY(word->left + word->width <= name->left);  // left of the name
            QVERIFY(word->top + word->height > name->top && word->top < name->top + name->height + 420);
            // The words stack with no gap: each top equals the previous word's bottom.
            if (i > 0)
                QCOMPARE(word->top, find(d, "KnBGLab", i - 1)->top + find(d, "KnBGLab", i - 1)->height);
        }
        // order gives KnData indexes top to bottom, so KnData(5) and (6) sit between 0 and 1; each
        // top must lie below the previous one and each bottom above 8700.
        const QVector<int> order = {0, 5, 6, 1, 2, 3, 7, 4};
        const QStringList labels = {"项目名称", "原项目名称", "原许可证号", "申请人名称",
                                    "勘查单位名称", "资格证号", "勘查单位地址", "填表时间"};
        int previous = name->top + name->height;
        for (int row = 0; row < order.size(); ++row) {
            const ControlDesign* box = find(d, "KnData", order[row]);
            QVERIFY(box);
            QCOMPARE(box->label, labels[row]);
            // Only KnData(4), the 填表时间 box, carries the X,D tag.
            QCOMPARE(box->tag, QString::fromLatin1(order[row] == 4 ? "X,D" : "X"));
            QCOMPARE(box->fontSize, 12.0);
            QVERIFY(box->top > previous);
            QVERIFY(box->top + box->height < 8700);
            previous = box->top;
        }
        // Exactly two (签章) labels are allowed, each hidden on screen and tagged [V]; any other
        // 12-point cover label must carry the F,ZN仿宋_GB2312,ZS16 tag.
        int seals = 0;
        for (const ControlDesign& c : d.controls)
            if (c.page == 0 && c.kind == ControlKind::Label && c.caption == "(签章)") {
                ++seals;
                QVERIFY(c.has(FlagHiddenOnScreen));
                QVERIFY(c.tag.contains("[V]"));
            } else if (c.page == 0 && c.kind == ControlKind::Label && c.fontSize == 12) {
                QCOMPARE(c.tag, QStringLiteral("F,ZN仿宋_GB2312,ZS16"));
            }
        QCOMPARE(seals, 2);
        for (int i = 0; i < 4; ++i) {
            QVERIFY(find(d, "KsData", i)->has(FlagDisabled));
            QCOMPARE(find(d, "KnLab", i)->tag, QStringLiteral("F,ZS12,ZB"));
        }
    }

    // Each bold heading starts at its note's top, where the note's "    n、" ends, and its gap of
    // blanks is wider than the heading.
    void explanationHeadingsCoverTheirGaps()
    {
        const FormDesign& d = ChangTabDesign();
        const ControlDesign* title = find(d, "KsLAB", 0);
        QCOMPARE(title->caption, QStringLiteral("填  表  说  明"));
        QCOMPARE(title->fontName, QStringLiteral("黑体"));
        QCOMPARE(title->fontSize, 18.0);
        QVERIFY(title->has(FlagBold));
        QCOMPARE(title->align, Align::Center);
        const QStringList headings = {"探矿权变化过程:", "实物工作量完成情况及成果:", "本次申请类型:", "变更内容:", "申请理由:"};
        for (int n = 0; n < 5; ++n) {
            const ControlDesign* note = find(d, "KsLAB", n + 1);
            const ControlDesign* heading = find(d, "KhLAB", n);
            QVERIFY(note && heading);
            QCOMPARE(heading->caption, headings[n]);
            QCOMPARE(note->fontName, QStringLiteral("宋体"));
            QCOMPARE(note->fontSize, 12.0);
            QVERIFY(!note->has(FlagBold));
            QCOMPARE(heading->fontName, QStringLiteral("黑体"));
            QCOMPARE(heading->fontSize, 12.0);
            QVERIFY(heading->has(FlagBold));
            const QString lead = QStringLiteral("    %1、").arg(n + 1);
            QVERIFY(note->caption.startsWith(lead));
            // A 12-point note gives 240 twips per em; for n 1 the lead is 3.5 ems, so the heading
            // must start 840 twips right of the note's left.
            const double em = note->fontSize * 20;  // twips per em
            QCOMPARE(heading->top, note->top);
            QCOMPARE(heading->left, note->left + int(ems(lead) * em));
            const QString rest = note->caption.mid(lead.size());
            // gap counts the blanks right after the lead: the length of rest minus its length once
            // leading spaces are removed. If the gap is 15 blanks, it spans 7.5 ems, more than the
            // 6.5 ems of 本次申请类型:, and limits the heading to int(7.5 × 240) = 1800 twips.
            const qsizetype gap = rest.size() - QString(rest).remove(QRegularExpression(QStringLiteral("^ +"))).size();
            QVERIFY2(gap * 0.5 > ems(heading->caption), qPrintable(heading->caption));
            QVERIFY(heading->width <= int(gap * 0.5 * em));
        }
        // Pins note 3's full text, whose run of blanks is the gap that 本次申请类型: covers.
        QCOMPARE(find(d, "KsLAB", 3)->caption,
                 QStringLiteral("    3、               以在（  ）中划\"√\"选择本次探矿权申请属于变更、延续还是保留。"
                                "其次数应按变更、延续或保留的次数各自分别计算。"));
    }

    // The change page: its rows top to bottom in the order of the form; the change content takes
    // the whole cell on paper, the change type list prints nothing; the application types stand on
    // the page itself.
    void changePage()
    {
        const FormDesign& d = ChangTabDesign();
        int previous = -1;
        // KN3TxT indexes in the order of their rows down the change page; each must be on page 5
        // and lie below the one before.
        for (int i : {0, 2, 5, 6, 7, 8, 9, 10}) {
            const ControlDesign* box = find(d, "KN3TxT", i);
            QVERIFY(box);
            QCOMPARE(box->page, 5);
            QVERIFY2(box->top > previous, qPrintable(box->label));
            previous = box->top;
        }
        for (int i : {2, 3, 4, 5, 9, 10})
            QVERIFY(find(d, "KN3TxT", i)->has(FlagMultiLine));
        const ControlDesign* types = find(d, "KN3Com", 0);
        const ControlDesign* content = find(d, "KN3TxT", 9);
        // The content box starts exactly the list's 330 below the type list's top and at the same
        // left, so the list sits inside the content's cell.
        QCOMPARE(content->tag, QStringLiteral("MT-330"));
        QCOMPARE(content->maxLength, 80);
        QCOMPARE(types->height, 330);
        QCOMPARE(content->top, types->top + 330);
        QCOMPARE(content->left, types->left);
        // The application types stand on the page itself, in the size of the labels of their rows.
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(find(d, "KN3OPT", i)->container, QString());
            QCOMPARE(find(d, "KN3OPT", i)->fontSize, find(d, "Kn3LAB", 8 + 2 * i)->fontSize);
        }
        QCOMPARE(find(d, "Kn3LAB", 7)->caption, QStringLiteral("本类次  申  请型"));
        // Two characters wide, less than three: it wraps into 本次申请 / 类 型 read by columns.
        const ControlDesign* typeCaption = find(d, "Kn3LAB", 7);
        // At 20 twips per point the caption must hold two characters across but not three, e.g. at
        // 12 points a width from 480 up to 719.
        QVERIFY(typeCaption->width >= 2 * typeCaption->fontSize * 20);
        QVERIFY(typeCaption->width < 3 * typeCaption->fontSize * 20);
        QCOMPARE(find(d, "KN3TxT", 0)->has(FlagDate), true);
    }
};

// QTEST_APPLESS_MAIN runs the tests without creating an application object, which is enough
// because they only read design tables.
QTEST_APPLESS_MAIN(TestChangeDesign)
#include "tst_change_design.moc"
