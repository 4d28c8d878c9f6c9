#pragma once

// The classes of forms and controls as scripts see them, with their
// published properties. TControl, TStyledControl and TTextControl are the
// framework's (engine/gui/framework).

#include "engine/objects/HostClass.h"

namespace mb {

const HostClass& panelClass();        // TPanel
const HostClass& calloutPanelClass(); // TCalloutPanel
const HostClass& labelClass();        // TLabel
const HostClass&
customButtonClass(); // TCustomButton: ModalResult, Default, Cancel, StaysPressed, IsPressed, GroupName
const HostClass& buttonClass();           // TButton
const HostClass& speedButtonClass();      // TSpeedButton
const HostClass& checkBoxClass();         // TCheckBox: IsChecked
const HostClass& radioButtonClass();      // TRadioButton: IsChecked, GroupName
const HostClass& groupBoxClass();         // TGroupBox
const HostClass& statusBarClass();        // TStatusBar
const HostClass& toolBarClass();          // TToolBar
const HostClass& sizeGripClass();         // TSizeGrip
const HostClass& splitterClass();         // TSplitter
const HostClass& progressBarClass();      // TProgressBar: Min, Max, Value, Frequency, Orientation
const HostClass& thumbClass();            // TThumb
const HostClass& customTrackClass();      // TCustomTrack: the same five
const HostClass& trackClass();            // TTrack
const HostClass& trackBarClass();         // TTrackBar
const HostClass& bitmapTrackBarClass();   // TBitmapTrackBar
const HostClass& switchClass();           // TSwitch: IsChecked
const HostClass& scrollBarClass();        // TScrollBar: the five
const HostClass& smallScrollBarClass();   // TSmallScrollBar
const HostClass& aniIndicatorClass();     // TAniIndicator
const HostClass& arcDialClass();          // TArcDial
const HostClass& expanderButtonClass();   // TExpanderButton
const HostClass& expanderClass();         // TExpander: IsExpanded
const HostClass& imageControlClass();     // TImageControl: Bitmap
const HostClass& pathLabelClass();        // TPathLabel
const HostClass& customEditClass();       // TCustomEdit: Text, Font, FontColor, TextAlign, WordWrap
const HostClass& editClass();             // TEdit: ReadOnly, Password
const HostClass& scrollBoxClass();        // TScrollBox (no registered class)
const HostClass& memoClass();             // TMemo: the text ones, Lines, ReadOnly
const HostClass& listBoxItemClass();      // TListBoxItem: Text, IsChecked, IsSelected
const HostClass& customListBoxClass();    // TCustomListBox
const HostClass& listBoxClass();          // TListBox: MultiSelect
const HostClass& customComboBoxClass();   // TCustomComboBox
const HostClass& comboBoxClass();         // TComboBox
const HostClass& commonCustomFormClass(); // TCommonCustomForm: Caption, Left, Top, Width ...
const HostClass& customFormClass();       // TCustomForm
const HostClass& formClass();             // TForm
const HostClass& dataModuleClass();       // TDataModule
const HostClass& applicationClass();      // TApplication

} // namespace mb
