// The value rules of the full check and the area grid rules.
#include "area/AreaGrid.h"
#include "submission/AreaGridRules.h"
#include "submission/FieldValueRules.h"

#include <QtTest>

using namespace Qt::Literals::StringLiterals;

using Rows = QVector<std::array<QString, 2>>;

// Each data row feeds `CheckFieldValue` or `CheckAreaGrid` and names the whole message expected
// back, with an empty string meaning the value passes. A row fails on any difference in wording,
// so the messages built here must match the checkers' text character for character.
class TestFieldValueRules : public QObject {
    Q_OBJECT

private slots:
    // The columns are the field's label, the typed value, the form code, and the expected message.
    // Most messages are the label in 【】 followed by one of the shared suffixes below. The row
    // names pair the form codes with application kinds.
    void fieldValue_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("formCode");
        QTest::addColumn<QString>("expected");
        // These four suffixes are shared by many rows, so a change in the checker's wording needs
        // changing only here.
        const QString date = u"应填写日期型数据"_s;
        const QString number = u"应填写数值型数据"_s;
        const QString licence = u"位数填写不正确（应该为13位或18位）"_s;
        const QString firstT = u"18位许可证号首位应该为T"_s;
        // Labels without a rule.
        QTest::newRow("no rule: address") << u"地址"_s << u"abc"_s << 1 << QString();
        QTest::newRow("no rule: project name") << u"项目名称"_s << QString() << 1 << QString();
        // The label `"邮编 "` has a trailing blank and draws no message even for `"x"`. This shows
        // that labels are matched exactly, not trimmed.
        QTest::newRow("labels compare exactly") << u"邮编 "_s << u"x"_s << 1 << QString();
        // Dates.
        QTest::newRow("date ok") << u"填表时间"_s << u"2024-01-31"_s << 1 << QString();
        // Slashes and the 年月日 form are read as dates. The value 2024/2/29 passes because 2024 is a
        // leap year, while 2023-2-29 on the next rows is refused.
        QTest::newRow("date with slashes") << u"申请有效期起"_s << u"2024/2/29"_s << 1 << QString();
        QTest::newRow("date in Chinese form") << u"有效期止"_s << u"2024年1月1日"_s << 7 << QString();
        QTest::newRow("no such day") << u"申请有效期止"_s << u"2023-2-29"_s << 1 << u"【申请有效期止】"_s + date;
        // These four rows bound the accepted dates from both sides. 1899-12-31 fails and 1900-1-1
        // passes; 4000-01-01 passes and 4000-01-02 fails. So both 1900-01-01 and 4000-01-01 are
        // inside the range.
        QTest::newRow("last day of 1899") << u"填表时间"_s << u"1899-12-31"_s << 1 << u"【填表时间】"_s + date;
        QTest::newRow("first day of 1900") << u"填表时间"_s << u"1900-1-1"_s << 1 << QString();
        QTest::newRow("first day of 4000") << u"填表时间"_s << u"4000-01-01"_s << 1 << QString();
        QTest::newRow("second day of 4000") << u"填表时间"_s << u"4000-01-02"_s << 1 << u"【填表时间】"_s + date;
        // An empty date is not skipped: it draws the same message as text that is not a date.
        QTest::newRow("empty date") << u"首次设立时间"_s << QString() << 21 << u"【首次设立时间】"_s + date;
        QTest::newRow("text date") << u"原有效期起"_s << u"abc"_s << 4 << u"【原有效期起】"_s + date;
        // Numbers and the zero rule.
        QTest::newRow("investment ok") << u"国家投资"_s << u"12.5"_s << 1 << QString();
        // For field numbers, surrounding blanks, comma grouping and an exponent are all accepted.
        // The area grid rows below refuse the last two.
        QTest::newRow("investment grouped") << u"企业投资"_s << u" 1,200 "_s << 1 << QString();
        QTest::newRow("investment with exponent") << u"外商投资"_s << u"1e3"_s << 1 << QString();
        QTest::newRow("investment with a unit") << u"个人投资"_s << u"12万"_s << 1 << u"【个人投资】"_s + number;
        // An empty or blank-only value draws the numeric message, so the numeric rules treat a
        // missing value as a fault.
        QTest::newRow("empty number") << u"总面积"_s << QString() << 1 << u"【总面积】"_s + number;
        QTest::newRow("blank number") << u"转让价格"_s << u"  "_s << 4 << u"【转让价格】"_s + number;
        // `第一勘查年度` equal to zero is refused only under form codes 1, 21 and 22, and `"0.00"`
        // counts as zero. Codes 23, 5, 3 and 4 let the zero pass, and `第二勘查年度` has no zero rule.
        QTest::newRow("first year 0 new") << u"第一勘查年度"_s << u"0"_s << 1 << u"【第一勘查年度】不能为0"_s;
        QTest::newRow("first year 0.00 change") << u"第一勘查年度"_s << u"0.00"_s << 21 << u"【第一勘查年度】不能为0"_s;
        QTest::newRow("first year 0 extension") << u"第一勘查年度"_s << u"0"_s << 22 << u"【第一勘查年度】不能为0"_s;
        QTest::newRow("first year 0 retention passes") << u"第一勘查年度"_s << u"0"_s << 23 << QString();
        QTest::newRow("first year 0 survey passes") << u"第一勘查年度"_s << u"0"_s << 5 << QString();
        QTest::newRow("first year 0 cancellation passes") << u"第一勘查年度"_s << u"0"_s << 3 << QString();
        QTest::newRow("first year 0 transfer passes") << u"第一勘查年度"_s << u"0"_s << 4 << QString();
        QTest::newRow("second year 0 passes") << u"第二勘查年度"_s << u"0"_s << 1 << QString();
        // `"0x"` gets the numeric message, not the zero message, so the numeric test runs before
        // the zero test.
        QTest::newRow("first year not numeric first") << u"第一勘查年度"_s << u"0x"_s << 1 << u"【第一勘查年度】"_s + number;
        QTest::newRow("count") << u"变更次数"_s << u"二"_s << 21 << u"【变更次数】"_s + number;
        QTest::newRow("fee") << u"使用费缴纳情况"_s << u"3"_s << 3 << QString();
        // Postcodes.
        QTest::newRow("postcode six digits") << u"邮编"_s << u"100083"_s << 1 << QString();
        // A postcode is tested as a number first and for length second. A letter gives the numeric
        // message; seven digits give the six-digit message.
        QTest::newRow("postcode with letter") << u"邮编"_s << u"10008a"_s << 1 << u"【邮编】"_s + number;
        QTest::newRow("postcode seven digits") << u"邮编"_s << u"1000830"_s << 1 << u"【邮编】位数填写不正确（应该为6位）"_s;
        // `"123.45"` is numeric and six long, so it passes. The length rule counts the value's
        // units, not its digits.
        QTest::newRow("postcode 123.45 is six bytes") << u"申请人邮编"_s << u"123.45"_s << 4 << QString();
        // `" 10008"` passes because the leading blank counts toward the six. The length is taken
        // from the value before any trimming.
        QTest::newRow("postcode with blanks counts bytes") << u"邮编"_s << u" 10008"_s << 1 << QString();
        // Qualification number.
        QTest::newRow("qualification 14 digits") << u"资格证号"_s << u"12345678901234"_s << 1 << QString();
        QTest::newRow("qualification 13 digits")
            << u"资格证号"_s << u"1234567890123"_s << 1 << u"【资格证号】位数填写不正确（应该为14位）"_s;
        QTest::newRow("qualification letters") << u"资格证号"_s << u"abcdefghijklmn"_s << 1 << u"【资格证号】"_s + number;
        // Licence numbers.
        QTest::newRow("licence 13 of anything") << u"许可证号"_s << u"ab-#!xyz12345"_s << 3 << QString();
        // An 18-long number must begin with an uppercase `T`. A lowercase `t` or a digit gets the
        // first-letter message.
        QTest::newRow("licence 18 with T") << u"许可证号"_s << u"T12345678901234567"_s << 3 << QString();
        QTest::newRow("licence 18 with t") << u"许可证号"_s << u"t12345678901234567"_s << 3 << u"【许可证号】"_s + firstT;
        QTest::newRow("licence 18 with digit") << u"首次设立许可证号"_s << u"112345678901234567"_s << 21
                                               << u"【首次设立许可证号】"_s + firstT;
        QTest::newRow("licence 15") << u"许可证号"_s << u"123456789012345"_s << 3 << u"【许可证号】"_s + licence;
        // Chinese characters count two each here. Nine give 18 and reach the first-letter rule;
        // seven give 14 and get the length message.
        QTest::newRow("licence nine Chinese characters") << u"许可证号"_s << u"一二三四五六七八九"_s << 3 << u"【许可证号】"_s + firstT;
        QTest::newRow("licence seven Chinese characters") << u"许可证号"_s << u"一二三四五六七"_s << 3 << u"【许可证号】"_s + licence;
        // An empty licence number is held to the length rule like any other wrong length.
        QTest::newRow("licence empty") << u"许可证号"_s << QString() << 3 << u"【许可证号】"_s + licence;
        // Former licence numbers.
        QTest::newRow("merged right with 、") << u"原许可证号"_s << u"1234567890123、1234567890123"_s << 21 << QString();
        QTest::newRow("merged right with comma")
            << u"原许可证号"_s << u"1234567890123,1234567890123"_s << 4
            << u"【原许可证号】合并矿权,多个许可证号中间用'、'分割"_s;
        // A 20-long former number that contains no separator is judged as a single licence number,
        // so it gets the length message.
        QTest::newRow("former licence of 20 bytes") << u"原许可证号"_s << u"12345678901234567890"_s << 21 << u"【原许可证号】"_s + licence;
        QTest::newRow("former licence of 13") << u"原许可证号"_s << u"1234567890123"_s << 21 << QString();
        QTest::newRow("former licence of 18 without T")
            << u"原许可证号"_s << u"123456789012345678"_s << 21 << u"【原许可证号】"_s + firstT;
    }
    void fieldValue()
    {
        QFETCH(QString, label);
        QFETCH(QString, value);
        QFETCH(int, formCode);
        QFETCH(QString, expected);
        QCOMPARE(CheckFieldValue(label, value, formCode), expected);
    }

    // Each row is a longitude/latitude pair. A row of 0,0 or -1,0 closes a region, and a closed
    // region needs at least three corners. Row numbers in the messages start at 1.
    void areaGrid_data()
    {
        QTest::addColumn<Rows>("rows");
        QTest::addColumn<QString>("expected");
        const Rows triangle = {{u"116.3"_s, u"40.1"_s}, {u"116.4"_s, u"40.1"_s}, {u"116.4"_s, u"40.0"_s}};
        // A grid with no rows at all is refused as having no valid region.
        QTest::newRow("no data rows") << Rows{} << u"【区域坐标】数据中无有效区域"_s;
        QTest::newRow("three corners and a marker") << triangle + Rows{{u"0"_s, u"0"_s}} << QString();
        // Too few corners is reported at the closing marker's row. Here that is row 3, after two
        // corners.
        QTest::newRow("two corners")
            << Rows{{u"116.3"_s, u"40.1"_s}, {u"116.4"_s, u"40.1"_s}, {u"0"_s, u"0"_s}} << u"【区域坐标】第3行以上区域拐点个数小于3"_s;
        // A second marker right after the first closes a region with no corners. It is reported at
        // its own row, 5.
        QTest::newRow("two markers in a row")
            << triangle + Rows{{u"0"_s, u"0"_s}, {u"-1"_s, u"0"_s}} << u"【区域坐标】第5行以上区域拐点个数小于3"_s;
        // The marker `" -1 "` is accepted with its blanks, so this check trims before comparing.
        // The quick input check does not.
        QTest::newRow("marker with blanks") << triangle + Rows{{u" -1 "_s, u"0"_s}} << QString();
        // A longitude of 0 closes a region here even with latitude 5.
        QTest::newRow("0/5 closes a region here") << triangle + Rows{{u"0"_s, u"5"_s}} << QString();
        // With longitude 0, the latitude must still be numeric. An empty one draws the message
        // naming both coordinate columns.
        QTest::newRow("0 over an empty latitude")
            << triangle + Rows{{u"0"_s, u""_s}} << u"【区域坐标】第4行<经纬度坐标>列中必须填写数值"_s;
        // A blank longitude, or a latitude spelled with a letter O, draws the generic `<坐标>`
        // message for that row.
        QTest::newRow("longitude of one blank")
            << Rows{{u" "_s, u"40"_s}, {u"0"_s, u"0"_s}} << u"【区域坐标】第1行<坐标>列必须输入数据值"_s;
        QTest::newRow("latitude not a number")
            << Rows{{u"116"_s, u"4O"_s}, {u"0"_s, u"0"_s}} << u"【区域坐标】第1行<坐标>列必须输入数据值"_s;
        // Longitudes of 70 and 140 and a latitude of 55 pass. Together with the rows below, the
        // accepted ranges are longitude 70 to 140 inclusive and latitude above 0 up to 55.
        QTest::newRow("longitude 70 and 140 pass")
            << Rows{{u"70"_s, u"40"_s}, {u"140"_s, u"40"_s}, {u"100"_s, u"55"_s}, {u"0"_s, u"0"_s}} << QString();
        QTest::newRow("longitude 69.9999")
            << Rows{{u"69.9999"_s, u"40"_s}, {u"0"_s, u"0"_s}} << u"【区域坐标】第1行<经度坐标>列数据超范围"_s;
        QTest::newRow("longitude 140.0001")
            << Rows{{u"116"_s, u"40"_s}, {u"140.0001"_s, u"40"_s}} << u"【区域坐标】第2行<经度坐标>列数据超范围"_s;
        QTest::newRow("latitude 0") << Rows{{u"116"_s, u"0"_s}} << u"【区域坐标】第1行<纬度坐标>列数据超范围"_s;
        QTest::newRow("latitude negative") << Rows{{u"116"_s, u"-3"_s}} << u"【区域坐标】第1行<纬度坐标>列数据超范围"_s;
        QTest::newRow("latitude 55.0001") << Rows{{u"116"_s, u"55.0001"_s}} << u"【区域坐标】第1行<纬度坐标>列数据超范围"_s;
        // When both values are out of range, only the longitude fault is reported.
        QTest::newRow("longitude fault before latitude fault")
            << Rows{{u"150"_s, u"60"_s}} << u"【区域坐标】第1行<经度坐标>列数据超范围"_s;
        // 40.9999 passes, so the digits after the point are not read as minutes and held below 60.
        QTest::newRow("minute digits not checked")
            << Rows{{u"116.3"_s, u"40.9999"_s}, {u"116.4"_s, u"40.1"_s}, {u"116.4"_s, u"40.0"_s}, {u"0"_s, u"0"_s}} << QString();
        // A coordinate is a plain decimal number: an exponent or digit grouping is refused like any
        // other text, whatever value it would stand for.
        QTest::newRow("exponent beyond the range")
            << triangle + Rows{{u"116.3e30"_s, u"40"_s}, {u"0"_s, u"0"_s}} << u"【区域坐标】第4行<坐标>列必须输入数据值"_s;
        QTest::newRow("exponent standing for 116.30")
            << Rows{{u"1163e-1"_s, u"40.15"_s}} << u"【区域坐标】第1行<坐标>列必须输入数据值"_s;
        QTest::newRow("digit grouping") << Rows{{u"116"_s, u"4,0"_s}} << u"【区域坐标】第1行<坐标>列必须输入数据值"_s;
        // Corners after the last marker form a region that is never closed, and this draws the
        // missing end-marker message.
        QTest::newRow("corners after the last marker")
            << triangle + Rows{{u"0"_s, u"0"_s}} + triangle << u"【区域坐标】最后一个区域没有结束标记"_s;
        // The row number counts marker rows as well. Latitude 99 sits on row 6 of the whole grid,
        // although it is only the second row of its region.
        QTest::newRow("row number counts marker rows")
            << triangle + Rows{{u"0"_s, u"0"_s}, {u"116"_s, u"40"_s}, {u"116"_s, u"99"_s}}
            << u"【区域坐标】第6行<纬度坐标>列数据超范围"_s;
    }
    // A fresh `AreaGrid` is filled with the row's data and handed straight to `CheckAreaGrid`. No
    // form is involved.
    void areaGrid()
    {
        QFETCH(Rows, rows);
        QFETCH(QString, expected);
        AreaGrid grid;
        grid.setDataRows(rows);
        QCOMPARE(CheckAreaGrid(grid), expected);
    }
};

QTEST_GUILESS_MAIN(TestFieldValueRules)
#include "tst_fieldvaluerules.moc"
