/*
 * Builds the descriptions of controls, forms, the data module and the application that scripts
 * see. Each accessor returns a function-local static HostClass, made on first call by `described`.
 * It takes the C++ type, the script name, the parent's HostClass and an optional setup callback
 * that publishes properties and events. A parent is reached through its own accessor, so it is
 * built before any child that names it. The helpers prop, textProp, rangeProps and events hold the
 * publishing patterns that recur across the controls.
 */
#include "engine/gui/forms/FormsClasses.h"

#include "engine/gui/forms/TApplication.h"
#include "engine/gui/forms/TCheckBox.h"
#include "engine/gui/forms/TCustomButton.h"
#include "engine/gui/forms/TCustomEdit.h"
#include "engine/gui/forms/TExpander.h"
#include "engine/gui/forms/TForm.h"
#include "engine/gui/forms/TImageControl.h"
#include "engine/gui/forms/TLabel.h"
#include "engine/gui/forms/TListBox.h"
#include "engine/gui/forms/TLiveStrings.h"
#include "engine/gui/forms/TMemo.h"
#include "engine/gui/forms/TPanel.h"
#include "engine/gui/forms/TRangeControl.h"
#include "engine/gui/forms/TSplitter.h"
#include "engine/gui/forms/TSwitch.h"
#include "engine/gui/graphics/GraphicsClasses.h"
#include "engine/gui/graphics/TBitmap.h"
#include "engine/gui/graphics/TBrush.h"
#include "engine/modules/core/CoreClasses.h"

namespace mb {

namespace {

template <class T>
const HostClass& described(const char* name, const HostClass& parent, const HostClass::Setup& setup = {}) {
    // The static belongs to the template instance for T alone. A second call with the same T
    // returns the first HostClass and ignores the new name, parent and setup, so each accessor
    // needs its own T.
    static const HostClass c(std::in_place_type<T>, QString::fromLatin1(name), &parent, setup);
    return c;
}

// T and V are deduced from the two member pointers, so the getter's return type and the setter's
// parameter type must be the same V, or the call does not compile.
template <class T, class V>
void prop(HostClass& h, const char* name, V (T::*get)() const, void (T::*set)(V)) {
    h.publish(QString::fromLatin1(name), get, set);
}

// Publishes Text by hand as a String property. Both lambdas dynamic_cast the receiver to T. On a
// receiver that is not a T, a read gives null and a write is dropped without error. The setter
// converts any Variant with toString.
template <class T> void textProp(HostClass& h) {
    PublishedProperty p;
    p.name = QStringLiteral("Text");
    p.kind = PropertyKind::String;
    p.get = [](ScriptObject& o) -> Variant {
        T* t = dynamic_cast<T*>(&o);
        return t != nullptr ? Variant(t->Text()) : Variant::null();
    };
    p.set = [](ScriptObject& o, const Variant& v) {
        if (T* t = dynamic_cast<T*>(&o))
            t->SetText(v.toString());
    };
    h.publishRaw(std::move(p));
}

// The five range properties come from TRangeControl's accessors. Classes that descend from a class
// given these, such as TTrack, TTrackBar or TSwitch under TCustomTrack, get them through the
// parent and do not publish them again.
void rangeProps(HostClass& h) {
    prop(h, "Min", &TRangeControl::Min, &TRangeControl::SetMin);
    prop(h, "Max", &TRangeControl::Max, &TRangeControl::SetMax);
    prop(h, "Value", &TRangeControl::Value, &TRangeControl::SetValue);
    prop(h, "Frequency", &TRangeControl::Frequency, &TRangeControl::SetFrequency);
    prop(h, "Orientation", &TRangeControl::Orientation, &TRangeControl::SetOrientation);
}

// Publishes each name in the given order through publishFmxEvent; an empty list publishes nothing.
void events(HostClass& h, std::initializer_list<const char*> names) {
    for (const char* name : names)
        publishFmxEvent(h, name);
}

} // namespace

const HostClass& panelClass() {
    return described<TPanel>("TPanel", styledControlClass());
}
const HostClass& calloutPanelClass() {
    return described<TCalloutPanel>("TCalloutPanel", panelClass());
}
const HostClass& labelClass() {
    return described<TLabel>("TLabel", textControlClass());
}

// ModalResult and Cancel are published with a getter only, while the other four get both a getter
// and a setter. TButton, TSpeedButton and TExpanderButton inherit all six through this class.
const HostClass& customButtonClass() {
    return described<TCustomButton>("TCustomButton", textControlClass(), [](HostClass& h) {
        h.publish(QStringLiteral("ModalResult"), &TCustomButton::ModalResult);
        prop(h, "Default", &TCustomButton::Default, &TCustomButton::SetDefault);
        h.publish(QStringLiteral("Cancel"), &TCustomButton::Cancel);
        prop(h, "StaysPressed", &TCustomButton::StaysPressed, &TCustomButton::SetStaysPressed);
        prop(h, "IsPressed", &TCustomButton::IsPressed, &TCustomButton::SetIsPressed);
        h.publish(QStringLiteral("GroupName"), &TCustomButton::GroupName, &TCustomButton::SetGroupName);
    });
}
const HostClass& buttonClass() {
    return described<TButton>("TButton", customButtonClass());
}
const HostClass& speedButtonClass() {
    return described<TSpeedButton>("TSpeedButton", customButtonClass());
}

const HostClass& checkBoxClass() {
    return described<TCheckBox>("TCheckBox", textControlClass(), [](HostClass& h) {
        prop(h, "IsChecked", &TCheckBox::IsChecked, &TCheckBox::SetIsChecked);
        events(h, {"OnChange"});
    });
}
// IsChecked is published through TCheckBox's member pointers, not TRadioButton's, so reads and
// writes on a radio button go through TCheckBox's accessors.
const HostClass& radioButtonClass() {
    return described<TRadioButton>("TRadioButton", textControlClass(), [](HostClass& h) {
        prop(h, "IsChecked", &TCheckBox::IsChecked, &TCheckBox::SetIsChecked);
        h.publish(QStringLiteral("GroupName"), &TRadioButton::GroupName, &TRadioButton::SetGroupName);
        events(h, {"OnChange"});
    });
}
const HostClass& groupBoxClass() {
    return described<TGroupBox>("TGroupBox", textControlClass());
}
const HostClass& statusBarClass() {
    return described<TStatusBar>("TStatusBar", styledControlClass());
}
const HostClass& toolBarClass() {
    return described<TToolBar>("TToolBar", styledControlClass());
}
const HostClass& sizeGripClass() {
    return described<TSizeGrip>("TSizeGrip", styledControlClass());
}
const HostClass& splitterClass() {
    return described<TSplitter>("TSplitter", styledControlClass());
}
const HostClass& progressBarClass() {
    // rangeProps is passed directly as the setup callback, since its signature already matches
    // HostClass::Setup.
    return described<TProgressBar>("TProgressBar", styledControlClass(), rangeProps);
}
const HostClass& thumbClass() {
    return described<TThumb>("TThumb", styledControlClass());
}
const HostClass& customTrackClass() {
    return described<TCustomTrack>("TCustomTrack", styledControlClass(), [](HostClass& h) {
        rangeProps(h);
        // OnTracking is registered but has no event behind it.
        events(h, {"OnChange"});
    });
}
const HostClass& trackClass() {
    return described<TTrack>("TTrack", customTrackClass());
}
const HostClass& trackBarClass() {
    return described<TTrackBar>("TTrackBar", customTrackClass());
}
const HostClass& bitmapTrackBarClass() {
    // Two levels below TCustomTrack, by way of TTrackBar. It inherits the range properties and
    // OnChange from there and publishes nothing of its own.
    return described<TBitmapTrackBar>("TBitmapTrackBar", trackBarClass());
}
const HostClass& switchClass() {
    // Adds IsChecked and OnSwitch on top of the range properties and OnChange inherited from
    // TCustomTrack.
    return described<TSwitch>("TSwitch", customTrackClass(), [](HostClass& h) {
        prop(h, "IsChecked", &TSwitch::IsChecked, &TSwitch::SetIsChecked);
        events(h, {"OnSwitch"});
    });
}
const HostClass& scrollBarClass() {
    // Its parent is the styled control, not TCustomTrack, so it must publish the range properties
    // itself.
    return described<TScrollBar>("TScrollBar", styledControlClass(), [](HostClass& h) {
        rangeProps(h);
        events(h, {"OnChange"});
    });
}
const HostClass& smallScrollBarClass() {
    return described<TSmallScrollBar>("TSmallScrollBar", scrollBarClass());
}
const HostClass& aniIndicatorClass() {
    return described<TAniIndicator>("TAniIndicator", styledControlClass());
}
const HostClass& arcDialClass() {
    return described<TArcDial>("TArcDial", styledControlClass(),
                               [](HostClass& h) { events(h, {"OnChange"}); });
}
const HostClass& expanderButtonClass() {
    return described<TExpanderButton>("TExpanderButton", customButtonClass());
}
const HostClass& expanderClass() {
    return described<TExpander>("TExpander", textControlClass(), [](HostClass& h) {
        // OnCheckChange is registered; the expander has no check box to change.
        prop(h, "IsExpanded", &TExpander::IsExpanded, &TExpander::SetIsExpanded);
    });
}
const HostClass& imageControlClass() {
    return described<TImageControl>("TImageControl", styledControlClass(), [](HostClass& h) {
        // Bitmap is exposed as the object returned by TImageControl::Bitmap, typed as the bitmap
        // class. It is given no setter here.
        publishOwned(h, QStringLiteral("Bitmap"), bitmapClass(), &TImageControl::Bitmap);
        events(h, {"OnChange"});
    });
}
const HostClass& pathLabelClass() {
    return described<TPathLabel>("TPathLabel", styledControlClass());
}

const HostClass& customEditClass() {
    // Text is published by hand through textProp, and the shared text-control properties are added
    // after it. TEdit inherits all of these, plus the three events.
    return described<TCustomEdit>("TCustomEdit", styledControlClass(), [](HostClass& h) {
        textProp<TCustomEdit>(h);
        publishTextControlProperties(h);
        events(h, {"OnChange", "OnChangeTracking", "OnTyping"});
    });
}
const HostClass& editClass() {
    // ReadOnly and Password use TCustomEdit's accessors but are published only on TEdit, so a bare
    // TCustomEdit does not show them to scripts.
    return described<TEdit>("TEdit", customEditClass(), [](HostClass& h) {
        prop(h, "ReadOnly", &TCustomEdit::ReadOnly, &TCustomEdit::SetReadOnly);
        prop(h, "Password", &TCustomEdit::Password, &TCustomEdit::SetPassword);
    });
}

const HostClass& scrollBoxClass() {
    // Made from a name and parent alone, with no C++ type and no setup callback, so it carries no
    // properties of its own. Memo and list box classes use it as their parent.
    static const HostClass c(QStringLiteral("TScrollBox"), &styledControlClass());
    return c;
}

const HostClass& memoClass() {
    return described<TMemo>("TMemo", scrollBoxClass(), [](HostClass& h) {
        textProp<TMemo>(h);
        publishTextControlProperties(h);
        PublishedProperty lines;
        lines.name = QStringLiteral("Lines");
        lines.kind = PropertyKind::Class;
        lines.typeName = QStringLiteral("TStrings");
        lines.objectClass = &stringsClass();
        // Returns the memo's own Lines object, not a copy, so script edits through it change the
        // memo directly.
        lines.get = [](ScriptObject& o) -> Variant {
            auto* m = dynamic_cast<TMemo*>(&o);
            return m != nullptr ? Variant::fromObject(&m->Lines()) : Variant::null();
        };
        // Assigning copies the lines in.
        lines.set = [](ScriptObject& o, const Variant& v) {
            // The receiver is checked before the source. A write on a non-memo is therefore
            // ignored even when the value is nil.
            auto* m = dynamic_cast<TMemo*>(&o);
            // A value that is not a TPersistent, like an actual nil, leaves source null and leads
            // to the NilObject error below.
            auto* source = dynamic_cast<TPersistent*>(v.toObject());
            if (m == nullptr)
                return;
            if (source == nullptr)
                raiseError(ErrorKind::NilObject);
            m->Lines().Assign(source);
        };
        h.publishRaw(std::move(lines));
        prop(h, "ReadOnly", &TMemo::ReadOnly, &TMemo::SetReadOnly);
        events(h, {"OnChange", "OnChangeTracking"});
    });
}

const HostClass& listBoxItemClass() {
    // Text, IsChecked and IsSelected are published here. Data and Index come from the list box
    // item's member table.
    return described<TListBoxItem>("TListBoxItem", textControlClass(), [](HostClass& h) {
        textProp<TListBoxItem>(h);
        prop(h, "IsChecked", &TListBoxItem::IsChecked, &TListBoxItem::SetIsChecked);
        prop(h, "IsSelected", &TListBoxItem::IsSelected, &TListBoxItem::SetIsSelected);
    });
}
const HostClass& customListBoxClass() {
    return described<TCustomListBox>("TCustomListBox", scrollBoxClass());
}
const HostClass& listBoxClass() {
    return described<TListBox>("TListBox", customListBoxClass(), [](HostClass& h) {
        prop(h, "MultiSelect", &TCustomListBox::MultiSelect, &TCustomListBox::SetMultiSelect);
    });
}
const HostClass& customComboBoxClass() {
    // OnDropDown and OnCloseUp are registered but have no event behind them.
    return described<TCustomComboBox>("TCustomComboBox", styledControlClass());
}
const HostClass& comboBoxClass() {
    return described<TComboBox>("TComboBox", customComboBoxClass(),
                                [](HostClass& h) { events(h, {"OnChange"}); });
}

const HostClass& commonCustomFormClass() {
    // Width and Height are bound to FormWidth and FormHeight, and Visible to FormVisible, so the
    // script names differ from the C++ accessors.
    return described<TCommonCustomForm>("TCommonCustomForm", fmxObjectClass(), [](HostClass& h) {
        using F = TCommonCustomForm;
        h.publish(QStringLiteral("Caption"), &F::Caption, &F::SetCaption);
        prop(h, "Left", &F::Left, &F::SetLeft);
        prop(h, "Top", &F::Top, &F::SetTop);
        prop(h, "Width", &F::FormWidth, &F::SetFormWidth);
        prop(h, "Height", &F::FormHeight, &F::SetFormHeight);
        prop(h, "ClientWidth", &F::ClientWidth, &F::SetClientWidth);
        prop(h, "ClientHeight", &F::ClientHeight, &F::SetClientHeight);
        prop(h, "BorderStyle", &F::BorderStyle, &F::SetBorderStyle);
        // BorderIcons is a Set property of type TBorderIcons, carried as a 32-bit integer. The
        // setter reads the Variant with toInt32 and ignores writes to a non-form.
        PublishedProperty icons;
        icons.name = QStringLiteral("BorderIcons");
        icons.kind = PropertyKind::Set;
        icons.typeName = QStringLiteral("TBorderIcons");
        icons.get = [](ScriptObject& o) -> Variant {
            auto* f = dynamic_cast<F*>(&o);
            return f != nullptr ? Variant(f->BorderIcons()) : Variant::null();
        };
        icons.set = [](ScriptObject& o, const Variant& v) {
            if (auto* f = dynamic_cast<F*>(&o))
                f->SetBorderIcons(v.toInt32());
        };
        h.publishRaw(std::move(icons));
        prop(h, "Position", &F::Position, &F::SetPosition);
        prop(h, "WindowState", &F::WindowState, &F::SetWindowState);
        prop(h, "FormStyle", &F::FormStyle, &F::SetFormStyle);
        publishOwned(h, QStringLiteral("Fill"), brushClass(), &F::Fill);
        prop(h, "Visible", &F::FormVisible, &F::SetFormVisible);
    });
}
const HostClass& customFormClass() {
    // The listed events are published in this order on TCustomForm, and TForm inherits them.
    return described<TCustomForm>("TCustomForm", commonCustomFormClass(), [](HostClass& h) {
        // OnCreate never fires; OnShow and OnHide have no event behind them.
        events(h,
               {"OnActivate", "OnClose", "OnCloseQuery", "OnDestroy", "OnDeactivate", "OnPaint", "OnResize"});
    });
}
const HostClass& formClass() {
    return described<TForm>("TForm", customFormClass());
}
const HostClass& dataModuleClass() {
    // Its parent is the component class, not the framework object, so the data module is outside
    // the control hierarchy. The same holds for TApplication.
    return described<TDataModule>("TDataModule", componentClass());
}
const HostClass& applicationClass() {
    return described<TApplication>("TApplication", componentClass());
}

} // namespace mb
