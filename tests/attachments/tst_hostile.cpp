// Stored manifests with names that would leave their folder: each is refused with a message when it
// is opened, and a working manifest holding one is refused when it would be stored; nothing beside
// the storage folder changes.
#include "AttachmentFixture.h"
#include "attachments/StorageFolder.h"
#include "attachments/StoredSubmission.h"
#include "core/Codec.h"

#include <QtTest>

using namespace testing;
using namespace attachments;

namespace {

// A stored manifest of one material with one stored document.
QByteArray storedManifest(const QString& rootName, const QString& material, const QString& fileName,
                          const QString& url)
{
    // The four values go in through one multi-argument arg call, so a value that itself holds a
    // "%1"-style marker is not substituted again; the XML is encoded to GBK to match the encoding
    // its declaration names.
    return core::toGbk(QStringLiteral("<?xml version=\"1.0\" encoding=\"GBK\"?>\r\n<offer kind=\"新立\" textName=\"%1\">"
                                      "<attachments><attachment fjid=\"XL01\"><fjxh>1</fjxh><fjmc>%2</fjmc><dzjs>1</dzjs>"
                                      "<fjms>*</fjms><fileList><file><fileXh>1</fileXh><fileName>%3</fileName>"
                                      "<fileTitle>t</fileTitle><fileUrl>%4</fileUrl><filems></filems></file></fileList>"
                                      "</attachment></attachments></offer>\r\n")
                           .arg(rootName, material, fileName, url));
}

}  // namespace

class TestHostile : public QObject {
    Q_OBJECT

private slots:
    void refused_data();
    void refused();
    void foreignLinksAreEmptied();
};

// Each row keeps three names ordinary and makes one hostile: a parent reference, an empty name, an
// absolute or drive path, a backslash, a control character, or a stored link whose name climbs out
// of the folder.
void TestHostile::refused_data()
{
    QTest::addColumn<QString>("rootName");
    QTest::addColumn<QString>("material");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("url");
    const QString ok = QStringLiteral("探矿权新立申请登记书");
    // In the source "\\\\" gives two backslashes, so this is the stored-link form naming a.pdf
    // inside the material's folder.
    const QString link = QStringLiteral("Local:\\\\a.pdf");
    QTest::newRow("material ../x") << ok << "../x" << "a" << link;
    QTest::newRow("material ..") << ok << ".." << "a" << link;
    QTest::newRow("empty material") << ok << "" << "a" << link;
    QTest::newRow("material /etc/x") << ok << "/etc/x" << "a" << link;
    QTest::newRow("material C:\\x") << ok << "C:\\x" << "a" << link;
    QTest::newRow("material a\\b") << ok << "a\\b" << "a" << link;
    QTest::newRow("file name ../x") << ok << "m" << "../x" << link;
    QTest::newRow("empty file name") << ok << "m" << "" << link;
    QTest::newRow("file name with a control character") << ok << "m" << "a\tb" << link;
    QTest::newRow("stored name Local:\\\\..\\x") << ok << "m" << "a" << "Local:\\\\..\\x";
    QTest::newRow("stored name ..") << ok << "m" << "a" << "Local:\\\\..";
    QTest::newRow("root name ../x") << "../x" << "m" << "a" << link;
    QTest::newRow("root name C:") << "C:" << "m" << "a" << link;
    QTest::newRow("empty root name") << "" << "m" << "a" << link;
}

// Fills disc/ with a sibling folder, a file at disc/x (where "../x" lands when resolved from the
// store) and a store holding m/a.pdf and its text file. All of disc is hashed first, so the
// closing comparison shows that no refused name wrote, moved or removed anything there.
void TestHostile::refused()
{
    QFETCH(QString, rootName);
    QFETCH(QString, material);
    QFETCH(QString, fileName);
    QFETCH(QString, url);
    AttachmentFixture f;
    const QString store = f.folder.file(QStringLiteral("disc/store"));
    QVERIFY(writeFile(f.folder.file(QStringLiteral("disc/sibling/keep.txt")), "sibling"));
    QVERIFY(writeFile(f.folder.file(QStringLiteral("disc/x")), "parent's file"));
    QVERIFY(writeFile(store + QStringLiteral("/m/a.pdf"), "doc"));
    QVERIFY(writeFile(store + QStringLiteral("/探矿权新立申请登记书.txt"), "text"));
    const QString xck = store + QStringLiteral("/VLMRN.xck");
    QVERIFY(writeFile(xck, storedManifest(rootName, material, fileName, url)));
    f.manifest.EnsureManifest();
    const QByteArray working = readFile(f.working());
    const auto disc = treeHashes(f.folder.file(QStringLiteral("disc")));
    StoredSubmission stored(f.state, f.prompter, f.manifest);

    // Opening: refused with a message, nothing taken over.
    QCOMPARE(stored.storedSubmissionFile(xck), QString());
    // Exactly one critical message, and its text names the manifest file before the offending
    // name.
    QCOMPARE(f.prompter.asked.size(), 1);
    QVERIFY(f.prompter.lastText().startsWith(QStringLiteral("申报材料清单【") + xck + QStringLiteral("】中的名称【")));
    QCOMPARE(f.prompter.asked.last().icon, core::MsgIcon::Critical);
    // Taking over is refused as well: the working manifest keeps its bytes and no source folder is
    // recorded for the new-licence kind.
    QVERIFY(!stored.takeStoredManifest(KindNew, xck));
    QCOMPARE(readFile(f.working()), working);
    QVERIFY(f.state.AnnexSourceFolder[KindNew].isEmpty());

    // Storing a working manifest with such a material or file name: refused before anything is written.
    if (!IsSafeNameComponent(material) || !IsSafeNameComponent(fileName)) {
        // Only material and file names are checked on storing; rows with a hostile root name or
        // stored link test only the opening. The working manifest gets the hostile names but a
        // link to the real document, so the name alone can cause the refusal, and the empty
        // written list shows that not even the text file was written.
        WritingSubmission submission;
        StorageFolder storage(f.state, f.prompter, submission, f.manifest, AttachmentHooks());
        QVERIFY(writeFile(f.working(), storedManifest(rootName, material, fileName,
                                                      f.folder.file(QStringLiteral("disc/store/m/a.pdf")))));
        // Pointing the storage folder at the store means a store that went ahead would write
        // inside disc.
        f.state.AnnexFolder = store;
        f.prompter.asked.clear();
        storage.SaveAttachments();
        QVERIFY(f.prompter.lastText().contains(QStringLiteral("不能用作文件或目录名称")));
        QVERIFY(submission.written.isEmpty());
    }
    QCOMPARE(treeHashes(f.folder.file(QStringLiteral("disc"))), disc);
}

// A link outside the storage folder is not refused as a whole: the submission still opens, and
// only that link is cleared, with one message, an empty url and a linked count of "0".
void TestHostile::foreignLinksAreEmptied()
{
    AttachmentFixture f;
    const QString store = f.folder.file(QStringLiteral("store"));
    const QString xck = store + QStringLiteral("/VLMRN.xck");
    QVERIFY(writeFile(xck, storedManifest(QStringLiteral("探矿权新立申请登记书"), QStringLiteral("m"), QStringLiteral("a"),
                                          QStringLiteral("/etc/passwd"))));
    StoredSubmission stored(f.state, f.prompter, f.manifest);
    QCOMPARE(stored.storedSubmissionFile(xck), store + QStringLiteral("/探矿权新立申请登记书.txt"));
    QVERIFY(stored.takeStoredManifest(KindNew, xck));
    QCOMPARE(f.prompter.asked.size(), 1);
    QCOMPARE(f.prompter.lastText(), QStringLiteral("附件：/etc/passwd 不在存储目录中,已清除该链接。请重新选择！"));
    MaterialInfo material;
    f.manifest.readMaterial(QStringLiteral("XL01"), material);
    const QVector<EntryInfo>& entries = material.entries;
    QCOMPARE(entries.first().url, QString());
    QVector<MaterialInfo> materials;
    f.manifest.readMaterials(materials);
    QCOMPARE(materials.first().linked, QStringLiteral("0"));

    // A stored name reaching out through a linked folder is not found inside the folder.
    QVERIFY(writeFile(f.folder.file(QStringLiteral("outside/a.pdf")), "outside"));
    // The material folder m becomes a symbolic link to outside/, so "Local:\\a.pdf" would resolve
    // to outside/a.pdf; the expected message shows it is treated as absent rather than followed.
    QVERIFY(QFile::link(f.folder.file(QStringLiteral("outside")), store + QStringLiteral("/m")));
    QVERIFY(writeFile(xck, storedManifest(QStringLiteral("探矿权新立申请登记书"), QStringLiteral("m"), QStringLiteral("a"),
                                          QStringLiteral("Local:\\\\a.pdf"))));
    f.prompter.asked.clear();
    QVERIFY(stored.takeStoredManifest(KindNew, xck));
    QCOMPARE(f.prompter.lastText(), QStringLiteral("附件：a.pdf 不存在。请重新选择！"));
}

// Runs on a core application without widgets, since no window is created here.
QTEST_GUILESS_MAIN(TestHostile)
#include "tst_hostile.moc"
