/*
 * Registers the script builtins Format, FormatFloat, FormatDateTime and FormatMaskText. Each
 * wrapper reads its arguments from BuiltinArgs, converts them to text or a double, and hands them
 * to the matching formatting routine. formatFunctions exposes the table.
 */
#include "engine/builtins/BuiltinFunction.h"
#include "engine/builtins/EditMask.h"
#include "engine/builtins/FloatPicture.h"
#include "engine/builtins/FormatText.h"
#include "shared/locale/DateTimeText.h"

namespace mb {

namespace {

Variant format(BuiltinArgs& a) {
    Variant fmtCopy, argsCopy;
    const Variant& fmt = a.view(0, fmtCopy);
    const Variant& args = a.view(1, argsCopy);
    // A text format is passed on as it is held; any other value is converted to text first.
    if (fmt.isString())
        return Variant(formatText(fmt.rawString(), args));
    return Variant(formatText(fmt.toString(), args));
}

Variant formatFloat(BuiltinArgs& a) {
    const QString picture = a.get(0).toString();
    return Variant(formatFloatPicture(picture, a.get(1).toDouble()));
}

Variant formatDateTimeFn(BuiltinArgs& a) {
    const QString picture = a.get(0).toString();
    return Variant(formatDateTime(picture, Variant::checkedDate(a.get(1).toDouble())));
}

Variant formatMaskTextFn(BuiltinArgs& a) {
    const QString mask = a.get(0).toString();
    return Variant(formatMaskText(mask, a.get(1).toString()));
}

// Each entry holds the declaration scripts see, the name in capitals and the handler.
const BuiltinFunction kFormat[] = {
    {"function Format(Fmt: String; Args: array): String", "FORMAT", format},
    {"function FormatFloat(Fmt: String; Value: Extended): String", "FORMATFLOAT", formatFloat},
    {"function FormatDateTime(Fmt: String; DateTime: TDateTime): String", "FORMATDATETIME", formatDateTimeFn},
    {"function FormatMaskText(EditMask: string; Value: string): string", "FORMATMASKTEXT", formatMaskTextFn},
};

} // namespace

std::span<const BuiltinFunction> formatFunctions() {
    return kFormat;
}

} // namespace mb
