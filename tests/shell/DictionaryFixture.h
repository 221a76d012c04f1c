#pragma once
// Small dictionary databases for tests: the four tables with a few rows each, written with SQLite
// through a connection of its own. Tests change a table with exec() before opening the file.
#include <QDir>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QUuid>

namespace testing {

using namespace Qt::Literals::StringLiterals;

class DictionaryFixture {
public:
    // Creates <dir>/系统词典.db with the standard small content.
    explicit DictionaryFixture(const QString& dir)
        : m_path(QDir(dir).filePath(QStringLiteral("系统词典.db"))),
          m_name(QStringLiteral("fixture-") + QUuid::createUuid().toString(QUuid::WithoutBraces))
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(m_path);
        db.open();
        const QStringList script = {
            u"CREATE TABLE \"矿产代码词表\" (\"矿类\" INTEGER, \"矿产代码\" INTEGER, \"矿产名称\" TEXT)"_s,
            u"CREATE TABLE \"矿类词表\" (\"代码\" INTEGER, \"矿类名称\" TEXT)"_s,
            u"CREATE TABLE \"综合词表\" (\"类别\" INTEGER, \"代码\" INTEGER, \"名称\" TEXT)"_s,
            u"CREATE TABLE \"行政区代码\" (\"代码\" INTEGER, \"名称\" TEXT)"_s,
            u"INSERT INTO \"矿产代码词表\" VALUES (1, 1001, ' 煤 '), (2, 2001, '铁'), (1, 1002, '石油')"_s,
            u"INSERT INTO \"矿类词表\" VALUES (2, '金属矿产  '), (1, '能源矿产')"_s,
            // categories interleaved in table order, one code 0
            u"INSERT INTO \"综合词表\" VALUES (2, 2, ' 详查 '), (1, 2, '集体'), (3, 1, '计划项目'), "
            "(2, 1, '普查'), (1, 0, '未分类'), (1, 1, '国有'), (2, 3, '勘探')"_s,
            u"INSERT INTO \"行政区代码\" VALUES (100000, '全国'), (110000, '北京市'), (110100, '市辖区'), "
            "(110101, '东城区'), (110102, ' 西城区 '), (120000, '天津市'), (120100, '市辖区'), "
            "(120101, '和平区'), (130000, '河北省'), (130200, '唐山市'), (130203, '路北区'), "
            "(130202, '路南区'), (710000, '台湾省'), (11010, '陷阱')"_s,
        };
        for (const QString& sql : script)
            exec(sql);
    }
    ~DictionaryFixture()
    {
        QSqlDatabase::database(m_name, false).close();
        QSqlDatabase::removeDatabase(m_name);
    }

    QString path() const { return m_path; }

    // Runs one statement on the fixture; the test fails loudly through the returned text.
    QString exec(const QString& sql)
    {
        QSqlQuery q(QSqlDatabase::database(m_name, false));
        if (!q.exec(sql))
            return q.lastError().text();
        return QString();
    }
    // Runs a statement once per row of values, in one transaction.
    QString execMany(const QString& sql, const QList<QVariantList>& rows)
    {
        QSqlDatabase db = QSqlDatabase::database(m_name, false);
        db.transaction();
        QSqlQuery q(db);
        q.prepare(sql);
        for (const QVariantList& row : rows) {
            for (int i = 0; i < row.size(); ++i)
                q.bindValue(i, row.at(i));
            if (!q.exec()) {
                db.rollback();
                return q.lastError().text();
            }
        }
        db.commit();
        return QString();
    }

private:
    QString m_path;
    QString m_name;
};

}  // namespace testing
