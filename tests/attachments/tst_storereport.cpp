// The note that ends a store's message with the files written into the storage folder during the
// store: the first 20 of many and how many there were in all.
#include "attachments/StoreReport.h"

#include <QtTest>

using namespace Qt::Literals::StringLiterals;

class TestStoreReport : public QObject {
    Q_OBJECT

private slots:
    void writtenMeanwhileNote_data()
    {
        QTest::addColumn<int>("files");
        QTest::addColumn<int>("named");
        QTest::addColumn<bool>("counted");
        QTest::newRow("twenty: all named, none counted") << 20 << 20 << false;
        QTest::newRow("twenty-one") << 21 << 20 << true;
        QTest::newRow("thousands") << 5000 << 20 << true;
    }
    void writtenMeanwhileNote()
    {
        QFETCH(int, files);
        QFETCH(int, named);
        QFETCH(bool, counted);
        attachments::StoreReport report;
        for (int i = 1; i <= files; ++i)
            report.writtenMeanwhile << u"扫描件/第%1页.pdf"_s.arg(i);
        QString expected = u"\r\n保存期间写入存储目录的以下文件已保留在其中："_s;
        for (int i = 1; i <= named; ++i)
            expected += u"\r\n扫描件/第%1页.pdf"_s.arg(i);
        if (counted)
            expected += u"\r\n……等共%1个文件"_s.arg(files);
        QCOMPARE(attachments::WrittenMeanwhileNote(report), expected);
    }
};

QTEST_GUILESS_MAIN(TestStoreReport)
#include "tst_storereport.moc"
