#pragma once

#include "engine/items/TfsVarType.h"

#include <QString>

namespace mb {

class TfsCustomVariable;
class TfsScript;

// The category of what Find yields for the type name in the script and its
// parents; fvtClass when nothing of that name is visible.
TfsVarType VarTypeOfTypeName(const QString& TypeName, const TfsScript* Script);
// True when both name registered classes and Class2's class is Class1's or
// descends from it.
bool ClassNamesCompatible(const QString& Class1, const QString& Class2, const TfsScript* Script);
// Whether a target of one category accepts a source of another.
bool TypeRecsCompatible(const TfsTypeRec& Target, const TfsTypeRec& Source, const TfsScript* Script);
// As TypeRecsCompatible for two entities, except that an integer target
// refuses a float source.
bool VariablesCompatible(const TfsCustomVariable* Target, const TfsCustomVariable* Source,
                         const TfsScript* Script);

} // namespace mb
