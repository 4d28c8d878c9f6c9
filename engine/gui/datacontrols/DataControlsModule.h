#pragma once

// The data-controls class module: edits, texts, check, combo and list
// boxes, radio groups, memos, pictures, navigators, lookup lists and the
// grid with its columns, each bound to a data source. It is the last class
// module in the list.

#include "engine/modules/TfsRTTIModule.h"

namespace mb::dbctrls_rtti {

// Registers TButtonSet, TColumnButtonStyle and TDBGridOptions, then the
// classes. Their ancestors TWinControl, TGraphicControl and TCustomControl
// are no registered classes, so most of them have no Create; TDBComboBox
// and TDBListBox reach TComponent's through the forms module's combo and
// list box, whose own members refuse them.
class TFunctions : public TfsRTTIModule {
public:
    explicit TFunctions(TfsScript* AScript);
};

} // namespace mb::dbctrls_rtti
