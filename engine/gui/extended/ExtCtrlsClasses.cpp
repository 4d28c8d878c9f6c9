/*
 * Builds the script-visible class descriptions of the extended controls. Each accessor constructs
 * its HostClass once, as a function-local static. It does so from the C++ type, the script class
 * name, the base class description and an optional callback that publishes properties and events.
 * Because the base accessor is called in the constructor arguments, the base description is always
 * built first. The module's class table lists these accessors as its rows.
 */
#include "engine/gui/extended/ExtCtrlsClasses.h"

#include "engine/gui/extended/TCalendar.h"
#include "engine/gui/extended/TCalendarBox.h"
#include "engine/gui/extended/TCalendarEdit.h"
#include "engine/gui/extended/TCornerButton.h"
#include "engine/gui/extended/TDropTarget.h"
#include "engine/gui/extended/TImage.h"
#include "engine/gui/extended/TImageViewer.h"
#include "engine/gui/extended/TPaintBox.h"
#include "engine/gui/extended/TPlotGrid.h"
#include "engine/gui/extended/TTabControl.h"
#include "engine/gui/extended/TTabItem.h"
#include "engine/gui/extended/TTimer.h"
#include "engine/gui/extended/TTreeView.h"
#include "engine/gui/extended/TTreeViewItem.h"
#include "engine/gui/forms/FormsClasses.h"
#include "engine/gui/graphics/GraphicsClasses.h"
#include "engine/gui/graphics/TBitmap.h"
#include "engine/modules/core/CoreClasses.h"

namespace mb {

namespace {

// Shared by the three calendar classes, each of which has Date and SetDate accessors for a Date
// property.
template <class T> void publishDate(HostClass& h) {
    h.publish(QStringLiteral("Date"), &T::Date, &T::SetDate);
}

} // namespace

const HostClass& paintBoxClass() {
    // No publish callback: TPaintBox adds nothing at this level beyond its control base class.
    static const HostClass c(std::in_place_type<TPaintBox>, QStringLiteral("TPaintBox"), &controlClass());
    return c;
}

const HostClass& imageClass() {
    static const HostClass c(std::in_place_type<TImage>, QStringLiteral("TImage"), &controlClass(),
                             [](HostClass& h) {
                                 // Bitmap is published via publishOwned with only a getter, typed
                                 // by the bitmap class.
                                 publishOwned(h, QStringLiteral("Bitmap"), bitmapClass(), &TImage::Bitmap);
                             });
    return c;
}

const HostClass& timerClass() {
    static const HostClass c(std::in_place_type<TTimer>, QStringLiteral("TTimer"), &componentClass(),
                             [](HostClass& h) {
                                 h.publish(QStringLiteral("Enabled"), &TTimer::Enabled, &TTimer::SetEnabled);
                                 h.publish(QStringLiteral("Interval"), &TTimer::Interval,
                                           &TTimer::SetInterval);
                                 // Events are published here by name only.
                                 publishFmxEvent(h, "OnTimer");
                             });
    return c;
}

const HostClass& tabItemClass() {
    static const HostClass c(std::in_place_type<TTabItem>, QStringLiteral("TTabItem"), &textControlClass());
    return c;
}

const HostClass& tabControlClass() {
    static const HostClass c(
        std::in_place_type<TTabControl>, QStringLiteral("TTabControl"), &styledControlClass(),
        [](HostClass& h) {
            h.publish(QStringLiteral("TabIndex"), &TTabControl::TabIndex, &TTabControl::SetTabIndex);
            // TabPosition is built by hand as an Enum property, so publishRaw can give it the
            // TTabPosition type name instead of a plain integer type.
            PublishedProperty position;
            position.name = QStringLiteral("TabPosition");
            position.kind = PropertyKind::Enum;
            position.typeName = QStringLiteral("TTabPosition");
            // The getter returns null for an object that is not a TTabControl instead of failing
            // the cast.
            position.get = [](ScriptObject& o) -> Variant {
                auto* t = dynamic_cast<TTabControl*>(&o);
                return t != nullptr ? Variant(t->TabPosition()) : Variant::null();
            };
            // The setter ignores other objects; the value is taken as a 32-bit integer.
            position.set = [](ScriptObject& o, const Variant& v) {
                if (auto* t = dynamic_cast<TTabControl*>(&o))
                    t->SetTabPosition(v.toInt32());
            };
            h.publishRaw(std::move(position));
            publishFmxEvent(h, "OnChange");
        });
    return c;
}

const HostClass& treeViewItemClass() {
    static const HostClass c(std::in_place_type<TTreeViewItem>, QStringLiteral("TTreeViewItem"),
                             &textControlClass(), [](HostClass& h) {
                                 // Both tree item flags are plain read-write properties backed by
                                 // getter/setter pairs.
                                 h.publish(QStringLiteral("IsExpanded"), &TTreeViewItem::IsExpanded,
                                           &TTreeViewItem::SetIsExpanded);
                                 h.publish(QStringLiteral("IsChecked"), &TTreeViewItem::IsChecked,
                                           &TTreeViewItem::SetIsChecked);
                             });
    return c;
}

const HostClass& treeViewClass() {
    static const HostClass c(std::in_place_type<TTreeView>, QStringLiteral("TTreeView"), &scrollBoxClass(),
                             [](HostClass& h) {
                                 // OnDragChange joins the two other events here; its handler
                                 // class, TfsTreeViewDragChange, is set in the module's member
                                 // table.
                                 h.publish(QStringLiteral("ShowCheckboxes"), &TTreeView::ShowCheckboxes,
                                           &TTreeView::SetShowCheckboxes);
                                 h.publish(QStringLiteral("AllowDrag"), &TTreeView::AllowDrag,
                                           &TTreeView::SetAllowDrag);
                                 publishFmxEvent(h, "OnChange");
                                 publishFmxEvent(h, "OnChangeCheck");
                                 publishFmxEvent(h, "OnDragChange");
                             });
    return c;
}

const HostClass& calendarClass() {
    // The template function's address serves as the publish callback; the box and edit variants
    // below do the same.
    static const HostClass c(std::in_place_type<TCalendar>, QStringLiteral("TCalendar"), &styledControlClass(),
                             &publishDate<TCalendar>);
    return c;
}

const HostClass& calendarBoxClass() {
    static const HostClass c(std::in_place_type<TCalendarBox>, QStringLiteral("TCalendarBox"),
                             &textControlClass(), &publishDate<TCalendarBox>);
    return c;
}

const HostClass& calendarEditClass() {
    static const HostClass c(std::in_place_type<TCalendarEdit>, QStringLiteral("TCalendarEdit"),
                             &customEditClass(), &publishDate<TCalendarEdit>);
    return c;
}

const HostClass& imageViewerClass() {
    static const HostClass c(std::in_place_type<TImageViewer>, QStringLiteral("TImageViewer"),
                             &scrollBoxClass(), [](HostClass& h) {
                                 // The viewer exposes its bitmap the same way as TImage, but on a
                                 // scroll box base.
                                 publishOwned(h, QStringLiteral("Bitmap"), bitmapClass(),
                                              &TImageViewer::Bitmap);
                             });
    return c;
}

const HostClass& plotGridClass() {
    static const HostClass c(std::in_place_type<TPlotGrid>, QStringLiteral("TPlotGrid"), &controlClass(),
                             [](HostClass& h) {
                                 // Frequency and Marks map straight onto TPlotGrid getter/setter
                                 // pairs.
                                 h.publish(QStringLiteral("Frequency"), &TPlotGrid::Frequency,
                                           &TPlotGrid::SetFrequency);
                                 h.publish(QStringLiteral("Marks"), &TPlotGrid::Marks, &TPlotGrid::SetMarks);
                             });
    return c;
}

const HostClass& dropTargetClass() {
    // Like the other classes without a callback, it adds nothing over its text control base at
    // this level.
    static const HostClass c(std::in_place_type<TDropTarget>, QStringLiteral("TDropTarget"),
                             &textControlClass());
    return c;
}

const HostClass& cornerButtonClass() {
    // The base is the custom button class, with nothing added.
    static const HostClass c(std::in_place_type<TCornerButton>, QStringLiteral("TCornerButton"),
                             &customButtonClass());
    return c;
}

} // namespace mb
