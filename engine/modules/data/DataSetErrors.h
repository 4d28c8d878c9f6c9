#pragma once

// The errors of the data sets, raised as EDatabaseError with the texts that
// scripts see.

#include <QString>

namespace mb {

enum class DataSetError {
    NotEditing,       // Dataset not in edit or insert mode
    Closed,           // Cannot perform this operation on a closed dataset
    Open,             // Cannot perform this operation on an open dataset
    Empty,            // Cannot perform this operation on an empty dataset
    FieldNotFound,    // Field '%1' not found
    FieldRequired,    // Field '%1' must have a value
    FieldUnsupported, // Field '%1' is of an unsupported type
    FieldReadOnly,    // Field '%1' cannot be modified
    FieldRange,       // %1 is not a valid value for field '%2'. The allowed range is %3 to %4
    DuplicateField,   // Duplicate field name '%1'
    FieldNameMissing, // Field name missing
    RecordNotFound,   // Record not found
    InvalidFilter,    // Invalid filter: %1
    ParamNotFound,    // Parameter '%1' not found
    Filtering,        // Cannot perform this operation while the records are being filtered
};

[[noreturn]] void raiseDataSetError(DataSetError error, const QString& arg1 = {}, const QString& arg2 = {},
                                    const QString& arg3 = {}, const QString& arg4 = {});

} // namespace mb
