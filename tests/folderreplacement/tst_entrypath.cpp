// A path of a folder's entries is its names' bytes: joined, split and compared as bytes, shown as
// text only in messages, where a byte that is no UTF-8 reads as \xNN.
#include "folderreplacement/EntryPath.h"

#include <QSet>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;

class TestEntryPath : public QObject {
    Q_OBJECT

private slots:
    void text_data();
    void text();
    void levels();
};

void TestEntryPath::text_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("UTF-8") << QByteArray("申请登记书/a.pdf") << u"申请登记书/a.pdf"_s;
    QTest::newRow("Latin-1") << QByteArray("caf\xe9.txt") << u"caf\\xe9.txt"_s;
    QTest::newRow("GBK") << QByteArray("\xd5\xd5\xc6\xac.jpg") << u"\\xd5\\xd5\u01ac.jpg"_s;  // (\xc6\xac is UTF-8 too)
    QTest::newRow("a character cut short") << QByteArray("a\xe7\x85") << u"a\\xe7\\x85"_s;
    QTest::newRow("an overlong form") << QByteArray("\xc0\xaf") << u"\\xc0\\xaf"_s;
    QTest::newRow("a surrogate") << QByteArray("\xed\xa0\x80") << u"\\xed\\xa0\\x80"_s;
    QTest::newRow("past U+10FFFF") << QByteArray("\xf4\x90\x80\x80") << u"\\xf4\\x90\\x80\\x80"_s;
    QTest::newRow("a character of four bytes") << QByteArray("\xf0\x9f\x98\x80") << u"\U0001F600"_s;
    QTest::newRow("valid after invalid") << QByteArray("\xff名") << u"\\xff名"_s;
}

void TestEntryPath::text()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QCOMPARE(core::EntryPath::fromBytes(bytes).text(), text);
}

// Two names that read as one text stay two paths.
void TestEntryPath::levels()
{
    const core::EntryPath e = core::EntryPath::fromBytes("\xd5\xd5").joined(QByteArray("\xe9.txt"));
    const core::EntryPath g = core::EntryPath::fromBytes("\xd5\xd5/\xe8.txt");
    QCOMPARE(e.bytes(), QByteArray("\xd5\xd5/\xe9.txt"));
    QVERIFY(e != g);
    QCOMPARE((QSet<core::EntryPath>{e, g}).size(), 2);
    QCOMPARE(e.parent(), g.parent());
    QCOMPARE(e.name(), QByteArray("\xe9.txt"));
    QCOMPARE(e.levels(), (QList<QByteArray>{"\xd5\xd5", "\xe9.txt"}));
    QCOMPARE(core::EntryPath::fromText(u"材料"_s).joined(core::EntryPath()).bytes(), QByteArray("材料"));
    QVERIFY(core::EntryPath().parent().isEmpty());
    QCOMPARE(core::EntryPath::fromBytes("a").parent(), core::EntryPath());
}

QTEST_GUILESS_MAIN(TestEntryPath)
#include "tst_entrypath.moc"
