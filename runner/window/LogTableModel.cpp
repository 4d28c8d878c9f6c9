/*
 * Keeps every line in rows_ but shows the views only the first shown_ of them. Appends and
 * progress changes touch just the vector and a flag, and publish() announces them in one insertion
 * or one dataChanged.
 */
#include "runner/window/LogTableModel.h"

#include "runner/window/RunIcons.h"

#include <algorithm>

namespace mb {

int LogTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : shown_;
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
    rows_.push_back({level, text, 0});
}

bool LogTableModel::setLastProgress(int percent) {
    if (rows_.empty())
        return false;
    rows_.back().progress = std::clamp(percent, 0, 100);
    // A row the views do not have yet comes with its value.
    if (lineCount() == shown_)
        progressChanged_ = true;
    return true;
}

bool LogTableModel::publish() {
    if (progressChanged_) {
        progressChanged_ = false;
        // shown_ is at least 1 here, because the flag is set only when rows_ is not empty and
        // every row is shown.
        const QModelIndex cell = index(shown_ - 1, colProgress);
        emit dataChanged(cell, cell);
    }
    if (shown_ == lineCount())
        return false;
    // With shown_ 5 and lineCount() 8, this inserts rows 5 to 7, and rowCount() then returns 8.
    beginInsertRows({}, shown_, lineCount() - 1);
    shown_ = lineCount();
    endInsertRows();
    return true;
}

} // namespace mb
