// The date test with its fixed list of forms.
#include "core/DateText.h"

#include <QtTest>

using namespace Qt::Literals::StringLiterals;

class TestDateText : public QObject {
    Q_OBJECT

private slots:
    // Each text is paired with the date it must parse to, and an invalid QDate means the text is
    // rejected.
    void parse_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDate>("date");
        QTest::newRow("dashes") << u"2009-7-1"_s << QDate(2009, 7, 1);
        QTest::newRow("slashes, two digits") << u"2009/07/01"_s << QDate(2009, 7, 1);
        QTest::newRow("dots") << u"2009.12.31"_s << QDate(2009, 12, 31);
        QTest::newRow("chinese") << u"2009年7月1日"_s << QDate(2009, 7, 1);
        // Spaces around the date are accepted, but the tab row below is rejected, so only blanks
        // are stripped.
        QTest::newRow("blanks around") << u"  2009-7-1 "_s << QDate(2009, 7, 1);
        QTest::newRow("leap day") << u"2008-2-29"_s << QDate(2008, 2, 29);
        // 2009 is no leap year, so 29 February is rejected, not moved to 1 March.
        QTest::newRow("no leap day") << u"2009-2-29"_s << QDate();
        QTest::newRow("month 13") << u"2009-13-1"_s << QDate();
        QTest::newRow("day 0") << u"2009-1-0"_s << QDate();
        // The year must have four digits.
        QTest::newRow("two-digit year") << u"09-7-1"_s << QDate();
        QTest::newRow("mixed separators") << u"2009-7/1"_s << QDate();
        QTest::newRow("trailing text") << u"2009-7-1x"_s << QDate();
        QTest::newRow("time part") << u"2009-7-1 12:00"_s << QDate();
        QTest::newRow("full-width digits") << u"２００９-7-1"_s << QDate();
        QTest::newRow("tab around") << u"\t2009-7-1"_s << QDate();
        QTest::newRow("empty") << QString() << QDate();
        QTest::newRow("text") << u"明天"_s << QDate();
        QTest::newRow("chinese without 日") << u"2009年7月1"_s << QDate();
    }
    void parse()
    {
        QFETCH(QString, text);
        QFETCH(QDate, date);
        // isDateText must be true exactly when parseDateText gives a valid date, so one list
        // checks both.
        QCOMPARE(core::parseDateText(text), date);
        QCOMPARE(core::isDateText(text), date.isValid());
    }
};

QTEST_GUILESS_MAIN(TestDateText)
#include "tst_datetext.moc"
