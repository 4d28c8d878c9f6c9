/*
 * Registers the extended controls with the script engine: enumeration types, one integer type and
 * a class table that joins the host class descriptions with extra script members. Each table row
 * names the class accessor and the script base class name. It also lists the members this module
 * adds: methods with their declaration text, indexed and plain properties, and events with their
 * handler classes. Script calls, reads and writes reach those members through the three
 * dispatchers below. Each dispatcher runs the table lookup inside frameworkCall for the target
 * object.
 */
#include "engine/gui/extended/ExtCtrlsModule.h"

#include "engine/events/TfsEventBridges.h"
#include "engine/gui/extended/ExtCtrlsClasses.h"
#include "engine/gui/extended/TTabControl.h"
#include "engine/gui/extended/TTabItem.h"
#include "engine/gui/extended/TTreeView.h"
#include "engine/gui/extended/TTreeViewItem.h"
#include "engine/gui/extended/TfsTreeViewDragChange.h"
#include "engine/modules/ClassTable.h"
#include "engine/modules/core/FrameworkCall.h"
#include "engine/script/TfsScript.h"

namespace mb::extctrls_rtti {

namespace {

// Rounds the argument to single precision, as the Single parameters declare, then widens it back;
// for example, 0.1 becomes 0.100000001490116.
double argSingle(BuiltinArgs& a, int i) {
    return static_cast<float>(a.get(i).toDouble());
}

// Registered as writable; an assignment changes nothing.
Variant ignored(ScriptObject*, BuiltinArgs&) {
    // Returns 0 as the call result; the assigned value is dropped.
    return Variant(0);
}

// Member tables per class; a class with none passes {} in entries.
const ClassMember kPaintBox[] = {
    event("OnPaint", &eventClass<TfsNotifyEvent>),
};

const ClassMember kTimer[] = {
    event("OnTimer", &eventClass<TfsNotifyEvent>),
};

// Tabs is indexed by an integer and yields a TTabItem; the getter takes the address of the tab
// that Tab returns by reference, so objectValue wraps the existing tab.
const ClassMember kTabControl[] = {
    indexProperty(
        "Tabs", "Integer", "TTabItem",
        [](ScriptObject* o, BuiltinArgs& a) { return objectValue(&self<TTabControl>(o).Tab(argInt(a, 0))); },
        &ignored),
    event("OnChange", &eventClass<TfsNotifyEvent>),
    property("TabCount", "Integer", [](ScriptObject* o) { return Variant(self<TTabControl>(o).TabCount()); }),
    property(
        "ActiveTab", "TTabItem", [](ScriptObject* o) { return objectValue(self<TTabControl>(o).ActiveTab()); },
        [](ScriptObject* o, const Variant& v) { self<TTabControl>(o).SetActiveTab(objectAs<TTabItem>(v.toObject())); }),
};

// GlobalIndex takes a setter that does nothing, so it is writable from scripts but assignments are
// discarded; Count has no setter at all.
const ClassMember kTreeViewItem[] = {
    method("function ItemByPoint(const X, Y: Single): TTreeViewItem",
           [](ScriptObject* o, BuiltinArgs& a) {
               return objectValue(self<TTreeViewItem>(o).ItemByPoint(argSingle(a, 0), argSingle(a, 1)));
           }),
    method("function ItemByIndex(const Idx: Integer): TTreeViewItem",
           [](ScriptObject* o, BuiltinArgs& a) {
               return objectValue(self<TTreeViewItem>(o).ItemByIndex(argInt(a, 0)));
           }),
    method("function TreeView: TCustomTreeView",
           [](ScriptObject* o, BuiltinArgs&) { return objectValue(self<TTreeViewItem>(o).TreeView()); }),
    method("function Level: Integer",
           [](ScriptObject* o, BuiltinArgs&) { return Variant(self<TTreeViewItem>(o).Level()); }),
    method("function ParentItem: TTreeViewItem",
           [](ScriptObject* o, BuiltinArgs&) { return objectValue(self<TTreeViewItem>(o).ParentItem()); }),
    indexProperty(
        "Items", "Integer", "TTreeViewItem",
        [](ScriptObject* o, BuiltinArgs& a) { return objectValue(&self<TTreeViewItem>(o).Item(argInt(a, 0))); },
        &ignored),
    property(
        "GlobalIndex", "Integer", [](ScriptObject* o) { return Variant(self<TTreeViewItem>(o).GlobalIndex()); },
        [](ScriptObject*, const Variant&) {}),
    property("Count", "Integer", [](ScriptObject* o) { return Variant(self<TTreeViewItem>(o).Count()); }),
};

// Procedures have no result, so each lambda here returns Variant(0) after the call.
const ClassMember kTreeView[] = {
    method("procedure Clear",
           [](ScriptObject* o, BuiltinArgs&) {
               self<TTreeView>(o).Clear();
               return Variant(0);
           }),
    method("procedure CollapseAll",
           [](ScriptObject* o, BuiltinArgs&) {
               self<TTreeView>(o).CollapseAll();
               return Variant(0);
           }),
    method("procedure ExpandAll",
           [](ScriptObject* o, BuiltinArgs&) {
               self<TTreeView>(o).ExpandAll();
               return Variant(0);
           }),
    method("function ItemByText(const AText: string): TTreeViewItem",
           [](ScriptObject* o, BuiltinArgs& a) {
               return objectValue(self<TTreeView>(o).ItemByText(argText(a, 0)));
           }),
    method("function ItemByPoint(const X, Y: Single): TTreeViewItem",
           [](ScriptObject* o, BuiltinArgs& a) {
               return objectValue(self<TTreeView>(o).ItemByPoint(argSingle(a, 0), argSingle(a, 1)));
           }),
    method("function ItemByIndex(const Idx: Integer): TTreeViewItem",
           [](ScriptObject* o, BuiltinArgs& a) {
               return objectValue(self<TTreeView>(o).ItemByIndex(argInt(a, 0)));
           }),
    method("function ItemByGlobalIndex(const Idx: Integer): TTreeViewItem",
           [](ScriptObject* o, BuiltinArgs& a) {
               return objectValue(self<TTreeView>(o).ItemByGlobalIndex(argInt(a, 0)));
           }),
    indexProperty(
        "Items", "Integer", "TTreeViewItem",
        [](ScriptObject* o, BuiltinArgs& a) { return objectValue(&self<TTreeView>(o).Item(argInt(a, 0))); },
        &ignored),
    property(
        "Selected", "TTreeViewItem", [](ScriptObject* o) { return objectValue(self<TTreeView>(o).Selected()); },
        [](ScriptObject* o, const Variant& v) {
            // Assigning Selected converts the script object to a TTreeViewItem through objectAs
            // before the tree view selects it.
            self<TTreeView>(o).SetSelected(objectAs<TTreeViewItem>(v.toObject()));
        }),
    property("Count", "Integer", [](ScriptObject* o) { return Variant(self<TTreeView>(o).Count()); }),
    property("GlobalCount", "Integer", [](ScriptObject* o) { return Variant(self<TTreeView>(o).GlobalCount()); }),
    property("CountExpanded", "Integer",
             [](ScriptObject* o) { return Variant(self<TTreeView>(o).CountExpanded()); }),
    event("OnChange", &eventClass<TfsNotifyEvent>),
    event("OnChangeCheck", &eventClass<TfsNotifyEvent>),
    event("OnDragChange", &eventClass<TfsTreeViewDragChange>),
};

// One row per class in registration order, which classEntries exposes. The second field is the
// script name of the base class and matches the base HostClass each accessor uses, for example
// TTreeView under TScrollBox.
const std::vector<ClassEntry>& entries() {
    static const std::vector<ClassEntry> e = {
        {&paintBoxClass, "TControl", kPaintBox},
        {&imageClass, "TControl", {}},
        {&timerClass, "TComponent", kTimer},
        {&tabItemClass, "TTextControl", {}},
        {&tabControlClass, "TStyledControl", kTabControl},
        {&treeViewItemClass, "TTextControl", kTreeViewItem},
        {&treeViewClass, "TScrollBox", kTreeView},
        {&calendarClass, "TStyledControl", {}},
        {&calendarBoxClass, "TTextControl", {}},
        {&calendarEditClass, "TCustomEdit", {}},
        {&imageViewerClass, "TScrollBox", {}},
        {&plotGridClass, "TControl", {}},
        {&dropTargetClass, "TTextControl", {}},
        {&cornerButtonClass, "TCustomButton", {}},
    };
    return e;
}

const ClassTable& table() {
    // Built once from the rows on first use; every dispatcher and the constructor share it.
    static const ClassTable t(entries());
    return t;
}

Variant callMethod(ScriptObject* o, const HostClass* c, const QString& name, BuiltinArgs& a) {
    // Method calls look the member up by class and name in the table; frameworkCall wraps the
    // lookup and the call for object o.
    return frameworkCall(o, [&] { return table().call(o, c, name, a); });
}

Variant getProp(ScriptObject* o, const HostClass* c, const QString& name) {
    // Property reads follow the same path and return the looked-up value.
    return frameworkCall(o, [&] { return table().get(o, c, name); });
}

void setProp(ScriptObject* o, const HostClass* c, const QString& name, const Variant& v) {
    // A write has no result, so the lambda returns nothing.
    frameworkCall(o, [&] { table().set(o, c, name, v); });
}

} // namespace

std::span<const ClassEntry> classEntries() {
    // The span views a function-local static vector, so it does not dangle after the call.
    return entries();
}

TFunctions::TFunctions(TfsScript* AScript) : TfsRTTIModule(AScript) {
    // Each entry pairs an enumeration type name with its comma-separated value names.
    struct Enum {
        const char* type;
        const char* names;
    };
    // As registered, spaces and all.
    const Enum before[] = {
        {"TShapeType", "stRectangle, stSquare, stRoundRect, stRoundSquare,stEllipse, stCircle"},
        {"TBevelStyle", "bsLowered, bsRaised"},
        {"TBevelShape", "bsBox, bsFrame, bsTopLine, bsBottomLine, bsLeftLine,bsRightLine, bsSpacer"},
        {"TResizeStyle", "rsNone, rsLine, rsUpdate, rsPattern"},
        {"TButtonLayout", "blGlyphLeft, blGlyphRight, blGlyphTop, blGlyphBottom"},
        {"TButtonState", "bsUp, bsDisabled, bsDown, bsExclusive"},
        {"TButtonStyle", "bsAutoDetect, bsWin31, bsNew"},
        {"TBitBtnKind", "bkCustom, bkOK, bkCancel, bkHelp, bkYes, bkNo,bkClose, bkAbort, bkRetry, bkIgnore, bkAll"},
    };
    // TTabPosition here supplies the type name that the class description gives the TabPosition
    // property.
    const Enum after[] = {
        {"TTabPosition", "tpTop, tpBottom, tpLeft, tpRight"},
        {"TTabStyle", "tsTabs, tsButtons, tsFlatButtons"},
        {"TStatusPanelStyle", "psText, psOwnerDraw"},
        {"TStatusPanelBevel", "pbNone, pbLowered, pbRaised"},
        {"TSortType", "stNone, stData, stText, stBoth"},
        {"TTrackBarOrientation", "trHorizontal, trVertical"},
        {"TTickMark", "tmBottomRight, tmTopLeft, tmBoth"},
        {"TTickStyle", "tsNone, tsAuto, tsManual"},
        {"TProgressBarOrientation", "pbHorizontal, pbVertical"},
        {"TIconArrangement", "iaTop, iaLeft"},
        {"TListArrangement", "arAlignBottom, arAlignLeft, arAlignRight,arAlignTop, arDefault, arSnapToGrid"},
        {"TViewStyle", "vsIcon, vsSmallIcon, vsList, vsReport"},
        {"TToolButtonStyle", "tbsButton, tbsCheck, tbsDropDown, tbsSeparator, tbsDivider"},
        {"TDateTimeKind", "dtkDate, dtkTime"},
        {"TDTDateMode", "dmComboBox, dmUpDown"},
        {"TDTDateFormat", "dfShort, dfLong"},
        {"TDTCalAlignment", "dtaLeft, dtaRight"},
        {"TCalDayOfWeek",
         "dowMonday, dowTuesday, dowWednesday, dowThursday,dowFriday, dowSaturday, dowSunday, dowLocaleDefault"},
    };
    // The names go in as Latin-1 text exactly as written, including the entries with no space
    // after a comma.
    for (const Enum& e : before)
        AScript->AddEnum(QString::fromLatin1(e.type), QString::fromLatin1(e.names));
    // TNumGlyphs is registered as an integer type between the two groups, so the order is: first
    // list, this type, then the second list.
    AScript->AddType(QStringLiteral("TNumGlyphs"), fvtInt);
    for (const Enum& e : after)
        AScript->AddEnum(QString::fromLatin1(e.type), QString::fromLatin1(e.names));

    // Classes are registered after every enumeration. ModuleDispatchers bundles the three
    // dispatchers, so each call, read and write on these members goes through them.
    table().registerInto(AScript, ModuleDispatchers(callMethod, getProp, setProp));
}

} // namespace mb::extctrls_rtti
