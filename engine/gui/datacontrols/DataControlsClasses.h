#pragma once

// The descriptions of the data controls that scripts see, with their
// published properties.

#include "engine/objects/HostClass.h"

namespace mb {

const HostClass& dbEditClass();         // TDBEdit: DataSource, DataField, ReadOnly
const HostClass& dbTextClass();         // TDBText: DataSource, DataField
const HostClass& dbCheckBoxClass();     // TDBCheckBox: ... ValueChecked, ValueUnchecked
const HostClass& dbComboBoxClass();     // TDBComboBox: ... Items
const HostClass& dbListBoxClass();      // TDBListBox: ... Items
const HostClass& dbRadioGroupClass();   // TDBRadioGroup: ... Items, Values
const HostClass& dbMemoClass();         // TDBMemo
const HostClass& dbImageClass();        // TDBImage
const HostClass& dbNavigatorClass();    // TDBNavigator: DataSource, VisibleButtons
const HostClass& lookupControlClass();  // TDBLookupControl: ... ListSource, ListField, KeyField
const HostClass& lookupListBoxClass();  // TDBLookupListBox
const HostClass& lookupComboBoxClass(); // TDBLookupComboBox
const HostClass& columnTitleClass();    // TColumnTitle: Caption
const HostClass& columnClass();         // TColumn: FieldName, Title, Width, Visible, ReadOnly, ButtonStyle
const HostClass& dbGridColumnsClass();  // TDBGridColumns
const HostClass& dbGridClass();         // TDBGrid: DataSource, Columns, Options

} // namespace mb
