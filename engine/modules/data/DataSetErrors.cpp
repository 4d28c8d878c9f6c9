/*
 * Maps each DataSetError to its English message template and raises it as a script error of class
 * EDatabaseError, with the placeholders %1 to %4 replaced by the caller's arguments.
 */
#include "engine/modules/data/DataSetErrors.h"

#include "engine/values/ScriptError.h"

namespace mb {

namespace {

// Returns the template with its numbered placeholders; a value outside the enum falls out of the
// switch and gets an empty text.
const char* text(DataSetError error) {
    switch (error) {
    case DataSetError::NotEditing:
        return "Dataset not in edit or insert mode";
    case DataSetError::Closed:
        return "Cannot perform this operation on a closed dataset";
    case DataSetError::Open:
        return "Cannot perform this operation on an open dataset";
    case DataSetError::Empty:
        return "Cannot perform this operation on an empty dataset";
    case DataSetError::FieldNotFound:
        return "Field '%1' not found";
    case DataSetError::FieldRequired:
        return "Field '%1' must have a value";
    case DataSetError::FieldUnsupported:
        return "Field '%1' is of an unsupported type";
    case DataSetError::FieldReadOnly:
        return "Field '%1' cannot be modified";
    case DataSetError::FieldRange:
        return "%1 is not a valid value for field '%2'. The allowed range is %3 to %4";
    case DataSetError::DuplicateField:
        return "Duplicate field name '%1'";
    case DataSetError::FieldNameMissing:
        return "Field name missing";
    case DataSetError::RecordNotFound:
        return "Record not found";
    case DataSetError::InvalidFilter:
        return "Invalid filter: %1";
    case DataSetError::ParamNotFound:
        return "Parameter '%1' not found";
    case DataSetError::Filtering:
        return "Cannot perform this operation while the records are being filtered";
    }
    return "";
}

} // namespace

void raiseDataSetError(DataSetError error, const QString& arg1, const QString& arg2, const QString& arg3,
                       const QString& arg4) {
    // One pass over the text: a "%" inside a name stays as it is.
    const QString pattern = QString::fromLatin1(text(error));
    const QString* args[] = {&arg1, &arg2, &arg3, &arg4};
    QString message;
    // For FieldRange with the arguments "abc", "Qty", "1" and "10" the loop builds "abc is not a
    // valid value for field 'Qty'. The allowed range is 1 to 10"; placeholders with no argument
    // supplied become empty text, and a "%" not followed by a digit from 1 to 4 is copied as it
    // is.
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == u'%' && i + 1 < pattern.size() && pattern[i + 1] >= u'1' &&
            pattern[i + 1] <= u'4') {
            // The digit picks the argument: "%3" gives index '3' minus '1', which is 2, that is
            // arg3; the ++i then skips the digit.
            message += *args[pattern[i + 1].unicode() - u'1'];
            ++i;
        } else {
            message += pattern[i];
        }
    }
    // The function never returns normally; every call ends in this throw.
    throw ScriptError(QStringLiteral("EDatabaseError"), message);
}

} // namespace mb
