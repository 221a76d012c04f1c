// Line splitting at CR LF and lone CR (never at a lone LF), and the CR LF writer.
#include "core/TextLines.h"

#include <QtTest>

using namespace Qt::Literals::StringLiterals;

class TestTextLines : public QObject {
    Q_OBJECT

private slots:
    void split_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("crlf") << u"a\r\nb"_s << QStringList{u"a"_s, u"b"_s};
        QTest::newRow("lone cr") << u"a\rb"_s << QStringList{u"a"_s, u"b"_s};
        QTest::newRow("lone lf stays inside") << u"a\nb"_s << QStringList{u"a\nb"_s};
        // A lone LF stays inside the line, so only the CR after it breaks: "a\n" then "b".
        QTest::newRow("lf cr is lf then a break") << u"a\n\rb"_s << QStringList{u"a\n"_s, u"b"_s};
        // A trailing terminator closes the last line instead of opening an empty one.
        QTest::newRow("final terminator gives no empty line") << u"a\r\n"_s << QStringList{u"a"_s};
        QTest::newRow("empty line kept") << u"a\r\n\r\nb"_s << QStringList{u"a"_s, QString(), u"b"_s};
        // In "a\r\r\nb" the first CR ends "a" alone, then CR LF ends an empty line.
        QTest::newRow("cr cr lf") << u"a\r\r\nb"_s << QStringList{u"a"_s, QString(), u"b"_s};
        QTest::newRow("only a terminator") << u"\r\n"_s << QStringList{QString()};
        // Empty text gives no lines, while a lone "\r\n" gives one empty line.
        QTest::newRow("empty") << QString() << QStringList{};
        QTest::newRow("no terminator") << u"区域范围"_s << QStringList{u"区域范围"_s};
        QTest::newRow("blanks kept") << u" a \r\n b "_s << QStringList{u" a "_s, u" b "_s};
    }
    void split()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, lines);
        QCOMPARE(core::splitLines(text), lines);
    }

    // joinLinesCrLf ends every line with CR LF, the last included, and passes a line's inner LF
    // through, so splitting the result gives back the same list.
    void joinRoundTrip()
    {
        const QStringList lines{u"[勘查项目申请]"_s, QString(), u"a\nb"_s};
        const QString joined = core::joinLinesCrLf(lines);
        QCOMPARE(joined, u"[勘查项目申请]\r\n\r\na\nb\r\n"_s);
        QCOMPARE(core::splitLines(joined), lines);
    }

    // line() appends its text plus CR LF, with no argument just CR LF; raw() adds no terminator.
    void writer()
    {
        core::CrLfWriter w;
        w.line(u"探"_s);
        w.line();
        w.raw(u"x"_s);
        QCOMPARE(w.text(), u"探\r\n\r\nx"_s);
        QCOMPARE(w.gbk(), QByteArray::fromHex("ccbd0d0a0d0a78"));
    }
};

QTEST_GUILESS_MAIN(TestTextLines)
#include "tst_textlines.moc"
