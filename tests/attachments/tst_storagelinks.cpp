// Symbolic links inside a storage folder that came from elsewhere: a link is never the store's. Where a
// store writes a file and finds a link, nothing is saved, the message names the link, and nothing is
// written through it; once the user moves it away, the store writes a regular file there. A material
// folder that is a link is left alone and nothing is stored into it.
#include "AttachmentFixture.h"
#include "attachments/XmlTree.h"
#include "core/AtomicFile.h"
#include "core/Codec.h"

#include <QtTest>

using namespace testing;
using namespace attachments;

namespace {

// Writes the text file as the program does, through the atomic write.
class AtomicSubmission : public WritingSubmission {
public:
    bool SaveSubmissionFile(int kind, const QString& path) override
    {
        written << path;
        return core::writeFileAtomically(path, "[勘查项目申请]\r\nkind=" + QByteArray::number(kind) + "\r\n");
    }
};

struct LinkFixture : AttachmentFixture {
    AtomicSubmission submission;
    StorageFolder storage{state, prompter, submission, manifest, AttachmentHooks()};
    QString source = document(QStringLiteral("s.pdf"), 10, 's');

    LinkFixture()
    {
        manifest.EnsureManifest();
        manifest.saveWjlbUrl(QStringLiteral("XL01"), QStringLiteral("1"), source);
        manifest.UpdateLinkedCount(QStringLiteral("XL01"));
        manifest.saveWjlbUrl(QStringLiteral("XL03"), QStringLiteral("1"), document(QStringLiteral("q.pdf"), 12, 'q'));
        manifest.UpdateLinkedCount(QStringLiteral("XL03"));
    }
    QString stored(const QString& relative) const { return state.AnnexFolder + QLatin1Char('/') + relative; }
};

}  // namespace

class TestStorageLinks : public QObject {
    Q_OBJECT

private slots:
    void linksUnderStoredNames_data();
    void linksUnderStoredNames();
};

void TestStorageLinks::linksUnderStoredNames_data()
{
    QTest::addColumn<QString>("name");   // in the storage folder
    QTest::addColumn<QString>("points");  // "file" outside, "missing" file outside, "source" document, "folder" outside
    QTest::newRow("submission text") << QStringLiteral("探矿权新立申请登记书.txt") << QStringLiteral("file");
    QTest::newRow("material list") << QStringLiteral("材料清单.txt") << QStringLiteral("file");
    QTest::newRow("stored manifest") << QStringLiteral("VLMRN.xck") << QStringLiteral("file");
    QTest::newRow("stored manifest to no file") << QStringLiteral("VLMRN.xck") << QStringLiteral("missing");
    QTest::newRow("material list to no file") << QStringLiteral("材料清单.txt") << QStringLiteral("missing");
    QTest::newRow("stored document") << QStringLiteral("申请登记书/探矿权申请登记书.pdf") << QStringLiteral("file");
    QTest::newRow("stored document to its source") << QStringLiteral("申请登记书/探矿权申请登记书.pdf")
                                                   << QStringLiteral("source");
    QTest::newRow("stored document to another entry's source")
        << QStringLiteral("勘查资质证书/勘查单位资格证书复印件.pdf") << QStringLiteral("source");
    QTest::newRow("material folder") << QStringLiteral("申请登记书") << QStringLiteral("folder");
}

void TestStorageLinks::linksUnderStoredNames()
{
    QFETCH(QString, name);
    QFETCH(QString, points);
    LinkFixture f;
    const QString outside = f.folder.file(QStringLiteral("outside"));
    QVERIFY(writeFile(outside + QStringLiteral("/someone's.txt"), "someone else's file"));
    QVERIFY(writeFile(outside + QStringLiteral("/探矿权申请登记书.pdf"), "someone else's document"));
    const QString link = f.stored(name);
    QVERIFY(QDir().mkpath(QFileInfo(link).path()));
    QString target = outside + QStringLiteral("/someone's.txt");
    if (points == QLatin1String("missing"))
        target = outside + QStringLiteral("/nothing.txt");
    else if (points == QLatin1String("source"))
        target = f.source;
    else if (points == QLatin1String("folder"))
        target = outside;
    QVERIFY(QFile::link(target, link));
    const auto outsideBefore = treeHashes(outside);
    const auto docsBefore = treeHashes(f.folder.file(QStringLiteral("docs")));

    f.storage.SaveAttachments();

    QCOMPARE(treeHashes(outside), outsideBefore);
    QCOMPARE(treeHashes(f.folder.file(QStringLiteral("docs"))), docsBefore);
    QVERIFY(QFileInfo(link).isSymLink());
    QCOMPARE(QFileInfo(link).symLinkTarget(), target);
    if (points == QLatin1String("folder")) {
        QVERIFY(f.prompter.asked.first().text.contains(QStringLiteral("申请登记书/探矿权申请登记书")));
        return;
    }
    QCOMPARE(f.prompter.asked.size(), 1);
    QCOMPARE(f.prompter.lastText(),
             QStringLiteral("存储目录中已有以下同名文件,不是本系统保存的附件,请移走或改名后重新保存,没有保存任何内容...\r\n") + link);
    QVERIFY(f.submission.written.isEmpty());
    QVERIFY(!QFileInfo::exists(f.stored(QStringLiteral("VLMRN.xck"))) || name == QLatin1String("VLMRN.xck"));

    // Moved away by the user: the store writes a regular file there.
    QVERIFY(QFile::remove(link));
    f.prompter.asked.clear();
    f.storage.SaveAttachments();
    QCOMPARE(treeHashes(outside), outsideBefore);
    QCOMPARE(treeHashes(f.folder.file(QStringLiteral("docs"))), docsBefore);
    QVERIFY(!QFileInfo(link).isSymLink());
    QVERIFY(QFileInfo(link).isFile());
    QCOMPARE(f.prompter.asked.size(), 1);
    QVERIFY2(f.prompter.lastText().startsWith(QStringLiteral("保存成功!  ")), qPrintable(f.prompter.lastText()));
    QCOMPARE(core::fromGbk(readFile(f.stored(QStringLiteral("材料清单.txt")))),
             QStringLiteral("上报材料清单：\r\n1、探矿权申请登记书.pdf\r\n2、勘查单位资格证书复印件.pdf\r\n"));
    QCOMPARE(readFile(f.stored(QStringLiteral("探矿权新立申请登记书.txt"))),
             QByteArray("[勘查项目申请]\r\nkind=1\r\n"));
    QCOMPARE(readFile(f.stored(QStringLiteral("申请登记书/探矿权申请登记书.pdf"))), QByteArray(10, 's'));
    QCOMPARE(readFile(f.stored(QStringLiteral("勘查资质证书/勘查单位资格证书复印件.pdf"))), QByteArray(12, 'q'));
    XmlDocument stored;
    QVERIFY(stored.load(f.stored(QStringLiteral("VLMRN.xck"))));
}

QTEST_GUILESS_MAIN(TestStorageLinks)
#include "tst_storagelinks.moc"
