// The members of forms and of the application object.
#include "engine/events/TfsEventBridges.h"
#include "engine/gui/forms/FormsMembers.h"
#include "engine/gui/forms/TApplication.h"
#include "engine/gui/forms/TForm.h"
#include "engine/gui/graphics/GraphicsArgs.h"
#include "engine/gui/graphics/TCanvas.h"

#include <QWidget>

namespace mb {

namespace {

// One instantiation per member-function pointer turns a form method that takes no arguments into a
// script member body that returns 0.
template <void (TCommonCustomForm::*Call)()> Variant formCall(ScriptObject* o, BuiltinArgs&) {
    (self<TCommonCustomForm>(o).*Call)();
    return Variant(0);
}

const ClassMember kCommonCustomForm[] = {
    ctor("constructor CreateNew(AOwner: TComponent; Dummy: Integer = 0)",
         [](ScriptObject* o, BuiltinArgs& a) {
             TComponent* owner = argObject<TComponent>(a, 0);
             // The form is built through construct, and the owner from the first argument is set
             // on it as part of construction.
             return construct<TCommonCustomForm>(o, [owner](TCommonCustomForm& f) { f.SetOwner(owner); });
         }),
    method("procedure SetBounds(ALeft: Integer; ATop: Integer; AWidth: Integer; AHeight: Integer)",
           [](ScriptObject* o, BuiltinArgs& a) {
               // Unlike the control's SetBounds, which takes Single values, a form's bounds are
               // whole numbers.
               self<TCommonCustomForm>(o).SetFormBounds(argInt(a, 0), argInt(a, 1), argInt(a, 2),
                                                        argInt(a, 3));
               return Variant(0);
           }),
    method("function ClientToScreen(Point: TfsPointF): TfsPointF",
           [](ScriptObject* o, BuiltinArgs& a) {
               const QWidget* w = self<TCommonCustomForm>(o).widget();
               const QPointF p = pointArg(a, 0);
               // The client origin's screen position is added to the point. Example: with the
               // client area at screen (200,100), (10,10) becomes (210,110); ScreenToClient
               // subtracts the same origin.
               return pointResult(p + QPointF(w->mapToGlobal(QPoint(0, 0))));
           }),
    method("function ScreenToClient(Point: TfsPointF): TfsPointF",
           [](ScriptObject* o, BuiltinArgs& a) {
               const QWidget* w = self<TCommonCustomForm>(o).widget();
               const QPointF p = pointArg(a, 0);
               return pointResult(p - QPointF(w->mapToGlobal(QPoint(0, 0))));
           }),
    method("function CloseQuery(): Boolean",
           [](ScriptObject* o, BuiltinArgs&) { return Variant(self<TCommonCustomForm>(o).CloseQuery()); }),
    method("function ClientRect(): TfsRectF",
           [](ScriptObject* o, BuiltinArgs&) {
               return rectResult(qRect(self<TCommonCustomForm>(o).ClientRect()));
           }),
    method("procedure Release()", formCall<&TCommonCustomForm::Release>),
    method("procedure Close()", formCall<&TCommonCustomForm::Close>),
    method("procedure Show()", formCall<&TCommonCustomForm::Show>),
    method("procedure Hide()", formCall<&TCommonCustomForm::Hide>),
    method("function ShowModal(): TModalResult",
           [](ScriptObject* o, BuiltinArgs&) { return Variant(self<TCommonCustomForm>(o).ShowModal()); }),
    method("procedure CloseModal()", formCall<&TCommonCustomForm::CloseModal>),
    method("procedure Invalidate()",
           [](ScriptObject* o, BuiltinArgs&) {
               // QWidget::update schedules a repaint of the whole form rather than painting
               // immediately.
               self<TCommonCustomForm>(o).widget()->update();
               return Variant(0);
           }),
    method("procedure BeginUpdate()",
           [](ScriptObject* o, BuiltinArgs&) {
               self<TCommonCustomForm>(o).BeginUpdate();
               return Variant(0);
           }),
    method("procedure EndUpdate()",
           [](ScriptObject* o, BuiltinArgs&) {
               self<TCommonCustomForm>(o).EndUpdate();
               return Variant(0);
           }),
};

// These are the events of forms, plus Canvas and ModalResult; ModalResult reads and writes the
// form's value as an Integer.
const ClassMember kCustomForm[] = {
    event("OnActivate", eventClass<TfsNotifyEvent>),
    event("OnClose", eventClass<TfsCloseEvent>),
    event("OnCloseQuery", eventClass<TfsCloseQueryEvent>),
    event("OnCreate", eventClass<TfsNotifyEvent>),
    event("OnDestroy", eventClass<TfsNotifyEvent>),
    event("OnDeactivate", eventClass<TfsNotifyEvent>),
    event("OnHide", eventClass<TfsNotifyEvent>),
    event("OnPaint", eventClass<TfsOnPaintEvent>),
    event("OnShow", eventClass<TfsNotifyEvent>),
    event("OnResize", eventClass<TfsNotifyEvent>),
    property("Canvas", "TCanvas",
             [](ScriptObject* o) { return objectValue(&self<TCommonCustomForm>(o).Canvas()); }),
    property(
        "ModalResult", "Integer",
        [](ScriptObject* o) { return Variant(self<TCommonCustomForm>(o).ModalResult()); },
        [](ScriptObject* o, const Variant& v) { self<TCommonCustomForm>(o).SetModalResult(v.toInt32()); }),
};

const ClassMember kApplication[] = {
    method("procedure ProcessMessages",
           [](ScriptObject* o, BuiltinArgs&) {
               // ProcessMessages is handed straight to the application object, and the script
               // receives 0.
               self<TApplication>(o).ProcessMessages();
               return Variant(0);
           }),
};

} // namespace

// Each accessor returns a span over a static table, so the span stays valid for the whole run.
std::span<const ClassMember> commonCustomFormMembers() {
    return kCommonCustomForm;
}
std::span<const ClassMember> customFormMembers() {
    return kCustomForm;
}
std::span<const ClassMember> applicationMembers() {
    return kApplication;
}

} // namespace mb
