#pragma once

#include <QAbstractTableModel>

namespace mb {

class TDBGrid;

// The rows of a grid's data set (the visible records, and a record being
// inserted at its place) under the grid's visible columns. Editing a cell
// moves to its record, brings it into edit mode (when the data source's
// AutoEdit lets it) and writes the text into the field.
class DataGridModel : public QAbstractTableModel {
public:
    explicit DataGridModel(TDBGrid& grid) : grid_(grid) {}

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

    // Everything anew.
    void reload();

private:
    TDBGrid& grid_;
};

} // namespace mb
