#pragma once

#include "engine/modules/data/DataLink.h"

#include <QString>

#include <functional>

namespace mb {

class TField;

// The link of a data control to one field of a data source's data set. The
// field is looked up by name each time, since a data set that opens with
// changed definitions frees its fields.
class FieldDataLink : public DataLink {
public:
    FieldDataLink(std::function<void()> changed, std::function<void()> update = {})
        : changed_(std::move(changed)), update_(std::move(update)) {}

    const QString& fieldName() const { return fieldName_; }
    void setFieldName(const QString& name);
    // The field in the open data set, or nullptr.
    TField* field() const;
    // Whether the field may take a value from the user: there, neither the
    // control nor the field read-only.
    bool canModify(bool controlReadOnly) const;
    // Brings the record into edit mode for a change of the user: true when
    // it is in edit or insert mode afterwards. Without AutoEdit a record in
    // browse mode stays as it is. Errors of the data set pass.
    bool edit(bool controlReadOnly);

    void dataChanged() override;
    void updateData() override;

private:
    QString fieldName_;
    std::function<void()> changed_;
    std::function<void()> update_;
};

} // namespace mb
