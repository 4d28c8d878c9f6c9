#pragma once

// The extended controls as scripts see them, with their published
// properties.

#include "engine/objects/HostClass.h"

namespace mb {

const HostClass& paintBoxClass();     // TPaintBox
const HostClass& imageClass();        // TImage: Bitmap
const HostClass& timerClass();        // TTimer: Enabled, Interval
const HostClass& tabItemClass();      // TTabItem
const HostClass& tabControlClass();   // TTabControl: TabIndex, TabPosition
const HostClass& treeViewItemClass(); // TTreeViewItem: IsExpanded, IsChecked
const HostClass& treeViewClass();     // TTreeView: ShowCheckboxes, AllowDrag
const HostClass& calendarClass();     // TCalendar: Date
const HostClass& calendarBoxClass();  // TCalendarBox: Date
const HostClass& calendarEditClass(); // TCalendarEdit: Date
const HostClass& imageViewerClass();  // TImageViewer: Bitmap
const HostClass& plotGridClass();     // TPlotGrid: Frequency, Marks
const HostClass& dropTargetClass();   // TDropTarget
const HostClass& cornerButtonClass(); // TCornerButton

} // namespace mb
