/*
 * Holds a data set's field definitions and reports each change to the data set in two steps. First
 * changing() lets the data set raise while it is open; then the change is made, and changed()
 * bumps the data set's definition version so the next open builds new fields. Each TFieldDef
 * setter follows this order through its owner, and a definition without an owner changes with no
 * check. Because the check comes first, a refused change leaves the old value in place.
 */
#include "engine/modules/data/TFieldDefs.h"

#include "engine/modules/data/DataSetErrors.h"
#include "engine/modules/data/TDataSet.h"
#include "engine/objects/ObjectHandles.h"
#include "engine/values/ScriptError.h"

namespace mb {

void TFieldDef::change() {
    if (owner_ != nullptr)
        owner_->changing();
}

void TFieldDef::SetName(const QString& name) {
    // A raise here happens before the assignment, so the definition is unchanged.
    change();
    name_ = name;
    if (owner_ != nullptr)
        owner_->changed();
}

void TFieldDef::SetDataType(int type) {
    change();
    type_ = fieldTypeOf(type);
    if (owner_ != nullptr)
        owner_->changed();
}

void TFieldDef::SetSize(int size) {
    change();
    size_ = size;
    if (owner_ != nullptr)
        owner_->changed();
}

void TFieldDef::SetRequired(bool required) {
    change();
    required_ = required;
    if (owner_ != nullptr)
        owner_->changed();
}

TFieldDefs::~TFieldDefs() = default;

void TFieldDefs::changing() const {
    if (dataSet_ != nullptr)
        dataSet_->definitionsChanging();
}

void TFieldDefs::changed() const {
    if (dataSet_ != nullptr)
        dataSet_->definitionsChanged();
}

TFieldDef* TFieldDefs::Items(int index) const {
    if (index < 0 || index >= Count())
        raiseError(ErrorKind::ListIndex, QString::number(index));
    return defs_[static_cast<std::size_t>(index)].get();
}

TFieldDef& TFieldDefs::AddFieldDef() {
    changing();
    defs_.push_back(std::make_unique<TFieldDef>());
    defs_.back()->owner_ = this;
    changed();
    return *defs_.back();
}

void TFieldDefs::Add(const QString& name, FieldType type, int size, bool required) {
    // This runs before the name checks, so an open set raises the open-dataset error even for an
    // empty or duplicate name.
    changing();
    if (name.isEmpty())
        raiseDataSetError(DataSetError::FieldNameMissing);
    if (IndexOf(name) != nullptr)
        raiseDataSetError(DataSetError::DuplicateField, name);
    auto def = std::make_unique<TFieldDef>();
    def->owner_ = this;
    def->name_ = name;
    def->type_ = type;
    def->size_ = size;
    def->required_ = required;
    defs_.push_back(std::move(def));
    changed();
}

TFieldDef* TFieldDefs::IndexOf(const QString& name) const {
    for (const auto& d : defs_)
        if (d->Name().compare(name, Qt::CaseInsensitive) == 0)
            return d.get();
    return nullptr;
}

TFieldDef& TFieldDefs::Find(const QString& name) const {
    TFieldDef* d = IndexOf(name);
    if (d == nullptr)
        raiseDataSetError(DataSetError::FieldNotFound, name);
    return *d;
}

void TFieldDefs::Clear() {
    changing();
    defs_.clear();
    changed();
}

// Both the collection and each definition lose their script handles, so scripts cannot reach them
// once the set is gone.
void TFieldDefs::releaseHandles() {
    ObjectHandles::release(this);
    for (const auto& d : defs_)
        ObjectHandles::release(d.get());
}

} // namespace mb
