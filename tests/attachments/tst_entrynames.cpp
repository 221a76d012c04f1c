// The names of the entries of 其他材料. 增加文件 gives a title no other entry has, also after a rename
// took the next 其他新增材料n. A rename is refused, with its reason, when the stored document could
// not carry the name: longer than a file name may be, a Windows device name, characters the material
// list cannot hold. A refused rename changes nothing; an accepted one is stored under that name and
// listed as typed.
#include "AttachmentFixture.h"
#include "attachments/EntryNames.h"
#include "attachments/StoreReport.h"
#include "core/Codec.h"
#include "shell/PathUtilities.h"
#include "shell/TextUtilities.h"

#include <QtTest>

using namespace testing;
using namespace attachments;

namespace {

const QString kTooLong = QStringLiteral(
    "报件名称过长,保存后的文件名称(含扩展名)不能超过255字节(一个汉字占3字节),请缩短后重新输入...");

QString reserved(const QString& title)
{
    return QStringLiteral("报件名称【") + title + QStringLiteral("】是Windows系统保留的设备名称,不能用作文件名称,请重新输入...");
}

QString outsideGbk(const QString& title, const QString& characters)
{
    return QStringLiteral("报件名称【") + title + QStringLiteral("】中的字符") + characters
           + QStringLiteral("无法写入材料清单,请重新输入...");
}

struct Fixture : ManagerFixture {
    Fixture()
    {
        manager.load();
        for (int r = 0; r < manager.materials.size(); ++r)
            if (manager.materials[r].cells[1] == OtherMaterialName)
                manager.selectMaterial(r);
    }
    QStringList titles() const
    {
        QStringList out;
        for (const EntryRow& e : manager.entries)
            out << e.cells[0] + QLatin1Char(':') + e.cells[2];
        return out;
    }
    void link(int row, const QString& fileName)
    {
        prompter.fileAnswers.enqueue(document(fileName, 100 + row));
        manager.clickEntry(row, 4);
    }
    void rename(int row, const QString& text)
    {
        QVERIFY(manager.startTitleEdit(row, 2));
        manager.commitTitleEdit(text);
    }
    QString otherFolder() const { return state.AnnexFolder + QLatin1Char('/') + OtherMaterialName; }
    QString list() const
    {
        return core::fromGbk(readFile(state.AnnexFolder + QLatin1Char('/') + MaterialListName));
    }
};

}  // namespace

class TestEntryNames : public QObject {
    Q_OBJECT

private slots:
    void rename_data();
    void rename();
    void addAfterRename_data();
    void addAfterRename();
};

void TestEntryNames::rename_data()
{
    QTest::addColumn<QString>("text");     // typed into the title cell
    QTest::addColumn<QString>("linked");   // the document linked before the rename, "" for none
    QTest::addColumn<QString>("refusal");  // "" when the name is accepted

    const QString han = QStringLiteral("图");
    QTest::newRow("plain title") << QStringLiteral("补充说明") << QString() << QString();
    QTest::newRow("characters a file name forbids, replaced")
        << QStringLiteral("图\\纸/:*?<>|\"") << QString() << QString();
    QTest::newRow("pinyin letters GBK holds") << QStringLiteral("lǜsè说明") << QStringLiteral("a.pdf") << QString();

    // 255 bytes of UTF-8, the extension included; without a link the room of ".jpeg" is kept.
    QTest::newRow("83 Chinese characters, no link") << han.repeated(83) << QString() << QString();
    QTest::newRow("84 Chinese characters, no link") << han.repeated(84) << QString() << kTooLong;
    QTest::newRow("84 Chinese characters and .pdf") << han.repeated(84) << QStringLiteral("a.pdf") << kTooLong;
    QTest::newRow("85 Chinese characters and .pdf") << han.repeated(85) << QStringLiteral("a.pdf") << kTooLong;
    QTest::newRow("84 Chinese characters, a document without extension")
        << han.repeated(84) << QStringLiteral("scan") << QString();
    QTest::newRow("250 letters, no link") << QStringLiteral("a").repeated(250) << QString() << QString();
    QTest::newRow("251 letters and .pdf") << QStringLiteral("a").repeated(251) << QStringLiteral("a.pdf") << QString();
    QTest::newRow("252 letters and .pdf") << QStringLiteral("a").repeated(252) << QStringLiteral("a.pdf") << kTooLong;

    // Device names of Windows, in any letter case, also before an extension.
    for (const char* name : {"CON", "prn", "Aux", "nUl", "COM1", "com9", "LPT1", "lpt9"})
        QTest::newRow(name) << QString::fromLatin1(name) << QString() << reserved(QString::fromLatin1(name));
    QTest::newRow("CON linked to a .pdf") << QStringLiteral("CON") << QStringLiteral("a.pdf") << reserved(QStringLiteral("CON"));
    QTest::newRow("con.备份") << QStringLiteral("con.备份") << QString() << reserved(QStringLiteral("con.备份"));
    QTest::newRow("NUL and a blank before the dot")
        << QStringLiteral("NUL .txt") << QString() << reserved(QStringLiteral("NUL .txt"));
    for (const char* name : {"CONSOLE", "COM10", "COM0", "LPT", "AUX1", "我的CON", "PRN备份"})
        QTest::newRow(name) << QString::fromUtf8(name) << QString() << QString();

    // The material list is GBK.
    QTest::newRow("an emoji") << QStringLiteral("说明😀") << QString()
                              << outsideGbk(QStringLiteral("说明😀"), QStringLiteral("“😀”"));
    QTest::newRow("an ideograph beyond GBK, twice, and Hangul")
        << QStringLiteral("𠀀字𠀀한") << QStringLiteral("a.pdf")
        << outsideGbk(QStringLiteral("𠀀字𠀀한"), QStringLiteral("“𠀀”、“한”"));
}

void TestEntryNames::rename()
{
    QFETCH(QString, text);
    QFETCH(QString, linked);
    QFETCH(QString, refusal);
    Fixture f;
    f.manager.addEntry();
    f.manager.addEntry();
    if (!linked.isEmpty())
        f.link(0, linked);
    const QStringList before = f.titles();
    const QByteArray manifestBefore = readFile(f.working());
    f.prompter.asked.clear();

    f.rename(0, text);
    if (!refusal.isEmpty()) {
        QCOMPARE(f.prompter.asked.size(), 1);
        QCOMPARE(f.prompter.lastText(), refusal);
        QCOMPARE(f.prompter.asked.last().caption, QStringLiteral("提示"));
        QCOMPARE(f.prompter.asked.last().icon, core::MsgIcon::Exclamation);
        QCOMPARE(f.titles(), before);
        QCOMPARE(readFile(f.working()), manifestBefore);
        return;
    }
    QVERIFY2(f.prompter.asked.isEmpty(), qPrintable(f.prompter.lastText()));
    const QString title = SafeFileName(text);
    QCOMPARE(f.manager.entries.first().cells[2], title);

    // The name is stored: the document lies under it, and the list names it as it is.
    if (linked.isEmpty())
        f.link(0, QStringLiteral("a.jpeg"));
    const QString stored = StoredDocumentName(title, GetFileExt(linked.isEmpty() ? QStringLiteral("a.jpeg") : linked));
    QCOMPARE(f.storage.CopyAttachmentsToStorage(), StoreResult::Complete);
    StoreReport again;
    QCOMPARE(f.storage.CopyAttachmentsToStorage(&again), StoreResult::Complete);  // and stored again
    QVERIFY2(again.complete(), qPrintable(again.notStored.join(',') + again.kept.join(',')));
    QVERIFY2(QFileInfo(f.otherFolder() + QLatin1Char('/') + stored).isFile(), qPrintable(stored));
    QVERIFY2(f.list().contains(QStringLiteral("1、") + stored + QStringLiteral("\r\n")), qPrintable(f.list()));
}

void TestEntryNames::addAfterRename_data()
{
    QTest::addColumn<QStringList>("renames");  // new titles of entries 1, 2 ("" keeps the title)
    QTest::addColumn<QStringList>("after");    // the titles after one more 增加文件
    QTest::newRow("no rename") << QStringList{QString(), QString()}
                               << QStringList{"1:其他新增材料1", "2:其他新增材料2", "3:其他新增材料3"};
    QTest::newRow("entry 2 took the next number")
        << QStringList{QString(), QStringLiteral("其他新增材料3")}
        << QStringList{"1:其他新增材料1", "2:其他新增材料3", "3:其他新增材料4"};
    QTest::newRow("both took the next numbers")
        << QStringList{QStringLiteral("其他新增材料4"), QStringLiteral("其他新增材料3")}
        << QStringList{"1:其他新增材料4", "2:其他新增材料3", "3:其他新增材料5"};
    QTest::newRow("a lower number is free") << QStringList{QStringLiteral("说明"), QStringLiteral("其他新增材料3")}
                                            << QStringList{"1:说明", "2:其他新增材料3", "3:其他新增材料4"};
}

void TestEntryNames::addAfterRename()
{
    QFETCH(QStringList, renames);
    QFETCH(QStringList, after);
    Fixture f;
    f.manager.addEntry();
    f.manager.addEntry();
    for (int row = 0; row < renames.size(); ++row)
        if (!renames[row].isEmpty())
            f.rename(row, renames[row]);
    f.manager.addEntry();
    QCOMPARE(f.titles(), after);
    QVERIFY(f.prompter.asked.isEmpty());

    // Each entry's document is stored under its own name, and all three are listed.
    for (int row = 0; row < 3; ++row)
        f.link(row, QStringLiteral("d%1.pdf").arg(row));
    QCOMPARE(f.storage.CopyAttachmentsToStorage(), StoreResult::Complete);
    QStringList stored = QDir(f.otherFolder()).entryList(QDir::Files, QDir::Name);
    QStringList expected;
    for (const QString& row : after)
        expected << row.section(QLatin1Char(':'), 1) + QStringLiteral(".pdf");
    expected.sort();
    QCOMPARE(stored, expected);
    QCOMPARE(f.list().count(QStringLiteral("、")), 3);
}

QTEST_GUILESS_MAIN(TestEntryNames)
#include "tst_entrynames.moc"
