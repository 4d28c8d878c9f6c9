#pragma once

#include "engine/modules/core/FloatRecords.h"
#include "engine/values/Variant.h"

#include <QChar>
#include <QStringList>

namespace mb {

class ScriptObject;

// What a drag carries: the object it started from, a value and file names.
struct TDragObject {
    ScriptObject* Source = nullptr;
    Variant Data;
    QStringList Files;
};

// The arguments of one event as the toolkit raised it. Each bridge hands the
// handler those of its signature and writes its var arguments back here.
//
// Shift holds the first eight members of the shift state as bits (shift,
// alt, ctrl, left, right, middle, double, touch); Button is the mouse
// button's ordinal (left, right, middle); Key is a Windows virtual-key code
// and KeyChar the typed character or #0.
struct TfsEventArgs {
    ScriptObject* Sender = nullptr;
    int Button = 0;
    int Shift = 0;
    float X = 0, Y = 0;
    int Key = 0;   // var
    QChar KeyChar; // var
    int WheelDelta = 0;
    bool Handled = false; // var
    ScriptObject* Canvas = nullptr;
    RectF Rect;
    TDragObject Drag;
    PointF Point;
    bool Accept = false;  // var
    int Action = 0;       // var: the close action's ordinal
    bool CanClose = true; // var
    bool CanFocus = true; // var
    // An item dragged onto another in a tree view.
    ScriptObject* SourceItem = nullptr;
    ScriptObject* DestItem = nullptr;
    bool Allow = true; // var
};

} // namespace mb
