/*
 * A data-aware table. The grid owns its column collection and a DataGridModel on a QTableView,
 * keeps shown_ as the visible columns in collection order, and mirrors the data set's current row
 * into the view's selection. Moving the selection moves the data set, resizing a header section
 * sets that column's width, and editing a cell goes through editCell. columnsChanged rebuilds
 * shown_ and the model, and SetOptions maps the option bits onto the view's headers, lines, edit
 * triggers and selection.
 */
#include "engine/gui/datacontrols/TDBGrid.h"

#include "engine/gui/datacontrols/DataGridModel.h"
#include "engine/gui/datacontrols/TColumn.h"
#include "engine/gui/datacontrols/TDBGridColumns.h"
#include "engine/modules/data/TDataSet.h"
#include "engine/modules/data/TDataSource.h"
#include "engine/modules/data/TField.h"

#include <algorithm>

#include <QHeaderView>

#include <QItemSelectionModel>
#include <QMetaObject>
#include <QTableView>

namespace mb {

TDBGrid::TDBGrid()
    : DataControl(new QTableView), columns_(std::make_unique<TDBGridColumns>(*this)),
      model_(new DataGridModel(*this)) {
    // The view becomes the model's Qt parent, so the model is deleted with the view.
    model_->setParent(&view());
    view().setModel(model_);
    // Each row is the font height plus 6 pixels tall, and the indicator column is at least one 'M'
    // plus 8 pixels wide.
    view().verticalHeader()->setDefaultSectionSize(view().fontMetrics().height() + 6);
    view().verticalHeader()->setMinimumWidth(view().fontMetrics().horizontalAdvance(QLatin1Char('M')) + 8);
    QObject::connect(view().selectionModel(), &QItemSelectionModel::currentRowChanged,
                     [this](const QModelIndex& current) {
                         // Row changes while showing() holds are ignored, as are invalid indexes.
                         if (showing() || !current.isValid())
                             return;
                         const bool alive = guarded([&] {
                             // The data set moves only when it is not already on that row.
                             if (TDataSet* ds = dataSet(); ds != nullptr && ds->currentRow() != current.row())
                                 ds->moveToRow(current.row());
                         });
                         // Afterwards the selection is set to wherever the data set's current row
                         // ended up, which may differ from the row that was clicked.
                         if (alive)
                             showCurrent();
                     });
    QObject::connect(view().horizontalHeader(), &QHeaderView::sectionResized,
                     [this](int section, int, int width) {
                         if (showing() || section < 0 || section >= static_cast<int>(shown_.size()))
                             return;
                         // SetWidth marks the width as set, so the column stops following its
                         // field's DisplayWidth.
                         quietly([&] { shown_[static_cast<std::size_t>(section)]->SetWidth(width); });
                     });
    // Applies the starting options to the view before the first show.
    SetOptions(options_);
    show();
}

TDBGrid::~TDBGrid() {
    // The columns ask the grid for its data set while they go.
    shown_.clear();
    // unique_ptr::reset nulls columns_ before deleting the collection, so any columnsChanged call
    // made during that deletion returns early.
    columns_.reset();
}

QTableView& TDBGrid::view() const {
    return *static_cast<QTableView*>(widget());
}

TDataSet* TDBGrid::dataSet() const {
    // link() is non-const, hence the cast. An inactive data set counts as none.
    TDataSet* ds = const_cast<TDBGrid*>(this)->link().dataSet();
    return ds != nullptr && ds->Active() ? ds : nullptr;
}

void TDBGrid::SetOptions(int options) {
    // The mask (1 << 13) - 1 is 8191, so only the low 13 bits are kept; for example, 8193 becomes
    // 1.
    options_ = options & ((1 << 13) - 1);
    QTableView& v = view();
    v.horizontalHeader()->setVisible((options_ & dgTitles) != 0);
    v.verticalHeader()->setVisible((options_ & dgIndicator) != 0);
    // Grid lines show when either dgColLines or dgRowLines is set; the two are not applied
    // separately.
    v.setShowGrid((options_ & (dgColLines | dgRowLines)) != 0);
    v.horizontalHeader()->setSectionResizeMode((options_ & dgColumnResize) != 0 ? QHeaderView::Interactive
                                                                                : QHeaderView::Fixed);
    QAbstractItemView::EditTriggers triggers = QAbstractItemView::NoEditTriggers;
    if ((options_ & dgEditing) != 0)
        triggers = QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                   QAbstractItemView::AnyKeyPressed;
    // Opening the editor on entering a cell needs both dgEditing and dgAlwaysShowEditor.
    if ((options_ & (dgEditing | dgAlwaysShowEditor)) == (dgEditing | dgAlwaysShowEditor))
        triggers |= QAbstractItemView::CurrentChanged | QAbstractItemView::SelectedClicked;
    v.setEditTriggers(triggers);
    v.setSelectionBehavior((options_ & dgRowSelect) != 0 ? QAbstractItemView::SelectRows
                                                         : QAbstractItemView::SelectItems);
    v.setSelectionMode((options_ & dgMultiSelect) != 0 ? QAbstractItemView::ExtendedSelection
                                                       : QAbstractItemView::SingleSelection);
    v.setTabKeyNavigation((options_ & dgTabs) != 0);
    // The model is reset because dgEditing and dgRowSelect change which cells flags() reports as
    // editable.
    model_->reload();
    showCurrent();
}

int TDBGrid::defaultWidth(const TField& field) const {
    // For example, DisplayWidth 10 with a '0' 7 pixels wide gives 10 × 7 + 8 = 78.
    return field.DisplayWidth * view().fontMetrics().horizontalAdvance(QLatin1Char('0')) + 8;
}

void TDBGrid::columnsChanged() {
    // Nothing is done while the collection is gone, as during destruction.
    if (columns_ == nullptr)
        return;
    shown_.clear();
    for (int i = 0; i < columns_->Count(); ++i)
        if (TColumn& c = columns_->column(i); c.Visible())
            shown_.push_back(&c);
    quietly([this] {
        model_->reload();
        // The widths are set after the reset, one per shown column by position.
        for (std::size_t i = 0; i < shown_.size(); ++i)
            view().setColumnWidth(static_cast<int>(i), shown_[i]->Width());
    });
    showCurrent();
}

void TDBGrid::refresh() {
    // The columns are told that the fields changed first; then shown_ and the model are rebuilt.
    columns_->fieldsChanged();
    columnsChanged();
}

void TDBGrid::showCurrent() {
    quietly([this] {
        TDataSet* ds = dataSet();
        const int row = ds != nullptr ? ds->currentRow() : -1;
        QItemSelectionModel* selection = view().selectionModel();
        // Without a current row or any shown column, the selection is cleared.
        if (row < 0 || shown_.empty()) {
            selection->clear();
            return;
        }
        // The current column is kept but clamped: -1 becomes 0, and column 5 with three shown
        // columns becomes 2.
        const int column = std::max(0, view().currentIndex().column());
        const QModelIndex index = model_->index(row, std::min(column, static_cast<int>(shown_.size()) - 1));
        QItemSelectionModel::SelectionFlags how = QItemSelectionModel::ClearAndSelect;
        // With dgRowSelect the whole row of the index is selected.
        if ((options_ & dgRowSelect) != 0)
            how |= QItemSelectionModel::Rows;
        selection->setCurrentIndex(index, how);
        view().scrollTo(index);
    });
}

bool TDBGrid::editCell(int row, TColumn& column, const QString& text) {
    bool written = false;
    guarded([&] {
        // The token is taken before any data-set handler runs, so its expiry shows whether the
        // grid itself was freed.
        const std::weak_ptr<bool> alive = aliveToken();
        // Handlers of the data set may free the grid, a column, the source
        // or the data set itself: each step looks again.
        auto current = [&](TDataSet*& ds, TField*& f) {
            ds = alive.expired() ? nullptr : dataSet();
            // The column must still be in shown_; a column that a handler removed or hid yields no
            // field.
            f = ds != nullptr && std::find(shown_.begin(), shown_.end(), &column) != shown_.end()
                    ? column.field()
                    : nullptr;
            return f != nullptr && !f->ReadOnly && !column.ReadOnly();
        };
        TDataSet* ds = nullptr;
        TField* f = nullptr;
        if (!current(ds, f))
            return;
        if (ds->currentRow() != row) {
            ds->moveToRow(row);
            // When the data set did not land on the requested row, nothing is written.
            if (!current(ds, f) || ds->currentRow() != row)
                return;
        }
        if (ds->State() != DataSetState::Edit && ds->State() != DataSetState::Insert) {
            // Without a source or without AutoEdit, a browsing record is not written by the grid.
            if (DataSource() == nullptr || !DataSource()->AutoEdit)
                return;
            ds->Edit();
            if (!current(ds, f))
                return;
        }
        f->SetAsString(text);
        // written turns true only once SetAsString has returned.
        written = true;
    });
    return written;
}

} // namespace mb
