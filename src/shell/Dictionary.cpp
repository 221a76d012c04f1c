/*
 * Opens the dictionary SQLite file read-only under a connection name of its own for each
 * Dictionary object, then reads four code tables into record vectors. AppState receives the
 * vectors only when all four loads succeed. Each loader runs a fixed statement through loadRows,
 * which caps the row count and converts each row with a lambda built on toWhole. The region
 * look-ups (one name, a full name, a county list) run prepared statements with bound values on the
 * connection that AppState holds. open() must succeed before database() gives a usable handle;
 * close(), which the destructor also runs, unregisters the name.
 */
#include "shell/Dictionary.h"

#include "core/NumericTest.h"
#include "core/Rounding.h"
#include "core/Trim.h"

#include <QAtomicInteger>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>

#include <cmath>
#include <limits>

namespace {

// Shared by every Dictionary object. The atomic increment gives each constructor a distinct
// number, even when objects are made concurrently, so two objects never register the same
// connection name.
QAtomicInteger<quint64> connectionCounter;

// Statements of the dictionary. Columns are written with their table's name: SQLite reads an
// unqualified double-quoted name that matches no column as a text literal, which would hide a missing
// column. substr(x, -2) gives the last two digits of a code.
const QString kMineralCodesSql = QStringLiteral(
    "SELECT \"矿产代码词表\".\"矿类\", \"矿产代码词表\".\"矿产代码\", \"矿产代码词表\".\"矿产名称\" "
    "FROM \"矿产代码词表\" "
    "GROUP BY 1, 2, 3 ORDER BY 1, 2, 3");
// Grouping on every selected column drops exact duplicate rows. The ordering fixes the load order,
// and so it also decides which rows fall under the cap.
const QString kMineralClassesSql = QStringLiteral(
    "SELECT \"矿类词表\".\"代码\", \"矿类词表\".\"矿类名称\" FROM \"矿类词表\" "
    "GROUP BY 1, 2 ORDER BY 1, 2");
// No grouping here, so duplicates are kept. Ordering by category keeps each category's entries
// contiguous, which FillCodeList relies on when it stops at the end of a block.
const QString kGeneralCodesSql = QStringLiteral(
    "SELECT \"综合词表\".\"类别\", \"综合词表\".\"代码\", \"综合词表\".\"名称\" FROM \"综合词表\" "
    "ORDER BY 1, 2");
// Keeps codes below 700000 whose last two digits are "00". For example, 110100 is kept and 110101
// is not. Ascending order puts a province code before the codes that begin with its two digits.
const QString kRegionCodesSql = QStringLiteral(
    "SELECT \"行政区代码\".\"代码\", \"行政区代码\".\"名称\" FROM \"行政区代码\" "
    "WHERE \"行政区代码\".\"代码\" < 700000 AND substr(\"行政区代码\".\"代码\", -2) = '00' ORDER BY 1");
// GetRegionName binds a qlonglong to the one parameter.
const QString kRegionNameSql = QStringLiteral(
    "SELECT \"行政区代码\".\"名称\" FROM \"行政区代码\" WHERE \"行政区代码\".\"代码\" = ?");
// Counties are the six-digit codes of the prefecture that do not end in "00".
const QString kCountiesSql = QStringLiteral(
    "SELECT \"行政区代码\".\"代码\", \"行政区代码\".\"名称\" FROM \"行政区代码\" "
    "WHERE length(\"行政区代码\".\"代码\") = 6 AND substr(\"行政区代码\".\"代码\", -2) <> '00' "
    "AND substr(\"行政区代码\".\"代码\", 1, 4) = ? ORDER BY 1");

// A whole number of the given range from a database value, as the loader converts codes: numbers
// are rounded (halves to even), numeric texts are read; Null, other texts and values out of range
// fail.
bool toWhole(const QVariant& value, qint64 low, qint64 high, qint64& out)
{
    // An invalid QVariant and a Null one both fail before the type dispatch, so `out` is left
    // untouched.
    if (value.isNull() || !value.isValid())
        return false;
    double v = 0.0;
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong: {
        bool ok = false;
        const qlonglong n = value.toLongLong(&ok);
        // Integer types are range-checked as integers, so large 64-bit values are compared exactly
        // and never pass through double or rounding.
        if (!ok || n < low || n > high)
            return false;
        out = n;
        return true;
    }
    case QMetaType::Double:
    case QMetaType::Float:
        v = value.toDouble();
        break;
    case QMetaType::QString: {
        const QString text = value.toString();
        if (!core::isNumeric(text))
            return false;
        // Numeric text is rounded below like a double; for example, "12.5" gives 12.
        v = core::numericValue(text);
        break;
    }
    default:
        return false;
    }
    // NaN would pass the range test below, because both comparisons are false for it, so it and
    // the infinities are refused here.
    if (!std::isfinite(v))
        return false;
    // Halves go to the even neighbour: 2.5 gives 2, 3.5 gives 4 and -0.5 gives 0.
    v = core::roundHalfEven(v);
    // The range is tested after rounding. For the qint32 range, 2147483647.4 rounds to 2147483647
    // and passes, while 2147483647.6 rounds to 2147483648 and fails.
    if (v < double(low) || v > double(high))
        return false;
    out = qint64(v);
    return true;
}

bool toInt32(const QVariant& value, qint32& out)
{
    qint64 n = 0;
    // `out` is written only after a successful conversion.
    if (!toWhole(value, std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max(), n))
        return false;
    out = qint32(n);
    return true;
}

bool toInt16(const QVariant& value, qint16& out)
{
    qint64 n = 0;
    // `out` is written only after a successful conversion.
    if (!toWhole(value, std::numeric_limits<qint16>::min(), std::numeric_limits<qint16>::max(), n))
        return false;
    out = qint16(n);
    return true;
}

bool allDigits(const QString& text)
{
    // An empty text fails, so the region look-ups never send "" to the database.
    if (text.isEmpty())
        return false;
    for (QChar c : text)
        if (c.unicode() < u'0' || c.unicode() > u'9')
            return false;
    return true;
}

// Holds all four results until every load has succeeded, so AppState is updated as a whole or not
// at all. Region rows reuse MineralCodeRec with ClassCode left at 0.
struct Loaded {
    QVector<MineralCodeRec> mineralCodes;
    QVector<MineralClassRec> mineralClasses;
    QVector<GeneralCodeRec> generalCodes;
    QVector<MineralCodeRec> regionCodes;
};

// What a full table does to the load: the rows beyond the cap stay unread, or the load fails.
enum class BeyondCap { Unread, Fails };

// Runs the query and reads its rows into `out` with readRow(query, record), which is false for a
// row it refuses (the load fails). At most `cap` rows are kept. True when at least one row was read.
template <typename Rec, typename ReadRow>
bool loadRows(QSqlDatabase db, const QString& sql, int cap, BeyondCap beyond, QVector<Rec>& out, ReadRow readRow)
{
    QSqlQuery q(db);
    // Rows are read once, in order, so the driver need not keep earlier rows.
    q.setForwardOnly(true);
    // A missing table or column makes exec fail here, which fails the load.
    if (!q.exec(sql))
        return false;
    for (;;) {
        // With Unread, the loop stops at the cap without fetching another row.
        if (out.size() >= cap && beyond == BeyondCap::Unread)
            break;
        if (!q.next())
            break;
        // This is reached only with Fails, when a row exists beyond the cap. For example, with
        // MaxRegionCodes 5001, exactly 5001 rows load, but a 5002nd row fails the load.
        if (out.size() >= cap)
            return false;  // more rows than the dictionary has room for
        Rec r;
        // A refused row aborts the load. Rows already appended stay in `out`, but OpenDictionary
        // discards them along with the Loaded object.
        if (!readRow(q, r))
            return false;
        out.append(r);
    }
    // An empty result counts as a failure, so an empty table makes OpenDictionary fail.
    return !out.isEmpty();
}

bool loadMineralCodes(QSqlDatabase db, QVector<MineralCodeRec>& out)
{
    return loadRows(db, kMineralCodesSql, MaxMineralCodes, BeyondCap::Unread, out,
                    [](const QSqlQuery& q, MineralCodeRec& r) {
                        // Both codes must convert to qint32. A Null name becomes "" before
                        // trimming.
                        if (!toInt32(q.value(0), r.ClassCode) || !toInt32(q.value(1), r.Code))
                            return false;
                        r.Name = core::trimBlanks(GetDbFieldText(q.value(2)));
                        return true;
                    });
}

bool loadMineralClasses(QSqlDatabase db, QVector<MineralClassRec>& out)
{
    return loadRows(db, kMineralClassesSql, MaxMineralClasses, BeyondCap::Unread, out,
                    [](const QSqlQuery& q, MineralClassRec& r) {
                        // A Null name refuses the row. The name is taken as stored, without
                        // trimming.
                        if (!toInt32(q.value(0), r.Code) || q.value(1).isNull())
                            return false;
                        r.Name = q.value(1).toString();  // as stored: trailing blanks stay
                        return true;
                    });
}

bool loadGeneralCodes(QSqlDatabase db, QVector<GeneralCodeRec>& out)
{
    return loadRows(db, kGeneralCodesSql, MaxGeneralCodes, BeyondCap::Unread, out,
                    [](const QSqlQuery& q, GeneralCodeRec& r) {
                        // A Null category or code is accepted and leaves the field at 0. Entries
                        // with code 0 are later skipped by FillCodeList.
                        if (!q.value(0).isNull() && !toInt16(q.value(0), r.Category))
                            return false;
                        if (!q.value(1).isNull() && !toInt32(q.value(1), r.Code))
                            return false;
                        r.Name = core::trimBlanks(GetDbFieldText(q.value(2)));
                        return true;
                    });
}

bool loadRegionCodes(QSqlDatabase db, QVector<MineralCodeRec>& out)
{
    return loadRows(db, kRegionCodesSql, MaxRegionCodes, BeyondCap::Fails, out,
                    [](const QSqlQuery& q, MineralCodeRec& r) {
                        // The code must fit qint32 and the name must not be Null. ClassCode stays
                        // 0.
                        if (!toInt32(q.value(0), r.Code) || q.value(1).isNull())
                            return false;
                        r.Name = core::trimBlanks(q.value(1).toString());
                        return true;
                    });
}

}  // namespace

// ---- Dictionary -------------------------------------------------------------------------------

Dictionary::Dictionary()
    : m_name(QStringLiteral("velmora-dictionary-%1").arg(connectionCounter.fetchAndAddRelaxed(1)))
{
}

Dictionary::~Dictionary()
{
    // Unregisters this object's connection name so no connection outlives the object.
    close();
}

bool Dictionary::open(const QString& path)
{
    // Closing first means addDatabase is never called for a name that is still registered when the
    // same object is reopened.
    close();
    // The SQLite driver would create a missing file: test for it first, and open read-only.
    if (!QFileInfo(path).isFile())
        return false;
    // The name is registered even if the open below fails. It stays registered until close(), and
    // isOpen() then reports false.
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
    db.setDatabaseName(path);
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
    return db.open();
}

void Dictionary::close()
{
    if (!QSqlDatabase::contains(m_name))
        return;
    {
        // The local handle must be destroyed before removeDatabase, which otherwise finds the
        // connection still in use. The scope ends it first.
        QSqlDatabase db = QSqlDatabase::database(m_name, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_name);
}

bool Dictionary::isOpen() const
{
    // Testing contains first means an unknown name yields false without asking QSqlDatabase for a
    // connection it does not have.
    return QSqlDatabase::contains(m_name) && QSqlDatabase::database(m_name, false).isOpen();
}

QSqlDatabase Dictionary::database() const
{
    // The false argument means the connection is not opened; the handle is invalid when open()
    // never registered the name.
    return QSqlDatabase::database(m_name, false);
}

// ---- Loading ----------------------------------------------------------------------------------

QString dictionaryRelativePath()
{
    return QStringLiteral("DICT/系统词典.db");
}

bool OpenDictionary(AppState& state)
{
    // The relative path is resolved against the program folder by AppState.
    return OpenDictionary(state, state.programPath(dictionaryRelativePath()));
}

bool OpenDictionary(AppState& state, const QString& databasePath)
{
    // If anything below fails, this shared pointer goes out of scope and its destructor closes the
    // connection, so `state` keeps its previous DictConnection.
    auto dictionary = std::make_shared<Dictionary>();
    if (!dictionary->open(databasePath))
        return false;
    const QSqlDatabase db = dictionary->database();
    Loaded loaded;
    // The evaluation short-circuits, so later tables are not read once one load fails.
    if (!loadMineralCodes(db, loaded.mineralCodes) || !loadMineralClasses(db, loaded.mineralClasses)
        || !loadGeneralCodes(db, loaded.generalCodes) || !loadRegionCodes(db, loaded.regionCodes))
        return false;
    // Reached only after all four loads succeeded.
    state.MineralCodes = std::move(loaded.mineralCodes);
    state.MineralClasses = std::move(loaded.mineralClasses);
    state.GeneralCodes = std::move(loaded.generalCodes);
    state.RegionCodes = std::move(loaded.regionCodes);
    // Replacing DictConnection releases the previous Dictionary unless something else shares it.
    // The two connection names differ, so both can exist for a moment.
    state.DictConnection = std::move(dictionary);
    return true;
}

QString GetDbFieldText(const QVariant& value)
{
    // Invalid or Null gives an empty string; any other value goes through QVariant::toString.
    if (!value.isValid() || value.isNull())
        return QString();
    return value.toString();
}

// ---- Lists ------------------------------------------------------------------------------------

CodeList FillCodeList(const QVector<GeneralCodeRec>& generalCodes, qint16 category)
{
    CodeList list;
    // Set by the first matching entry with a non-zero code, which marks that the category's block
    // has begun.
    bool found = false;
    for (const GeneralCodeRec& r : generalCodes) {
        if (r.Category == category) {
            if (r.Code != 0) {
                list.items.append(QString::number(r.Code) + QStringLiteral(". ") + r.Name);
                list.codes.append(r.Code);
                found = true;
            }
        } else if (found) {
            break;  // the end of the category's block
        }
    }
    return list;
}

// ---- Regions ----------------------------------------------------------------------------------

QString GetRegionName(const Dictionary* dictionary, const QString& code)
{
    // Nothing touches the database unless the code is all digits and the dictionary is open.
    if (!allDigits(code) || !dictionary || !dictionary->isOpen())
        return QString();
    bool ok = false;
    // Leading zeros are dropped by the conversion, so "0110000" looks up 110000.
    const qlonglong number = code.toLongLong(&ok);
    if (!ok)
        return QString();  // too long to be any code of the table
    QSqlQuery q(dictionary->database());
    q.setForwardOnly(true);
    if (!q.prepare(kRegionNameSql))
        return QString();
    q.addBindValue(number);
    // Only the first matching row is used; no row gives "".
    if (!q.exec() || !q.next())
        return QString();
    return GetDbFieldText(q.value(0));
}

QString GetRegionFullName(const Dictionary* dictionary, const QString& code)
{
    // A province code such as 110000 gives its own name alone.
    if (code.right(4) == QLatin1String("0000"))
        return GetRegionName(dictionary, code);
    // For example, 110105 gives the names of 110000, 110100 and 110105 in that order. A prefecture
    // code such as 110100 ends in "00", so it gives the province name and then its own name. Any
    // part that is not found adds "".
    QString name = GetRegionName(dictionary, code.left(2) + QLatin1String("0000"));
    if (code.right(2) != QLatin1String("00"))
        name += GetRegionName(dictionary, code.left(4) + QLatin1String("00"));
    name += GetRegionName(dictionary, code);
    return name;
}

QVector<RegionRow> QueryCounties(const Dictionary* dictionary, const QString& prefecture, bool* ok)
{
    // `ok` is set to false first so that every early return reports a failure.
    if (ok)
        *ok = false;
    QVector<RegionRow> rows;
    if (!allDigits(prefecture) || (prefecture.size() != 4 && prefecture.size() != 6) || !dictionary
        || !dictionary->isOpen())
        return rows;
    QSqlQuery q(dictionary->database());
    q.setForwardOnly(true);
    if (!q.prepare(kCountiesSql))
        return rows;
    // Only the first four digits are bound, so "1101" and "110100" give the same rows.
    q.addBindValue(prefecture.left(4));
    if (!q.exec())
        return rows;
    while (q.next()) {
        RegionRow r;
        // A row whose code does not convert is skipped; it does not fail the query.
        if (!toInt32(q.value(0), r.code))
            continue;
        r.name = GetDbFieldText(q.value(1));
        rows.append(r);
    }
    // Reached even when no county matched; an empty list with `ok` true means the prefecture has
    // no counties.
    if (ok)
        *ok = true;
    return rows;
}
