// A stored document that a store would replace or remove goes only where the store can show that it is
// the copy a store wrote and unchanged since: a believed stamp that it holds, or the very bytes of a
// document stored now. Else it is kept and named: as an edit where its stamp no longer holds, and, where
// the store has no stamp of it at all (a folder put back from a backup, copied for another project,
// stored by an earlier version or by another user, a material the working manifest no longer lists), in
// words that do not call it an edit. The stored manifest saved again unchanged keeps its stamps, and an
// earlier copy kept because its new copy failed keeps the stamp it had. Ordinary use keeps nothing.
//
// A kept file lies beside the storage folder, in "<folder>.未整理N", and the store's message names that
// folder and the file.
#include "AnotherUser.h"
#include "AttributeTools.h"
#include "ExfatDisk.h"
#include "FileSizeLimit.h"
#include "StoreFixture.h"
#include "StoreSequence.h"
#include "attachments/Manifest.h"
#include "folderreplacement/CopyStampFile.h"
#include "folderreplacement/FolderReplacement.h"

#include <QtTest>

#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

using namespace testing;
using namespace attachments;
using namespace Qt::Literals::StringLiterals;

namespace {

const QString kOther = u"XL16"_s;
const QString kSub = u"其他材料/"_s;
const QString kEdited = u"以下文件在上次保存后被修改过,已移出存储目录,保留在【"_s;
const QString kUnproven = u"以下文件无法确认是上次保存时写入的附件文件,已移出存储目录,保留在【"_s;

bool copyWithTimes(const QString& from, const QString& to)
{
    return QDir().mkpath(QFileInfo(to).absolutePath())
           && QProcess::execute(u"cp"_s, {u"-r"_s, u"--preserve=timestamps"_s, from, to}) == 0;
}

bool setModified(const QString& path, qint64 seconds)
{
    const timespec times[2] = {{time_t(seconds), 0}, {time_t(seconds), 0}};
    return ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, AT_SYMLINK_NOFOLLOW) == 0;
}

qint64 modifiedOf(const QString& path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? qint64(st.st_mtim.tv_sec) : -1;
}

// Every file below `root` (the stamps beside the storage folders aside) with its bytes, by path relative
// to it.
QMap<QString, QByteArray> filesBelow(const QString& root)
{
    QMap<QString, QByteArray> out;
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (!it.fileName().endsWith(u".stamps"_s))
            out.insert(QDir(root).relativeFilePath(path), readFile(path));
    }
    return out;
}

// The file that holds `bytes` lies in a kept folder ("<folder>.未整理N") at the top of 申报附件, and the
// store's message names that folder and the file, under `note`, by its path below that folder; "" where
// it does, else what is amiss.
QString keptAndNamed(const QString& annex, const QByteArray& bytes, const QString& text, const QString& note)
{
    QStringList at;
    const QMap<QString, QByteArray> files = filesBelow(annex);
    for (auto it = files.cbegin(); it != files.cend(); ++it)
        if (it.value() == bytes && it.key().section(u'/', 0, 0).contains(u".未整理"_s))
            at << it.key();
    if (at.isEmpty())
        return u"the user's file is in no kept folder beside the storage folder"_s;
    const qsizetype heading = text.indexOf(note);
    if (heading < 0)
        return u"no note \"%1\" in: %2"_s.arg(note, text);
    for (const QString& path : std::as_const(at))
        if (text.indexOf(path.section(u'/', 0, 0) + u"】中："_s, heading) >= 0
            && text.indexOf(path.mid(path.indexOf(u'/') + 1), heading) >= 0)
            return QString();
    return u"%1 not named in: %2"_s.arg(at.join(u", "_s), text);
}

// The stored submission of the tests: two 其他材料 entries and the plan, stored, in 申报附件 on ext4 or
// on an exFAT stick.
struct Runs : StoreFixture {
    std::unique_ptr<ExfatDisk> stick;

    explicit Runs(bool exfat)
    {
        if (exfat)
            stick = std::make_unique<ExfatDisk>(folder.file(u"申报附件"_s));
    }
    QString missing() const { return stick ? stick->missing() : QString(); }
    QString annex() const { return folder.file(u"申报附件"_s); }
    QString document(int n) const { return storedFile(kSub + AddedEntryTitle(n) + u".pdf"_s); }
    QStringList filesOf(const QString& sub) const
    {
        QStringList names = QDir(storedFile(sub)).entryList(QDir::Files | QDir::Hidden | QDir::System);
        names.sort();
        return names;
    }

    // `size`: the first document's.
    bool storeFirst(qint64 size = 3001)
    {
        manifest.EnsureManifest();
        for (int n = 1; n <= 2; ++n) {
            manifest.addWjlb(kOther, QString::number(n), AddedEntryTitle(n), AddedEntryTitle(n));
            link(kOther, QString::number(n), AttachmentFixture::document(u"s%1.pdf"_s.arg(n), n == 1 ? size : 3002, char('0' + n)));
        }
        link(u"XL05"_s, u"1"_s, AttachmentFixture::document(u"方案.doc"_s, 10));
        return store();
    }
    bool store()
    {
        prompter.asked.clear();
        storage.SaveAttachments();
        core::waitForFolderRemovals();
        return prompter.lastText().startsWith(u"保存成功!  "_s);
    }
    // The end of a run and the start of the next (the working manifest gone, the stick mounted again,
    // what is beside the folder put right), and 打开 of the stored submission in `from` (the storage
    // folder where "").
    bool nextRun(const std::function<void()>& between = {}, const QString& from = QString())
    {
        core::waitForFolderRemovals();
        QDir(folder.file(u"tempZip"_s)).removeRecursively();
        if (stick && !stick->remount())
            return false;
        if (between)
            between();
        core::putRightReplacements(annex());
        const QString annexFolder = state.AnnexFolder;
        const bool opened = stored.takeStoredManifest(KindNew, (from.isEmpty() ? annexFolder : from) + u"/VLMRN.xck"_s);
        state.AnnexFolder = annexFolder;  // the annex command computes it from the project
        return opened;
    }
    QByteArray edit(const QString& path, char fill)
    {
        const QByteArray bytes = QByteArray("the user's edit ") + QByteArray(2000, fill);
        return writeFile(path, bytes) ? bytes : QByteArray();
    }
};

// A document larger than a full disk takes (storeOnAFullDisk).
constexpr qint64 kLarge = 200000;

// A store whose copy of the first document fails for a full disk: the earlier copy stays, and the
// message says so.
bool storeOnAFullDisk(Runs& f)
{
    {
        const FileSizeLimit full{rlim_t(kLarge / 2)};
        if (!full.active() || f.store())
            return false;
    }
    const QString text = f.prompter.lastText();
    if (!text.contains(u"存储目录中保留的是上次保存的文件"_s)) {
        qWarning() << text;
        return false;
    }
    return true;
}

}  // namespace

class TestUnprovenTaken : public QObject {
    Q_OBJECT

private slots:
    void editNeverLost_data();
    void editNeverLost();
    void ordinaryUseKeepsNothing_data();
    void ordinaryUseKeepsNothing();
    void folderOfAnEarlierVersion();
    void materialNoLongerListed_data();
    void materialNoLongerListed();
    void sharedAfterAnotherUsersStore();
};

void TestUnprovenTaken::editNeverLost_data()
{
    QTest::addColumn<bool>("exfat");
    QTest::addColumn<QString>("how");
    QTest::addColumn<QStringList>("notes");  // the notes either of which may name the edit
    for (const bool exfat : {false, true}) {
        const char* disk = exfat ? "exFAT" : "ext4";
        // (The backup's stored manifest has the bytes of the first store's, whose stamps the stamps file
        // still holds: where they are believed, the document no longer holding its stamp is an edit.)
        QTest::addRow("%s, a backup put back", disk) << exfat << u"backup"_s << QStringList{kUnproven, kEdited};
        QTest::addRow("%s, the stored manifest saved again unchanged", disk) << exfat << u"touched"_s << QStringList{kEdited};
        QTest::addRow("%s, the folder copied for another project", disk) << exfat << u"copied"_s << QStringList{kUnproven};
        QTest::addRow("%s, kept by a failed copy", disk) << exfat << u"failed copy"_s << QStringList{kEdited};
    }
}

// The user's edit of a stored document whose entry a later store relinks or clears is kept with its
// bytes and named by that store, whatever became of the folder between.
void TestUnprovenTaken::editNeverLost()
{
    QFETCH(bool, exfat);
    QFETCH(QString, how);
    QFETCH(QStringList, notes);
    Runs f(exfat);
    SKIP_WITHOUT_DISK(f);
    // (A document larger than the limit of a full disk below, the other files of the store smaller.)
    QVERIFY(f.storeFirst(how == u"failed copy"_s ? kLarge : 3001));
    QVERIFY(f.nextRun());
    QByteArray edited;
    if (how == u"backup"_s) {
        // The first document edited, a backup made; relinked, its edit kept. The backup put back, the
        // second document edited and its entry cleared.
        QVERIFY(!f.edit(f.document(1), 'a').isEmpty());
        const QString backup = f.folder.file(u"备份"_s);
        QVERIFY(copyWithTimes(f.state.AnnexFolder, backup));
        QVERIFY(f.nextRun());
        // (A document of another extension: the stored manifest the backup holds is not the folder's now.)
        f.link(kOther, u"1"_s, f.AttachmentFixture::document(u"新.doc"_s, 4000, 'n'));
        QVERIFY2(f.store() && f.prompter.lastText().contains(kEdited), qPrintable(f.prompter.lastText()));
        QVERIFY(QDir(f.state.AnnexFolder).removeRecursively());
        QVERIFY(copyWithTimes(backup, f.state.AnnexFolder));
        edited = f.edit(f.document(2), 'b');
        QVERIFY(f.nextRun());
        f.link(kOther, u"2"_s, QString());
    } else if (how == u"touched"_s) {
        edited = f.edit(f.document(1), 'a');
        QVERIFY(f.nextRun([&] {
            const QString stored = f.storedFile(u"VLMRN.xck"_s);
            const QByteArray bytes = readFile(stored);
            const qint64 was = modifiedOf(stored);
            QVERIFY(QFile::remove(stored) && writeFile(stored, bytes));
            ::sync();
            QVERIFY(setModified(stored, was + 10));
        }));
        f.link(kOther, u"1"_s, f.AttachmentFixture::document(u"新.pdf"_s, 4000, 'n'));
    } else if (how == u"copied"_s) {
        const QString copy = f.annex() + u"/新立(另一项目)"_s;
        QVERIFY(copyWithTimes(f.state.AnnexFolder, copy));
        f.state.AnnexProject = u"另一项目"_s;
        f.state.AnnexFolder = copy;
        edited = f.edit(f.document(1), 'a');
        QVERIFY(f.nextRun());
        f.link(kOther, u"1"_s, f.AttachmentFixture::document(u"新.pdf"_s, 4000, 'n'));
    } else {
        // Stored from a copy elsewhere; the document edited in the folder; the copy opened again and
        // stored on a full disk: the earlier copy, the edit, stays. Then stored again with room.
        const QString copy = f.folder.file(u"光盘/新立(某项目)"_s);
        QVERIFY(copyWithTimes(f.state.AnnexFolder, copy));
        QVERIFY(f.nextRun({}, copy));
        QVERIFY2(f.store(), qPrintable(f.prompter.lastText()));
        edited = f.edit(f.document(1), 'a');
        QVERIFY(f.nextRun({}, copy));
        QVERIFY(storeOnAFullDisk(f));
        QCOMPARE(readFile(f.document(1)), edited);
    }
    QVERIFY(!edited.isEmpty());
    QVERIFY2(f.store(), qPrintable(f.prompter.lastText()));
    QStringList amiss;
    for (const QString& note : std::as_const(notes))
        amiss << keptAndNamed(f.annex(), edited, f.prompter.lastText(), note);
    QVERIFY2(amiss.contains(QString()), qPrintable(amiss.join(u"\n"_s)));
}

void TestUnprovenTaken::ordinaryUseKeepsNothing_data()
{
    QTest::addColumn<QString>("use");
    for (const char* use : {"stored twice", "relinked to a new version", "cleared", "entry deleted", "after a nothing-linked store",
                            "after a failed copy", "opened from a copy elsewhere", "the stored manifest saved again unchanged"})
        QTest::newRow(use) << QString::fromUtf8(use);
}

// Where the stamps are believed, ordinary use keeps nothing and says nothing of kept files; an edit is
// still kept afterwards.
void TestUnprovenTaken::ordinaryUseKeepsNothing()
{
    QFETCH(QString, use);
    Runs f(false);
    QVERIFY(f.storeFirst(use == u"after a failed copy"_s ? kLarge : 3001));
    QVERIFY(f.nextRun());
    QStringList documents{AddedEntryTitle(1) + u".pdf"_s, AddedEntryTitle(2) + u".pdf"_s};
    if (use == u"relinked to a new version"_s) {
        f.link(kOther, u"1"_s, f.AttachmentFixture::document(u"新.pdf"_s, 4000, 'n'));
    } else if (use == u"cleared"_s) {
        f.link(kOther, u"1"_s, QString());
        documents.removeFirst();
    } else if (use == u"entry deleted"_s) {
        QVERIFY(f.manifest.DeleteFileEntry(kOther, u"2"_s));
        documents.removeLast();
    } else if (use == u"after a nothing-linked store"_s) {
        f.link(kOther, u"1"_s, QString());
        f.link(kOther, u"2"_s, QString());
        f.link(u"XL05"_s, u"1"_s, QString());
        f.store();
        // (It removed the stored submission, and says so.)
        QVERIFY2(f.prompter.lastText().startsWith(u"因尚未链接任何申报材料附件文件,已删除存储目录"_s), qPrintable(f.prompter.lastText()));
        f.link(kOther, u"1"_s, f.AttachmentFixture::document(u"新.pdf"_s, 4000, 'n'));
        f.link(u"XL05"_s, u"1"_s, f.AttachmentFixture::document(u"方案.doc"_s, 10));
        documents.removeLast();
    } else if (use == u"after a failed copy"_s) {
        // (Opened from a copy elsewhere and stored on a full disk: the earlier copy stays. Then a new
        // version of the document there.)
        const QString copy = f.folder.file(u"光盘/新立(某项目)"_s);
        QVERIFY(copyWithTimes(f.state.AnnexFolder, copy));
        QVERIFY(f.nextRun({}, copy));
        QVERIFY(storeOnAFullDisk(f));
        QVERIFY(writeFile(copy + u'/' + kSub + documents.first(), "a new version"));
    } else if (use == u"opened from a copy elsewhere"_s) {
        const QString copy = f.folder.file(u"光盘/新立(某项目)"_s);
        QVERIFY(copyWithTimes(f.state.AnnexFolder, copy));
        QVERIFY(f.nextRun({}, copy));
    } else if (use == u"the stored manifest saved again unchanged"_s) {
        QVERIFY(f.nextRun([&] {
            const QString stored = f.storedFile(u"VLMRN.xck"_s);
            const QByteArray bytes = readFile(stored);
            const qint64 was = modifiedOf(stored);
            QVERIFY(QFile::remove(stored) && writeFile(stored, bytes));
            QVERIFY(setModified(stored, was + 10));
        }));
        f.link(kOther, u"1"_s, f.AttachmentFixture::document(u"新.pdf"_s, 4000, 'n'));
    }
    for (int run = 0; run < 2; ++run) {
        QVERIFY2(f.store(), qPrintable(f.prompter.lastText()));
        const QString text = f.prompter.lastText();
        QVERIFY2(!text.contains(kEdited) && !text.contains(kUnproven), qPrintable(text));
        QCOMPARE(f.filesOf(kSub), documents);
        QVERIFY(f.nextRun());
    }
    // An edit is still kept.
    const QByteArray edited = f.edit(f.storedFile(kSub + documents.first()), 'e');
    f.link(kOther, documents.first().startsWith(AddedEntryTitle(1)) ? u"1"_s : u"2"_s,
           f.AttachmentFixture::document(u"更新.pdf"_s, 5000, 'm'));
    QVERIFY2(f.store(), qPrintable(f.prompter.lastText()));
    const QString amiss = keptAndNamed(f.annex(), edited, f.prompter.lastText(), kEdited);
    QVERIFY2(amiss.isEmpty(), qPrintable(amiss));
}

// A folder an earlier version stored (no stamps beside it), with a "(2)" file that version kept in it:
// the documents of a relinked and of a cleared entry are kept and named, not as edits; the "(2)" file
// stays as it was; the next store keeps nothing more.
void TestUnprovenTaken::folderOfAnEarlierVersion()
{
    Runs f(false);
    QVERIFY(f.storeFirst());
    const QString earlier = f.storedFile(kSub + AddedEntryTitle(1) + u"(2).pdf"_s);
    QVERIFY(f.nextRun([&] {
        QVERIFY(QFile::remove(core::folderPlacesFor(f.state.AnnexFolder).stamps));
        QVERIFY(writeFile(earlier, "kept by an earlier version"));
    }));
    const QByteArray first = readFile(f.document(1));
    const QByteArray second = readFile(f.document(2));
    f.link(kOther, u"1"_s, f.AttachmentFixture::document(u"新.pdf"_s, 4000, 'n'));
    f.link(kOther, u"2"_s, QString());
    QVERIFY2(f.store(), qPrintable(f.prompter.lastText()));
    const QString text = f.prompter.lastText();
    QVERIFY2(!text.contains(kEdited), qPrintable(text));
    for (const QByteArray& bytes : {first, second}) {
        const QString amiss = keptAndNamed(f.annex(), bytes, text, kUnproven);
        QVERIFY2(amiss.isEmpty(), qPrintable(amiss));
    }
    QCOMPARE(readFile(earlier), QByteArray("kept by an earlier version"));
    QMap<QString, QByteArray> after = filesBelow(f.annex());
    QVERIFY(f.nextRun());
    QVERIFY2(f.store(), qPrintable(f.prompter.lastText()));
    QVERIFY2(!f.prompter.lastText().contains(kUnproven) && !f.prompter.lastText().contains(kEdited), qPrintable(f.prompter.lastText()));
    QMap<QString, QByteArray> now = filesBelow(f.annex());
    // (The text file and the lists are written anew.)
    for (QMap<QString, QByteArray>* files : {&now, &after})
        for (const QString& top : {u"新立(某项目)/探矿权新立申请登记书.txt"_s, u"新立(某项目)/VLMRN.xck"_s, u"新立(某项目)/材料清单.txt"_s})
            files->remove(top);
    QCOMPARE(now, after);
}

void TestUnprovenTaken::materialNoLongerListed_data()
{
    QTest::addColumn<QString>("document");  // the document of the material: "edited", "no stamps", "unchanged"
    QTest::addColumn<QString>("note");      // the note that names it; "" where it goes
    QTest::newRow("edited") << u"edited"_s << kEdited;
    QTest::newRow("no stamps beside the folder") << u"no stamps"_s << kUnproven;
    QTest::newRow("unchanged") << u"unchanged"_s << QString();
}

// The stored manifest claims documents in a material the working manifest no longer lists: each goes
// only where it is the store's unchanged copy by its stamp, and is kept and named otherwise.
void TestUnprovenTaken::materialNoLongerListed()
{
    QFETCH(QString, document);
    QFETCH(QString, note);
    Runs f(false);
    QVERIFY(f.storeFirst());
    QByteArray bytes = readFile(f.document(1));
    QVERIFY(f.nextRun([&] {
        if (document == u"no stamps"_s)
            QVERIFY(QFile::remove(core::folderPlacesFor(f.state.AnnexFolder).stamps));
        if (document == u"edited"_s)
            bytes = f.edit(f.document(1), 'a');
    }));
    XmlDocument working;
    QVERIFY(LoadManifest(working, f.working()));
    XmlNode* material = FindMaterial(working, kOther);
    QVERIFY(material);
    material->parent()->removeChild(material);
    QVERIFY(working.save(f.working()));
    QVERIFY2(f.store(), qPrintable(f.prompter.lastText()));
    const QString text = f.prompter.lastText();
    if (note.isEmpty()) {
        QVERIFY2(!text.contains(kEdited) && !text.contains(kUnproven), qPrintable(text));
        QVERIFY(!QFileInfo::exists(f.storedFile(kSub)));
        return;
    }
    const QString amiss = keptAndNamed(f.annex(), bytes, text, note);
    QVERIFY2(amiss.isEmpty(), qPrintable(amiss));
}

// A folder another user stored in a team's 申报附件 (no sticky bit, the folder open to the team: the
// folder and the stamps beside it are theirs), opened in a later run; the user relinks one document and
// clears another and stores: the other user's stamps are not the user's, so both are kept and named,
// and nothing the folder held is lost.
void TestUnprovenTaken::sharedAfterAnotherUsersStore()
{
    if (::geteuid() != 0)
        QSKIP("the store runs as another user");
    constexpr gid_t team = 64010;
    QTemporaryDir dir;
    QVERIFY(::chmod(QFile::encodeName(dir.path()).constData(), 0755) == 0);
    const QString run = dir.path() + u"/run"_s;
    StoreSequence s(run);
    s.storeThree();
    QVERIFY2(s.fault.isEmpty(), qPrintable(s.fault));
    s.endRun();
    const QString annex = s.parentFolder();
    QVERIFY(runShell(u"chown -R %1:%2 \"$1\" && chmod 02775 \"$1\" && chmod -R g+w \"$2\" && find \"$2\" -type d -exec chmod g+s {} +"_s
                         .arg(kOtherUser)
                         .arg(team),
                     {annex, s.folder()}));
    const QMap<QString, QByteArray> before = filesBelow(s.folder());
    s.link(StoreSequence::Other, 0);
    s.clear(StoreSequence::Other, 1);
    QVERIFY(runShell(u"chown -R %1:%2 \"$1/program/tempZip\" \"$1/docs\""_s.arg(kUser).arg(team), {run}));
    const std::optional<QByteArray> told = runAsUser(kUser, team, [&] {
        s.prompter.asked.clear();
        s.save();
        return s.prompter.lastText().toUtf8();
    });
    QVERIFY(told);
    const QString text = QString::fromUtf8(*told);
    QVERIFY2(text.startsWith(u"保存成功!"_s) && !text.contains(kEdited), qPrintable(text));
    const QString other = s.materialName(StoreSequence::Other) + u'/';
    int kept = 0;
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
        if (!it.key().startsWith(other))
            continue;
        const QString amiss = keptAndNamed(annex, it.value(), text, kUnproven);
        QVERIFY2(amiss.isEmpty(), qPrintable(it.key() + u": "_s + amiss));
        ++kept;
    }
    QCOMPARE(kept, 2);
    // (The document linked as it was stays the entry's, not kept.)
    QCOMPARE(filesBelow(s.folder()).value(s.materialName(StoreSequence::Fixed) + u'/' + s.claims()[StoreSequence::Fixed][0]),
             before.value(s.materialName(StoreSequence::Fixed) + u'/' + s.claims()[StoreSequence::Fixed][0]));
    QVERIFY2(!text.contains(s.materialName(StoreSequence::Fixed) + u'/'), qPrintable(text));
}

QTEST_GUILESS_MAIN(TestUnprovenTaken)
#include "tst_unproventaken.moc"
