#pragma once

#include <QAbstractTableModel>
#include <QString>

#include <vector>

namespace mb {

// The rows of the log view: a level (shown as its icon), a text and the
// progress of the transfer that the line is about. Rows are only appended.
//
// A run may log far faster than a screen shows: appended lines wait until
// publish() hands all of them to the views in one insertion, and a change of
// the newest line's progress reaches them there too. rowCount() counts the
// rows the views have; lineCount() every line.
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
    // Sets the progress of the line appended last (clamped to 0..100);
    // false, and nothing changes, while there is no line.
    bool setLastProgress(int percent);
    // Whether lines or a progress wait for publish().
    bool pending() const { return shown_ < lineCount() || progressChanged_; }
    // Hands what waits to the views; true when rows came in.
    bool publish();

    int lineCount() const { return static_cast<int>(rows_.size()); }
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
    int shown_ = 0; // the rows the views know
    bool progressChanged_ = false;
};

} // namespace mb
