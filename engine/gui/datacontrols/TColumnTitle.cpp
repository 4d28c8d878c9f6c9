/*
 * A column heading keeps its own caption once one is set; otherwise it asks its column's field for
 * a display name. Setting or assigning a caption tells the column's grid.
 */
#include "engine/gui/datacontrols/TColumnTitle.h"

#include "engine/gui/datacontrols/TColumn.h"
#include "engine/modules/data/TField.h"

namespace mb {

QString TColumnTitle::Caption() const {
    if (captionSet_ || column_ == nullptr)
        return caption_;
    const TField* f = column_->field();
    // Without a found field, for example when the data set is closed, the heading falls back to
    // the column's field name.
    return f != nullptr ? f->DisplayName() : column_->FieldName();
}

void TColumnTitle::SetCaption(const QString& caption) {
    caption_ = caption;
    captionSet_ = true;
    if (column_ != nullptr)
        column_->changed();
}

void TColumnTitle::restoreDefaults() {
    // Nothing is notified here; TColumn::RestoreDefaults calls changed() after it.
    caption_.clear();
    captionSet_ = false;
}

void TColumnTitle::Assign(TPersistent* source) {
    auto& other = assignSource<TColumnTitle>(source);
    caption_ = other.caption_;
    captionSet_ = other.captionSet_;
    if (column_ != nullptr)
        column_->changed();
}

} // namespace mb
