// Operations on the working manifest: reading the materials, links, counts, adding, renaming and
// deleting entries, notes, sizes and limits, the path helpers, and the failures.
#include "AttachmentFixture.h"
#include "attachments/XmlTree.h"
#include "core/Codec.h"

#include <QtTest>

using namespace testing;
using namespace attachments;

namespace {

// The titles of the entries of a material, in order, as "number:name:title".
QStringList entryLines(Manifest& manifest, const QString& key)
{
    // The return value of readMaterial is not checked here, so callers compare the returned list
    // itself to see what was read.
    MaterialInfo material;
    manifest.readMaterial(key, material);
    const QVector<EntryInfo>& entries = material.entries;
    // Each line joins number, name and title with ':' so that one QCOMPARE checks the order and
    // all three fields at once, for example "2:营业执照:营业执照".
    QStringList out;
    for (const EntryInfo& e : entries)
        out << e.number + QLatin1Char(':') + e.name + QLatin1Char(':') + e.title;
    return out;
}

}  // namespace

// Qt Test runs each private slot as a test function; a slot with a _data twin runs once per row
// added there and reads that row through QFETCH.
class TestManifest : public QObject {
    Q_OBJECT

private slots:
    void ensureAndRead();
    void linksAndCounts();
    void addRenameDelete();
    void deleteRenumbersAcrossTen();
    void sizes_data();
    void sizes();
    void totalsAndLimits();
    void pathHelpers_data();
    void pathHelpers();
    void storedLinksResolveInTheirFolder();
    void failures();
    void textsXmlCannotCarryAreRefused_data();
    void textsXmlCannotCarryAreRefused();
};

// Each test builds its own AttachmentFixture, so no working manifest exists until EnsureManifest
// creates one.
void TestManifest::ensureAndRead()
{
    AttachmentFixture f;
    QVERIFY(!QFileInfo::exists(f.working()));
    // With no working manifest, EnsureManifest copies the template VLMRNXL.xml byte for byte, as
    // the comparison below requires.
    f.manifest.EnsureManifest();
    QCOMPARE(readFile(f.working()), readFile(templateFolder() + QStringLiteral("/VLMRNXL.xml")));
    f.manifest.EnsureManifest();  // an existing working manifest is kept

    QVector<MaterialInfo> materials;
    // readMaterials returns true on success and fills the list in manifest order, so first() is
    // XL01 numbered "1" and last() is 其他材料.
    QVERIFY(f.manifest.readMaterials(materials));
    QCOMPARE(materials.first().key, QStringLiteral("XL01"));
    QCOMPARE(materials.first().number, QStringLiteral("1"));
    // The template marks the first material as required and the one at index 7 as not required.
    QVERIFY(materials.first().required());
    QVERIFY(!materials.at(7).required());
    QCOMPARE(materials.last().name, QStringLiteral("其他材料"));
    // prompter.asked records every message shown, so an empty list means ensuring and reading
    // raised no prompt.
    QVERIFY(f.prompter.asked.isEmpty());

    // The note with CR LF line ends.
    XmlDocument doc;
    QVERIFY(doc.load(f.working()));
    // The note is the fjms text of the material; it is written here with a bare LF and must come
    // back from GetMaterialNote with CR LF, so "*一\n二" is read as "*一\r\n二".
    FindMaterial(doc, QStringLiteral("XL02"))->firstDescendant(QStringLiteral("fjms"))->setText(QStringLiteral("*一\n二"));
    QVERIFY(doc.save(f.working()));
    QCOMPARE(f.manifest.GetMaterialNote(QStringLiteral("XL02")), QStringLiteral("*一\r\n二"));
    // An unknown material key gives a null QString rather than a prompt or an error.
    QCOMPARE(f.manifest.GetMaterialNote(QStringLiteral("none")), QString());
}

void TestManifest::linksAndCounts()
{
    AttachmentFixture f;
    f.manifest.EnsureManifest();
    QVERIFY(!f.manifest.HasLinkedAttachments());
    const QByteArray before = readFile(f.working());
    // An unknown material and an unknown entry number ("9" in XL05) both still return true, yet
    // leave the file's bytes untouched.
    QVERIFY(f.manifest.saveWjlbUrl(QStringLiteral("none"), QStringLiteral("1"), QStringLiteral("/x")));
    QVERIFY(f.manifest.saveWjlbUrl(QStringLiteral("XL05"), QStringLiteral("9"), QStringLiteral("/x")));
    QCOMPARE(readFile(f.working()), before);  // nothing matched, nothing written

    QVERIFY(f.manifest.saveWjlbUrl(QStringLiteral("XL05"), QStringLiteral("2"), QStringLiteral("/a.pdf")));
    // UpdateLinkedCount returns the number of entries that hold a link and writes that number into
    // the material's dzjs element.
    QCOMPARE(f.manifest.UpdateLinkedCount(QStringLiteral("XL05")), 1);
    QVERIFY(f.manifest.HasLinkedAttachments());
    QVERIFY(f.manifest.saveWjlbUrl(QStringLiteral("XL05"), QStringLiteral("1"), QStringLiteral("/b.pdf")));
    QVERIFY(f.manifest.saveWjlbUrl(QStringLiteral("XL05"), QStringLiteral("1"), QStringLiteral("/c.pdf")));
    // The count is of linked entries, not of saves: three saves over entries 1 and 2 give 2.
    QCOMPARE(f.manifest.UpdateLinkedCount(QStringLiteral("XL05")), 2);  // a replaced link counts once
    MaterialInfo material;
    QVERIFY(f.manifest.readMaterial(QStringLiteral("XL05"), material));
    const QVector<EntryInfo>& entries = material.entries;
    // Entries come back ordered by number, so index 0 is entry 1 and holds the later of its two
    // links.
    QCOMPARE(entries.at(0).url, QStringLiteral("/c.pdf"));
    QCOMPARE(entries.at(1).url, QStringLiteral("/a.pdf"));

    // Only the linked entry's text and the count changed in the file.
    QByteArray expected = before;
    XmlDocument doc;
    // The expected bytes come from applying the same three text changes to the pre-link file and
    // serialising it, so equality shows that nothing else in the file was rewritten.
    QVERIFY(doc.parse(before));
    XmlNode* m = FindMaterial(doc, QStringLiteral("XL05"));
    FindEntry(*m, QStringLiteral("1"))->firstDescendant(QStringLiteral("fileUrl"))->setText(QStringLiteral("/c.pdf"));
    FindEntry(*m, QStringLiteral("2"))->firstDescendant(QStringLiteral("fileUrl"))->setText(QStringLiteral("/a.pdf"));
    m->firstDescendant(QStringLiteral("dzjs"))->setText(QStringLiteral("2"));
    QCOMPARE(readFile(f.working()), doc.toBytes());
}

void TestManifest::addRenameDelete()
{
    AttachmentFixture f;
    f.manifest.EnsureManifest();
    const QString other = QStringLiteral("XL16");
    int changed = 0;
    // Across five adds, a rename, a link and a delete the callback must fire exactly once, as
    // checked below.
    f.manifest.onKindChanged = [&changed](int) { ++changed; };
    for (int n = 1; n <= 5; ++n)
        QVERIFY(f.manifest.addWjlb(other, QString::number(n), AddedEntryTitle(n), AddedEntryTitle(n)));
    QCOMPARE(entryLines(f.manifest, other).size(), 5);
    // New entries carry the title attributes on their five children.
    const QString text = core::fromGbk(readFile(f.working()));
    QVERIFY(text.contains(QStringLiteral("<fileXh title=\"文件序号\">5</fileXh><fileName title=\"文件标准文件名\">其他新增材料5"
                                         "</fileName><fileTitle title=\"文件标题\">其他新增材料5</fileTitle>"
                                         "<fileUrl title=\"文件路径\"></fileUrl><filems title=\"文件描述\"></filems>")));

    // Renaming sets both the name and the title of entry 2 to 营业执照.
    QVERIFY(f.manifest.RenameFileEntry(other, QStringLiteral("2"), QStringLiteral("营业执照")));
    QVERIFY(f.manifest.saveWjlbUrl(other, QStringLiteral("5"), QStringLiteral("/five.pdf")));
    // Deleting entry 3 moves entries 4 and 5 down to 3 and 4; their numbered titles are renamed to
    // match, for example old "其他新增材料4" becomes "其他新增材料3", while the user's 营业执照 keeps its text.
    QVERIFY(f.manifest.DeleteFileEntry(other, QStringLiteral("3")));
    QCOMPARE(changed, 1);
    QVERIFY(f.state.DocChanged[KindNew]);
    // A user's title stays; the numbered ones follow their number; links go with their entries.
    QCOMPARE(entryLines(f.manifest, other),
             (QStringList{"1:其他新增材料1:其他新增材料1", "2:营业执照:营业执照", "3:其他新增材料3:其他新增材料3",
                          "4:其他新增材料4:其他新增材料4"}));
    MaterialInfo material;
    f.manifest.readMaterial(other, material);
    const QVector<EntryInfo>& entries = material.entries;
    // Index 3 is the old entry 5, now numbered 4, still carrying its link.
    QCOMPARE(entries.at(3).url, QStringLiteral("/five.pdf"));

    // Deleting the only entry of a material leaves an empty list; a key that matches nothing still
    // marks the application changed but writes nothing.
    for (int n = 4; n >= 1; --n)
        QVERIFY(f.manifest.DeleteFileEntry(other, QString::number(n)));
    QVERIFY(entryLines(f.manifest, other).isEmpty());
    const QByteArray before = readFile(f.working());
    f.state.DocChanged[KindNew] = false;
    // Even a delete that matches nothing returns true.
    QVERIFY(f.manifest.DeleteFileEntry(QStringLiteral("none"), QStringLiteral("1")));
    QVERIFY(f.state.DocChanged[KindNew]);
    QCOMPARE(readFile(f.working()), before);
}

// With 12 entries, deleting 9 renumbers the two-digit entries: old 10 must come out as
// "9:其他新增材料9:其他新增材料9" and old 12 as "11:…11", so the number in the title is replaced as a whole.
void TestManifest::deleteRenumbersAcrossTen()
{
    AttachmentFixture f;
    f.manifest.EnsureManifest();
    const QString other = QStringLiteral("XL16");
    for (int n = 1; n <= 12; ++n)
        f.manifest.addWjlb(other, QString::number(n), AddedEntryTitle(n), AddedEntryTitle(n));
    QVERIFY(f.manifest.DeleteFileEntry(other, QStringLiteral("9")));
    QStringList expected;
    for (int n = 1; n <= 11; ++n)
        expected << QStringLiteral("%1:其他新增材料%1:其他新增材料%1").arg(n);
    QCOMPARE(entryLines(f.manifest, other), expected);
}

void TestManifest::sizes_data()
{
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<QString>("kb");
    // Sizes are rounded up to whole KB, and an empty file gives an empty string rather than "0":
    // 1025 bytes give 2, and 1048577 bytes give 1025.
    QTest::newRow("empty file") << qint64(0) << QString();
    QTest::newRow("one byte") << qint64(1) << QStringLiteral("1");
    QTest::newRow("1024 bytes") << qint64(1024) << QStringLiteral("1");
    QTest::newRow("1025 bytes") << qint64(1025) << QStringLiteral("2");
    QTest::newRow("a megabyte and one") << qint64(1024 * 1024 + 1) << QStringLiteral("1025");
}

void TestManifest::sizes()
{
    QFETCH(qint64, bytes);
    QFETCH(QString, kb);
    AttachmentFixture f;
    // f.document writes a file of the given byte count and returns its path.
    const QString path = f.document(QStringLiteral("a.pdf"), bytes);
    QCOMPARE(f.manifest.GetFileSizeKB(path, QStringLiteral("证明材料")), kb);
    // An empty path and a path that does not exist both give an empty string.
    QCOMPARE(f.manifest.GetFileSizeKB(QString(), QStringLiteral("证明材料")), QString());
    QCOMPARE(f.manifest.GetFileSizeKB(path + QStringLiteral(".missing"), QStringLiteral("证明材料")), QString());

    // A material's size sums the rounded sizes of its entries.
    f.manifest.EnsureManifest();
    // Entry 1 links the tested file and entry 2 a one-byte file worth 1 KB, so the material's
    // total is kb + 1; for the empty file kb is "" and toLongLong gives 0, so "1" is expected.
    f.manifest.saveWjlbUrl(QStringLiteral("XL05"), QStringLiteral("1"), path);
    f.manifest.saveWjlbUrl(QStringLiteral("XL05"), QStringLiteral("2"), f.document(QStringLiteral("b.pdf"), 1));
    QCOMPARE(f.manifest.GetMaterialSizeKB(QStringLiteral("XL05"), f.working()),
             QString::number(kb.toLongLong() + 1));
}

void TestManifest::totalsAndLimits()
{
    // The KB strings are summed and rounded up to whole MB: 1 + 1024 = 1025 KB gives 2, an empty
    // string counts as 0, and an empty list gives 0.
    QCOMPARE(GetTotalSizeMB({QStringLiteral("1"), QStringLiteral("1024")}), qint64(2));
    QCOMPARE(GetTotalSizeMB({QStringLiteral("1024"), QString()}), qint64(1));
    QCOMPARE(GetTotalSizeMB({}), qint64(0));
    // One limit per kind index 0 to 8, with 0 at both ends.
    const int limits[] = {0, 200, 200, 150, 150, 100, 150, 100, 0};
    for (int k = 0; k <= 8; ++k)
        QCOMPARE(GetSizeLimitMB(k), limits[k]);
}

void TestManifest::pathHelpers_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("tail");
    // GetPathFolder keeps the trailing separator and accepts either '\' or '/'; a bare name has no
    // folder. GetPathTail with "\" gives the text after the last backslash, or the whole path when
    // it contains none, as in the program path row.
    QTest::newRow("Windows path") << "D:\\x\\y\\VLMRN.xck" << "D:\\x\\y\\" << "VLMRN.xck";
    QTest::newRow("program path") << "/p/申报附件/新立(x)/VLMRN.xck" << "/p/申报附件/新立(x)/" << "/p/申报附件/新立(x)/VLMRN.xck";
    QTest::newRow("bare name") << "VLMRN.xck" << "" << "VLMRN.xck";
}

void TestManifest::pathHelpers()
{
    QFETCH(QString, path);
    QFETCH(QString, folder);
    QFETCH(QString, tail);
    QCOMPARE(GetPathFolder(path), folder);
    QCOMPARE(GetPathTail(path, QStringLiteral("\\")), tail);
    // The split text is matched ignoring case, so in "aXbxC" the last of 'X' or 'x' wins and the
    // tail is "C".
    QCOMPARE(GetPathTail(QStringLiteral("aXbxC"), QStringLiteral("X")), QStringLiteral("C"));  // ignoring case
}

void TestManifest::storedLinksResolveInTheirFolder()
{
    AttachmentFixture f;
    const QString stored = f.folder.file(QStringLiteral("elsewhere"));
    // A "Local:\\name" link resolves to AnnexSourceFolder/material/name; 3000 bytes round up to 3
    // KB.
    writeFile(stored + QStringLiteral("/证明材料/营业执照.pdf"), QByteArray(3000, 'x'));
    f.state.AnnexSourceFolder[KindNew] = stored;
    QCOMPARE(ResolveLink(f.state, KindNew, QStringLiteral("Local:\\\\营业执照.pdf"), QStringLiteral("证明材料")),
             stored + QStringLiteral("/证明材料/营业执照.pdf"));
    QCOMPARE(f.manifest.GetFileSizeKB(QStringLiteral("Local:\\\\营业执照.pdf"), QStringLiteral("证明材料")),
             QStringLiteral("3"));
    // Without a source folder, the annex context's folder; names that would leave it give nothing.
    f.state.AnnexSourceFolder[KindNew].clear();
    // With the source folder cleared, the same link resolves under f.state.AnnexFolder, again in
    // the material's subfolder.
    QCOMPARE(ResolveLink(f.state, KindNew, QStringLiteral("Local:\\\\a.pdf"), QStringLiteral("m")),
             f.state.AnnexFolder + QStringLiteral("/m/a.pdf"));
    // A name that is empty, is "..", contains ".." before a backslash or contains a forward slash
    // resolves to an empty string.
    for (const QString& bad : {QStringLiteral("..\\x"), QStringLiteral(".."), QString(), QStringLiteral("a/b")})
        QCOMPARE(ResolveLink(f.state, KindNew, QStringLiteral("Local:\\\\") + bad, QStringLiteral("m")), QString());
    // A material folder of ".." is refused in the same way.
    QCOMPARE(ResolveLink(f.state, KindNew, QStringLiteral("Local:\\\\a.pdf"), QStringLiteral("..")), QString());
}

void TestManifest::failures()
{
    AttachmentFixture f;
    // No working manifest and no template: "XML文件不存在", nothing read.
    QFile::remove(f.folder.file(QStringLiteral("xmlmb/VLMRNXL.xml")));
    f.manifest.EnsureManifest();
    // The manifest's folder is still created even though no file can be put in it.
    QVERIFY(QFileInfo(f.working()).dir().exists());
    QVector<MaterialInfo> materials;
    QVERIFY(!f.manifest.readMaterials(materials));
    // readMaterials reports the missing file with caption "Velmora" and no icon.
    QCOMPARE(f.prompter.lastText(), QStringLiteral("XML文件不存在"));
    QCOMPARE(f.prompter.asked.last().icon, core::MsgIcon::None);
    QCOMPARE(f.prompter.asked.last().caption, QStringLiteral("Velmora"));
    QVERIFY(!f.manifest.HasLinkedAttachments());
    // UpdateLinkedCount returns -1 when the manifest cannot be read.
    QCOMPARE(f.manifest.UpdateLinkedCount(QStringLiteral("XL01")), -1);
    QCOMPARE(f.manifest.GetMaterialSizeKB(QStringLiteral("XL01"), f.working()), QString());
    // GetMaterialSizeKB reports differently from readMaterials: the path after "-", caption 提示 and
    // an exclamation icon.
    QCOMPARE(f.prompter.lastText(), QStringLiteral("XML文件不存在-") + f.working());
    QCOMPARE(f.prompter.asked.last().caption, QStringLiteral("提示"));
    QCOMPARE(f.prompter.asked.last().icon, core::MsgIcon::Exclamation);

    // A manifest whose root is not "offer" is not a manifest.
    writeFile(f.working(), "<other/>");
    QVERIFY(!f.manifest.readMaterials(materials));

    // A save that fails is reported and leaves the file as it was.
    AttachmentFixture g;
    g.manifest.EnsureManifest();
    const QString folder = QFileInfo(g.working()).path();
    const QByteArray before = readFile(g.working());
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    // When the read-only folder is still writable, as for some privileged accounts, permissions
    // are restored and the test is skipped.
    if (QFileInfo(folder).isWritable()) {
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QSKIP("running with rights that ignore a read-only folder");
    }
    QVERIFY(!g.manifest.saveWjlbUrl(QStringLiteral("XL01"), QStringLiteral("1"), QStringLiteral("/a.pdf")));
    // Permissions are restored before the checks so that a failing check does not leave the
    // temporary folder unwritable.
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QVERIFY(g.prompter.lastText().startsWith(QStringLiteral("无法保存申报材料清单文件【")));
    QCOMPARE(readFile(g.working()), before);
}

void TestManifest::textsXmlCannotCarryAreRefused_data()
{
    QTest::addColumn<QString>("url");
    // Each row carries a character that XML 1.0 does not allow in text: ESC, U+0001 and the
    // non-character U+FFFE.
    QTest::newRow("escape character") << QStringLiteral("/home/a/\x1b[1m.pdf");
    QTest::newRow("control character 1") << QStringLiteral("/home/a/\x01.pdf");
    QTest::newRow("non-character U+FFFE") << QStringLiteral("/home/a/\uFFFE.pdf");
}

void TestManifest::textsXmlCannotCarryAreRefused()
{
    // A link that the manifest could not carry is not written: the save is reported as failed, with
    // why, and the manifest stays as it was and readable, its other links kept.
    QFETCH(QString, url);
    AttachmentFixture f;
    f.manifest.EnsureManifest();
    // An earlier link in XL02 shows that a refused save keeps links already stored.
    QVERIFY(f.manifest.saveWjlbUrl(QStringLiteral("XL02"), QStringLiteral("1"), QStringLiteral("/home/a/map.pdf")));
    const QByteArray before = readFile(f.working());
    QVERIFY(!f.manifest.saveWjlbUrl(QStringLiteral("XL01"), QStringLiteral("1"), url));
    // The message is the save-failure prefix, the manifest's path, then after CR LF the reason.
    QCOMPARE(f.prompter.lastText(), QStringLiteral("无法保存申报材料清单文件【") + f.working()
                                        + QStringLiteral("】,本次修改未能保存...\r\n申报材料清单：含有XML文件不能保存的字符"));
    QCOMPARE(readFile(f.working()), before);
    MaterialInfo material;
    QVERIFY(f.manifest.readMaterial(QStringLiteral("XL02"), material));
    const QVector<EntryInfo>& entries = material.entries;
    QCOMPARE(entries.first().url, QStringLiteral("/home/a/map.pdf"));
}

QTEST_GUILESS_MAIN(TestManifest)
#include "tst_manifest.moc"
