// GBK encoding and decoding, and the byte length of the ANSI code page.
#include "TestFiles.h"
#include "core/ByteLength.h"
#include "core/Codec.h"

#include <QStandardPaths>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;

// Each row of encode_data drives encode, which checks the GBK encoder, the ANSI byte length, the
// encodability test and the decoder against one expected byte string.
class TestCodec : public QObject {
    Q_OBJECT

private slots:
    void encode_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("ascii") << u"TXT 123"_s << QByteArray("TXT 123");
        QTest::newRow("chinese") << u"探矿权"_s << QByteArray::fromHex("ccbdbff3c8a8");
        QTest::newRow("lenticular brackets") << u"【】"_s << QByteArray::fromHex("a1bea1bf");
        QTest::newRow("safe-name substitutes") << u"╲╱：│"_s << QByteArray::fromHex("a876a875a3baa9a6");
        QTest::newRow("crlf kept") << u"a\r\nb"_s << QByteArray("a\r\nb");
        // A character with no GBK form is written as '?', so the expected bytes hold '?' and
        // encode skips the decode step for this row.
        QTest::newRow("hangul has no GBK form") << u"a한b"_s << QByteArray("a?b");
        // Empty text must give no bytes and a byte length of 0.
        QTest::newRow("empty") << QString() << QByteArray();
    }
    void encode()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        QCOMPARE(core::toGbk(text), bytes);
        // The ANSI byte length must equal the GBK byte count: three Chinese characters give six
        // bytes, and "a한b" gives 3, one byte for the '?'.
        QCOMPARE(core::AnsiByteLength(text), int(bytes.size()));
        // A '?' in the expected bytes is the sign of a lost character, so no row's text may hold a
        // real '?'.
        QCOMPARE(core::gbkCanEncode(text), !bytes.contains('?'));
        // Only a lossless encoding is decoded back, since "a?b" would come back as "a?b" and not
        // as "a한b".
        if (!bytes.contains('?')) {
            bool ok = false;
            QCOMPARE(core::fromGbk(bytes, &ok), text);
            QVERIFY(ok);
        }
    }

    void decodeInvalid()
    {
        // ok starts true so the check below proves fromGbk sets it to false.
        bool ok = true;
        const QString text = core::fromGbk(QByteArray::fromHex("41817f42"), &ok);  // 0x7f is no trail byte
        QVERIFY(!ok);
        // Decoding goes on past the bad pair, so the valid bytes on both sides still come through.
        QVERIFY(text.startsWith(u'A'));
        QVERIFY(text.endsWith(u'B'));
        // a lead byte cut off at the end
        ok = true;
        core::fromGbk(QByteArray::fromHex("41cc"), &ok);
        QVERIFY(!ok);
    }

    // iconv, an independent converter, agrees on a text with every kind of character the forms use.
    void agreesWithIconv()
    {
        // The test is skipped, not failed, when no iconv is on the path.
        const QString iconv = QStandardPaths::findExecutable(u"iconv"_s);
        if (iconv.isEmpty())
            QSKIP("iconv not installed");
        const QString text = u"[勘查项目申请]\r\n项目名称=内蒙古自治区阿拉善左旗某地区铜矿普查\r\n"
                             "申请人名称=某某矿业有限责任公司（集团）\r\n坐标系统=2\r\n面积=12.345平方公里，"
                             "东经１１０°３０′\r\n备注=“①②③”—…·《》￥"_s;
        int exitCode = -1;
        // The text goes to iconv as UTF-8, and its output is taken as the GBK bytes to match.
        const QByteArray gbk = testing::runTool(iconv, {u"-f"_s, u"UTF-8"_s, u"-t"_s, u"GBK"_s}, &exitCode, text.toUtf8());
        QVERIFY(!gbk.isNull());  // iconv started
        QCOMPARE(exitCode, 0);
        QCOMPARE(core::toGbk(text), gbk);
    }
};

QTEST_GUILESS_MAIN(TestCodec)
#include "tst_codec.moc"
