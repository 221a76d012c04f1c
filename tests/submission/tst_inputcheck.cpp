// The quick input check: the first fault of the form in one message box.
#include "SubmissionTestSupport.h"

#include "submission/InputCheck.h"

#include <QtTest>

using namespace Qt::Literals::StringLiterals;

using Rows = QVector<std::array<QString, 2>>;
using Values = QList<QPair<QString, QString>>;  // label, text

// `CheckCurrentInput` returns true only when the form passes. On a fault it shows exactly one
// message box for the first fault found, so the rows also fix the order in which fields are
// checked.
class TestInputCheck : public QObject {
    Q_OBJECT

private slots:
    // Each row gives a kind, grid rows, and label/text pairs to type into the form. Labels not
    // listed stay empty.
    void firstFault_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<Rows>("grid");
        QTest::addColumn<Values>("values");
        QTest::addColumn<QString>("message");  // "" when the form passes
        const Rows region = {{u"116.3"_s, u"40.1"_s}, {u"116.4"_s, u"40.1"_s}, {u"116.4"_s, u"40.0"_s}, {u"0"_s, u"0"_s}};
        const Values date = {{u"填表时间"_s, u"2024-1-1"_s}};
        // These two grid messages are shared by every kind that has a grid. Their wording differs
        // from the full check's area messages.
        const QString gridEnd = u"坐标输入有误，坐标应以【0,0】或【-1,0】结尾。"_s;
        const QString noCorners = u"坐标输入有误,坐标区域必须填写拐点坐标。"_s;

        QTest::newRow("new: complete") << 1 << region << date << QString();
        // An empty grid passes the quick check, unlike `CheckAreaGrid`, which refuses it.
        QTest::newRow("new: empty grid passes") << 1 << Rows{} << date << QString();
        // For kind 1 an empty fill date is refused. For kinds 2 and 7 it passes (see the change
        // and cancellation rows).
        QTest::newRow("new: empty fill date") << 1 << region << Values{} << u"填表时间不能为空..."_s;
        QTest::newRow("new: fill date not a date")
            << 1 << region << Values{{u"填表时间"_s, u"2024-13-1"_s}} << u"填表时间应填写日期型数据..."_s;
        QTest::newRow("new: last row a corner") << 1 << region.mid(0, 3) << date << gridEnd;
        // Here a marker must be exactly `"0"`/`"0"`. A leading blank or a latitude of `"0.0"`
        // makes the row an ordinary corner, so the grid seems to end without a marker.
        QTest::newRow("new: marker with a blank is no marker")
            << 1 << region.mid(0, 3) + Rows{{u" 0"_s, u"0"_s}} << date << gridEnd;
        QTest::newRow("new: marker 0.0 latitude is no marker")
            << 1 << region.mid(0, 3) + Rows{{u"0"_s, u"0.0"_s}} << date << gridEnd;
        // A marker in the first row, or a marker right after another, means a region with no
        // corners.
        QTest::newRow("new: first row a marker") << 1 << Rows{{u"0"_s, u"0"_s}} << date << noCorners;
        QTest::newRow("new: two markers") << 1 << region + Rows{{u"-1"_s, u"0"_s}} << date << noCorners;
        // A single corner followed by a marker passes here, although the full check asks for three
        // corners.
        QTest::newRow("new: one corner passes") << 1 << Rows{{u"116"_s, u"40"_s}, {u"0"_s, u"0"_s}} << date << QString();
        // With both an unfinished grid and an empty fill date, the grid message is shown. The grid
        // is checked first.
        QTest::newRow("new: grid fault before field fault") << 1 << region.mid(0, 3) << Values{} << gridEnd;
        // Both fields are wrong, but the date field is reported, so `申请有效期起` is checked before
        // `国家投资`.
        QTest::newRow("new: date before number")
            << 1 << region << date + Values{{u"申请有效期起"_s, u"x"_s}, {u"国家投资"_s, u"y"_s}} << u"申请有效期起应填写日期型数据..."_s;
        QTest::newRow("new: blank number") << 1 << region << date + Values{{u"国家投资"_s, u" "_s}} << u"国家投资应填写数值型数据..."_s;
        QTest::newRow("new: region code not a number")
            << 1 << region << date + Values{{u"所在行政区"_s, u"11010x"_s}} << u"所在行政区应填写数值型数据..."_s;
        // A one-digit postcode passes. This check tests that the value is numeric, not its length.
        QTest::newRow("new: postcode length not looked at")
            << 1 << region << date + Values{{u"邮编"_s, u"1"_s}} << QString();
        QTest::newRow("new: check date")
            << 1 << region << date + Values{{u"重叠核查完成时间"_s, u"昨天"_s}} << u"重叠核查完成时间应填写日期型数据..."_s;
        // Both fields are wrong and `总面积` is reported, so it is checked before `所在行政区`.
        QTest::newRow("new: total area before region code")
            << 1 << region << date + Values{{u"所在行政区"_s, u"x"_s}, {u"总面积"_s, u"y"_s}} << u"总面积应填写数值型数据..."_s;

        QTest::newRow("change: empty fill date passes") << 2 << region << Values{} << QString();
        QTest::newRow("change: first set-up date")
            << 2 << region << Values{{u"首次设立时间"_s, u"x"_s}} << u"首次设立时间应填写日期型数据..."_s;
        QTest::newRow("extension: count") << 3 << region << Values{{u"延续次数"_s, u"二"_s}} << u"延续次数应填写数值型数据..."_s;
        // For the retention kind, `保留次数` is reported before `重叠核查完成时间`.
        QTest::newRow("retention: check date after counts")
            << 4 << Rows{} << Values{{u"重叠核查完成时间"_s, u"x"_s}, {u"保留次数"_s, u"y"_s}} << u"保留次数应填写数值型数据..."_s;
        QTest::newRow("retention: grid") << 4 << Rows{{u"0"_s, u"0"_s}} << Values{} << noCorners;

        QTest::newRow("survey: grid") << 5 << region.mid(0, 1) << Values{} << gridEnd;
        QTest::newRow("survey: area") << 5 << region << Values{{u"调查面积"_s, u"x"_s}} << u"调查面积应填写数值型数据..."_s;
        // For the survey kind, the fill date is checked before `调查面积`.
        QTest::newRow("survey: fill date first")
            << 5 << region << Values{{u"调查面积"_s, u"x"_s}, {u"填表时间"_s, u"y"_s}} << u"填表时间应填写日期型数据..."_s;
        QTest::newRow("survey: postcode") << 5 << Rows{} << Values{{u"邮编"_s, u"x"_s}} << u"邮编应填写数值型数据..."_s;

        QTest::newRow("transfer: empty passes") << 6 << Rows{} << Values{} << QString();
        QTest::newRow("transfer: transferee postcode")
            << 6 << Rows{} << Values{{u"受让人邮编"_s, u"x"_s}} << u"受让人邮编应填写数值型数据..."_s;
        // For the transfer kind, `实缴价款` is reported although `初审日期` is also wrong, so the
        // first-trial date comes later in the order.
        QTest::newRow("transfer: first-trial date last")
            << 6 << Rows{} << Values{{u"初审日期"_s, u"x"_s}, {u"实缴价款"_s, u"y"_s}} << u"实缴价款应填写数值型数据..."_s;
        QTest::newRow("transfer: first-trial date") << 6 << Rows{} << Values{{u"初审日期"_s, u"x"_s}} << u"初审日期应填写日期型数据..."_s;

        QTest::newRow("cancellation: validity") << 7 << Rows{} << Values{{u"有效期止"_s, u"x"_s}} << u"有效期止应填写日期型数据..."_s;
        QTest::newRow("cancellation: fee") << 7 << Rows{} << Values{{u"使用费缴纳情况"_s, u"x"_s}} << u"使用费缴纳情况应填写数值型数据..."_s;
        QTest::newRow("cancellation: empty fill date passes") << 7 << Rows{} << Values{} << QString();
    }
    // The box style depends on the message. Messages starting with `坐标` are grid messages, shown
    // with the caption 提示 and an information icon; all others use 错误 with an exclamation icon.
    // Every box has only an Ok button.
    void firstFault()
    {
        QFETCH(int, kind);
        QFETCH(Rows, grid);
        QFETCH(Values, values);
        QFETCH(QString, message);
        FormModel m(fixtures::designForKind(kind));
        // Forms without an area grid return null here, so their rows leave the grid column empty
        // and it is skipped.
        if (m.grid())
            m.grid()->setDataRows(grid);
        for (const auto& [label, text] : values)
            m.setText(m.slotByLabel(label), text);
        AppState state;
        // Only `CurrentKind` is set in the state, which is all this check needs in these rows.
        state.CurrentKind = kind;
        testing::ScriptedPrompter prompter;
        QCOMPARE(CheckCurrentInput(state, m, prompter), message.isEmpty());
        if (message.isEmpty()) {
            QVERIFY(prompter.asked.isEmpty());
            return;
        }
        QCOMPARE(prompter.asked.size(), 1);
        QCOMPARE(prompter.asked[0].text, message);
        QCOMPARE(prompter.asked[0].buttons, core::MsgButtons::Ok);
        const bool gridMessage = message.startsWith(u"坐标"_s);
        QCOMPARE(prompter.asked[0].caption, gridMessage ? u"提示"_s : u"错误"_s);
        QCOMPARE(prompter.asked[0].icon, gridMessage ? core::MsgIcon::Information : core::MsgIcon::Exclamation);
    }

    // With no current kind set, the check returns false without showing any message.
    void noCurrentKind()
    {
        FormModel m(fixtures::newTabDesign());
        AppState state;
        testing::ScriptedPrompter prompter;
        QVERIFY(!CheckCurrentInput(state, m, prompter));
        QVERIFY(prompter.asked.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestInputCheck)
#include "tst_inputcheck.moc"
