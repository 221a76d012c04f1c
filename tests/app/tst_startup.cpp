// Start-up: the dictionary failures end it with the one message; success sets the start values.
#include "ScriptedPrompter.h"
#include "TempProgramFolder.h"
#include "app/Startup.h"
#include "shell/Dictionary.h"
#include "submission/FieldTables.h"

#include <QFile>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;

class TestStartup : public QObject {
    Q_OBJECT

private slots:
    void dictionaryFailure_data()
    {
        QTest::addColumn<QByteArray>("content");  // null: no dictionary file
        QTest::addColumn<bool>("folder");         // whether DICT exists
        QTest::newRow("no DICT folder") << QByteArray() << false;
        QTest::newRow("dictionary missing") << QByteArray() << true;
        QTest::newRow("empty file") << QByteArray("") << true;
        QTest::newRow("corrupt file") << QByteArray(4096, '\x5a') << true;
        QTest::newRow("Access file") << QByteArray("\0\1\0\0Standard Jet DB\0", 20) + QByteArray(2000, '\0') << true;
    }
    void dictionaryFailure()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, folder);
        testing::TempProgramFolder program;
        if (folder)
            QVERIFY(QDir(program.path()).mkpath(u"DICT"_s));
        if (!content.isNull()) {
            QFile f(program.file(dictionaryRelativePath()));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content);
        }
        AppState state;
        testing::ScriptedPrompter prompter;
        QVERIFY(!RunStartup(state, prompter, program.path(), 2));
        QCOMPARE(prompter.asked.size(), 1);
        QCOMPARE(prompter.asked[0].text, u"缺少系统运行所必须的数据词典..."_s);
        QCOMPARE(prompter.asked[0].caption, u"错误"_s);
        QCOMPARE(prompter.asked[0].icon, core::MsgIcon::Critical);
        QCOMPARE(prompter.asked[0].buttons, core::MsgButtons::Ok);
        QVERIFY(!state.DictConnection);
        // nothing created in the program folder
        QCOMPARE(QFile::exists(program.file(dictionaryRelativePath())), !content.isNull());
        QVERIFY(!QFile::exists(program.file(u"tempZip"_s)));
    }

    void startValues_data()
    {
        QTest::addColumn<int>("printers");
        QTest::addColumn<int>("count");
        QTest::newRow("no printer") << 0 << 0;
        QTest::newRow("three printers") << 3 << 3;
    }
    void startValues()
    {
        QFETCH(int, printers);
        QFETCH(int, count);
        testing::TempProgramFolder program;
        QVERIFY(program.seed(u"DICT"_s));
        AppState state;
        // values a previous run of the state might leave
        state.CurrentKind = 3;
        state.PendingPath = u"x.txt"_s;
        state.DocPath[2] = u"a.txt"_s;
        state.FormLoaded[5] = true;
        state.PickerResult = 1;
        state.PrintingSketch = true;
        testing::ScriptedPrompter prompter;
        QVERIFY(RunStartup(state, prompter, program.path(), printers));
        QVERIFY(prompter.asked.isEmpty());

        QCOMPARE(state.programFolder, program.path());
        QCOMPARE(state.CurrentKind, 0);
        QCOMPARE(state.PendingPath, QString());
        QCOMPARE(state.PickerResult, 0);
        QCOMPARE(state.PrintingSketch, false);
        QCOMPARE(state.PrintScaleX, 1.2f);
        QCOMPARE(state.PrintScaleY, 1.5f);
        QCOMPARE(state.ShowPointLabels, true);
        QCOMPARE(state.PrinterCount, count);
        for (int k = 1; k <= KindCount; ++k) {
            QCOMPARE(state.DocPath[k], QString());
            QCOMPARE(state.FormLoaded[k], false);
            QCOMPARE(state.DocChanged[k], false);
        }
        QCOMPARE(state.HelpFilePath, program.path() + u"/help/index.htm"_s);
        // dictionaries and field tables are ready
        QVERIFY(state.DictConnection && state.DictConnection->isOpen());
        QVERIFY(!state.MineralCodes.isEmpty() && !state.MineralClasses.isEmpty());
        QVERIFY(!state.GeneralCodes.isEmpty() && !state.RegionCodes.isEmpty());
        state.CurrentKind = KindNew;
        QCOMPARE(LabelToFieldCode(state, u"坐标系统"_s), u"IN_COORDINATE_SYSTEM"_s);
        // nothing but the dictionary in the program folder: start-up creates no folder
        QCOMPARE(QDir(program.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{u"DICT"_s});
    }
};

QTEST_GUILESS_MAIN(TestStartup)
#include "tst_startup.moc"
