// The file dialogs share one remembered place: each starts in the folder of the file last chosen in
// any of them (an open dialog also with that file's name), unless its request names its own folder.
#include "core/DialogMemory.h"

#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using core::DialogMemory;
using core::FileDialogRequest;
using Dialog = DialogMemory::Dialog;

namespace {
FileDialogRequest request(const QString& folder, const QString& name)
{
    FileDialogRequest r;
    r.startFolder = folder;
    r.fileName = name;
    return r;
}
}  // namespace

class TestDialogMemory : public QObject {
    Q_OBJECT

private slots:
    void startPath_data()
    {
        QTest::addColumn<QString>("last");  // the file chosen last, "" for none yet
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("open");  // an open dialog, else a save dialog
        QTest::addColumn<QString>("start");
        QTest::newRow("nothing chosen yet") << QString() << QString() << QString() << true << QString();
        QTest::newRow("nothing chosen yet, a name") << QString() << QString() << u"a.txt"_s << false << u"a.txt"_s;
        QTest::newRow("save dialog: the last file's folder") << u"/d/甲/申请.txt"_s << QString() << QString() << false
                                                             << u"/d/甲"_s;
        QTest::newRow("open dialog: the last file itself") << u"/d/甲/申请.txt"_s << QString() << QString() << true
                                                           << u"/d/甲/申请.txt"_s;
        QTest::newRow("a name in the last folder") << u"/d/甲/申请.txt"_s << QString() << u"新.txt"_s << true
                                                   << u"/d/甲/新.txt"_s;
        QTest::newRow("an own folder wins") << u"/d/甲/申请.txt"_s << u"/e"_s << QString() << true << u"/e"_s;
        QTest::newRow("an own folder and name") << u"/d/甲/申请.txt"_s << u"/e"_s << u"b.xml"_s << false
                                                << u"/e/b.xml"_s;
        QTest::newRow("a name with its own path") << u"/d/甲/申请.txt"_s << QString() << u"/f/c.txt"_s << false
                                                  << u"/f/c.txt"_s;
    }
    void startPath()
    {
        QFETCH(QString, last);
        QFETCH(QString, folder);
        QFETCH(QString, name);
        QFETCH(bool, open);
        QFETCH(QString, start);
        DialogMemory memory;
        memory.remember(last);
        QCOMPARE(memory.startPath(request(folder, name), open ? Dialog::Open : Dialog::Save), start);
    }

    // OPEN, SAVETXT, SAVEXML and the coordinate import in turn: each starts where the one before chose.
    void oneRememberedPlaceForEveryDialog()
    {
        DialogMemory memory;
        memory.remember(u"/d/甲/申请.txt"_s);                                           // OPEN
        QCOMPARE(memory.startPath(request({}, {}), Dialog::Save), u"/d/甲"_s);          // SAVETXT
        memory.remember(u"/d/乙/申请.xml"_s);                                           // ... as XML
        QCOMPARE(memory.startPath(request({}, {}), Dialog::Open), u"/d/乙/申请.xml"_s);  // the coordinate import
        memory.remember(QString());                                                     // ... cancelled
        QCOMPARE(memory.startPath(request({}, {}), Dialog::Open), u"/d/乙/申请.xml"_s);  // OPEN again
    }
};

QTEST_GUILESS_MAIN(TestDialogMemory)
#include "tst_dialogmemory.moc"
