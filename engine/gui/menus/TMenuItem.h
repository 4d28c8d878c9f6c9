#pragma once

#include "engine/gui/framework/FmxQtObject.h"

#include <memory>

class QAction;
class QMenu;

namespace mb {

// A menu item: a QAction in its parent's menu, which gets a QMenu of its
// own once it has child items. The text "-" makes it a separator. Clicking
// it runs OnClick; an AutoCheck item checks (a RadioItem: checks and
// unchecks the radio items of its GroupIndex among its siblings) or
// unchecks itself first. ShortCut is a virtual key + $2000 Shift, $4000 Ctrl,
// $8000 Alt.
class TMenuItem : public FmxQtObject {
public:
    TMenuItem();
    ~TMenuItem() override;

    QAction& action() const { return *action_; }
    // The sub-menu, while the item has child items.
    QMenu* subMenu() const { return menu_.get(); }
    bool HavePopup() const { return menu_ != nullptr; }
    // Opens the sub-menu modally at the mouse, when there is one.
    void Popup();

    QString Text() const;
    void SetText(const QString& text);
    bool IsChecked() const { return checked_; }
    void SetIsChecked(bool checked);
    bool AutoCheck = false;
    bool RadioItem() const { return radio_; }
    void SetRadioItem(bool radio);
    int GroupIndex = 0;
    int ShortCut() const { return shortCut_; }
    void SetShortCut(int shortCut);
    bool Enabled() const;
    void SetEnabled(bool enabled);
    bool Visible() const;
    void SetVisible(bool visible);

protected:
    void ChildrenChanged() override;
    void ChildAppended(TFmxObject& child) override;
    void ChildRemoved(TFmxObject& child) override;

private:
    void triggered();
    // The sub-menu, made for the first child item.
    QMenu& ensureSubMenu();
    void updateCheckable();

    QAction* action_;
    std::unique_ptr<QMenu> menu_;
    QString text_;
    bool checked_ = false;
    bool radio_ = false;
    int shortCut_ = 0;
};

// The actions of the menu items among the children of an object, in order.
std::vector<QAction*> childActions(const TFmxObject& parent);
// A menu (or bar) follows one child of its object: a menu item that came
// last adds its action at the end, one that went takes it away (an item on
// its way out has taken it already). False for a child that is no menu item.
bool followMenuChild(QWidget& menu, TFmxObject& child, bool came);

} // namespace mb
