#pragma once
// The area grid (Area_Flex): the only store of an application's exploration area.
// Row 0 holds the headings, rows 1..rows()-2 the data rows (corner points or end-marker rows
// "0"/"0" and "-1"/"0"), and the last row is the empty entry row. nValidRows() == rows() - 2.
// Columns: 0 the row number, 1 longitude, 2 latitude.
#include <QObject>
#include <QString>
#include <QVector>

#include <array>

class AreaGrid : public QObject {
    Q_OBJECT
public:
    static constexpr int Cols = 3;
    using Row = std::array<QString, Cols>;

    explicit AreaGrid(QObject* parent = nullptr);

    int rows() const { return int(m_rows.size()); }
    int nValidRows() const { return rows() - 2; }
    QString cell(int row, int col) const;
    void setCell(int row, int col, const QString& text);  // does not renumber or grow

    // Back to the empty grid: headings and the entry row.
    void reset();
    // Replaces every data row (longitude, latitude pairs); numbers column 0 and adds the entry row.
    void setDataRows(const QVector<std::array<QString, 2>>& points);
    // Data rows as (longitude, latitude) pairs.
    QVector<std::array<QString, 2>> dataRows() const;

    // Row surgery used by the editor and the edit commands; each keeps the entry row last.
    void insertRows(int beforeRow, int count);
    void removeRows(int row, int count);
    void renumber();

    // A data row put in front of the entry row, numbered.
    void appendDataRow(const QString& longitude, const QString& latitude);
    // One empty row added at the end: the old entry row becomes a data row (its cells are the
    // caller's to fill) and the new last row is the entry row.
    void addRowAtEnd();

    // Groups changes: changed() is emitted once, when the outermost endUpdate() runs.
    void beginUpdate();
    void endUpdate();

signals:
    // Any change of cells or rows (the form marks itself changed and recomputes the outline).
    void changed();

protected:
    void notify();

    QVector<Row> m_rows;
    int m_updateDepth = 0;
    bool m_pending = false;
};
