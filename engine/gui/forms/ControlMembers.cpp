// The members of controls: placement, coordinates, painting and focus.
#include "engine/events/TfsEventBridges.h"
#include "engine/gui/forms/FormsMembers.h"
#include "engine/gui/framework/TControl.h"
#include "engine/gui/graphics/GraphicsArgs.h"
#include "engine/gui/graphics/TBitmap.h"
#include "engine/gui/graphics/TCanvas.h"
#include "engine/modules/core/TfsVector.h"

#include <QImage>
#include <QPainter>
#include <QWidget>

#include <optional>

namespace mb {

namespace {

// Serves script members that do nothing: the receiver still goes through self<TControl> as in the
// working members, and 0 is returned.
Variant none(ScriptObject* o, BuiltinArgs&) {
    self<TControl>(o);
    return Variant(0);
}

// Script Single arguments arrive as doubles and are narrowed to float.
float argFloat(BuiltinArgs& a, int i) {
    return static_cast<float>(a.get(i).toDouble());
}

// Where the control's top-left corner is in its form (absolute coordinates).
QPointF offsetOf(const TControl& c) {
    settlePlacements();
    const QWidget* w = c.widget();
    if (w == nullptr)
        return {};
    // A control without a widget has offset (0,0). Example: a control at (10,20) inside a panel at
    // (5,5) of its form gives (15,25).
    return QPointF(w->mapTo(w->window(), QPoint(0, 0)));
}

// The rectangle has its origin at 0,0, so it ignores the control's position in its parent.
QRectF localRect(const TControl& c) {
    return QRectF(0, 0, c.Width(), c.Height());
}

double absoluteOpacity(const TControl& c) {
    double opacity = 1;
    // Multiplies the opacity of every control in the parent chain; other objects in the chain are
    // skipped and do not end the walk. Example: 0.5 on the control and 0.8 on its parent give 0.4.
    for (const TFmxObject* o = &c; o != nullptr; o = o->Parent())
        if (auto* control = dynamic_cast<const TControl*>(o))
            opacity *= control->Opacity();
    return opacity;
}

bool parentedVisible(const TControl& c) {
    // Any invisible control on the way up makes the answer false; objects that are not controls
    // are passed over.
    for (const TFmxObject* o = &c; o != nullptr; o = o->Parent())
        if (auto* control = dynamic_cast<const TControl*>(o); control != nullptr && !control->Visible())
            return false;
    return true;
}

QRectF childrenRect(const TControl& c) {
    QRectF r = localRect(c);
    // Unites the local rectangle with each child control's bounds. Example: a 100x50 control with
    // a 40x20 child at (80,40) gives (0,0) to (120,60).
    for (TFmxObject* child : c.Children())
        if (auto* control = dynamic_cast<TControl*>(child))
            r = r.united(qRect(control->BoundsRect()));
    return r;
}

// Paints the control into a picture and draws that onto the canvas; the
// control's own paint handlers run meanwhile. What the canvas draws on (a
// bitmap, or a control) is in use until then; freed by a handler, it is not
// drawn on.
void paintTo(TControl& c, TCanvas* canvas, const QRectF& target) {
    settlePlacements();
    QWidget* w = c.widget();
    // Nothing is drawn without a canvas, without a widget, or for a widget with no area.
    if (canvas == nullptr || w == nullptr || w->width() <= 0 || w->height() <= 0)
        return;
    TBitmap* bitmap = canvas->bitmap();
    // Only a canvas that draws on a bitmap has one to hold in use, so the guard is optional.
    std::optional<DeferredDestroy::InUse> bitmapUse;
    if (bitmap != nullptr)
        bitmapUse.emplace(*bitmap);
    TFmxObject* owner = FmxQtObject::forNative(canvas->widget());
    const TFmxObject::Busy ownerUse(owner);
    // The picture starts transparent, so parts the widget does not paint leave the canvas as it
    // was.
    QImage picture(w->size(), QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    // Only DrawChildren is passed, without DrawWindowBackground, so the window background is not
    // filled into the picture.
    w->render(&picture, QPoint(), QRegion(), QWidget::DrawChildren);
    if ((bitmap != nullptr && bitmap->freed()) || (owner != nullptr && owner->IsFreed()))
        return;
    canvas->drawPicture(picture, target);
}

// Counts the PaintTo calls running on this thread; nested calls raise it further, and InPaintTo
// reads it as true while it is above zero.
thread_local int gInPaintTo = 0;

const ClassMember kControl[] = {
    method("procedure AddObject(AObject: TFmxObject)",
           [](ScriptObject* o, BuiltinArgs& a) {
               self<TControl>(o).AddObject(argObject<TFmxObject>(a, 0));
               return Variant(0);
           }),
    method("procedure RemoveObject(AObject: TFmxObject)",
           [](ScriptObject* o, BuiltinArgs& a) {
               self<TControl>(o).RemoveObject(argObject<TFmxObject>(a, 0));
               return Variant(0);
           }),
    method("procedure SetBounds(X: Single; Y: Single; AWidth: Single; AHeight: Single)",
           [](ScriptObject* o, BuiltinArgs& a) {
               self<TControl>(o).SetBounds(argFloat(a, 0), argFloat(a, 1), argFloat(a, 2), argFloat(a, 3));
               return Variant(0);
           }),
    method("function AbsoluteToLocal(P: TfsPointF): TfsPointF",
           [](ScriptObject* o, BuiltinArgs& a) {
               // Example: with an offset of (15,25), the form point (20,30) becomes (5,5) in the
               // control.
               return pointResult(pointArg(a, 0) - offsetOf(self<TControl>(o)));
           }),
    method("function LocalToAbsolute(P: TfsPointF): TfsPointF",
           [](ScriptObject* o, BuiltinArgs& a) {
               return pointResult(pointArg(a, 0) + offsetOf(self<TControl>(o)));
           }),
    method("function AbsoluteToLocalVector(P: TfsVector): TfsVector",
           [](ScriptObject* o, BuiltinArgs& a) {
               VectorF v = vectorArg(a, 0);
               const QPointF d = offsetOf(self<TControl>(o));
               // The offset is scaled by W, so a direction vector with W = 0 is unchanged and a
               // point with W = 1 moves like a TfsPointF.
               v.X -= static_cast<float>(d.x()) * v.W;
               v.Y -= static_cast<float>(d.y()) * v.W;
               return vectorResult(v);
           }),
    method("function LocalToAbsoluteVector(P: TfsVector): TfsVector",
           [](ScriptObject* o, BuiltinArgs& a) {
               VectorF v = vectorArg(a, 0);
               const QPointF d = offsetOf(self<TControl>(o));
               v.X += static_cast<float>(d.x()) * v.W;
               v.Y += static_cast<float>(d.y()) * v.W;
               return vectorResult(v);
           }),
    method("function PointInObject(X: Single; Y: Single): Boolean",
           [](ScriptObject* o, BuiltinArgs& a) {
               const TControl& c = self<TControl>(o);
               const QRectF r = localRect(c).translated(offsetOf(c));
               const double x = argFloat(a, 0), y = argFloat(a, 1);
               // X and Y are form coordinates, and the rectangle is half-open. For a control 100
               // wide at offset 15, x from 15 up to but not including 115 is inside.
               return Variant(x >= r.left() && x < r.right() && y >= r.top() && y < r.bottom());
           }),
    method("procedure BeginUpdate()",
           [](ScriptObject* o, BuiltinArgs&) {
               self<TControl>(o).BeginUpdate();
               return Variant(0);
           }),
    method("procedure EndUpdate()",
           [](ScriptObject* o, BuiltinArgs&) {
               self<TControl>(o).EndUpdate();
               return Variant(0);
           }),
    // No effects exist.
    method("procedure ApplyEffect()", none),
    method("procedure UpdateEffects()", none),
    method("procedure SetFocus()",
           [](ScriptObject* o, BuiltinArgs&) {
               if (QWidget* w = self<TControl>(o).widget())
                   w->setFocus(Qt::OtherFocusReason);
               return Variant(0);
           }),
    method("procedure PaintTo(ACanvas: TCanvas; ARect: TFsRectF; AParent: TFmxObject)",
           [](ScriptObject* o, BuiltinArgs& a) {
               TControl& c = self<TControl>(o);
               auto* canvas = argObject<TCanvas>(a, 0);
               const QRectF target = rectArg(a, 1);
               // The counter is lowered again on both paths, so an exception out of paintTo or its
               // handlers does not leave InPaintTo stuck at true.
               ++gInPaintTo;
               try {
                   paintTo(c, canvas, target);
               } catch (...) {
                   --gInPaintTo;
                   throw;
               }
               --gInPaintTo;
               return Variant(0);
           }),
    method("procedure Repaint()",
           [](ScriptObject* o, BuiltinArgs&) {
               // QWidget::update only schedules a paint event; no painting happens during the
               // call.
               if (QWidget* w = self<TControl>(o).widget())
                   w->update();
               return Variant(0);
           }),
    method("procedure InvalidateRect(ARect: TfsRectF)",
           [](ScriptObject* o, BuiltinArgs& a) {
               const QRectF r = rectArg(a, 0);
               if (QWidget* w = self<TControl>(o).widget())
                   w->update(r.toAlignedRect());
               return Variant(0);
           }),
    method("procedure Lock()", none),

    property("AbsoluteMatrix", "TfsMatrix",
             [](ScriptObject* o) {
                 const QPointF d = offsetOf(self<TControl>(o));
                 // The matrix is a pure translation by the control's offset in its form;
                 // InvertAbsoluteMatrix translates back by the negated offset.
                 return matrixResult(QTransform::fromTranslate(d.x(), d.y()));
             }),
    property("AbsoluteOpacity", "Single",
             [](ScriptObject* o) { return Variant(absoluteOpacity(self<TControl>(o))); }),
    property("AbsoluteWidth", "Single",
             [](ScriptObject* o) { return Variant(static_cast<double>(self<TControl>(o).Width())); }),
    property("AbsoluteHeight", "Single",
             [](ScriptObject* o) { return Variant(static_cast<double>(self<TControl>(o).Height())); }),
    property("AbsoluteScale", "TfsPointF",
             [](ScriptObject* o) {
                 self<TControl>(o);
                 // Scale is always reported as (1,1), which is also why AbsoluteWidth and
                 // AbsoluteHeight equal Width and Height.
                 return pointResult(QPointF(1, 1));
             }),
    property("AbsoluteEnabled", "Boolean",
             [](ScriptObject* o) {
                 const QWidget* w = self<TControl>(o).widget();
                 // QWidget::isEnabled is false when any ancestor widget is disabled; a control
                 // without a widget reports false.
                 return Variant(w != nullptr && w->isEnabled());
             }),
    property("HasEffect", "Boolean",
             [](ScriptObject* o) {
                 self<TControl>(o);
                 return Variant(false);
             }),
    property("HasDisablePaintEffect", "Boolean",
             [](ScriptObject* o) {
                 self<TControl>(o);
                 return Variant(false);
             }),
    property("HasAfterPaintEffect", "Boolean",
             [](ScriptObject* o) {
                 self<TControl>(o);
                 return Variant(false);
             }),
    property("ChildrenRect", "TfsRectF",
             [](ScriptObject* o) { return rectResult(childrenRect(self<TControl>(o))); }),
    property("InvertAbsoluteMatrix", "TfsMatrix",
             [](ScriptObject* o) {
                 const QPointF d = offsetOf(self<TControl>(o));
                 return matrixResult(QTransform::fromTranslate(-d.x(), -d.y()));
             }),
    property("InPaintTo", "Boolean",
             [](ScriptObject* o) {
                 self<TControl>(o);
                 // The value is true during any PaintTo on this thread, not only one painting this
                 // control.
                 return Variant(gInPaintTo > 0);
             }),
    property("LocalRect", "TfsRectF",
             [](ScriptObject* o) { return rectResult(localRect(self<TControl>(o))); }),
    property("AbsoluteRect", "TfsRectF",
             [](ScriptObject* o) {
                 const TControl& c = self<TControl>(o);
                 return rectResult(localRect(c).translated(offsetOf(c)));
             }),
    property("UpdateRect", "TfsRectF",
             [](ScriptObject* o) {
                 const TControl& c = self<TControl>(o);
                 // UpdateRect is computed the same way as AbsoluteRect: the local rectangle moved
                 // by the form offset.
                 return rectResult(localRect(c).translated(offsetOf(c)));
             }),
    property("ParentedRect", "TfsRectF",
             [](ScriptObject* o) { return rectResult(qRect(self<TControl>(o).BoundsRect())); }),
    property("ParentedVisible", "Boolean",
             [](ScriptObject* o) { return Variant(parentedVisible(self<TControl>(o))); }),
    property("ClipRect", "TfsRectF",
             [](ScriptObject* o) { return rectResult(localRect(self<TControl>(o))); }),
    property("Canvas", "TCanvas", [](ScriptObject* o) { return objectValue(&self<TControl>(o).Canvas()); }),
    property(
        "AutoCapture", "Boolean", [](ScriptObject* o) { return Variant(self<TControl>(o).AutoCapture); },
        [](ScriptObject* o, const Variant& v) { self<TControl>(o).AutoCapture = v.toBool(); }),
    property(
        "CanFocus", "Boolean", [](ScriptObject* o) { return Variant(self<TControl>(o).CanFocus); },
        [](ScriptObject* o, const Variant& v) { self<TControl>(o).CanFocus = v.toBool(); }),
    property(
        "DisableFocusEffect", "Boolean",
        [](ScriptObject* o) { return Variant(self<TControl>(o).DisableFocusEffect); },
        [](ScriptObject* o, const Variant& v) { self<TControl>(o).DisableFocusEffect = v.toBool(); }),
    property(
        "TabOrder", "Integer", [](ScriptObject* o) { return Variant(self<TControl>(o).TabOrder()); },
        [](ScriptObject* o, const Variant& v) { self<TControl>(o).SetTabOrder(v.toInt32()); }),
    property(
        "BoundsRect", "TfsRectF",
        [](ScriptObject* o) { return rectResult(qRect(self<TControl>(o).BoundsRect())); },
        [](ScriptObject* o, const Variant& v) { self<TControl>(o).SetBoundsRect(rectF(rectOf(v))); }),

    event("OnDragEnter", eventClass<TfsDragDropEvent>),
    event("OnDragLeave", eventClass<TfsNotifyEvent>),
    event("OnDragOver", eventClass<TfsDragOverEvent>),
    event("OnDragDrop", eventClass<TfsDragDropEvent>),
    event("OnDragEnd", eventClass<TfsNotifyEvent>),
    event("OnKeyDown", eventClass<TfsKeyEvent>),
    event("OnKeyUp", eventClass<TfsKeyEvent>),
    event("OnClick", eventClass<TfsNotifyEvent>),
    event("OnDblClick", eventClass<TfsNotifyEvent>),
    event("OnCanFocus", eventClass<TfsCanFocusEvent>),
    event("OnEnter", eventClass<TfsNotifyEvent>),
    event("OnExit", eventClass<TfsNotifyEvent>),
    event("OnMouseDown", eventClass<TfsMouseEvent>),
    event("OnMouseMove", eventClass<TfsMouseMoveEvent>),
    event("OnMouseUp", eventClass<TfsMouseEvent>),
    event("OnMouseWheel", eventClass<TfsMouseWheelEvent>),
    event("OnMouseEnter", eventClass<TfsNotifyEvent>),
    event("OnMouseLeave", eventClass<TfsNotifyEvent>),
    event("OnPainting", eventClass<TfsOnPaintEvent>),
    event("OnPaint", eventClass<TfsOnPaintEvent>),
    event("OnResize", eventClass<TfsNotifyEvent>),
    event("OnApplyStyleLookup", eventClass<TfsNotifyEvent>),
};

const ClassMember kStyledControl[] = {
    // No styles exist: nothing is found and nothing changes.
    method("function FindStyleResource(AStyleLookup: string): TFmxObject",
           [](ScriptObject* o, BuiltinArgs&) {
               self<TStyledControl>(o);
               return Variant(0);
           }),
    method("procedure ApplyStyleLookup()",
           [](ScriptObject* o, BuiltinArgs&) {
               self<TStyledControl>(o);
               return Variant(0);
           }),
    method("procedure UpdateStyle()",
           [](ScriptObject* o, BuiltinArgs&) {
               self<TStyledControl>(o);
               return Variant(0);
           }),
    property(
        "StyleLookup", "String", [](ScriptObject* o) { return Variant(self<TStyledControl>(o).StyleLookup); },
        [](ScriptObject* o, const Variant& v) { self<TStyledControl>(o).StyleLookup = v.toString(); }),
};

// OnChange is listed on its own for classes that add only this event; kCustomTrack pairs it with
// OnTracking.
const ClassMember kOnChange[] = {event("OnChange", eventClass<TfsNotifyEvent>)};
const ClassMember kCustomTrack[] = {event("OnChange", eventClass<TfsNotifyEvent>),
                                    event("OnTracking", eventClass<TfsNotifyEvent>)};
const ClassMember kSwitch[] = {event("OnSwitch", eventClass<TfsNotifyEvent>)};
const ClassMember kExpander[] = {event("OnCheckChange", eventClass<TfsNotifyEvent>)};

} // namespace

// Each accessor returns a span over a static table, so the span stays valid for the whole run.
std::span<const ClassMember> controlMembers() {
    return kControl;
}
std::span<const ClassMember> styledControlMembers() {
    return kStyledControl;
}
std::span<const ClassMember> onChangeMembers() {
    return kOnChange;
}
std::span<const ClassMember> customTrackMembers() {
    return kCustomTrack;
}
std::span<const ClassMember> switchMembers() {
    return kSwitch;
}
std::span<const ClassMember> expanderMembers() {
    return kExpander;
}

} // namespace mb
