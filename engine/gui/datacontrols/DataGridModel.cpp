/*
 * Adapts a TDBGrid to Qt's table model. Rows are the rows of the grid's active data set, and
 * columns are the grid's shown columns in order. Each cell is that column's field at that row,
 * rendered as text. Editing goes back through TDBGrid::editCell, and reload resets the whole model
 * so that views ask for everything again.
 */
#include "engine/gui/datacontrols/DataGridModel.h"

#include "engine/gui/datacontrols/TColumn.h"
#include "engine/gui/datacontrols/TDBGrid.h"
#include "engine/modules/data/FieldValues.h"
#include "engine/modules/data/TDataSet.h"
#include "engine/modules/data/TField.h"

namespace mb {

int DataGridModel::rowCount(const QModelIndex& parent) const {
    TDataSet* ds = grid_.dataSet();
    // A child index never has rows. A closed or missing data set also gives zero rows, since
    // dataSet() returns nullptr for an inactive one.
    return parent.isValid() || ds == nullptr ? 0 : ds->rowCount();
}

int DataGridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(grid_.shownColumns().size());
}

QVariant DataGridModel::data(const QModelIndex& index, int role) const {
    TDataSet* ds = grid_.dataSet();
    const auto& columns = grid_.shownColumns();
    if (ds == nullptr || !index.isValid() || index.column() >= static_cast<int>(columns.size()))
        return {};
    const TField* f = columns[static_cast<std::size_t>(index.column())]->field();
    // A column whose field name is not found in the data set shows empty cells.
    if (f == nullptr)
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        // Both roles show textOfValue of the stored value at this row, found through the field's
        // slot.
        return textOfValue(f->valueClass(), ds->rowValue(index.row(), f->slot()));
    case Qt::TextAlignmentRole: {
        const ValueClass c = f->valueClass();
        // Integer, Largeint, Float and Currency fields align right, every other class aligns left,
        // and both are centred vertically.
        const bool number = c == ValueClass::Integer || c == ValueClass::Largeint || c == ValueClass::Float ||
                            c == ValueClass::Currency;
        return QVariant::fromValue(Qt::AlignVCenter | (number ? Qt::AlignRight : Qt::AlignLeft));
    }
    default:
        return {};
    }
}

QVariant DataGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal) {
        const auto& columns = grid_.shownColumns();
        if (section < 0 || section >= static_cast<int>(columns.size()))
            return {};
        return columns[static_cast<std::size_t>(section)]->Title().Caption();
    }
    TDataSet* ds = grid_.dataSet();
    // The row header shows a marker only on the data set's current row; every other row gets an
    // empty string.
    if (ds == nullptr || section != ds->currentRow())
        return QString();
    // Insert, edit and every other state each get their own marker.
    switch (ds->State()) {
    case DataSetState::Insert:
        return QStringLiteral("\u2731");
    case DataSetState::Edit:
        return QStringLiteral("\u270E");
    default:
        return QStringLiteral("\u25B6");
    }
}

Qt::ItemFlags DataGridModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    const auto& columns = grid_.shownColumns();
    if (!index.isValid() || index.column() >= static_cast<int>(columns.size()))
        return flags;
    const TColumn& column = *columns[static_cast<std::size_t>(index.column())];
    const TField* f = column.field();
    const int options = grid_.Options();
    // A cell is editable only when the grid has dgEditing without dgRowSelect and neither the
    // column nor its field is read-only. For example, dgEditing together with dgRowSelect leaves
    // every cell merely selectable.
    if ((options & TDBGrid::dgEditing) != 0 && (options & TDBGrid::dgRowSelect) == 0 && !column.ReadOnly() &&
        f != nullptr && !f->ReadOnly)
        flags |= Qt::ItemIsEditable;
    return flags;
}

bool DataGridModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    const auto& columns = grid_.shownColumns();
    if (role != Qt::EditRole || !index.isValid() || index.column() >= static_cast<int>(columns.size()))
        return false;
    // The column object is passed rather than its position, so editCell can check that the column
    // is still shown after the data set moves.
    return grid_.editCell(index.row(), *columns[static_cast<std::size_t>(index.column())], value.toString());
}

void DataGridModel::reload() {
    // Nothing happens between the two calls; the pair only tells attached views to read every row,
    // column and header again.
    beginResetModel();
    endResetModel();
}

} // namespace mb
