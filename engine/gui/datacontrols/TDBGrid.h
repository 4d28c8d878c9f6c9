#pragma once

#include "engine/gui/datacontrols/DataControl.h"

#include <memory>
#include <vector>

class QTableView;

namespace mb {

class DataGridModel;
class TColumn;
class TDataSet;
class TDBGridColumns;
class TField;

// A table of the records of a data source's data set: a row per record, a
// column per visible column of Columns; the current record is the current
// row, and choosing another row moves the data set there. With dgEditing
// the user edits cells; the record is posted when the user leaves it.
class TDBGrid : public DataControl {
public:
    // Options as set bits.
    enum Option {
        dgEditing = 1 << 0,
        dgAlwaysShowEditor = 1 << 1,
        dgTitles = 1 << 2,
        dgIndicator = 1 << 3,
        dgColumnResize = 1 << 4,
        dgColLines = 1 << 5,
        dgRowLines = 1 << 6,
        dgTabs = 1 << 7,
        dgRowSelect = 1 << 8,
        dgAlwaysShowSelection = 1 << 9,
        dgConfirmDelete = 1 << 10,
        dgCancelOnExit = 1 << 11,
        dgMultiSelect = 1 << 12,
    };
    static constexpr int kDefaultOptions = dgEditing | dgTitles | dgIndicator | dgColumnResize | dgColLines |
                                           dgRowLines | dgTabs | dgConfirmDelete | dgCancelOnExit;

    TDBGrid();
    ~TDBGrid() override;
    QTableView& view() const;
    DataGridModel& model() const { return *model_; }

    TDBGridColumns& Columns() const { return *columns_; }
    int Options() const { return options_; }
    void SetOptions(int options);

    // The data set when it is there and open.
    TDataSet* dataSet() const;
    // The columns that show, in order.
    const std::vector<TColumn*>& shownColumns() const { return shown_; }
    // A column's width for a field that sets none.
    int defaultWidth(const TField& field) const;
    void columnsChanged();

protected:
    void refresh() override;

private:
    friend class DataGridModel;
    // Runs an edit of a cell from the model.
    bool editCell(int row, TColumn& column, const QString& text);
    void showCurrent();

    std::unique_ptr<TDBGridColumns> columns_;
    DataGridModel* model_;
    std::vector<TColumn*> shown_;
    int options_ = kDefaultOptions;
};

} // namespace mb
