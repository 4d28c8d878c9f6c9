/*
 * Connects a data control to one named field. field() looks the name up in the link's active data
 * set on each call, and edit() tries to bring the record into edit or insert mode. The two
 * DataLink notifications forward to the callbacks given at construction.
 */
#include "engine/gui/datacontrols/FieldDataLink.h"

#include "engine/modules/data/TDataSet.h"
#include "engine/modules/data/TDataSource.h"
#include "engine/modules/data/TField.h"

namespace mb {

void FieldDataLink::setFieldName(const QString& name) {
    // Setting the same name again does nothing; a new name notifies the control as if the data had
    // changed.
    if (name == fieldName_)
        return;
    fieldName_ = name;
    dataChanged();
}

TField* FieldDataLink::field() const {
    TDataSet* ds = dataSet();
    if (ds == nullptr || !ds->Active() || fieldName_.isEmpty())
        return nullptr;
    return ds->FindField(fieldName_);
}

bool FieldDataLink::canModify(bool controlReadOnly) const {
    const TField* f = field();
    return f != nullptr && !controlReadOnly && !f->ReadOnly;
}

bool FieldDataLink::edit(bool controlReadOnly) {
    if (!canModify(controlReadOnly))
        return false;
    TDataSet* ds = dataSet();
    // The lambda reads the state afresh, so the check after Edit() reports whether the data set
    // really entered one of the two modes.
    const auto editing = [ds] {
        return ds->State() == DataSetState::Edit || ds->State() == DataSetState::Insert;
    };
    if (editing())
        return true;
    if (!source()->AutoEdit)
        return false;
    ds->Edit();
    return editing();
}

void FieldDataLink::dataChanged() {
    if (changed_)
        changed_();
}

void FieldDataLink::updateData() {
    if (update_)
        update_();
}

} // namespace mb
