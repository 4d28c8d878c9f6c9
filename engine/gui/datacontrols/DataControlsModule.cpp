/*
 * Exposes the data-aware controls to scripts. A table pairs each host class with the name of its
 * script ancestor and the members scripts may use, and the TFunctions constructor registers three
 * enumerations and then that table into the script. Each getter and setter is a lambda that casts
 * the script object to the control's type with self<>, so every access reads the live control.
 * Classes given an empty member list bring no members of their own.
 */
#include "engine/gui/datacontrols/DataControlsModule.h"

#include "engine/gui/datacontrols/DataControlsClasses.h"
#include "engine/gui/datacontrols/TColumn.h"
#include "engine/gui/datacontrols/TDBCheckBox.h"
#include "engine/gui/datacontrols/TDBComboBox.h"
#include "engine/gui/datacontrols/TDBGridColumns.h"
#include "engine/gui/datacontrols/TDBLookupComboBox.h"
#include "engine/gui/datacontrols/TDBLookupListBox.h"
#include "engine/gui/datacontrols/TDBRadioGroup.h"
#include "engine/modules/ClassTable.h"
#include "engine/script/TfsScript.h"

namespace mb::dbctrls_rtti {

namespace {

// Shorthand for the grid-columns cast that every member of kGridColumns uses.
TDBGridColumns& columns(ScriptObject* o) {
    return self<TDBGridColumns>(o);
}

const ClassMember kCheckBox[] = {
    property("Checked", "Boolean", [](ScriptObject* o) { return Variant(self<TDBCheckBox>(o).Checked()); }),
};

const ClassMember kComboBox[] = {
    property("Text", "String", [](ScriptObject* o) { return Variant(self<TDBComboBox>(o).Text()); }),
};

const ClassMember kRadioGroup[] = {
    property("ItemIndex", "Integer",
             [](ScriptObject* o) { return Variant(self<TDBRadioGroup>(o).ItemIndex()); }),
    property("Value", "String", [](ScriptObject* o) { return Variant(self<TDBRadioGroup>(o).Value()); }),
};

// KeyValue is the only entry here given a setter lambda; every other property in these tables has
// only a getter.
const ClassMember kLookupControl[] = {
    property(
        "KeyValue", "Variant", [](ScriptObject* o) { return self<TDBLookupControl>(o).KeyValue(); },
        [](ScriptObject* o, const Variant& v) { self<TDBLookupControl>(o).SetKeyValue(v); }),
};

const ClassMember kLookupListBox[] = {
    property("SelectedItem", "String",
             [](ScriptObject* o) { return Variant(self<TDBLookupListBox>(o).SelectedItem()); }),
};

const ClassMember kLookupComboBox[] = {
    property("Text", "String", [](ScriptObject* o) { return Variant(self<TDBLookupComboBox>(o).Text()); }),
};

// Add returns the new column wrapped as a script object. The two procedures return Variant(0)
// because each lambda must yield a Variant. Items is the default property: it reads the index from
// argument 0 and returns that column of the collection.
const ClassMember kGridColumns[] = {
    method("function Add: TColumn",
           [](ScriptObject* o, BuiltinArgs&) { return objectValue(&columns(o).Add()); }),
    method("procedure RebuildColumns",
           [](ScriptObject* o, BuiltinArgs&) {
               columns(o).RebuildColumns();
               return Variant(0);
           }),
    method("procedure RestoreDefaults",
           [](ScriptObject* o, BuiltinArgs&) {
               columns(o).RestoreDefaults();
               return Variant(0);
           }),
    defaultProperty(
        "Items", "Integer", "TColumn",
        [](ScriptObject* o, BuiltinArgs& a) { return objectValue(&columns(o).column(argInt(a, 0))); }),
};

// Built once, on the first call, as a function-local static. Each row gives the host class, the
// name of its script ancestor and its own members.
const ClassTable& table() {
    static const ClassTable t({
        {&dbEditClass, "TWinControl", {}},
        {&dbTextClass, "TGraphicControl", {}},
        {&dbCheckBoxClass, "TWinControl", kCheckBox},
        {&dbComboBoxClass, "TCustomComboBox", kComboBox},
        {&dbListBoxClass, "TCustomListBox", {}},
        {&dbRadioGroupClass, "TWinControl", kRadioGroup},
        {&dbMemoClass, "TWinControl", {}},
        {&dbImageClass, "TCustomControl", {}},
        {&dbNavigatorClass, "TWinControl", {}},
        {&lookupControlClass, "TCustomControl", kLookupControl},
        {&lookupListBoxClass, "TDBLookupControl", kLookupListBox},
        {&lookupComboBoxClass, "TDBLookupControl", kLookupComboBox},
        {&columnTitleClass, "TPersistent", {}},
        {&columnClass, "TPersistent", {}},
        {&dbGridColumnsClass, "TCollection", kGridColumns},
        {&dbGridClass, "TWinControl", {}},
    });
    return t;
}

using Dispatch = TableDispatchers<table>;

} // namespace

TFunctions::TFunctions(TfsScript* AScript) : TfsRTTIModule(AScript) {
    // The enumerations are added before the class table is registered. Each enumeration's names
    // are given as one comma-separated string.
    AScript->AddEnumSet(QStringLiteral("TButtonSet"),
                        QStringLiteral("nbFirst, nbPrior, nbNext, nbLast,nbInsert, nbDelete, nbEdit, nbPost, "
                                       "nbCancel, nbRefresh"));
    AScript->AddEnum(QStringLiteral("TColumnButtonStyle"), QStringLiteral("cbsAuto, cbsEllipsis, cbsNone"));
    AScript->AddEnumSet(QStringLiteral("TDBGridOptions"),
                        QStringLiteral("dgEditing, dgAlwaysShowEditor, dgTitles,dgIndicator, dgColumnResize, "
                                       "dgColLines, dgRowLines, dgTabs, dgRowSelect,dgAlwaysShowSelection, "
                                       "dgConfirmDelete, dgCancelOnExit, dgMultiSelect"));
    // The same three table dispatchers serve calls, gets and sets. methodsFromTable answers true
    // for every class and propertiesFromTable is set, so both methods and properties are looked up
    // in the table.
    ModuleDispatchers dispatchers(Dispatch::call, Dispatch::get, Dispatch::set);
    dispatchers.methodsFromTable = [](const HostClass*) { return true; };
    dispatchers.propertiesFromTable = true;
    table().registerInto(AScript, dispatchers);
}

} // namespace mb::dbctrls_rtti
