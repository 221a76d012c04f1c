#pragma once
// The code dictionaries: the one read-only connection to the dictionary database (DICT/系统词典.db of
// the program folder) and the routines that load its four dictionaries and look up regions.
//
// Every statement is fixed text with bound parameters; no input text ever becomes part of SQL.
#include "shell/AppState.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

// The connection. Each object owns a connection of its own name, so several can be open at once
// (tests do that). Opening never creates or changes the file.
class Dictionary {
public:
    Dictionary();
    ~Dictionary();
    Dictionary(const Dictionary&) = delete;
    Dictionary& operator=(const Dictionary&) = delete;

    // Opens the database file read-only; false when the file is missing or cannot be opened.
    bool open(const QString& path);
    void close();
    bool isOpen() const;
    QSqlDatabase database() const;
    QString connectionName() const { return m_name; }

private:
    QString m_name;
};

// Relative path of the dictionary database inside the program folder.
QString dictionaryRelativePath();

// Opens the dictionary database of the program folder (state.programFolder) into state.DictConnection
// and loads MineralCodes (first 500 rows), MineralClasses (first 100), GeneralCodes (first 500) and
// RegionCodes (provinces and prefectures of the mainland, at most 5001). False at the first failure
// of any kind: missing or unreadable file, missing table, a table without rows, a value that does not
// convert, more than 5001 region rows. On failure the dictionaries of `state` are left as they were
// and no connection is kept.
bool OpenDictionary(AppState& state);
// The same for an explicit database file.
bool OpenDictionary(AppState& state, const QString& databasePath);

// A database value as text, never failing: Null (or an empty long text) gives "".
QString GetDbFieldText(const QVariant& value);

// The entries of one general code list as the forms put them into a combo box: for every entry of
// `category` with a non-zero code, in array order, the code in plain decimal digits, ". " and the
// name. The walk stops at the first entry of another category after the category's block.
struct CodeList {
    QStringList items;     // "2. 详查"
    QVector<qint32> codes; // 2
};
CodeList FillCodeList(const QVector<GeneralCodeRec>& generalCodes, qint16 category);
inline CodeList FillCodeList(const AppState& state, qint16 category)
{
    return FillCodeList(state.GeneralCodes, category);
}

// 名称 of the first region row whose 代码 equals `code` (compared as a number); "" when there is none,
// when `code` is empty or holds anything but the digits 0-9 (then the database is not asked), or when
// the dictionary is not open.
QString GetRegionName(const Dictionary* dictionary, const QString& code);
inline QString GetRegionName(const AppState& state, const QString& code)
{
    return GetRegionName(state.DictConnection.get(), code);
}

// Full name of a six-digit region code: province, then the prefecture for a county, then the region's
// own name, joined without separators. A province code gives the province name alone.
QString GetRegionFullName(const Dictionary* dictionary, const QString& code);
inline QString GetRegionFullName(const AppState& state, const QString& code)
{
    return GetRegionFullName(state.DictConnection.get(), code);
}

// The counties of one prefecture, for the region picker: rows of 行政区代码 whose 代码 does not end in
// "00" and begins with the prefecture's four digits, in ascending code order. `prefecture` is the
// four digits or the six-digit prefecture code. `ok` (when given) is false when the query could not
// run or the argument is not made of digits.
struct RegionRow {
    qint32 code = 0;
    QString name;
};
QVector<RegionRow> QueryCounties(const Dictionary* dictionary, const QString& prefecture, bool* ok = nullptr);
inline QVector<RegionRow> QueryCounties(const AppState& state, const QString& prefecture, bool* ok = nullptr)
{
    return QueryCounties(state.DictConnection.get(), prefecture, ok);
}

// Row caps of the loaded dictionaries.
constexpr int MaxMineralCodes = 500;
constexpr int MaxMineralClasses = 100;
constexpr int MaxGeneralCodes = 500;
constexpr int MaxRegionCodes = 5001;
