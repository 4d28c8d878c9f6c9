/*
 * Gives the data set's fields by position, asking the data set for the count and the items on
 * every call so it follows each rebuild.
 */
#include "engine/modules/data/TFields.h"

#include "engine/modules/data/TDataSet.h"
#include "engine/values/ScriptError.h"

namespace mb {

int TFields::Count() const {
    return dataSet_->FieldCount();
}

TField* TFields::Fields(int index) const {
    if (index < 0 || index >= Count())
        raiseError(ErrorKind::ListIndex, QString::number(index));
    return dataSet_->FieldAt(index);
}

} // namespace mb
