/*
 * Presents an AreaGrid to a QTableView read-only, shifting every index by one so that grid row 0
 * and column 0 become the headers. The model holds no data of its own: each query reads the grid,
 * and every change of the grid resets the whole model.
 */
#include "area/views/AreaGridTableModel.h"

#include "area/AreaGrid.h"

AreaGridTableModel::AreaGridTableModel(AreaGrid* grid, QObject* parent) : QAbstractTableModel(parent), m_grid(grid)
{
    // A full reset follows every grid change, and reloaded then lets the view restore the sizes
    // and the selection that the reset cleared.
    connect(m_grid, &AreaGrid::changed, this, [this] {
        beginResetModel();
        endResetModel();
        emit reloaded();
    });
}

int AreaGridTableModel::rowCount(const QModelIndex& parent) const
{
    // Grid row 0 holds the headings, so the model has one row fewer than the grid.
    return parent.isValid() ? 0 : m_grid->rows() - 1;
}

int AreaGridTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : AreaGrid::Cols - 1;
}

QVariant AreaGridTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    if (role == Qt::DisplayRole)
        return m_grid->cell(index.row() + 1, index.column() + 1);
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

QVariant AreaGridTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignCenter);
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal)
        return m_grid->cell(0, section + 1);
    return m_grid->cell(section + 1, 0);
}

Qt::ItemFlags AreaGridTableModel::flags(const QModelIndex& index) const
{
    // ItemIsEditable is never given, so Qt's own editors never open.
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}
