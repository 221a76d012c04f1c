/*
 * Keeps the grid as a vector of three-string rows and sends every change through notify().
 * notify() emits changed() at once or, inside a beginUpdate()/endUpdate() bracket, defers a single
 * emission to the outermost endUpdate().
 */
#include "area/AreaGrid.h"

AreaGrid::AreaGrid(QObject* parent) : QObject(parent) { reset(); }

QString AreaGrid::cell(int row, int col) const
{
    if (row < 0 || row >= rows() || col < 0 || col >= Cols)
        return QString();
    return m_rows[row][col];
}

void AreaGrid::setCell(int row, int col, const QString& text)
{
    if (row < 0 || row >= rows() || col < 0 || col >= Cols || m_rows[row][col] == text)
        return;
    m_rows[row][col] = text;
    notify();
}

void AreaGrid::reset()
{
    m_rows.clear();
    // The grid starts from two rows, so nValidRows() is 0 and dataRows() is empty.
    m_rows.append(Row{QStringLiteral("序号"), QStringLiteral("经度坐标"), QStringLiteral("纬度坐标")});
    m_rows.append(Row{});
    notify();
}

void AreaGrid::setDataRows(const QVector<std::array<QString, 2>>& points)
{
    // Keeps only the headings. Three points give rows 0 to 4, numbered 1 to 3, with row 4 the
    // entry row.
    m_rows.resize(1);
    for (int i = 0; i < points.size(); ++i)
        m_rows.append(Row{QString::number(i + 1), points[i][0], points[i][1]});
    m_rows.append(Row{});
    notify();
}

QVector<std::array<QString, 2>> AreaGrid::dataRows() const
{
    QVector<std::array<QString, 2>> out;
    for (int r = 1; r < rows() - 1; ++r)
        out.append({m_rows[r][1], m_rows[r][2]});
    return out;
}

void AreaGrid::insertRows(int beforeRow, int count)
{
    // Clamped to 1..rows()-1, so new rows go after the headings and at latest just before the
    // entry row. Renumbering runs even when count is not positive.
    beforeRow = qBound(1, beforeRow, rows() - 1);
    if (count > 0)
        m_rows.insert(beforeRow, count, Row{});
    renumber();
    notify();
}

void AreaGrid::removeRows(int row, int count)
{
    if (row < 1 || row >= rows() - 1)
        return;
    // Capped so the entry row survives: with rows() 6, row 3 and count 10, only rows 3 and 4 are
    // removed.
    count = qMin(count, rows() - 1 - row);
    m_rows.remove(row, count);
    renumber();
    notify();
}

void AreaGrid::renumber()
{
    for (int r = 1; r < rows() - 1; ++r)
        m_rows[r][0] = QString::number(r);
    // Also blanks the entry row, wiping any text it held.
    m_rows.last() = Row{};
}

void AreaGrid::appendDataRow(const QString& longitude, const QString& latitude)
{
    const int row = rows() - 1;
    // Row numbers equal grid indices, so the new row's number is its index.
    m_rows.insert(row, Row{QString::number(row), longitude, latitude});
    notify();
}

void AreaGrid::addRowAtEnd()
{
    m_rows.append(Row{});
    notify();
}

void AreaGrid::beginUpdate() { ++m_updateDepth; }

void AreaGrid::endUpdate()
{
    // An endUpdate() without a matching beginUpdate() is ignored, and nothing is emitted if no
    // change happened inside the bracket.
    if (m_updateDepth > 0 && --m_updateDepth == 0 && m_pending) {
        m_pending = false;
        emit changed();
    }
}

void AreaGrid::notify()
{
    if (m_updateDepth > 0) {
        m_pending = true;
        return;
    }
    emit changed();
}
