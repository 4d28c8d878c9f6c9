#pragma once

#include "engine/objects/ScriptObject.h"

namespace mb {

class TDataSet;
class TField;

// The fields of a data set, in their order (Fields[i]).
class TFields : public ScriptObject {
public:
    explicit TFields(TDataSet& dataSet) : dataSet_(&dataSet) {}

    TDataSet* DataSet() const { return dataSet_; }
    int Count() const;
    // Raises "List index out of bounds" outside 0..Count-1.
    TField* Fields(int index) const;

private:
    TDataSet* dataSet_;
};

} // namespace mb
