#include "engine/gui/framework/TControl.h"

#include "engine/gui/events/WidgetEvents.h"
#include "engine/modules/core/CoreClasses.h"
#include "engine/objects/HostClass.h"

#include <QWidget>

namespace mb {

TControl::TControl(QWidget* widget) : FmxQtObject(widget != nullptr ? widget : new QWidget) {
    widgetEvents_ = std::make_unique<WidgetEvents>(*this, *this->widget());
}

TControl::~TControl() {
    // The events go before the widget: nothing reaches a control being destroyed.
    DestroyChildren();
    DestroyComponents();
    widgetEvents_.reset();
}

void TControl::eventAssigned(const QString& name) {
    if (name.startsWith(QLatin1String("OnDrag"), Qt::CaseInsensitive) && widget() != nullptr)
        widget()->setAcceptDrops(true);
}

const HostClass& controlClass() {
    static const HostClass c(
        std::in_place_type<TControl>, QStringLiteral("TControl"), &fmxObjectClass(), [](HostClass& h) {
            for (const char* event : {"OnDragEnter",  "OnDragLeave",       "OnDragOver", "OnDragDrop",
                                      "OnDragEnd",    "OnKeyDown",         "OnKeyUp",    "OnClick",
                                      "OnDblClick",   "OnCanFocus",        "OnEnter",    "OnExit",
                                      "OnMouseDown",  "OnMouseMove",       "OnMouseUp",  "OnMouseWheel",
                                      "OnMouseEnter", "OnMouseLeave",      "OnPainting", "OnPaint",
                                      "OnResize",     "OnApplyStyleLookup"})
                publishFmxEvent(h, event);
        });
    return c;
}

const HostClass& styledControlClass() {
    static const HostClass c(std::in_place_type<TStyledControl>, QStringLiteral("TStyledControl"),
                             &controlClass());
    return c;
}

const HostClass& textControlClass() {
    static const HostClass c(std::in_place_type<TTextControl>, QStringLiteral("TTextControl"),
                             &styledControlClass(), [](HostClass& h) {
                                 PublishedProperty text;
                                 text.name = QStringLiteral("Text");
                                 text.kind = PropertyKind::String;
                                 text.get = [](ScriptObject& o) -> Variant {
                                     auto* t = dynamic_cast<TTextControl*>(&o);
                                     return t != nullptr ? Variant(t->Text()) : Variant::null();
                                 };
                                 text.set = [](ScriptObject& o, const Variant& v) {
                                     if (auto* t = dynamic_cast<TTextControl*>(&o))
                                         t->SetText(v.toString());
                                 };
                                 h.publishRaw(std::move(text));
                             });
    return c;
}

} // namespace mb
