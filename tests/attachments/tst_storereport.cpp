// The notes that end a store's message with the files written into the storage folder during the
// store, and with the stored documents the user changed, kept under other names: the first 20 of many
// and how many there were in all.
#include "attachments/StoreReport.h"

#include <QtTest>

using namespace Qt::Literals::StringLiterals;

class TestStoreReport : public QObject {
    Q_OBJECT

private slots:
    void notes_data()
    {
        QTest::addColumn<bool>("edited");  // the note of the user's edits, else of the files written meanwhile
        QTest::addColumn<int>("files");
        QTest::addColumn<int>("named");
        QTest::addColumn<bool>("counted");
        for (const bool edited : {false, true}) {
            const char* note = edited ? "edited" : "written meanwhile";
            QTest::addRow("%s, twenty: all named, none counted", note) << edited << 20 << 20 << false;
            QTest::addRow("%s, twenty-one", note) << edited << 21 << 20 << true;
            QTest::addRow("%s, thousands", note) << edited << 5000 << 20 << true;
        }
    }
    void notes()
    {
        QFETCH(bool, edited);
        QFETCH(int, files);
        QFETCH(int, named);
        QFETCH(bool, counted);
        attachments::StoreReport report;
        report.keptFolder = u"/申报附件/新立(某项目).未整理1"_s;
        for (int i = 1; i <= files; ++i)
            (edited ? report.editedKept : report.writtenMeanwhile) << u"扫描件/第%1页.pdf"_s.arg(i);
        QString expected = edited ? u"\r\n以下文件在上次保存后被修改过,已移出存储目录,保留在【/申报附件/新立(某项目).未整理1】中："_s
                                  : u"\r\n保存期间写入存储目录的以下文件已保留在其中："_s;
        for (int i = 1; i <= named; ++i)
            expected += u"\r\n扫描件/第%1页.pdf"_s.arg(i);
        if (counted)
            expected += u"\r\n……等共%1个文件"_s.arg(files);
        QCOMPARE(edited ? attachments::EditedKeptNote(report) : attachments::WrittenMeanwhileNote(report), expected);
    }
};

QTEST_GUILESS_MAIN(TestStoreReport)
#include "tst_storereport.moc"
