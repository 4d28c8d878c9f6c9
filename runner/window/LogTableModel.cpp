#include "runner/window/LogTableModel.h"

#include "runner/window/RunIcons.h"

#include <algorithm>

namespace mb {

int LogTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int LogTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : columnTotal;
}

QVariant LogTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const Row& r = rows_[static_cast<size_t>(index.row())];
    switch (index.column()) {
    case colLevel:
        if (role == Qt::DecorationRole)
            return RunIcons::levelIcon(r.level);
        if (role == ValueRole)
            return r.level;
        break;
    case colText:
        if (role == Qt::DisplayRole || role == ValueRole)
            return r.text;
        break;
    case colProgress:
        if (role == Qt::DisplayRole)
            return r.progress == 0 ? QVariant() : QVariant(r.progress);
        if (role == ValueRole)
            return r.progress;
        if (role == Qt::TextAlignmentRole)
            return QVariant(Qt::AlignRight | Qt::AlignVCenter);
        break;
    default:
        break;
    }
    return {};
}

void LogTableModel::appendLine(int level, const QString& text) {
    const int row = rowCount();
    beginInsertRows({}, row, row);
    rows_.push_back({level, text, 0});
    endInsertRows();
}

bool LogTableModel::setLastProgress(int percent) {
    if (rows_.empty())
        return false;
    rows_.back().progress = std::clamp(percent, 0, 100);
    const QModelIndex cell = index(rowCount() - 1, colProgress);
    emit dataChanged(cell, cell);
    return true;
}

} // namespace mb
