// On a real exFAT disk (names ignore letter case, no hard links, a file has another number for each name
// it is looked up by) a stored submission is opened again in a later run (its working manifest gone, the
// stored manifest taken as it). The user has renamed one stored document to another letter case, and
// written their own version of another, deleted, under its name in another case. Whether the store
// changes nothing or relinks or clears an entry: every claim of the stored manifest and of the material
// list has its file under the claimed name, nothing of the user's is lost or set aside, and the message
// says so only when it is so.
#include "StoreFixture.h"
#include "ExfatDisk.h"
#include "FolderState.h"
#include "core/Codec.h"
#include "folderreplacement/FolderReplacement.h"
#include "shell/SubmissionOpener.h"

#include <QtTest>

#include <cstdio>

using namespace testing;
using namespace attachments;
using namespace Qt::Literals::StringLiterals;

namespace {

const QString kLicence = u"申请登记书/探矿权申请登记书"_s;
const QString kPermit = u"营业执照/申请人营业执照或事业单位法人证书复印件"_s;
const QString kPlan = u"勘查实施方案/勘查实施方案及附件"_s;
const QString kMap = u"交通位置图/交通位置图"_s;

QStringList beside(const QString& folder)
{
    QStringList names = entryNames(QFileInfo(folder).absolutePath());
    names.removeAll(QFileInfo(folder).fileName());
    // (The stamps of its copies are the folder's own, kept beside it.)
    names.removeAll(QFileInfo(core::folderPlacesFor(folder).stamps).fileName());
    return names;
}

// The documents of the storage folder as it lists them (the top files aside): "path=bytes".
QStringList documentsIn(const QString& folder)
{
    QStringList out;
    const QMap<QByteArray, QByteArray> tree = folderBytes(folder);
    for (auto it = tree.cbegin(); it != tree.cend(); ++it)
        if (it.key().contains('/') && it.value().startsWith("file:"))
            out << QString::fromUtf8(it.key()) + u'=' + QString::fromUtf8(it.value().mid(5));
    return out;
}

// The documents the material list names, one a line after its heading.
QStringList listedInMaterialList(const QString& folder)
{
    const QString text = core::fromGbk(readFile(folder + u"/材料清单.txt"_s));
    QStringList lines = text.split(u"\r\n"_s, Qt::SkipEmptyParts);
    if (!lines.isEmpty())
        lines.removeFirst();
    for (QString& line : lines)
        line = line.section(u'、', 1);
    return lines;
}

}  // namespace

class TestStoreLetterCase : public QObject {
    Q_OBJECT

private slots:
    void reopenedOnADiskThatIgnoresCase_data();
    void reopenedOnADiskThatIgnoresCase();
};

void TestStoreLetterCase::reopenedOnADiskThatIgnoresCase_data()
{
    // The change the store makes after the reopening: "" none, "relink <key>" to a new document,
    // "clear <key>"; the documents the folder then holds, "path=bytes", as it lists them (in byte order).
    QTest::addColumn<QString>("change");
    QTest::addColumn<QStringList>("documents");
    const QString licence = kLicence + u".pdf=the user's version"_s;
    const QString permit = kPermit + u".pdf="_s + QString(20, u'p');
    const QString plan = kPlan + u".doc="_s + QString(30, u'a');
    const QString map = kMap + u".jpg="_s + QString(40, u'c');
    QTest::newRow("nothing changed") << QString() << QStringList{map, plan, licence, permit};
    QTest::newRow("another document relinked")
            << u"relink XL05"_s << QStringList{map, kPlan + u".docx="_s + QString(5, u'n'), licence, permit};
    QTest::newRow("another document's link cleared") << u"clear XL08"_s << QStringList{plan, licence, permit};
    QTest::newRow("the renamed document relinked")
            << u"relink XL07"_s << QStringList{map, plan, licence, kPermit + u".pdf="_s + QString(5, u'n')};
}

void TestStoreLetterCase::reopenedOnADiskThatIgnoresCase()
{
    QFETCH(QString, change);
    QFETCH(QStringList, documents);
    StoreFixture f;
    ExfatDisk disk(f.folder.file(u"申报附件"_s));
    if (!disk.missing().isEmpty()) {
        if (qgetenv("CI") == "true")
            QFAIL(qPrintable(disk.missing()));
        QSKIP(qPrintable(disk.missing()));
    }
    QVERIFY(disk.active());
    f.link(u"XL01"_s, u"1"_s, f.document(u"s.pdf"_s, 10, 's'));
    f.link(u"XL07"_s, u"1"_s, f.document(u"执照.pdf"_s, 20, 'p'));
    f.link(u"XL05"_s, u"1"_s, f.document(u"方案.doc"_s, 30, 'a'));
    f.link(u"XL08"_s, u"1"_s, f.document(u"图.jpg"_s, 40, 'c'));
    f.storage.SaveAttachments();
    core::waitForFolderRemovals();
    QVERIFY2(f.prompter.lastText().startsWith(u"保存成功!"_s), qPrintable(f.prompter.lastText()));
    const QString folder = f.state.AnnexFolder;

    // The run ends; the user renames one document and writes their own version of another.
    DeleteKindManifest(f.state, KindNew);
    // (QFile::rename refuses a name the disk finds already: the name in another case is the file itself.)
    QCOMPARE(std::rename(QFile::encodeName(f.storedFile(kPermit + u".pdf"_s)).constData(),
                         QFile::encodeName(f.storedFile(kPermit + u".PDF"_s)).constData()),
             0);
    QVERIFY(QFile::remove(f.storedFile(kLicence + u".pdf"_s)));
    QVERIFY(writeFile(f.storedFile(kLicence + u".PDF"_s), "the user's version"));

    // The next run opens the stored submission: both documents are found.
    f.prompter.asked.clear();
    QVERIFY(f.stored.takeStoredManifest(KindNew, folder + u"/VLMRN.xck"_s));
    QVERIFY(f.prompter.asked.isEmpty());
    QCOMPARE(f.state.AnnexFolder, folder);
    if (change.startsWith(u"relink "_s))
        f.link(change.section(u' ', 1), u"1"_s,
               f.document(change.endsWith(u"XL05"_s) ? u"新方案.docx"_s : u"新执照.pdf"_s, 5, 'n'));
    else if (change.startsWith(u"clear "_s))
        f.link(change.section(u' ', 1), u"1"_s, QString());
    f.prompter.asked.clear();
    f.storage.SaveAttachments();
    core::waitForFolderRemovals();

    QCOMPARE(f.prompter.asked.size(), 1);
    const QString said = f.prompter.lastText();
    QVERIFY2(said.startsWith(u"保存成功!"_s) && !said.contains(u"以下文件"_s), qPrintable(said));
    QCOMPARE(documentsIn(folder), documents);
    // Every claim has its file under the claimed name, in the stored manifest and the material list.
    QStringList claimed;
    for (const QString& claim : StoreFixture::claims(folder + u"/VLMRN.xck"_s))
        claimed << claim.section(u'/', 0, 0) + u'/' + StoredNameOf(claim.section(u'/', 1));
    QStringList held;
    for (const QString& document : documents)
        held << document.section(u'=', 0, 0);
    QStringList sorted = claimed;
    sorted.sort();
    QCOMPARE(sorted, held);
    QStringList names;
    for (const QString& claim : claimed)
        names << claim.section(u'/', 1);
    QCOMPARE(listedInMaterialList(folder), names);
    QCOMPARE(beside(folder), QStringList());
    QCOMPARE(core::takeSetAsideNotes(), QStringList());
}

QTEST_GUILESS_MAIN(TestStoreLetterCase)
#include "tst_storelettercase.moc"
