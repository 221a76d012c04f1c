// The attachment manager's logic: the load, the material and entry clicks, choosing a file, adding,
// renaming, deleting and clearing entries, with every answer to its questions; a change saves what the
// manifest operations would and shows what a fresh load of the file shows.
#include "AttachmentFixture.h"
#include "attachments/AttachmentManager.h"
#include "attachments/StorageFolder.h"
#include "attachments/XmlTree.h"

#include <QtTest>

using namespace testing;
using namespace attachments;

namespace {

// Every test starts with AnnexLimitMB at zero. This lets load() show, by the 200 it checks
// afterwards, that the load itself sets the limit from the kind.
struct Fixture : ManagerFixture {
    explicit Fixture(int kind = KindNew) : ManagerFixture(kind) { state.AnnexLimitMB = 0; }

    // Looks a material up by the name in column 1 and gives its row, or -1 when no row has that
    // name.
    int rowOf(const QString& name) const
    {
        for (int r = 0; r < manager.materials.size(); ++r)
            if (manager.materials[r].cells[1] == name)
                return r;
        return -1;
    }
    // Gives each entry as "number:title", from columns 0 and 2, e.g. "2:我的说明". The add, delete and
    // rename tests can then compare the whole list in one go.
    QStringList titles() const
    {
        QStringList out;
        for (const EntryRow& e : manager.entries)
            out << e.cells[0] + QLatin1Char(':') + e.cells[2];
        return out;
    }
};

}  // namespace

class TestManager : public QObject {
    Q_OBJECT

private slots:
    void load();
    void loadWithoutManifest();
    void clicks();
    void chooseFile();
    void addAndDelete_data();
    void addAndDelete();
    void clearLink_data();
    void clearLink();
    void renameTitle();
    void changeShowsWhatItSaved_data();
    void changeShowsWhatItSaved();
};

// A 2048-byte document is linked to entry 1 of XL02 before the load. The second row then shows one
// link and a size of 2.
void TestManager::load()
{
    Fixture f;
    const QString doc = f.document(QStringLiteral("a.pdf"), 2048);
    f.manifest.EnsureManifest();
    f.manifest.saveWjlbUrl(QStringLiteral("XL02"), QStringLiteral("1"), doc);
    // Linking and recounting are separate manifest calls. The count is updated after the link, in
    // the same order the replays in changeShowsWhatItSaved use.
    f.manifest.UpdateLinkedCount(QStringLiteral("XL02"));

    f.manager.load();
    QCOMPARE(f.manager.caption, QStringLiteral("申报资料管理－【新立】"));
    QCOMPARE(f.manager.project, QStringLiteral("某项目"));
    QCOMPARE(f.manager.folder, f.state.AnnexFolder);
    QCOMPARE(f.manager.limit, QStringLiteral(" 限制:200M"));
    QCOMPARE(f.state.AnnexLimitMB, 200);
    QCOMPARE(f.manager.materials.size(), 16);
    const MaterialRow& first = f.manager.materials.first();
    // Row 0's number carries a star while row 7, a conditional material, shows a bare number. The
    // tips for the first entry begin with the same star.
    QCOMPARE(first.cells[0], QStringLiteral("1*"));
    QCOMPARE(first.cells[1], QStringLiteral("申请登记书"));
    QCOMPARE(first.cells[4], QStringLiteral("XL01"));
    QCOMPARE(f.manager.materials.at(7).cells[0], QStringLiteral("8"));  // a conditional material
    QCOMPARE(f.manager.materials.at(1).cells[2], QStringLiteral("1"));
    QCOMPARE(f.manager.materials.at(1).cells[3], QStringLiteral("2"));
    // A row linked before this session is shaded Linked, a row without links Window. chooseFile
    // shows that a row linked during the session is JustLinked.
    QCOMPARE(f.manager.materials.at(1).shade, RowShade::Linked);
    QCOMPARE(first.shade, RowShade::Window);
    QCOMPARE(f.manager.total, QStringLiteral("1"));
    // The first material is selected and shown.
    QCOMPARE(f.manager.materialRow, 0);
    QCOMPARE(f.manager.entries.size(), 1);
    QCOMPARE(f.manager.entries.first().cells[2], QStringLiteral("探矿权申请登记书"));
    QCOMPARE(f.manager.entries.first().cells[4], QStringLiteral(">>>"));
    QCOMPARE(f.manager.entryRow, 0);
    QVERIFY(f.manager.tips.startsWith(QStringLiteral("*探矿权申请登记书")));
    // With an ordinary material selected, adding and deleting entries are off. clicks shows both
    // turned on for 其他材料.
    QVERIFY(!f.manager.addEnabled && !f.manager.deleteEnabled);
    QVERIFY(f.manager.isLoaded);
    QVERIFY(f.prompter.asked.isEmpty());

    // The limits of the other kinds.
    for (int kind : {KindExtension, KindCancel}) {
        Fixture g(kind);
        g.manager.load();
        QCOMPARE(g.manager.limit, kind == KindExtension ? QStringLiteral(" 限制:150M") : QStringLiteral(" 限制:100M"));
    }
}

// Without the manifest template the load reports it and leaves every table empty, the total at
// "0", and add and delete enabled.
void TestManager::loadWithoutManifest()
{
    Fixture f;
    QFile::remove(f.folder.file(QStringLiteral("xmlmb/VLMRNXL.xml")));
    f.manager.load();
    QCOMPARE(f.prompter.lastText(), QStringLiteral("XML文件不存在"));
    QVERIFY(f.manager.materials.isEmpty());
    QVERIFY(f.manager.entries.isEmpty());
    QCOMPARE(f.manager.total, QStringLiteral("0"));
    QVERIFY(f.manager.addEnabled && f.manager.deleteEnabled);
}

// clickEntry(row, column) acts by column. Column 2 puts the entry's tips up, column 3 the path as
// a tooltip, column 4 opens the file dialog, and column 0 changes nothing.
void TestManager::clicks()
{
    Fixture f;
    f.manager.load();
    const int other = f.rowOf(QStringLiteral("其他材料"));
    f.manager.selectMaterial(other);
    QVERIFY(f.manager.entries.isEmpty());
    QCOMPARE(f.manager.entryRow, -1);
    QVERIFY(f.manager.addEnabled && f.manager.deleteEnabled);

    f.manager.selectMaterial(4);  // 勘查实施方案, two documents
    QCOMPARE(f.manager.entries.size(), 2);
    QVERIFY(!f.manager.addEnabled);
    f.manager.clickEntry(1, 2);
    QCOMPARE(f.manager.tips, QStringLiteral("专家对勘查实施方案的评审意见书。"));
    QCOMPARE(f.manager.entryRow, 1);
    f.manager.clickEntry(1, 3);
    QCOMPARE(f.manager.entryTooltip, QString());  // no path yet
    f.manager.clickEntry(0, 0);
    QCOMPARE(f.manager.tips, QStringLiteral("专家对勘查实施方案的评审意见书。"));  // column 0 shows nothing new
}

void TestManager::chooseFile()
{
    Fixture f;
    f.manager.load();
    f.manager.selectMaterial(4);
    const QString doc = f.document(QStringLiteral("方案.PDF"), 3 * 1024);

    // Cancelling the dialog changes nothing.
    f.manager.clickEntry(1, 4);
    QCOMPARE(f.prompter.fileRequests.size(), 1);
    // The label names the documents; "*.*" of the label lets every name through, one without a dot too.
    QCOMPARE(f.prompter.fileRequests.first().filter,
             QStringLiteral("申报材料(*.doc,*.jpeg,*.pdf) (*.doc *.jpg *.jpeg *.pdf);;所有文件(*.*) (*)"));
    QCOMPARE(f.manager.materials.at(4).cells[2], QStringLiteral("0"));

    f.prompter.fileAnswers.enqueue(doc);
    f.manager.clickEntry(1, 4);
    // 3 × 1024 bytes show as a size of 3 in both the material row and the entry row.
    QCOMPARE(f.manager.materials.at(4).cells[2], QStringLiteral("1"));
    QCOMPARE(f.manager.materials.at(4).cells[3], QStringLiteral("3"));
    QCOMPARE(f.manager.materials.at(4).shade, RowShade::JustLinked);
    QCOMPARE(f.manager.total, QStringLiteral("1"));
    QCOMPARE(f.manager.entries.at(1).cells[3], doc);
    QCOMPARE(f.manager.entries.at(1).cells[5], QStringLiteral("3"));
    // Choosing a file selects the material again, which moves the entry selection back to row 0.
    QCOMPARE(f.manager.entryRow, 0);  // the material was selected again
    f.manager.clickEntry(1, 3);
    QCOMPARE(f.manager.entryTooltip, doc);

    // A second file for the same entry replaces the link; the count stays.
    f.prompter.fileAnswers.enqueue(f.document(QStringLiteral("b.doc"), 10));
    f.manager.clickEntry(1, 4);
    QCOMPARE(f.manager.materials.at(4).cells[2], QStringLiteral("1"));
    QCOMPARE(f.manager.entries.at(1).cells[5], QStringLiteral("1"));

    // What the dialog shows is what the manifest holds.
    MaterialInfo material;
    // Row 4 is XL05. The manifest's second entry must now point at b.doc, the later of the two
    // picks.
    f.manifest.readMaterial(QStringLiteral("XL05"), material);
    const QVector<EntryInfo>& entries = material.entries;
    QCOMPARE(entries.at(1).url, f.folder.file(QStringLiteral("docs/b.doc")));
}

// The closed case answers Escape, and the question's escape answer is No. It must therefore end
// exactly like the No case.
void TestManager::addAndDelete_data()
{
    QTest::addColumn<core::MsgAnswer>("answer");
    QTest::addColumn<bool>("closed");  // Esc or the close box instead of a button
    QTest::addColumn<QStringList>("after");
    const QStringList kept{"1:其他新增材料1", "2:我的说明", "3:其他新增材料3", "4:其他新增材料4", "5:其他新增材料5"};
    // After Yes the list is four long and numbered 1 to 4 again, with the user's title 我的说明 still
    // second.
    QTest::newRow("Yes") << core::MsgAnswer::Yes << false
                         << QStringList{"1:其他新增材料1", "2:我的说明", "3:其他新增材料3", "4:其他新增材料4"};
    QTest::newRow("No") << core::MsgAnswer::No << false << kept;
    QTest::newRow("Esc or the close box") << core::MsgAnswer::No << true << kept;
}

void TestManager::addAndDelete()
{
    QFETCH(core::MsgAnswer, answer);
    QFETCH(bool, closed);
    QFETCH(QStringList, after);
    Fixture f;
    f.manager.load();
    f.manager.selectMaterial(f.rowOf(QStringLiteral("其他材料")));
    for (int i = 0; i < 2; ++i)
        f.manager.addEntry();
    QVERIFY(f.manager.startTitleEdit(1, 2));
    f.manager.commitTitleEdit(QStringLiteral("我的说明"));
    // Titles of added entries follow their number, 其他新增材料N, and the newest entry ends up selected
    // (row 4).
    for (int i = 0; i < 3; ++i)
        f.manager.addEntry();
    QCOMPARE(f.titles(), (QStringList{"1:其他新增材料1", "2:我的说明", "3:其他新增材料3", "4:其他新增材料4",
                                      "5:其他新增材料5"}));
    QCOMPARE(f.manager.entryRow, 4);

    f.manager.clickEntry(3, 2);
    // A queued Escape stands for Esc or the close box; otherwise the row's button answer is
    // queued.
    f.prompter.answers.enqueue(closed ? ScriptedPrompter::Escape : std::optional(answer));
    f.manager.deleteEntry();
    QCOMPARE(f.prompter.lastText(), QStringLiteral("是否确定删除？删除后无法恢复！"));
    QCOMPARE(f.prompter.asked.last().buttons, core::MsgButtons::YesNo);
    QCOMPARE(f.prompter.asked.last().icon, core::MsgIcon::Question);
    QCOMPARE(f.prompter.asked.last().escape, core::EscapeAnswer::No);
    QCOMPARE(f.titles(), after);
    // Only a confirmed delete marks the new-kind document as changed.
    QCOMPARE(f.state.DocChanged[KindNew], answer == core::MsgAnswer::Yes);
}

void TestManager::clearLink_data()
{
    QTest::addColumn<core::MsgAnswer>("answer");
    QTest::addColumn<bool>("closed");  // Esc or the close box instead of a button
    QTest::addColumn<bool>("cleared");
    QTest::newRow("Yes") << core::MsgAnswer::Yes << false << true;
    QTest::newRow("No") << core::MsgAnswer::No << false << false;
    QTest::newRow("Esc or the close box") << core::MsgAnswer::No << true << false;
}

void TestManager::clearLink()
{
    QFETCH(core::MsgAnswer, answer);
    QFETCH(bool, closed);
    QFETCH(bool, cleared);
    Fixture f;
    f.manager.load();
    // An entry without a link: an information, no question.
    f.manager.clearLink();
    QCOMPARE(f.prompter.lastText(), QStringLiteral("[探矿权申请登记书]尚未链接附件，请重新选择..."));
    QCOMPARE(f.prompter.asked.last().icon, core::MsgIcon::Information);

    const QString doc = f.document(QStringLiteral("a.pdf"), 100);
    f.prompter.fileAnswers.enqueue(doc);
    f.manager.clickEntry(0, 4);
    f.prompter.answers.enqueue(closed ? ScriptedPrompter::Escape : std::optional(answer));
    f.manager.clearLink();
    QCOMPARE(f.prompter.lastText(), QStringLiteral("是否清除附件？"));
    QCOMPARE(f.manager.entries.first().cells[3].isEmpty(), cleared);
    QCOMPARE(f.manager.materials.first().cells[2], cleared ? QStringLiteral("0") : QStringLiteral("1"));
    QCOMPARE(f.manager.materials.first().shade, cleared ? RowShade::Window : RowShade::JustLinked);
    // Clearing removes the link from the manifest and the row, never the linked file on disk.
    QVERIFY(QFileInfo::exists(doc));  // the file itself is never touched
}

void TestManager::renameTitle()
{
    Fixture f;
    f.manager.load();
    // Only entries of 其他材料 can be renamed, and only through column 2, the title.
    QVERIFY(!f.manager.startTitleEdit(0, 2));  // only 其他材料
    f.manager.selectMaterial(f.rowOf(QStringLiteral("其他材料")));
    f.manager.addEntry();
    f.manager.addEntry();
    QVERIFY(!f.manager.startTitleEdit(0, 1));
    QVERIFY(f.manager.startTitleEdit(0, 2));
    f.manager.commitTitleEdit(QStringLiteral(" 图\\纸/:*?<>| "));
    QCOMPARE(f.manager.entries.first().cells[2], QStringLiteral("图╲纸╱：--[]│"));
    QCOMPARE(f.manager.entries.first().cells[1], QStringLiteral("图╲纸╱：--[]│"));
    QCOMPARE(f.manager.editRow, -1);

    // A blank text changes nothing; a name used by another entry is refused.
    const QStringList before = f.titles();
    QVERIFY(f.manager.startTitleEdit(1, 2));
    f.manager.commitTitleEdit(QStringLiteral("   "));
    QCOMPARE(f.titles(), before);
    QVERIFY(f.prompter.asked.isEmpty());
    QVERIFY(f.manager.startTitleEdit(1, 2));
    f.manager.commitTitleEdit(QStringLiteral("图╲纸╱：--[]│"));
    QCOMPARE(f.titles(), before);
    QCOMPARE(f.prompter.lastText(), QStringLiteral("报件名称【图╲纸╱：--[]│】已经存在,请重新输入..."));
    QVERIFY(f.manager.startTitleEdit(1, 2));
    f.manager.commitTitleEdit(QStringLiteral(".."));
    QCOMPARE(f.titles(), before);
    // Esc drops the edit.
    QVERIFY(f.manager.startTitleEdit(1, 2));
    f.manager.cancelTitleEdit();
    QCOMPARE(f.manager.editRow, -1);
}

// Each row makes one kind of change to the 其他材料 entries, so the manager's file can be compared
// with a replay of the same manifest calls.
void TestManager::changeShowsWhatItSaved_data()
{
    QTest::addColumn<QString>("change");
    QTest::newRow("choose a file") << QStringLiteral("choose");
    QTest::newRow("clear a link") << QStringLiteral("clear");
    QTest::newRow("delete a linked entry") << QStringLiteral("delete");
    QTest::newRow("add an entry") << QStringLiteral("add");
    QTest::newRow("rename an entry") << QStringLiteral("rename");
}

void TestManager::changeShowsWhatItSaved()
{
    // Each change loads and saves the manifest once and shows the material as it saved it. The file
    // must come out byte for byte as the manifest operations of that change leave it, and the dialog
    // must show what a fresh load of the file shows.
    QFETCH(QString, change);
    Fixture f;
    f.manager.load();
    const int other = f.rowOf(QStringLiteral("其他材料"));
    f.manager.selectMaterial(other);
    // Three entries are added and entries 1 and 3 are linked (rows 0 and 2), so there is something
    // to choose, clear, delete and rename.
    for (int i = 0; i < 3; ++i)
        f.manager.addEntry();
    const QString a = f.document(QStringLiteral("a.pdf"), 1500);
    const QString b = f.document(QStringLiteral("b.jpg"), 5000);
    for (const auto& [row, doc] : {std::pair{0, a}, std::pair{2, b}}) {
        f.prompter.fileAnswers.enqueue(doc);
        f.manager.clickEntry(row, 4);
    }
    // A count the file got wrong is put right by a change of links, which recounts.
    const bool recounts = change != QLatin1String("add") && change != QLatin1String("rename");
    if (recounts) {
        XmlDocument stale;
        QVERIFY(stale.load(f.working()));
        SetChildText(*FindMaterial(stale, QStringLiteral("XL16")), QStringLiteral("dzjs"), QStringLiteral("7"));
        QVERIFY(stale.save(f.working()));
    }
    // The file as it is before the change, kept so the change can be replayed on the same bytes.
    const QByteArray before = readFile(f.working());

    const QString key = QStringLiteral("XL16");
    const QString c = f.document(QStringLiteral("c.doc"), 2100);
    if (change == QLatin1String("choose")) {
        f.prompter.fileAnswers.enqueue(c);
        // Row r of the entry table is entry number r + 1: row 1 is entry "2", row 2 is "3", row 0
        // is "1".
        f.manager.clickEntry(1, 4);
    } else if (change == QLatin1String("clear")) {
        f.manager.clickEntry(2, 2);
        f.manager.clearLink();
    } else if (change == QLatin1String("delete")) {
        f.manager.clickEntry(0, 2);
        f.manager.deleteEntry();
    } else if (change == QLatin1String("add")) {
        f.manager.addEntry();
    } else {
        QVERIFY(f.manager.startTitleEdit(1, 2));
        f.manager.commitTitleEdit(QStringLiteral("图纸"));
    }
    const QByteArray byManager = readFile(f.working());
    // What the dialog shows: the total, then each material row and each entry row with its cells
    // joined by '|'.
    const auto shown = [](const AttachmentManager& m) {
        QStringList out{m.total};
        for (const MaterialRow& r : m.materials)
            out << QStringList(r.cells.begin(), r.cells.end()).join(QLatin1Char('|'));
        for (const EntryRow& e : m.entries)
            out << QStringList(e.cells.begin(), e.cells.end()).join(QLatin1Char('|'));
        return out;
    };
    const QStringList shownByManager = shown(f.manager);

    // The manager's change is undone by restoring the bytes, then made again with the manifest
    // calls alone.
    QVERIFY(writeFile(f.working(), before));
    if (change == QLatin1String("choose")) {
        f.manifest.saveWjlbUrl(key, QStringLiteral("2"), c);
        f.manifest.UpdateLinkedCount(key);
    } else if (change == QLatin1String("clear")) {
        f.manifest.saveWjlbUrl(key, QStringLiteral("3"), QString());
        f.manifest.UpdateLinkedCount(key);
    } else if (change == QLatin1String("delete")) {
        f.manifest.DeleteFileEntry(key, QStringLiteral("1"));
        f.manifest.UpdateLinkedCount(key);
    } else if (change == QLatin1String("add")) {
        f.manifest.addWjlb(key, QStringLiteral("4"), AddedEntryTitle(4), AddedEntryTitle(4));
    } else {
        f.manifest.RenameFileEntry(key, QStringLiteral("2"), QStringLiteral("图纸"));
    }
    QCOMPARE(byManager, readFile(f.working()));
    // Guards against a change that did nothing, which would make the byte comparison pass
    // trivially.
    QVERIFY(byManager != before);

    // A second manager on the same state, prompter, manifest and storage loads only from the file.
    // Its rows, total and tips must equal what the first one showed.
    AttachmentManager fresh(f.state, f.prompter, f.manifest, f.storage);
    fresh.load();
    fresh.selectMaterial(other);
    QCOMPARE(shownByManager, shown(fresh));
    QCOMPARE(f.manager.tips, fresh.tips);
}

QTEST_GUILESS_MAIN(TestManager)
#include "tst_manager.moc"
