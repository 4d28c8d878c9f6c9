#pragma once

#include "engine/values/Variant.h"

#include <QPoint>
#include <QString>

#include <memory>

namespace mb {

class TfsCustomVariable;
class TfsScript;

// Reads a declaration text ("function Copy(s: String; from, count: Integer):
// String", "procedure Inc(var i: Integer; incr: Integer = 1)", "macrofunction
// ...", "constructor ...") with the tokenizer's default settings. The result
// holds the name, the result category and type name, the macro flag and the
// parameters as its children; the caller owns it. Type names and identifier
// defaults are looked up in Script (an identifier that is not visible gives
// Null, which leaves its parameter required). Nothing is validated: unknown
// types give fvtClass, unexpected characters end the parameter list.
std::unique_ptr<TfsCustomVariable> ParseMethodDeclaration(const QString& Text, const TfsScript* Script);

// The value of a literal token: a quoted text without its quotes, a whole
// number (decimal or "$" hexadecimal; above 2147483647 a 64-bit integer), or
// a float written with "." whatever the locale. Anything else raises
// EConvertError.
Variant LiteralToVariant(const QString& Text);

// A position "line:column" as a point with Y = line and X = column; the
// empty text gives (0, 0).
QPoint PositionToPoint(const QString& Text);

} // namespace mb
