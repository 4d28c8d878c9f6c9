/*
 * Keeps a grid's columns either following its data set's visible fields or fixed as the script's
 * own. customized_ decides whether fieldsChanged may replace them. building_ is set around each
 * Clear and re-add, so itemsChanged does not call the grid for each item. RebuildColumns and
 * fieldsChanged then call itemsChanged once themselves, which tells the grid through
 * columnsChanged.
 */
#include "engine/gui/datacontrols/TDBGridColumns.h"

#include "engine/gui/datacontrols/TColumn.h"
#include "engine/gui/datacontrols/TDBGrid.h"
#include "engine/modules/data/TDataSet.h"
#include "engine/modules/data/TField.h"

namespace mb {

TDBGridColumns::~TDBGridColumns() {
    // grid_ is cleared before Clear, so itemsChanged finds no grid and does not call back into a
    // grid that is being destroyed.
    grid_ = nullptr;
    Clear();
}

TColumn& TDBGridColumns::column(int index) const {
    return static_cast<TColumn&>(*Items(index));
}

void TDBGridColumns::addFor(const QString& fieldName) {
    auto column = std::make_unique<TColumn>();
    column->SetFieldName(fieldName);
    AddItem(std::move(column));
}

TColumn& TDBGridColumns::Add() {
    // The first Add to a grid's columns that still follow the data set drops those derived columns
    // quietly. A list with no grid keeps what it has.
    if (!customized_ && grid_ != nullptr) {
        building_ = true;
        Clear();
        building_ = false;
    }
    customized_ = true;
    return static_cast<TColumn&>(AddItem(std::make_unique<TColumn>()));
}

void TDBGridColumns::RebuildColumns() {
    building_ = true;
    Clear();
    if (TDataSet* ds = grid_ != nullptr ? grid_->dataSet() : nullptr)
        for (int i = 0; i < ds->FieldCount(); ++i)
            addFor(ds->FieldAt(i)->FieldName);
    building_ = false;
    // A rebuild also fixes the columns, so later field changes no longer replace them.
    customized_ = true;
    itemsChanged();
}

void TDBGridColumns::RestoreDefaults() {
    for (int i = 0; i < Count(); ++i)
        column(i).RestoreDefaults();
}

void TDBGridColumns::fieldsChanged() {
    if (customized_ || grid_ == nullptr)
        return;
    TDataSet* ds = grid_->dataSet();
    QStringList wanted;
    // Only visible fields count. For example, fields A, B (hidden) and C give wanted [A, C].
    if (ds != nullptr && ds->Active())
        for (int i = 0; i < ds->FieldCount(); ++i)
            if (ds->FieldAt(i)->Visible)
                wanted << ds->FieldAt(i)->FieldName;
    QStringList have;
    for (int i = 0; i < Count(); ++i)
        have << column(i).FieldName();
    // The same names in the same order keep the existing columns and their settings, and send no
    // notification.
    if (have == wanted)
        return;
    building_ = true;
    Clear();
    for (const QString& name : wanted)
        addFor(name);
    building_ = false;
    itemsChanged();
}

void TDBGridColumns::itemsChanged() {
    if (!building_ && grid_ != nullptr)
        grid_->columnsChanged();
}

} // namespace mb
