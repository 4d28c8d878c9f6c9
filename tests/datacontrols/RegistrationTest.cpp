// What the data-controls module registers, and what scripts may reach.
#include "DataControlsFixture.h"

#include "engine/classes/TfsClassVariable.h"
#include "engine/gui/datacontrols/TDBEdit.h"
#include "engine/modules/ScriptModules.h"

#include <QLineEdit>

using namespace dctest;

namespace {

// Checks what the data-controls module adds to the scripting engine and what scripts may reach
// through it. The first test looks up each class in the global unit and checks its ancestor name.
// Where that ancestor is not itself registered, it also checks whether Create is reachable. It
// then reads the button, style and option constants by name. The fixture tests publish a TDBEdit
// to show which properties a script may set and which widget members stay hidden. They also treat
// the combo and list boxes as components whose inherited control members are refused.
TEST(DataControlsModule, RegistersItsTypesAndClasses) {
    guitest::initGuiEngine();
    mb::TfsScript* g = mb::ScriptGlobalUnit();
    // The module's RTTI entry is expected to be the last module registered.
    EXPECT_EQ(mb::ScriptRTTIModules().back().name, "TfsDBCtrlsRTTI");
    struct Cls {
        const char* name;
        const char* ancestor;
        bool create; // Create reachable
    } classes[] = {
        {"TDBEdit", "TWinControl", false},
        {"TDBText", "TGraphicControl", false},
        {"TDBCheckBox", "TWinControl", false},
        {"TDBComboBox", "TCustomComboBox", false},
        {"TDBListBox", "TCustomListBox", false},
        {"TDBRadioGroup", "TWinControl", false},
        {"TDBMemo", "TWinControl", false},
        {"TDBImage", "TCustomControl", false},
        {"TDBNavigator", "TWinControl", false},
        {"TDBLookupControl", "TCustomControl", false},
        {"TDBLookupListBox", "TDBLookupControl", false},
        {"TDBLookupComboBox", "TDBLookupControl", false},
        {"TColumnTitle", "TPersistent", true},
        {"TColumn", "TPersistent", true},
        {"TDBGridColumns", "TCollection", true},
        {"TDBGrid", "TWinControl", false},
    };
    for (const Cls& c : classes) {
        mb::TfsClassVariable* cls = g->FindClass(QString::fromLatin1(c.name));
        ASSERT_NE(cls, nullptr) << c.name;
        EXPECT_EQ(cls->Ancestor(), QString::fromLatin1(c.ancestor)) << c.name;
        // Create is checked only where the ancestor is not registered, since a registered ancestor
        // could supply Create itself.
        if (g->FindClass(QString::fromLatin1(c.ancestor)) == nullptr) {
            EXPECT_EQ(cls->Find(QStringLiteral("Create")) != nullptr, c.create) << c.name;
        }
    }
    // The button and grid-option constants are single bits, for example nbLast 8 and dgTabs 128,
    // while cbsAuto and cbsNone are plain ordinals.
    struct Value {
        const char* name;
        int value;
    } values[] = {
        {"nbFirst", 1},  {"nbLast", 8},        {"nbInsert", 16},        {"nbRefresh", 512},
        {"cbsAuto", 0},  {"cbsNone", 2},       {"dgEditing", 1},        {"dgTitles", 4},
        {"dgTabs", 128}, {"dgRowSelect", 256}, {"dgMultiSelect", 4096},
    };
    for (const Value& v : values) {
        mb::TfsCustomVariable* item = g->Find(QString::fromLatin1(v.name));
        ASSERT_NE(item, nullptr) << v.name;
        EXPECT_EQ(item->GetValue().toInt32(), v.value) << v.name;
    }
}

TEST_F(DataControls, PublishedPropertiesAreTheCuratedOnes) {
    mb::TDBEdit edit;
    add("Edit", edit);
    // Name and Tag come from TComponent; nothing of a widget is published.
    EXPECT_EQ(run("Edit.Name := 'edName'; Edit.ReadOnly := True; Edit.DataSource := Src;\n"
                  "Edit.DataField := 'Qty';\n"
                  "Log(Edit.Name + ' ' + Edit.DataField + ' ' + Edit.DataSource.ClassName);\n"
                  "O := DS; try Edit.DataSource := O; except Log(ExceptionMessage); end;",
                  "var O: Variant;"),
              QString());
    // Assigning a Variant that holds the data set rather than a source to DataSource is refused
    // with "Invalid class typecast".
    EXPECT_EQ(log(), (QStringList{"edName Qty TDataSource", "Invalid class typecast"}));
    // ReadOnly reaches the line edit, and DataField 'Qty' shows apple's 3.
    EXPECT_TRUE(edit.edit().isReadOnly());
    EXPECT_EQ(edit.edit().text(), "3");
    mb::TfsClassVariable* cls = mb::ScriptGlobalUnit()->FindClass(QStringLiteral("TDBEdit"));
    ASSERT_NE(cls, nullptr);
    // None of these widget-side members is published on TDBEdit.
    for (const char* hidden : {"Text", "Enabled", "Visible", "Left", "Width", "OnClick", "Checked"})
        EXPECT_EQ(cls->Find(QString::fromLatin1(hidden)), nullptr) << hidden;
}

TEST_F(DataControls, ComboAndListBoxesAreComponentsToTheFormsModule) {
    // They are made, owned, named and freed as components; the members of
    // the forms module's combo and list boxes (and of the controls above
    // them) are refused, their published properties read nothing.
    EXPECT_EQ(
        run("O := TComponent.Create(nil);\n"
            "C := TDBComboBox.Create(O); L := TDBListBox.Create(nil);\n"
            "Log(C.ClassName + ' ' + L.ClassName + ' ' + C.Owner.ClassName + ' ' + TF(L.Owner = nil));\n"
            "try C.Clear; except Log('Clear ' + ExceptionMessage); end;\n"
            "try C.DropDown; except Log('DropDown ' + ExceptionMessage); end;\n"
            "try C.SetFocus; except Log('SetFocus ' + ExceptionMessage); end;\n"
            "try C.BringToFront; except Log('BringToFront ' + ExceptionMessage); end;\n"
            "try L.SelectAll; except Log('SelectAll ' + ExceptionMessage); end;\n"
            "try L.AddObject(nil); except Log('AddObject ' + ExceptionMessage); end;\n"
            "try L.Assign(C); except Log('Assign ' + ExceptionClassName); end;\n"
            "C.Items.Add('pome'); C.DataSource := Src; C.DataField := 'Kind'; Log(C.Text);\n"
            "L.Free; O.Free;",
            "var O: TComponent; C: TDBComboBox; L: TDBListBox;\n"
            "function TF(B: Boolean): string; begin if B then Result := 'T' else Result := 'F'; end;"),
        QString());
    EXPECT_EQ(log(), (QStringList{"TDBComboBox TDBListBox TComponent T", "Clear Invalid class typecast",
                                  "DropDown Invalid class typecast", "SetFocus Invalid class typecast",
                                  "BringToFront Invalid class typecast", "SelectAll Invalid class typecast",
                                  "AddObject Invalid class typecast", "Assign EConvertError", "pome"}));
}

} // namespace
