#pragma once

#include "engine/gui/framework/TControl.h"

#include <vector>

class QTabWidget;

namespace mb {

class TTabItem;

// Tabbed pages over a QTabWidget: the tab items among its children are its
// pages, in child order. OnChange reports a change of the active tab made
// by the user or the script; tabs that come when items are added do not.
class TTabControl : public TStyledControl {
public:
    enum TabPosition { tpTop, tpBottom, tpLeft, tpRight };

    TTabControl();
    ~TTabControl() override;

    // The tab items in order.
    std::vector<TTabItem*> Tabs() const;
    int TabCount() const { return static_cast<int>(Tabs().size()); }
    // The tab at the index; out of range raises the list's index error.
    TTabItem& Tab(int index) const;
    TTabItem* ActiveTab() const;
    // Another control's item, or nil, changes nothing.
    void SetActiveTab(TTabItem* item);
    int TabIndex() const;
    void SetTabIndex(int index);
    int TabPosition() const;
    void SetTabPosition(int position);

    // An item's caption changed.
    void captionChanged(const TTabItem& item);

    // The pages are placed by the tab widget, not by their bounds.
    QWidget* childContainer() const override { return nullptr; }

protected:
    void placeChild(FmxQtObject& child) override;
    void ChildrenChanged() override;

private:
    QTabWidget* tabs() const;
    void sync();

    // While set, moves of the active tab are ours, not the user's or the script's.
    bool quiet_ = false;
};

} // namespace mb
