// Rows of the dictionary database, then everything the program builds from them: the loaded
// dictionaries, the code lists of the combos, the mineral tree and search, and the region picker's
// tree with its look-ups.
//
// The input is lines (LF) of fields separated by "|". The first field names the table: "m" minerals
// (矿类, 矿产代码, 矿产名称), "c" mineral classes (代码, 矿类名称), "g" general codes (类别, 代码, 名称),
// "r" regions (代码, 名称). A field "~" is NULL; any other field is stored as text and the column's
// affinity makes whole numbers, huge numbers and reals of it as SQLite does.
#include "FuzzSupport.h"

#include "forms/MineralTree.h"
#include "shell/Dictionary.h"
#include "shell/DictionaryRegionLookups.h"
#include "shell/RegionTree.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>

namespace {

struct Table {
    const char* key;
    QString insert;
    int columns;
};

const QList<Table>& tables()
{
    static const QList<Table> list = {
        {"m", QStringLiteral("INSERT INTO \"矿产代码词表\" VALUES (?, ?, ?)"), 3},
        {"c", QStringLiteral("INSERT INTO \"矿类词表\" VALUES (?, ?)"), 2},
        {"g", QStringLiteral("INSERT INTO \"综合词表\" VALUES (?, ?, ?)"), 3},
        {"r", QStringLiteral("INSERT INTO \"行政区代码\" VALUES (?, ?)"), 2},
    };
    return list;
}

// Writes the rows into a fresh database file; false when SQLite refused them.
bool writeDatabase(const QString& path, const QString& rows)
{
    QFile::remove(path);
    const QString name = QStringLiteral("fuzz-writer");
    bool ok = true;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        fuzz::require(db.open(), "cannot create the dictionary file");
        QSqlQuery q(db);
        for (const char* sql : {"CREATE TABLE \"矿产代码词表\" (\"矿类\" INTEGER, \"矿产代码\" INTEGER, \"矿产名称\" TEXT)",
                                "CREATE TABLE \"矿类词表\" (\"代码\" INTEGER, \"矿类名称\" TEXT)",
                                "CREATE TABLE \"综合词表\" (\"类别\" INTEGER, \"代码\" INTEGER, \"名称\" TEXT)",
                                "CREATE TABLE \"行政区代码\" (\"代码\" INTEGER, \"名称\" TEXT)"})
            fuzz::require(q.exec(QString::fromUtf8(sql)), "cannot create a dictionary table");
        db.transaction();
        for (const QString& line : rows.split(QLatin1Char('\n'))) {
            const QStringList fields = line.split(QLatin1Char('|'));
            for (const Table& t : tables()) {
                if (fields.first() != QLatin1String(t.key))
                    continue;
                q.prepare(t.insert);
                for (int i = 0; i < t.columns; ++i) {
                    const QString f = i + 1 < fields.size() ? fields[i + 1] : QString();
                    q.bindValue(i, f == QLatin1String("~") ? QVariant() : QVariant(f));
                }
                ok = q.exec() && ok;
            }
        }
        db.commit();
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::ensureApplication();
    const QString path = fuzz::scratchFolder() + QStringLiteral("/系统词典.db");
    if (!writeDatabase(path, QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size))))
        return 0;

    AppState state;
    if (!OpenDictionary(state, path))
        return 0;
    fuzz::require(state.DictConnection && state.DictConnection->isOpen(), "an opened dictionary has no connection");
    fuzz::require(state.MineralCodes.size() <= MaxMineralCodes && state.GeneralCodes.size() <= MaxGeneralCodes
                      && state.MineralClasses.size() <= MaxMineralClasses && state.RegionCodes.size() <= MaxRegionCodes,
                  "a dictionary holds more rows than its cap");

    for (const GeneralCodeRec& g : state.GeneralCodes) {
        const CodeList list = FillCodeList(state, g.Category);
        fuzz::require(list.items.size() == list.codes.size(), "a code list's items and codes differ in number");
    }
    const QVector<forms::MineralTreeNode> tree = forms::FillMineralTree(state.MineralClasses, state.MineralCodes);
    for (const forms::MineralTreeNode& node : tree)
        fuzz::require(node.parent < int(tree.size()), "a mineral node's parent is outside the tree");
    for (const MineralCodeRec& m : state.MineralCodes)
        forms::searchMinerals(m.Name.left(2), state.MineralCodes);

    RegionTree regions(DictionaryRegionLookups(state));
    regions.Init(state.RegionCodes);
    const QVector<RegionNode> nodes = regions.nodes();
    for (const RegionNode& node : nodes) {
        regions.expand(node.key);
        regions.nodeClickText(node.key);
    }
    for (const MineralCodeRec& r : state.RegionCodes)
        GetRegionName(state, QString::number(r.Code));
    return 0;
}
