#pragma once

#include "engine/modules/core/TPersistent.h"
#include "engine/modules/data/FieldTypes.h"

#include <QString>

#include <memory>
#include <vector>

namespace mb {

class TDataSet;
class TFieldDefs;

// The definition of one field: name, type, size and whether a posted
// record must have a value. Changing one of a data set's definitions while
// it is open raises "Cannot perform this operation on an open dataset".
class TFieldDef : public TPersistent {
public:
    TFieldDef() = default;

    const QString& Name() const { return name_; }
    void SetName(const QString& name);
    int DataType() const { return static_cast<int>(type_); }
    FieldType type() const { return type_; }
    void SetDataType(int type);
    int Size() const { return size_; }
    void SetSize(int size);
    bool Required() const { return required_; }
    void SetRequired(bool required);

private:
    friend class TFieldDefs;
    // Raises while the owner's data set is open; marks the change.
    void change();

    TFieldDefs* owner_ = nullptr;
    QString name_;
    FieldType type_ = FieldType::ftUnknown;
    int size_ = 0;
    bool required_ = false;
};

// A data set's field definitions, in order.
class TFieldDefs : public ScriptObject {
public:
    explicit TFieldDefs(TDataSet& dataSet) : dataSet_(&dataSet) {}
    ~TFieldDefs() override;

    TDataSet* DataSet() const { return dataSet_; }
    int Count() const { return static_cast<int>(defs_.size()); }
    // Raises "List index out of bounds" outside 0..Count-1.
    TFieldDef* Items(int index) const;
    // A definition without a name, of type ftUnknown.
    TFieldDef& AddFieldDef();
    // Raises "Duplicate field name '%s'" for a name there is already and
    // "Field name missing" for an empty one.
    void Add(const QString& name, FieldType type, int size, bool required);
    // Raises "Field '%s' not found".
    TFieldDef& Find(const QString& name) const;
    TFieldDef* IndexOf(const QString& name) const;
    void Clear();
    // The definitions are the data set's own: there is nothing to read back.
    void Update() {}

    void changing() const;
    void changed() const;
    // The data set was freed: this collection and its definitions are gone for scripts.
    void releaseHandles();

private:
    TDataSet* dataSet_;
    std::vector<std::unique_ptr<TFieldDef>> defs_;
};

} // namespace mb
