// On a real exFAT disk (names ignore letter case, no hard links, a file has another number for each name
// it is looked up by) a stored submission is opened again in a later run (its working manifest gone, the
// stored manifest taken as it). The user has renamed one stored document to another letter case, and
// written their own version of another, deleted, under its name in another case. Whether the store
// changes nothing or relinks or clears an entry: every claim of the stored manifest and of the material
// list has its file under the claimed name, nothing of the user's is lost or set aside, and the message
// says so only when it is so. A project name corrected only in letter case names the same folder there:
// the store finds it under the name it was made with, with its stamps and records; on ext4 it is
// another folder, and the earlier one is left alone.
#include "StoreFixture.h"
#include "ExfatDisk.h"
#include "FolderState.h"
#include "core/Codec.h"
#include "folderreplacement/FolderReplacement.h"
#include "folderreplacement/ReplacementRecord.h"
#include "shell/SubmissionOpener.h"

#include <QtTest>

#include <QDirIterator>

#include <cstdio>
#include <memory>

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
    void projectNameChangedInLetterCase_data();
    void projectNameChangedInLetterCase();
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

void TestStoreLetterCase::projectNameChangedInLetterCase_data()
{
    QTest::addColumn<bool>("exfat");  // 申报附件 lies on an exFAT disk (else on the disk of the tests)
    QTest::newRow("exFAT: the folder under the name it was made with") << true;
    QTest::newRow("ext4: another folder") << false;
}

void TestStoreLetterCase::projectNameChangedInLetterCase()
{
    // The application is stored for 甲地abc铜矿; the run ends and the user edits a stored document. The
    // next run opens the stored submission, the project's name is corrected to 甲地ABC铜矿, and the
    // edited document's entry is relinked to a new one.
    QFETCH(bool, exfat);
    StoreFixture f;
    const QString annex = f.folder.file(u"申报附件"_s);
    std::unique_ptr<ExfatDisk> disk;
    if (exfat) {
        disk = std::make_unique<ExfatDisk>(annex);
        if (!disk->missing().isEmpty()) {
            if (qgetenv("CI") == "true")
                QFAIL(qPrintable(disk->missing()));
            QSKIP(qPrintable(disk->missing()));
        }
        QVERIFY(disk->active());
    }
    const QString made = annex + u"/新立(甲地abc铜矿)"_s;
    const QString corrected = annex + u"/新立(甲地ABC铜矿)"_s;
    f.state.AnnexProject = u"甲地abc铜矿"_s;
    f.state.AnnexFolder = made;
    f.link(u"XL01"_s, u"1"_s, f.document(u"s.pdf"_s, 10, 's'));
    f.link(u"XL05"_s, u"1"_s, f.document(u"方案.doc"_s, 30, 'a'));
    f.storage.SaveAttachments();
    core::waitForFolderRemovals();
    QVERIFY2(f.prompter.lastText().startsWith(u"保存成功!"_s), qPrintable(f.prompter.lastText()));

    DeleteKindManifest(f.state, KindNew);
    const QByteArray edit(2000, 'u');
    QVERIFY(writeFile(made + u'/' + kLicence + u".pdf"_s, edit));
    if (disk)
        QVERIFY(disk->remount());
    core::putRightReplacements(annex);
    const QString stamps = core::folderPlacesFor(made).stamps;
    const QByteArray stampsBefore = readFile(stamps);
    QVERIFY(!stampsBefore.isEmpty());
    const QMap<QString, QByteArray> madeBefore = treeHashes(made);

    QVERIFY(f.stored.takeStoredManifest(KindNew, made + u"/VLMRN.xck"_s));
    f.state.AnnexProject = u"甲地ABC铜矿"_s;
    f.state.AnnexFolder = corrected;  // as the annex command gives it
    f.link(u"XL01"_s, u"1"_s, f.document(u"新登记书.pdf"_s, 5, 'n'));
    f.prompter.asked.clear();
    f.storage.SaveAttachments();
    core::waitForFolderRemovals();

    QCOMPARE(f.prompter.asked.size(), 1);
    const QString said = f.prompter.lastText();
    QVERIFY2(said.startsWith(u"保存成功!"_s) && said.contains(u"可将【"_s + corrected + u"】"_s), qPrintable(said));
    QCOMPARE(readFile(corrected + u'/' + kLicence + u".pdf"_s), QByteArray(5, 'n'));
    QCOMPARE(readFile(corrected + u'/' + kPlan + u".doc"_s), QByteArray(30, 'a'));
    const QString hashOfCorrected = core::replacementHashOf(QFileInfo(corrected).fileName());
    QStringList folders = QDir(annex).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    QStringList places = QDir(annex).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)
                                 .filter(u".velmora-"_s);
    if (!exfat) {
        // Another folder; the earlier one and its stamps as they were.
        QCOMPARE(folders, (QStringList{u"新立(甲地ABC铜矿)"_s, u"新立(甲地abc铜矿)"_s}));
        QCOMPARE(treeHashes(made), madeBefore);
        QCOMPARE(readFile(stamps), stampsBefore);
        return;
    }
    // One folder, under the name it was made with, and beside it, under that name too, the folder that
    // keeps the edit; one set of stamps, the folder's, written by this store; nothing under the corrected
    // name's places.
    const QString keptFolder = made + u".未整理1"_s;
    QCOMPARE(folders.filter(u"甲地"_s), (QStringList{u"新立(甲地abc铜矿)"_s, QFileInfo(keptFolder).fileName()}));
    QCOMPARE(places, QStringList{QFileInfo(stamps).fileName()});
    QVERIFY(readFile(stamps) != stampsBefore);
    QVERIFY(!places.join(u' ').contains(hashOfCorrected));
    // The edit is kept with its bytes, there, and named as an edit with that folder.
    QStringList kept;
    QDirIterator it(annex, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (readFile(path) == edit)
            kept << path;
    }
    QCOMPARE(kept, QStringList{keptFolder + u'/' + kLicence + u".pdf"_s});
    const QString note = u"以下文件在上次保存后被修改过,已移出存储目录,保留在【"_s + keptFolder + u"】中：\r\n"_s;
    QVERIFY2(said.contains(note) && said.mid(said.indexOf(note)).contains(kLicence + u".pdf"_s), qPrintable(said));
}

QTEST_GUILESS_MAIN(TestStoreLetterCase)
#include "tst_storelettercase.moc"
