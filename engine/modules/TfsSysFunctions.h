#pragma once

#include "engine/modules/TfsRTTIModule.h"

#include <QString>

namespace mb {

// The first registration module: the built-in type names, True, False, nil,
// Null, the character and array helpers, ExceptionClassName and
// ExceptionMessage, the built-in functions and the var* type-tag constants,
// registered in that order into the global script.
class TfsSysFunctions : public TfsRTTIModule {
public:
    explicit TfsSysFunctions(TfsScript* AScript);

    static const QString FCatConv, FCatFormat, FCatDate, FCatStr, FCatMath, FCatOther;
};

} // namespace mb
