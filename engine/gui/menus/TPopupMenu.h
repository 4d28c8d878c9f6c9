#pragma once

#include "engine/gui/framework/FmxQtObject.h"

class QMenu;

namespace mb {

// A pop-up menu: a QMenu with the child items, shown modally at a screen
// position.
class TPopupMenu : public FmxQtObject {
public:
    TPopupMenu();
    QMenu& menu() const;
    void Popup(float x, float y);
    // Freed while it pops up: the menu closes, and Popup returns.
    void FreedWhileBusy() override;

protected:
    // A pop-up menu is a window of its own, wherever it hangs.
    void ParentChanged() override {}
    void ChildrenChanged() override;
    void ChildAppended(TFmxObject& child) override;
    void ChildRemoved(TFmxObject& child) override;
};

} // namespace mb
