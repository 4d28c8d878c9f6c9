// What the data-controls module registers, and what scripts may reach.
#include "DataControlsFixture.h"

#include "engine/classes/TfsClassVariable.h"
#include "engine/gui/datacontrols/TDBEdit.h"
#include "engine/modules/ScriptModules.h"

#include <QLineEdit>

using namespace dctest;

namespace {

TEST(DataControlsModule, RegistersItsTypesAndClasses) {
    guitest::initGuiEngine();
    mb::TfsScript* g = mb::ScriptGlobalUnit();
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
        if (g->FindClass(QString::fromLatin1(c.ancestor)) == nullptr) {
            EXPECT_EQ(cls->Find(QStringLiteral("Create")) != nullptr, c.create) << c.name;
        }
    }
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
    EXPECT_EQ(log(), (QStringList{"edName Qty TDataSource", "Invalid class typecast"}));
    EXPECT_TRUE(edit.edit().isReadOnly());
    EXPECT_EQ(edit.edit().text(), "3");
    mb::TfsClassVariable* cls = mb::ScriptGlobalUnit()->FindClass(QStringLiteral("TDBEdit"));
    ASSERT_NE(cls, nullptr);
    for (const char* hidden : {"Text", "Enabled", "Visible", "Left", "Width", "OnClick", "Checked"})
        EXPECT_EQ(cls->Find(QString::fromLatin1(hidden)), nullptr) << hidden;
}

} // namespace
