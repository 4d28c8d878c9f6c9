#pragma once

#include "engine/gui/framework/TControl.h"

class QMenuBar;

namespace mb {

// A menu bar placed as a control: a QMenuBar widget with the child items.
class TMenuBar : public TStyledControl {
public:
    TMenuBar();
    QMenuBar& bar() const;

protected:
    void ChildrenChanged() override;
    void ChildAppended(TFmxObject& child) override;
    void ChildRemoved(TFmxObject& child) override;
};

} // namespace mb
