// Text utilities: occurrence count, line-break removal, repeated replacement, safe file names.
#include "shell/TextUtilities.h"

#include <QtTest>

using namespace Qt::Literals::StringLiterals;

// Data-driven test: for each `_data` slot, QtTest runs the slot of the same name once per row, and
// QFETCH reads that row's values by column name and type, so names and types must match the
// addColumn calls.
class TestTextUtilities : public QObject {
    Q_OBJECT

private slots:
    void countOccurrences_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("find");
        QTest::addColumn<int>("count");
        QTest::newRow("commas") << u"1,2,3"_s << u","_s << 2;
        QTest::newRow("empty text") << QString() << u","_s << 0;
        // A match is counted at every starting position, not only after the previous match ends:
        // "aa" starts at positions 0 and 1 of "aaa", which gives 2.
        QTest::newRow("overlapping") << u"aaa"_s << u"aa"_s << 2;
        // Matching is case-sensitive, so only the middle "a" of "AaA" counts.
        QTest::newRow("case matters") << u"AaA"_s << u"a"_s << 1;
        QTest::newRow("whole text") << u"区块"_s << u"区块"_s << 1;
        QTest::newRow("longer than text") << u"a"_s << u"aa"_s << 0;
        // An empty search string counts nothing, rather than a match at each position.
        QTest::newRow("empty find") << u"abc"_s << QString() << 0;
    }
    void countOccurrences()
    {
        QFETCH(QString, text);
        QFETCH(QString, find);
        QFETCH(int, count);
        QCOMPARE(CountOccurrences(text, find), count);
    }

    void removeLineBreaks_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("crlf") << u"a\r\nb"_s << u"ab"_s;
        // CR and LF are each removed on their own, not only as a CRLF pair, wherever they stand.
        QTest::newRow("lone cr and lf") << u"\ra\nb\r"_s << u"ab"_s;
        // Only CR and LF go; spaces, tabs and the ideographic space (U+3000) at the end are kept.
        QTest::newRow("tabs and blanks stay") << u" a\tb　"_s << u" a\tb　"_s;
        QTest::newRow("empty") << QString() << QString();
    }
    void removeLineBreaks()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(RemoveLineBreaks(text), expected);
    }

    void replaceAll_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("find");
        QTest::addColumn<QString>("replacement");
        QTest::addColumn<QString>("expected");
        // Replacing only once would leave "aab", which still holds "ab"; the search is run again
        // on the result until no occurrence is left: "aaab" gives "aab", then "ab", then "b".
        QTest::newRow("produced text searched again") << u"aaab"_s << u"ab"_s << u"b"_s << u"b"_s;
        QTest::newRow("no occurrence") << u"xyz"_s << u"ab"_s << u"b"_s << u"xyz"_s;
        QTest::newRow("all occurrences") << u"a-b-c"_s << u"-"_s << u"+"_s << u"a+b+c"_s;
        QTest::newRow("removal") << u"a\r\nb\r\n"_s << u"\r\n"_s << QString() << u"ab"_s;
        // the LF left behind pairs with the produced LF and is replaced again
        QTest::newRow("double lf to crlf") << u"a\n\n\nb"_s << u"\n\n"_s << u"\r\n"_s << u"a\r\r\nb"_s;
        // Each swap can create a new "ba" further left, so several rounds are needed; the
        // rewriting stops only once no "ba" is left, which is the sorted text.
        QTest::newRow("swaps until sorted") << u"bbaa"_s << u"ba"_s << u"ab"_s << u"aabb"_s;
        // With an empty search string the text comes back unchanged, so the repetition cannot loop
        // on it.
        QTest::newRow("empty find ends") << u"abc"_s << QString() << u"x"_s << u"abc"_s;
        // Searching the result again would double the dots forever; a replacement that contains
        // the search text gets one pass only, so "a.b.c" becomes "a..b..c".
        QTest::newRow("replacement holds find ends") << u"a.b.c"_s << u"."_s << u".."_s << u"a..b..c"_s;
        // A replacement equal to the search text changes nothing, and the call still returns.
        QTest::newRow("replacement equals find ends") << u"abab"_s << u"ab"_s << u"ab"_s << u"abab"_s;
        QTest::newRow("chinese") << u"探矿权探矿权"_s << u"探矿"_s << u"采矿"_s << u"采矿权采矿权"_s;
    }
    void replaceAll()
    {
        QFETCH(QString, text);
        QFETCH(QString, find);
        QFETCH(QString, replacement);
        QFETCH(QString, expected);
        QCOMPARE(ReplaceAll(text, find, replacement), expected);
    }

    // A rewriting that feeds itself without containing the search text ("ab" -> "bbaa" makes a new
    // "ab" every time) still ends.
    void replaceAllEndsOnRunawayRewriting()
    {
        // "aab" becomes "abbaa", whose leading "ab" becomes "bbaabaa", and so on, because every
        // round creates a new "ab". The bounds only require that the result grew and that the
        // rewriting stopped at some finite size; the number of rounds is left open.
        const QString out = ReplaceAll(u"aab"_s, u"ab"_s, u"bbaa"_s);
        QVERIFY(out.size() > 3);
        QVERIFY(out.size() < 100000);
    }

    void safeFileName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        QTest::newRow("blanks only") << u"   "_s << QString();
        QTest::newRow("empty") << QString() << QString();
        // Separators are replaced by similar-looking characters rather than dropped, so the name
        // keeps its shape; the blanks at both ends are trimmed.
        QTest::newRow("separators trimmed") << u" a/b:c "_s << u"a╱b：c"_s;
        // The blank before the line break survives, so trimming sees the name while its line break
        // is still there, and removing the break does not trim again.
        QTest::newRow("blank before line break stays") << u"x \r\n"_s << u"x "_s;
        QTest::newRow("line breaks inside") << u"项目\r\n名称\r"_s << u"项目名称"_s;
        // Each forbidden character has its own replacement, except that '*' and '?' both become
        // '-', and '<' and '>' become '[' and ']'.
        QTest::newRow("all forbidden") << u"\\/:*?<>|\""_s << u"╲╱：--[]│＂"_s;
        QTest::newRow("inner blanks stay") << u"a  b"_s << u"a  b"_s;
        // Only blanks are trimmed; a leading tab stays.
        QTest::newRow("tab not trimmed") << u"\ta"_s << u"\ta"_s;
    }
    void safeFileName()
    {
        QFETCH(QString, name);
        QFETCH(QString, expected);
        const QString safe = SafeFileName(name);
        QCOMPARE(safe, expected);
        // Apart from the exact match, every row must also leave none of the forbidden characters
        // and no line break in the result.
        for (QChar c : u"\\/:*?<>|\"\r\n"_s)
            QVERIFY(!safe.contains(c));
    }

    void maxMin()
    {
        // The helpers work for ints, doubles and floats; when both values are equal, that value is
        // returned.
        QCOMPARE(MaxOf(3, 5), 5);
        QCOMPARE(MaxOf(-1.5, -2.5), -1.5);
        QCOMPARE(MinOf(3, 5), 3);
        QCOMPARE(MinOf(2.0f, 2.0f), 2.0f);
    }
};

// No widget is needed, so a QCoreApplication is enough.
QTEST_GUILESS_MAIN(TestTextUtilities)
#include "tst_utilities_text.moc"
