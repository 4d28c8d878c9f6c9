#pragma once

#include "engine/gui/framework/TControl.h"

namespace mb {

// A panel: a framed area that holds other controls. Qt has no control of
// the kind, so it is a plain frame of ours.
class TPanel : public TStyledControl {
public:
    TPanel();
};

class TCalloutPanel : public TPanel {};

// Bars dock where bars go when first made: a status bar at the bottom, a
// tool bar at the top.
class TStatusBar : public TStyledControl {
public:
    TStatusBar();
};

class TToolBar : public TStyledControl {
public:
    TToolBar();
};

} // namespace mb
