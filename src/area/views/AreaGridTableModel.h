#pragma once
// The AreaGrid as a table model: model row r is grid row r + 1 (the data rows and the entry row),
// model column c is grid column c + 1. Row 0 of the grid gives the column headings, column 0 the
// row numbers. Read-only: cells change through the cell editor only.
#include <QAbstractTableModel>

class AreaGrid;

class AreaGridTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit AreaGridTableModel(AreaGrid* grid, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

signals:
    void reloaded();

private:
    AreaGrid* m_grid;
};
