// The Windows font names of the forms resolve to installed CJK fonts.
#include "shell/FontSubstitutions.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGuiApplication>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;

class TestFontSubstitutions : public QObject {
    Q_OBJECT

private slots:
    // The substitutions are registered before any QFont below resolves its family.
    void initTestCase() { RegisterFontSubstitutions(); }

    void resolves_data()
    {
        QTest::addColumn<QString>("family");
        QTest::newRow("宋体") << u"宋体"_s;
        QTest::newRow("黑体") << u"黑体"_s;
        QTest::newRow("仿宋_GB2312") << u"仿宋_GB2312"_s;
        QTest::newRow("楷体_GB2312") << u"楷体_GB2312"_s;
    }
    void resolves()
    {
        QFETCH(QString, family);
        // Candidates come in order of preference; the first installed one should win.
        const QStringList substitutes = fontSubstitutesFor(family);
        QVERIFY(!substitutes.isEmpty());
        // the first installed substitute is the font actually used
        const QStringList installed = QFontDatabase::families();
        QString expected;
        for (const QString& s : substitutes)
            if (installed.contains(s)) {
                expected = s;
                break;
            }
        QVERIFY2(!expected.isEmpty(), "none of the CJK fonts of the setup script is installed");
        QFont font(family, 12);
        // QFontInfo reports the family actually matched, which must be the first installed
        // candidate.
        QCOMPARE(QFontInfo(font).family(), expected);
        // and it can draw the forms' text
        QVERIFY(QFontMetrics(font).inFont(QChar(u'勘')));
    }

    // Families outside the table get no substitutes.
    void otherNamesUntouched() { QVERIFY(fontSubstitutesFor(u"Arial"_s).isEmpty()); }
};

QTEST_MAIN(TestFontSubstitutions)
#include "tst_fontsubstitutions.moc"
