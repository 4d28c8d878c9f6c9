#pragma once

#include "engine/modules/ClassMember.h"

#include <span>

namespace mb {

// The members of the forms module's classes, one table per class that has
// members (in the source file of its family).
std::span<const ClassMember> controlMembers();          // TControl
std::span<const ClassMember> styledControlMembers();    // TStyledControl
std::span<const ClassMember> onChangeMembers();         // check boxes, radio buttons, scroll bars ...
std::span<const ClassMember> customTrackMembers();      // TCustomTrack
std::span<const ClassMember> switchMembers();           // TSwitch
std::span<const ClassMember> expanderMembers();         // TExpander
std::span<const ClassMember> customEditMembers();       // TCustomEdit
std::span<const ClassMember> memoMembers();             // TMemo
std::span<const ClassMember> listBoxItemMembers();      // TListBoxItem
std::span<const ClassMember> customListBoxMembers();    // TCustomListBox
std::span<const ClassMember> customComboBoxMembers();   // TCustomComboBox
std::span<const ClassMember> commonCustomFormMembers(); // TCommonCustomForm
std::span<const ClassMember> customFormMembers();       // TCustomForm
std::span<const ClassMember> applicationMembers();      // TApplication

} // namespace mb
