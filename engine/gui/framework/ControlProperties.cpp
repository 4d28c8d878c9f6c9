// The published properties of controls, as the property editor of a form
// would list them: placement, state and looks, and on text controls the text
// and its font.
#include "engine/gui/framework/TControl.h"
#include "engine/gui/graphics/GraphicsClasses.h"
#include "engine/gui/graphics/TFont.h"
#include "engine/objects/ObjectHandles.h"

namespace mb {

namespace {

// Publishes a getter and setter pair: the Latin-1 name becomes a QString and the member pointers
// go to the host class as given. V is deduced from both pointers, so the getter's return type and
// the setter's parameter must be the same type.
template <class T, class V>
void prop(HostClass& h, const char* name, V (T::*get)() const, void (T::*set)(V)) {
    h.publish(QString::fromLatin1(name), get, set);
}

} // namespace

void publishControlProperties(HostClass& h) {
    prop(h, "Align", &TControl::Align, &TControl::SetAlign);
    // Anchors is published by hand as a set property of type TAnchors, with accessors that check
    // the object's type at run time.
    PublishedProperty anchors;
    anchors.name = QStringLiteral("Anchors");
    anchors.kind = PropertyKind::Set;
    anchors.typeName = QStringLiteral("TAnchors");
    anchors.get = [](ScriptObject& o) -> Variant {
        // An object that is not a TControl reads as null, and writes to it are dropped.
        auto* c = dynamic_cast<TControl*>(&o);
        return c != nullptr ? Variant(c->Anchors()) : Variant::null();
    };
    // The set arrives as a Variant and is stored as a 32-bit integer.
    anchors.set = [](ScriptObject& o, const Variant& v) {
        if (auto* c = dynamic_cast<TControl*>(&o))
            c->SetAnchors(v.toInt32());
    };
    h.publishRaw(std::move(anchors));
    prop(h, "Width", &TControl::Width, &TControl::SetWidth);
    prop(h, "Height", &TControl::Height, &TControl::SetHeight);
    prop(h, "Visible", &TControl::Visible, &TControl::SetVisible);
    prop(h, "Enabled", &TControl::Enabled, &TControl::SetEnabled);
    prop(h, "Opacity", &TControl::Opacity, &TControl::SetOpacity);
    prop(h, "Cursor", &TControl::Cursor, &TControl::SetCursor);
    h.publish(QStringLiteral("Hint"), &TControl::Hint, &TControl::SetHint);
    prop(h, "ShowHint", &TControl::ShowHint, &TControl::SetShowHint);
    prop(h, "HitTest", &TControl::HitTest, &TControl::SetHitTest);
    prop(h, "TabStop", &TControl::TabStop, &TControl::SetTabStop);
    // The control keeps a handle, not a pointer, to its pop-up menu: reading resolves the handle
    // to an object, and writing stores the handle of the object given.
    PublishedProperty popup;
    popup.name = QStringLiteral("PopupMenu");
    popup.kind = PropertyKind::Class;
    popup.typeName = QStringLiteral("TPopupMenu");
    popup.objectClass = &HostClass::root();
    popup.get = [](ScriptObject& o) -> Variant {
        auto* c = dynamic_cast<TControl*>(&o);
        if (c == nullptr)
            return Variant::null();
        return Variant::fromObject(ObjectHandles::resolve(c->PopupMenu));
    };
    popup.set = [](ScriptObject& o, const Variant& v) {
        if (auto* c = dynamic_cast<TControl*>(&o))
            c->PopupMenu = ObjectHandles::handleOf(v.toObject());
    };
    h.publishRaw(std::move(popup));
}

void publishTextControlProperties(HostClass& h) {
    // Font is published as an owned object of the font class, read through the member, and
    // FontColor through the colour helper with its getter and setter.
    publishOwned(h, QStringLiteral("Font"), fontClass(), &TTextControl::Font);
    publishColour(h, QStringLiteral("FontColor"), &TTextControl::FontColor, &TTextControl::SetFontColor);
    prop(h, "TextAlign", &TTextControl::TextAlign, &TTextControl::SetTextAlign);
    prop(h, "WordWrap", &TTextControl::WordWrap, &TTextControl::SetWordWrap);
}

} // namespace mb
