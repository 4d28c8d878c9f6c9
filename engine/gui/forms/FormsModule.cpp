/*
 * Registers the forms module with a script. It adds integer constants and the enumeration, set and
 * integer types, then every class in the entry list with its members, then the global Application
 * object. The entry list pairs each class accessor with its parent's script name and a member
 * table. It is built once into a static ClassTable. Three dispatchers send script method calls,
 * property reads and property writes to that table. Calls and writes are wrapped in frameworkCall,
 * while reads go straight to the table.
 */
#include "engine/gui/forms/FormsModule.h"

#include "engine/gui/forms/FormsClasses.h"
#include "engine/gui/forms/FormsMembers.h"
#include "engine/gui/forms/TApplication.h"
#include "engine/gui/framework/TControl.h"
#include "engine/modules/ClassTable.h"
#include "engine/modules/core/CoreClasses.h"
#include "engine/modules/core/FrameworkCall.h"
#include "engine/script/TfsScript.h"

namespace mb::forms_rtti {

namespace {

// A named integer. addConstants registers each one as an Integer constant.
struct Constant {
    const char* name;
    int value;
};

const Constant kModalResults[] = {
    {"mrNone", 0}, {"mrOk", 1}, {"mrCancel", 2}, {"mrAbort", 3},    {"mrRetry", 4},     {"mrIgnore", 5},
    {"mrYes", 6},  {"mrNo", 7}, {"mrAll", 12},   {"mrNoToAll", 13}, {"mrYesToAll", 14},
};

// crSize has crSizeAll's value.
const Constant kCursors[] = {
    {"crDefault", 0},   {"crNone", -1},       {"crArrow", -2},    {"crCross", -3},    {"crIBeam", -4},
    {"crSize", -22},    {"crSizeNESW", -6},   {"crSizeNS", -7},   {"crSizeNWSE", -8}, {"crSizeWE", -9},
    {"crUpArrow", -10}, {"crHourGlass", -11}, {"crDrag", -12},    {"crNoDrop", -13},  {"crHSplit", -14},
    {"crVSplit", -15},  {"crMultiDrag", -16}, {"crSQLWait", -17}, {"crNo", -18},      {"crAppStart", -19},
    {"crHelp", -20},    {"crHandPoint", -21}, {"crSizeAll", -22},
};

const Constant kBorderStyles[] = {
    {"bsNone", 0}, {"bsSingle", 1}, {"bsSizeable", 2}, {"bsToolWindow", 3}, {"bsSizeToolWin", 4},
};

// The Windows virtual-key codes; VK_RBUTTON alone has an underscore.
const Constant kKeys[] = {
    {"VK_RBUTTON", 2},   {"VKCANCEL", 3},    {"VKMBUTTON", 4},    {"VKBACK", 8},      {"VKTAB", 9},
    {"VKRETURN", 13},    {"VKSHIFT", 16},    {"VKCONTROL", 17},   {"VKMENU", 18},     {"VKPAUSE", 19},
    {"VKCAPITAL", 20},   {"VKESCAPE", 27},   {"VKSPACE", 32},     {"VKPRIOR", 33},    {"VKNEXT", 34},
    {"VKEND", 35},       {"VKHOME", 36},     {"VKLEFT", 37},      {"VKUP", 38},       {"VKRIGHT", 39},
    {"VKDOWN", 40},      {"VKINSERT", 45},   {"VKDELETE", 46},    {"VKHELP", 47},     {"VKLWIN", 91},
    {"VKRWIN", 92},      {"VKAPPS", 93},     {"VKNUMPAD0", 96},   {"VKNUMPAD1", 97},  {"VKNUMPAD2", 98},
    {"VKNUMPAD3", 99},   {"VKNUMPAD4", 100}, {"VKNUMPAD5", 101},  {"VKNUMPAD6", 102}, {"VKNUMPAD7", 103},
    {"VKNUMPAD8", 104},  {"VKNUMPAD9", 105}, {"VKMULTIPLY", 106}, {"VKADD", 107},     {"VKSEPARATOR", 108},
    {"VKSUBTRACT", 109}, {"VKDECIMAL", 110}, {"VKDIVIDE", 111},   {"VKF1", 112},      {"VKF2", 113},
    {"VKF3", 114},       {"VKF4", 115},      {"VKF5", 116},       {"VKF6", 117},      {"VKF7", 118},
    {"VKF8", 119},       {"VKF9", 120},      {"VKF10", 121},      {"VKF11", 122},     {"VKF12", 123},
    {"VKNUMLOCK", 144},  {"VKSCROLL", 145},
};

// Each entry holds a class accessor, the script name of its parent, and the span of extra members,
// which may be empty. The list is made once and kept as a static. classEntries exposes it in this
// order, and the header describes that order as the registration order.
const std::vector<ClassEntry>& entries() {
    static const std::vector<ClassEntry> e = {
        {&controlClass, "TFmxObject", controlMembers()},
        {&styledControlClass, "TControl", styledControlMembers()},
        // Registered again; this adds nothing.
        {&styledControlClass, "TControl", {}},
        {&textControlClass, "TStyledControl", {}},
        {&panelClass, "TStyledControl", {}},
        {&calloutPanelClass, "TPanel", {}},
        {&labelClass, "TTextControl", {}},
        {&customButtonClass, "TTextControl", {}},
        {&buttonClass, "TCustomButton", {}},
        {&speedButtonClass, "TCustomButton", {}},
        {&checkBoxClass, "TTextControl", onChangeMembers()},
        {&radioButtonClass, "TTextControl", onChangeMembers()},
        {&groupBoxClass, "TTextControl", {}},
        {&statusBarClass, "TStyledControl", {}},
        {&toolBarClass, "TStyledControl", {}},
        {&sizeGripClass, "TStyledControl", {}},
        {&splitterClass, "TStyledControl", {}},
        {&progressBarClass, "TStyledControl", {}},
        {&thumbClass, "TStyledControl", {}},
        {&customTrackClass, "TStyledControl", customTrackMembers()},
        {&trackClass, "TCustomTrack", {}},
        {&trackBarClass, "TCustomTrack", {}},
        {&bitmapTrackBarClass, "TTrackBar", {}},
        {&switchClass, "TCustomTrack", switchMembers()},
        {&scrollBarClass, "TStyledControl", onChangeMembers()},
        {&smallScrollBarClass, "TScrollBar", {}},
        {&aniIndicatorClass, "TStyledControl", {}},
        {&arcDialClass, "TStyledControl", onChangeMembers()},
        {&expanderButtonClass, "TCustomButton", {}},
        {&expanderClass, "TTextControl", expanderMembers()},
        {&imageControlClass, "TStyledControl", onChangeMembers()},
        {&pathLabelClass, "TStyledControl", {}},
        {&customEditClass, "TStyledControl", customEditMembers()},
        {&editClass, "TCustomEdit", {}},
        // Memos, list boxes and tree views descend from it. Registered under
        // the framework's object, it lets them be created, parented and
        // freed, while the controls' members stay out of their reach.
        {&scrollBoxClass, "TFmxObject", {}},
        {&memoClass, "TScrollBox", memoMembers()},
        // Registered again; this adds nothing.
        {&radioButtonClass, "TTextControl", {}},
        {&listBoxItemClass, "TTextControl", listBoxItemMembers()},
        {&customListBoxClass, "TScrollBox", customListBoxMembers()},
        {&listBoxClass, "TCustomListBox", {}},
        {&customComboBoxClass, "TStyledControl", customComboBoxMembers()},
        {&comboBoxClass, "TCustomComboBox", onChangeMembers()},
        {&commonCustomFormClass, "TFmxObject", commonCustomFormMembers()},
        {&customFormClass, "TCommonCustomForm", customFormMembers()},
        {&formClass, "TCustomForm", {}},
        {&dataModuleClass, "TComponent", {}},
        {&applicationClass, "TComponent", applicationMembers()},
    };
    return e;
}

// Made from the entry list on first use and then shared by all three dispatchers and by
// registerInto.
const ClassTable& table() {
    static const ClassTable t(entries());
    return t;
}

// Calls reach the framework: the object stays while the call runs, and the
// error of a handler that the call let run is raised afterwards.
Variant callMethod(ScriptObject* o, const HostClass* c, const QString& name, BuiltinArgs& a) {
    // Method calls are the only dispatch that returns a value through frameworkCall. The lambda
    // captures the arguments by reference, so it must run before callMethod returns.
    return frameworkCall(o, [&] { return table().call(o, c, name, a); });
}

Variant getProp(ScriptObject* o, const HostClass* c, const QString& name) {
    // Property reads go to the table without frameworkCall.
    return table().get(o, c, name);
}

void setProp(ScriptObject* o, const HostClass* c, const QString& name, const Variant& v) {
    // Writes are wrapped like method calls, so a setter that runs framework code is treated the
    // same way.
    frameworkCall(o, [&] { table().set(o, c, name, v); });
}

void addConstants(TfsScript* s, std::span<const Constant> constants) {
    // Registers every entry of the span in order, each as an Integer-typed constant.
    for (const Constant& c : constants)
        s->AddConst(QString::fromLatin1(c.name), QStringLiteral("Integer"), Variant(c.value));
}

} // namespace

std::span<const ClassEntry> classEntries() {
    // The span views the static vector inside entries, so it stays valid for the life of the
    // program.
    return entries();
}

// The constants and types are added before the classes are registered through the table. The
// Application object is added last.
TFunctions::TFunctions(TfsScript* AScript) : TfsRTTIModule(AScript) {
    addConstants(AScript, kModalResults);
    addConstants(AScript, kCursors);
    addConstants(AScript, kBorderStyles);
    addConstants(AScript, kKeys);
    // Once more; the names are visible already, so nothing is added.
    addConstants(AScript, kCursors);

    // Both border-style names are plain integer aliases, so the bs constants above can be assigned
    // to them.
    AScript->AddType(QStringLiteral("TFormBorderStyle"), fvtInt);
    AScript->AddType(QStringLiteral("TBorderStyle"), fvtInt);
    AScript->AddEnumSet(
        QStringLiteral("TShiftState"),
        QStringLiteral("ssShift, ssAlt, ssCtrl, ssLeft, ssRight, ssMiddle, ssDouble, ssTouch, "
                       "ssPen, ssCommand"));
    AScript->AddEnum(QStringLiteral("TAniIndicatorStyle"), QStringLiteral("aiLinear, aiCircular"));
    AScript->AddEnum(QStringLiteral("TAlign"),
                     QStringLiteral("alNone, alTop, alBottom, alLeft, alRight, alClient"));
    AScript->AddEnum(QStringLiteral("TMouseButton"), QStringLiteral("mbLeft, mbRight, mbMiddle"));
    AScript->AddEnumSet(QStringLiteral("TAnchors"), QStringLiteral("akLeft, akTop, akRight, akBottom"));
    AScript->AddEnum(QStringLiteral("TBevelCut"), QStringLiteral("bvNone, bvLowered, bvRaised, bvSpace"));
    AScript->AddEnum(QStringLiteral("TTextLayout"), QStringLiteral("tlTop, tlCenter, tlBottom"));
    AScript->AddEnum(QStringLiteral("TEditCharCase"), QStringLiteral("ecNormal, ecUpperCase, ecLowerCase"));
    AScript->AddEnum(QStringLiteral("TScrollStyle"),
                     QStringLiteral("ssNone, ssHorizontal, ssVertical, ssBoth"));
    AScript->AddEnum(
        QStringLiteral("TComboBoxStyle"),
        QStringLiteral("csDropDown, csSimple, csDropDownList, csOwnerDrawFixed, csOwnerDrawVariable"));
    AScript->AddEnum(QStringLiteral("TCheckBoxState"), QStringLiteral("cbUnchecked, cbChecked, cbGrayed"));
    AScript->AddEnum(QStringLiteral("TListBoxStyle"),
                     QStringLiteral("lbStandard, lbOwnerDrawFixed, lbOwnerDrawVariable"));
    AScript->AddEnum(QStringLiteral("TWindowState"), QStringLiteral("wsNormal, wsMinimized, wsMaximized"));
    AScript->AddEnum(QStringLiteral("TFormStyle"),
                     QStringLiteral("fsNormal, fsMDIChild, fsMDIForm, fsStayOnTop"));
    // Registered as a set type, matching the TBorderIcons type name that the form's BorderIcons
    // property gives in the forms classes.
    AScript->AddEnumSet(QStringLiteral("TBorderIcons"),
                        QStringLiteral("biSystemMenu, biMinimize, biMaximize, biHelp"));
    AScript->AddEnum(
        QStringLiteral("TFormPosition"),
        QStringLiteral("poDesigned, poDefault, poDefaultPosOnly, poDefaultSizeOnly, poScreenCenter, "
                       "poDesktopCenter"));
    AScript->AddEnum(QStringLiteral("TCloseAction"), QStringLiteral("caNone, caHide, caFree, caMinimize"));
    // ShowModal's result type, or "ShowModal = mrOk" would not compile.
    AScript->AddType(QStringLiteral("TModalResult"), fvtInt);

    // Binds the three dispatchers, so every class registered from the table routes calls, reads
    // and writes through them.
    ModuleDispatchers dispatchers(callMethod, getProp, setProp);
    table().registerInto(AScript, dispatchers);
    // Exposes the single TApplication instance under the name Application.
    AScript->AddObject(QStringLiteral("Application"), &TApplication::instance());
}

} // namespace mb::forms_rtti
