// Blank-only trim, the leading number, the numeric test and halves-to-even rounding.
#include "core/LeadingNumber.h"
#include "core/NumericTest.h"
#include "core/Rounding.h"
#include "core/Trim.h"

#include <cmath>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;

class TestNumbers : public QObject {
    Q_OBJECT

private slots:
    // Only the space character counts as a blank: tab, CR, LF and the ideographic space are all
    // kept.
    void trim_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("both");
        QTest::addColumn<QString>("left");
        QTest::addColumn<QString>("right");
        QTest::newRow("blanks") << u"  a b  "_s << u"a b"_s << u"a b  "_s << u"  a b"_s;
        QTest::newRow("tab stays") << u"\ta\t"_s << u"\ta\t"_s << u"\ta\t"_s << u"\ta\t"_s;
        // The left trim removes the leading space, and the right trim stops at the LF, so " a\r\n"
        // keeps its line end.
        QTest::newRow("crlf stays") << u" a\r\n"_s << u"a\r\n"_s << u"a\r\n"_s << u" a\r\n"_s;
        QTest::newRow("ideographic space stays") << u"　a　"_s << u"　a　"_s << u"　a　"_s << u"　a　"_s;
        QTest::newRow("blanks only") << u"   "_s << QString() << QString() << QString();
        QTest::newRow("empty") << QString() << QString() << QString() << QString();
    }
    void trim()
    {
        QFETCH(QString, text);
        QFETCH(QString, both);
        QFETCH(QString, left);
        QFETCH(QString, right);
        QCOMPARE(core::trimBlanks(text), both);
        QCOMPARE(core::trimLeftBlanks(text), left);
        QCOMPARE(core::trimRightBlanks(text), right);
    }

    // leadingNumber reads a number from the start of the text and ignores what follows, giving 0
    // when no digit comes first.
    void leadingNumber_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("value");
        QTest::newRow("integer") << u"12"_s << 12.0;
        QTest::newRow("trailing text") << u"12abc"_s << 12.0;
        // Blanks, tabs and LF between characters are skipped, so " 1 2 . 5" reads as 12.5, but a
        // CR ends the number.
        QTest::newRow("blanks inside skipped") << u" 1 2 . 5"_s << 12.5;
        QTest::newRow("tab and lf skipped") << u"\t1\n2"_s << 12.0;
        QTest::newRow("cr stops") << u"1\r2"_s << 1.0;
        QTest::newRow("negative fraction") << u"-.5"_s << -0.5;
        QTest::newRow("sign then blank") << u"- 3"_s << -3.0;
        QTest::newRow("plus") << u"+7"_s << 7.0;
        // A second sign ends the scan before any digit, giving 0.
        QTest::newRow("double sign") << u"--1"_s << 0.0;
        QTest::newRow("second point stops") << u"1.2.3"_s << 1.2;
        QTest::newRow("comma stops") << u"1,000"_s << 1.0;
        QTest::newRow("exponent") << u"1e3"_s << 1000.0;
        // D is accepted as an exponent marker like E, so "1.5D2" gives 150.
        QTest::newRow("d exponent") << u"1.5D2"_s << 150.0;
        QTest::newRow("negative exponent") << u"25E-1"_s << 2.5;
        QTest::newRow("plus exponent") << u"1e+3"_s << 1000.0;
        // An exponent marker with no digits after it is dropped and the number before it is kept.
        QTest::newRow("exponent without digits") << u"1e"_s << 1.0;
        QTest::newRow("exponent sign only") << u"1e+"_s << 1.0;
        QTest::newRow("point alone") << u"."_s << 0.0;
        QTest::newRow("empty") << QString() << 0.0;
        QTest::newRow("text") << u"abc"_s << 0.0;
        QTest::newRow("coordinate") << u"110.3015"_s << 110.3015;
        QTest::newRow("full-width digits are not digits") << u"１２"_s << 0.0;
        QTest::newRow("comma decimal is not a point") << u"1,5"_s << 1.0;
    }
    void leadingNumber()
    {
        QFETCH(QString, text);
        QFETCH(double, value);
        QCOMPARE(core::leadingNumber(text), value);
    }

    // isNumeric needs the whole text, blanks aside, to be one number, and numericValue gives 0
    // when it is not.
    void numeric_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("numeric");
        QTest::addColumn<double>("value");
        QTest::newRow("integer") << u"12"_s << true << 12.0;
        QTest::newRow("blanks around") << u"  12.5  "_s << true << 12.5;
        // Grouping commas are accepted between integer digits here, though leadingNumber stops at
        // the first comma, but a comma after the point or at the end makes the text not numeric.
        QTest::newRow("grouping commas") << u"1,234,567"_s << true << 1234567.0;
        QTest::newRow("negative fraction") << u"-.5"_s << true << -0.5;
        QTest::newRow("plus") << u"+3"_s << true << 3.0;
        QTest::newRow("exponent") << u"1E3"_s << true << 1000.0;
        QTest::newRow("trailing point") << u"5."_s << true << 5.0;
        QTest::newRow("empty") << QString() << false << 0.0;
        QTest::newRow("blanks only") << u"   "_s << false << 0.0;
        QTest::newRow("letters after") << u"12a"_s << false << 0.0;
        QTest::newRow("two points") << u"1.2.3"_s << false << 0.0;
        QTest::newRow("point only") << u"."_s << false << 0.0;
        QTest::newRow("sign only") << u"-"_s << false << 0.0;
        QTest::newRow("exponent without digits") << u"1e"_s << false << 0.0;
        QTest::newRow("comma after point") << u"1.2,3"_s << false << 0.0;
        QTest::newRow("comma at end") << u"12,"_s << false << 0.0;
        QTest::newRow("blank inside") << u"1 2"_s << false << 0.0;
        QTest::newRow("full-width digits") << u"１２"_s << false << 0.0;
        // A value beyond the double range is rejected with value 0, while one too small for a
        // double is accepted and gives 0.
        QTest::newRow("beyond a double") << u"1e400"_s << false << 0.0;
        QTest::newRow("largest exponent in range") << u"1e300"_s << true << 1e300;
        QTest::newRow("too small for a double") << u"1e-400"_s << true << 0.0;
    }
    void numeric()
    {
        QFETCH(QString, text);
        QFETCH(bool, numeric);
        QFETCH(double, value);
        QCOMPARE(core::isNumeric(text), numeric);
        QCOMPARE(core::numericValue(text), value);
    }

    // Ties go to the even neighbour: 0.5 to 0, 2.5 to 2, 3.5 to 4, -2.5 to -2; other values round
    // to the nearest integer.
    void rounding_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("rounded");
        QTest::newRow("0.5") << 0.5 << 0.0;
        QTest::newRow("1.5") << 1.5 << 2.0;
        QTest::newRow("2.5") << 2.5 << 2.0;
        QTest::newRow("3.5") << 3.5 << 4.0;
        QTest::newRow("-1.5") << -1.5 << -2.0;
        QTest::newRow("-2.5") << -2.5 << -2.0;
        QTest::newRow("2.4999") << 2.4999 << 2.0;
        QTest::newRow("2.5001") << 2.5001 << 3.0;
        // 8000 / 80 + 1 is 101 exactly, so it stays 101.
        QTest::newRow("large") << 8000.0 / 80 + 1 << 101.0;
    }
    void rounding()
    {
        QFETCH(double, value);
        QFETCH(double, rounded);
        QCOMPARE(core::roundHalfEven(value), rounded);
        // The integer form must equal the rounded double converted to long long.
        QCOMPARE(core::roundHalfEvenToInt(value), static_cast<long long>(rounded));
    }
};

QTEST_GUILESS_MAIN(TestNumbers)
#include "tst_numbers.moc"
