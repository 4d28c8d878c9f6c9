/*
 * A grid column holds its own settings and finds its grid through the collection it belongs to.
 * Every setter ends in changed(), which asks that grid to rebuild its shown columns. The field and
 * the default width are resolved on each call, so they follow whatever the grid's data set
 * currently holds.
 */
#include "engine/gui/datacontrols/TColumn.h"

#include "engine/gui/datacontrols/TDBGrid.h"
#include "engine/gui/datacontrols/TDBGridColumns.h"
#include "engine/modules/data/TDataSet.h"
#include "engine/modules/data/TField.h"

namespace mb {

TColumn::TColumn() : title_(std::make_unique<TColumnTitle>(*this)) {}

TColumn::~TColumn() = default;

TDBGrid* TColumn::grid() const {
    // A column outside a TDBGridColumns collection has no grid, and its changed() then does
    // nothing.
    auto* columns = dynamic_cast<TDBGridColumns*>(Collection());
    return columns != nullptr ? columns->Grid() : nullptr;
}

TField* TColumn::field() const {
    TDBGrid* g = grid();
    TDataSet* ds = g != nullptr ? g->dataSet() : nullptr;
    return ds != nullptr && !fieldName_.isEmpty() ? ds->FindField(fieldName_) : nullptr;
}

void TColumn::changed() {
    if (TDBGrid* g = grid())
        g->columnsChanged();
}

void TColumn::SetFieldName(const QString& name) {
    fieldName_ = name;
    changed();
}

// An unset width follows the field: a field with DisplayWidth 10 gets the grid's defaultWidth for
// it, and with no grid or no field the result is 64.
int TColumn::Width() const {
    if (widthSet_)
        return width_;
    TDBGrid* g = grid();
    const TField* f = field();
    return g != nullptr && f != nullptr ? g->defaultWidth(*f) : kDefaultWidth;
}

void TColumn::SetWidth(int width) {
    width_ = width;
    widthSet_ = true;
    changed();
}

void TColumn::SetVisible(bool visible) {
    visible_ = visible;
    changed();
}

void TColumn::SetReadOnly(bool readOnly) {
    readOnly_ = readOnly;
    changed();
}

void TColumn::SetButtonStyle(int style) {
    buttonStyle_ = style;
    changed();
}

void TColumn::RestoreDefaults() {
    // The title's restoreDefaults tells nobody, so the single changed() at the end covers both the
    // title and the width.
    title_->restoreDefaults();
    widthSet_ = false;
    width_ = kDefaultWidth;
    changed();
}

void TColumn::Assign(TPersistent* source) {
    auto& other = assignSource<TColumn>(source);
    fieldName_ = other.fieldName_;
    width_ = other.width_;
    widthSet_ = other.widthSet_;
    visible_ = other.visible_;
    readOnly_ = other.readOnly_;
    buttonStyle_ = other.buttonStyle_;
    // The title's Assign also calls changed() on this column, so the grid is told twice for one
    // Assign.
    title_->Assign(other.title_.get());
    changed();
}

} // namespace mb
