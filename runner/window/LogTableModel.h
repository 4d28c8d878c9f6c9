#pragma once

#include <QAbstractTableModel>
#include <QString>

#include <vector>

namespace mb {

// The rows of the log view: a level (shown as its icon), a text and the
// progress of the transfer that the line is about. Rows are only appended.
class LogTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { colLevel = 0, colText = 1, colProgress = 2, columnTotal = 3 };
    // The raw cell value (level or percentage) for sorting and painting.
    static constexpr int ValueRole = Qt::UserRole;

    using QAbstractTableModel::QAbstractTableModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    void appendLine(int level, const QString& text);
    // Sets the progress of the row appended last (clamped to 0..100); false,
    // and nothing changes, while there is no row.
    bool setLastProgress(int percent);

    int level(int row) const { return rows_[static_cast<size_t>(row)].level; }
    const QString& text(int row) const { return rows_[static_cast<size_t>(row)].text; }
    int progress(int row) const { return rows_[static_cast<size_t>(row)].progress; }

private:
    struct Row {
        int level;
        QString text;
        int progress;
    };
    std::vector<Row> rows_;
};

} // namespace mb
