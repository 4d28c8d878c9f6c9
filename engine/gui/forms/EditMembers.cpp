// The members of one-line edits and memos: selection and the clipboard.
#include "engine/events/TfsEventBridges.h"
#include "engine/gui/forms/FormsMembers.h"
#include "engine/gui/forms/TCustomEdit.h"
#include "engine/gui/forms/TMemo.h"
#include "engine/gui/graphics/GraphicsArgs.h"
#include "engine/gui/graphics/TBrush.h"

#include <QLineEdit>
#include <QPlainTextEdit>

namespace mb {

namespace {

// The argument only fixes the lambda's type: Body{} makes a fresh one inside the returned body,
// which keeps that body free of captures. This works only with lambdas that have no captures,
// since only those can be default-constructed.
template <class Body> MemberBody onEdit(Body) {
    return [](ScriptObject* o, BuiltinArgs&) {
        Body{}(self<TCustomEdit>(o).edit());
        return Variant(0);
    };
}

// Like onEdit, but the body receives the whole TMemo, because its members reach the editor through
// editor() or call TMemo's own cursor moves.
template <class Body> MemberBody onMemo(Body) {
    return [](ScriptObject* o, BuiltinArgs&) {
        Body{}(self<TMemo>(o));
        return Variant(0);
    };
}

const ClassMember kCustomEdit[] = {
    method("procedure ClearSelection()", onEdit([](QLineEdit& e) {
               // QLineEdit::del deletes the character after the cursor when nothing is selected,
               // so the check makes ClearSelection do nothing in that case.
               if (e.hasSelectedText())
                   e.del();
           })),
    method("procedure CopyToClipboard()", onEdit([](QLineEdit& e) { e.copy(); })),
    method("procedure CutToClipboard()", onEdit([](QLineEdit& e) { e.cut(); })),
    method("procedure PasteFromClipboard()", onEdit([](QLineEdit& e) { e.paste(); })),
    method("procedure SelectAll()", onEdit([](QLineEdit& e) { e.selectAll(); })),
    method("function GetCharX(a: Integer): Single",
           [](ScriptObject* o, BuiltinArgs& a) {
               // The position comes back from GetCharX as a float and is widened to double for the
               // Single result.
               return Variant(static_cast<double>(self<TCustomEdit>(o).GetCharX(argInt(a, 0))));
           }),
    method(
        "function ContentRect(): TfsRectF",
        [](ScriptObject* o, BuiltinArgs&) { return rectResult(qRect(self<TCustomEdit>(o).ContentRect())); }),
    property(
        "CaretPosition", "Integer",
        [](ScriptObject* o) { return Variant(self<TCustomEdit>(o).CaretPosition()); },
        [](ScriptObject* o, const Variant& v) { self<TCustomEdit>(o).SetCaretPosition(v.toInt32()); }),
    property(
        "SelStart", "Integer", [](ScriptObject* o) { return Variant(self<TCustomEdit>(o).SelStart()); },
        [](ScriptObject* o, const Variant& v) { self<TCustomEdit>(o).SetSelStart(v.toInt32()); }),
    property(
        "SelLength", "Integer", [](ScriptObject* o) { return Variant(self<TCustomEdit>(o).SelLength()); },
        [](ScriptObject* o, const Variant& v) { self<TCustomEdit>(o).SetSelLength(v.toInt32()); }),
    property("SelText", "string", [](ScriptObject* o) { return Variant(self<TCustomEdit>(o).SelText()); }),
    property(
        "MaxLength", "Integer", [](ScriptObject* o) { return Variant(self<TCustomEdit>(o).MaxLength()); },
        [](ScriptObject* o, const Variant& v) { self<TCustomEdit>(o).SetMaxLength(v.toInt32()); }),
    property("SelectionFill", "TBrush",
             [](ScriptObject* o) { return objectValue(&self<TCustomEdit>(o).SelectionFill()); }),
    property(
        "FilterChar", "string", [](ScriptObject* o) { return Variant(self<TCustomEdit>(o).FilterChar()); },
        [](ScriptObject* o, const Variant& v) { self<TCustomEdit>(o).SetFilterChar(v.toString()); }),
    property(
        "Typing", "Boolean", [](ScriptObject* o) { return Variant(self<TCustomEdit>(o).Typing); },
        [](ScriptObject* o, const Variant& v) { self<TCustomEdit>(o).Typing = v.toBool(); }),
    event("OnChange", eventClass<TfsNotifyEvent>),
    event("OnChangeTracking", eventClass<TfsNotifyEvent>),
    event("OnTyping", eventClass<TfsNotifyEvent>),
};

const ClassMember kMemo[] = {
    method("procedure CopyToClipboard()", onMemo([](TMemo& m) { m.editor().copy(); })),
    method("procedure PasteFromClipboard()", onMemo([](TMemo& m) { m.editor().paste(); })),
    method("procedure CutToClipboard()", onMemo([](TMemo& m) { m.editor().cut(); })),
    method("procedure ClearSelection()",
           onMemo([](TMemo& m) { m.editor().textCursor().removeSelectedText(); })),
    method("procedure SelectAll()", onMemo([](TMemo& m) { m.editor().selectAll(); })),
    method("procedure GoToTextEnd()", onMemo([](TMemo& m) { m.GoToTextEnd(); })),
    method("procedure GoToTextBegin()", onMemo([](TMemo& m) { m.GoToTextBegin(); })),
    method("procedure GotoLineEnd()", onMemo([](TMemo& m) { m.GotoLineEnd(); })),
    method("procedure GoToLineBegin()", onMemo([](TMemo& m) { m.GoToLineBegin(); })),
    method("procedure UnDo()", onMemo([](TMemo& m) { m.editor().undo(); })),
    property(
        "SelStart", "Integer", [](ScriptObject* o) { return Variant(self<TMemo>(o).SelStart()); },
        [](ScriptObject* o, const Variant& v) { self<TMemo>(o).SetSelStart(v.toInt32()); }),
    property(
        "SelLength", "Integer", [](ScriptObject* o) { return Variant(self<TMemo>(o).SelLength()); },
        [](ScriptObject* o, const Variant& v) { self<TMemo>(o).SetSelLength(v.toInt32()); }),
    property("SelText", "string", [](ScriptObject* o) { return Variant(self<TMemo>(o).SelText()); }),
    event("OnChange", eventClass<TfsNotifyEvent>),
    event("OnChangeTracking", eventClass<TfsNotifyEvent>),
};

} // namespace

// The spans point at static tables and stay valid for the whole run.
std::span<const ClassMember> customEditMembers() {
    return kCustomEdit;
}
std::span<const ClassMember> memoMembers() {
    return kMemo;
}

} // namespace mb
