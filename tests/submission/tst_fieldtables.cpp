// The exchange field tables: lookups in both directions, per kind.
#include "submission/FieldTables.h"

#include <QSet>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;

// All slots share one AppState whose tables initTestCase fills once. Each lookup slot only
// switches CurrentKind before calling.
class TestFieldTables : public QObject {
    Q_OBJECT

private:
    AppState state;

private slots:
    void initTestCase() { InitFieldTables(state); }

    void labelToCode_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("element");
        // The same label can map to different elements per kind. 工作人员配备 gives NA_WORKPERSON_EQUIP
        // for kind 1 but NA_WORK_PERSON_EQUIP for kind 5, so a lookup must use only the current
        // kind's table.
        QTest::newRow("new: coordinate system") << 1 << u"坐标系统"_s << u"IN_COORDINATE_SYSTEM"_s;
        QTest::newRow("new: first row") << 1 << u"业务名称"_s << u"APP_NAME"_s;
        QTest::newRow("new: last row") << 1 << u"重叠核查完成时间"_s << u"DT_OVERLAP_DATE"_s;
        QTest::newRow("extension: continue times") << 3 << u"延续次数"_s << u"QT_CONTINUE_TIMES"_s;
        QTest::newRow("retention: application type") << 4 << u"申请类型"_s << u"IN_APP_TYPE"_s;
        QTest::newRow("change: last row") << 2 << u"重叠核查完成时间"_s << u"DT_OVERLAP_DATE"_s;
        QTest::newRow("geo survey: equipment spelling") << 5 << u"工作人员配备"_s << u"NA_WORK_PERSON_EQUIP"_s;
        QTest::newRow("new: equipment spelling") << 1 << u"工作人员配备"_s << u"NA_WORKPERSON_EQUIP"_s;
        QTest::newRow("transfer: applicant phone") << 6 << u"申请人电话"_s << u"NA_TEL"_s;
        QTest::newRow("transfer: last row") << 6 << u"主管部门意见"_s << u"NA_GOVER_NOTION"_s;
        QTest::newRow("cancel: remark") << 7 << u"备注"_s << u"NA_LOGOUT_APPENDIX"_s;
        QTest::newRow("cancel: last row") << 7 << u"附件"_s << u"NA_LOGOUT_ACCESSORIES"_s;
        for (int k = 1; k <= 7; ++k) {
            // 所在行政区 has no element in any of the seven kinds. An empty label must find nothing
            // even though unused table rows hold empty labels.
            QTest::addRow("region code kind %d", k) << k << u"所在行政区"_s << QString();
            QTest::addRow("empty label kind %d", k) << k << QString() << QString();
        }
        QTest::newRow("basic blocks not carried") << 2 << u"基本区块数"_s << QString();
        // Labels are compared exactly, with no trimming of blanks.
        QTest::newRow("trailing blank does not match") << 1 << u"坐标系统 "_s << QString();
        // Kinds outside 1 to 7, including 0, return an empty string instead of reading any table.
        QTest::newRow("no current kind") << 0 << u"业务名称"_s << QString();
        QTest::newRow("kind out of range") << 8 << u"业务名称"_s << QString();
    }
    void labelToCode()
    {
        QFETCH(int, kind);
        QFETCH(QString, label);
        QFETCH(QString, element);
        state.CurrentKind = kind;
        QCOMPARE(LabelToFieldCode(state, label), element);
    }

    void codeToLabel_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("element");
        QTest::addColumn<QString>("label");
        QTest::newRow("new: area") << 1 << u"NA_AREA_COORDINATE"_s << u"区域范围"_s;
        for (int k = 1; k <= 4; ++k)
            QTest::addRow("total area kind %d", k) << k << u"QT_TOTAL_AREA"_s << u"总面积"_s;
        QTest::newRow("total area transfer") << 6 << u"QT_TOTAL_AREA"_s << u"勘查面积"_s;
        QTest::newRow("total area geo survey") << 5 << u"QT_TOTAL_AREA"_s << QString();
        QTest::newRow("total area cancel") << 7 << u"QT_TOTAL_AREA"_s << QString();
        QTest::newRow("transfer: document code") << 6 << u"NA_DOCUMENT_CODE"_s << u"文号"_s;
        // An element spelled as in another kind's table finds nothing here, and element names are
        // matched case-sensitively.
        QTest::newRow("other kind's spelling") << 1 << u"NA_WORK_PERSON_EQUIP"_s << QString();
        QTest::newRow("case matters") << 1 << u"na_area_coordinate"_s << QString();
        QTest::newRow("geo survey: licence id row 42") << 5 << u"ID_LICENCEID"_s << u"许可证号"_s;
        QTest::newRow("empty element") << 6 << QString() << QString();
        QTest::newRow("no current kind") << 0 << u"APP_NAME"_s << QString();
        QTest::newRow("negative kind") << -1 << u"APP_NAME"_s << QString();
    }
    void codeToLabel()
    {
        QFETCH(int, kind);
        QFETCH(QString, element);
        QFETCH(QString, label);
        state.CurrentKind = kind;
        QCOMPARE(FieldCodeToLabel(state, element), label);
    }

    // Row counts, no duplicates within a kind, and the change family sharing one table.
    void tableShape_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("filled");
        // filled is the number of leading rows in use. All rows after it, up to FieldTableRows,
        // must have both fields empty.
        QTest::newRow("new") << 1 << 56;
        QTest::newRow("change") << 2 << 71;
        QTest::newRow("extension") << 3 << 71;
        QTest::newRow("retention") << 4 << 71;
        QTest::newRow("geo survey") << 5 << 44;
        QTest::newRow("transfer") << 6 << 64;
        QTest::newRow("cancel") << 7 << 21;
    }
    void tableShape()
    {
        QFETCH(int, kind);
        QFETCH(int, filled);
        // FieldTable is indexed directly by the kind number, and index 0 is not checked.
        const FieldTableOfKind& t = state.FieldTable[kind];
        QSet<QString> elements, labels;
        for (int r = 0; r < FieldTableRows; ++r) {
            if (r < filled) {
                QVERIFY2(!t[r].element.isEmpty() && !t[r].label.isEmpty(), qPrintable(QString::number(r)));
                // Within the filled rows every element and every label appears once, so each
                // lookup in either direction has at most one answer.
                QVERIFY2(!elements.contains(t[r].element), qPrintable(t[r].element));
                QVERIFY2(!labels.contains(t[r].label), qPrintable(t[r].label));
                elements.insert(t[r].element);
                labels.insert(t[r].label);
            } else {
                QVERIFY(t[r].element.isEmpty() && t[r].label.isEmpty());
            }
        }
        // In every kind the first three rows hold the same three elements, in this order.
        QCOMPARE(t[0].element, u"APP_NAME"_s);
        QCOMPARE(t[1].element, u"APP_CATEGORY"_s);
        QCOMPARE(t[2].element, u"APP_TYPE"_s);
        // Extension and retention must equal the change table row for row, across filled and empty
        // rows alike.
        if (kind == 3 || kind == 4)
            for (int r = 0; r < FieldTableRows; ++r) {
                QCOMPARE(t[r].element, state.FieldTable[2][r].element);
                QCOMPARE(t[r].label, state.FieldTable[2][r].label);
            }
    }

    // Initialising twice leaves the same tables (no rows appended after the first fill).
    void initIsRepeatable()
    {
        AppState again;
        InitFieldTables(again);
        InitFieldTables(again);
        // Only labels are compared, over every row of kinds 1 to 7, against the shared state that
        // was filled once.
        for (int k = 1; k <= 7; ++k)
            for (int r = 0; r < FieldTableRows; ++r)
                QCOMPARE(again.FieldTable[k][r].label, state.FieldTable[k][r].label);
    }
};

QTEST_GUILESS_MAIN(TestFieldTables)
#include "tst_fieldtables.moc"
