// The seven manifest templates: each is a well-formed GBK manifest of its kind whose root names the
// kind's standard text file, whose names can all be folder and file names, and whose last material is
// the free "其他材料".
#include "AttachmentFixture.h"
#include "attachments/StorageFolder.h"
#include "attachments/StoredManifest.h"
#include "attachments/XmlTree.h"

#include <QSet>
#include <QtTest>

using namespace testing;
using namespace attachments;

class TestTemplates : public QObject {
    Q_OBJECT

private slots:
    void everyKind_data();
    void everyKind();
};

void TestTemplates::everyKind_data()
{
    QTest::addColumn<int>("kind");
    // One row per kind from KindNew through KindCount, each named by its kindWord.
    for (int k = KindNew; k <= KindCount; ++k)
        QTest::newRow(qPrintable(kindWord(k))) << k;
}

void TestTemplates::everyKind()
{
    QFETCH(int, kind);
    AttachmentFixture f(kind);
    const QString path = ManifestTemplatePath(f.state, kind);
    const QByteArray bytes = readFile(path);
    // The declaration must match byte for byte, CRLF ending included.
    QVERIFY(bytes.startsWith("<?xml version=\"1.0\" encoding=\"GBK\"?>\r\n"));
    XmlDocument doc;
    QString error;
    QVERIFY2(doc.parse(bytes, &error), qPrintable(error));
    QCOMPARE(doc.root()->name(), QStringLiteral("offer"));
    // The root's text name plus ".txt" must equal the submission text file name the storage folder
    // uses for this kind.
    QCOMPARE(RootTextName(doc) + QStringLiteral(".txt"), StorageFolder::GetSubmissionTextName(kind));
    QVERIFY(!FindUnsafeName(doc, true, nullptr));

    const QVector<XmlNode*> materials = MaterialsOf(doc);
    QVERIFY(materials.size() >= 3);
    QSet<QString> keys, names;
    int required = 0;
    for (int i = 0; i < materials.size(); ++i) {
        const MaterialInfo m = MaterialOf(*materials[i]);
        // Keys and names must each be unique across materials.
        QVERIFY(!keys.contains(m.key));
        keys.insert(m.key);
        QVERIFY2(!names.contains(m.name), qPrintable(m.name));
        names.insert(m.name);
        // Materials are numbered from one in document order, so the third must carry "3".
        QCOMPARE(m.number, QString::number(i + 1));
        // A template links nothing, so every material's linked flag is "0".
        QCOMPARE(m.linked, QStringLiteral("0"));
        QVERIFY(!m.note.isEmpty());
        required += m.required();
        const QVector<XmlNode*> entries = EntriesOf(*materials[i]);
        QSet<QString> files;
        for (int j = 0; j < entries.size(); ++j) {
            const EntryInfo e = EntryOf(*entries[j]);
            QCOMPARE(e.number, QString::number(j + 1));
            QCOMPARE(e.title, e.name);
            QVERIFY(e.url.isEmpty());
            // Case-folded, so two entries differing only in letter case, such as "A" and "a",
            // count as duplicates.
            QVERIFY(!files.contains(e.name.toCaseFolded()));
            files.insert(e.name.toCaseFolded());
            // None of the characters Windows forbids in file names may appear in an entry's name.
            for (const QChar c : QStringLiteral("\\/:*?\"<>|"))
                QVERIFY2(!e.name.contains(c), qPrintable(e.name));
        }
        // Only the last material is 其他材料, and only it has no entries.
        const bool last = i == materials.size() - 1;
        QCOMPARE(m.name == QStringLiteral("其他材料"), last);
        QCOMPARE(entries.isEmpty(), last);
    }
    QVERIFY(required >= 2);
    QVERIFY(materials.first()->firstDescendant(QStringLiteral("fjms"))->text().startsWith(QLatin1Char('*')));
    // The template comes back byte for byte, and an outside parser reads it.
    QCOMPARE(doc.toBytes(), bytes);
    // The exit code is compared only where runTool's result is not null, so a run without xmllint
    // still passes.
    int exit = -1;
    if (!runTool(QStringLiteral("xmllint"), {QStringLiteral("--noout"), path}, &exit).isNull())
        QCOMPARE(exit, 0);
}

QTEST_GUILESS_MAIN(TestTemplates)
#include "tst_templates.moc"
