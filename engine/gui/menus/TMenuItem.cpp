/*
 * Wraps a QAction as a menu item and keeps its check, radio, shortcut, enabled and visible state
 * on that action. Child items put their actions into a QMenu that the item owns; the menu is made
 * for the first child item and dropped when none remain. childActions and followMenuChild are the
 * helpers the menu classes share: a full rebuild on ChildrenChanged, or one action added or
 * removed per child. A trigger applies AutoCheck first and then fires OnClick.
 */
#include "engine/gui/menus/TMenuItem.h"

#include "engine/events/TfsEventArgs.h"
#include "engine/gui/events/KeyMapping.h"
#include "engine/gui/menus/PopupLoop.h"

#include <QAction>
#include <QCursor>
#include <QMenu>

namespace mb {

std::vector<QAction*> childActions(const TFmxObject& parent) {
    std::vector<QAction*> actions;
    for (TFmxObject* c : parent.Children())
        if (auto* item = dynamic_cast<TMenuItem*>(c))
            actions.push_back(&item->action());
    return actions;
}

bool followMenuChild(QWidget& menu, TFmxObject& child, bool came) {
    auto* item = dynamic_cast<TMenuItem*>(&child);
    // A non-item that is not an FmxQtObject returns true, so callers treat it as handled; only
    // other FmxQtObjects return false.
    if (item == nullptr)
        return dynamic_cast<FmxQtObject*>(&child) == nullptr;
    if (came)
        menu.addAction(&item->action());
    else
        menu.removeAction(&item->action());
    return true;
}

TMenuItem::TMenuItem() : FmxQtObject(new QAction), action_(static_cast<QAction*>(nativeObject())) {
    // With the action as the connection's context, the slot is disconnected when the action is
    // destroyed.
    QObject::connect(action_, &QAction::triggered, action_, [this] { triggered(); });
}

TMenuItem::~TMenuItem() {
    // Children are destroyed while the sub-menu still exists; the sub-menu is freed after them.
    DestroyChildren();
    menu_.reset();
}

QString TMenuItem::Text() const {
    return text_;
}

void TMenuItem::SetText(const QString& text) {
    text_ = text;
    // The text "-" makes the action a separator; any other text turns it back into a normal item.
    action_->setSeparator(text == QLatin1String("-"));
    action_->setText(text);
}

void TMenuItem::updateCheckable() {
    // An item is checkable while it is checked, AutoCheck or a radio item; unchecking a plain item
    // makes it uncheckable again.
    action_->setCheckable(checked_ || AutoCheck || radio_);
    action_->setChecked(checked_);
}

void TMenuItem::SetIsChecked(bool checked) {
    checked_ = checked;
    updateCheckable();
    // No group work is needed on unchecking, for a non-radio item, or for an item without a
    // parent.
    if (!checked || !radio_ || Parent() == nullptr)
        return;
    // Checked radio siblings with the same GroupIndex are cleared through the field, not through
    // SetIsChecked, so the call does not recurse.
    for (TFmxObject* sibling : Parent()->Children()) {
        auto* item = dynamic_cast<TMenuItem*>(sibling);
        if (item != nullptr && item != this && item->radio_ && item->GroupIndex == GroupIndex &&
            item->checked_) {
            item->checked_ = false;
            item->updateCheckable();
        }
    }
}

void TMenuItem::SetRadioItem(bool radio) {
    radio_ = radio;
    updateCheckable();
}

void TMenuItem::SetShortCut(int shortCut) {
    shortCut_ = shortCut;
    // shortCutSequence turns the packed key number into the action's key sequence.
    action_->setShortcut(shortCutSequence(shortCut));
}

bool TMenuItem::Enabled() const {
    return action_->isEnabled();
}

void TMenuItem::SetEnabled(bool enabled) {
    action_->setEnabled(enabled);
}

bool TMenuItem::Visible() const {
    return action_->isVisible();
}

void TMenuItem::SetVisible(bool visible) {
    action_->setVisible(visible);
}

void TMenuItem::triggered() {
    Busy busy(this, Busy::Event);
    // Qt toggles a checkable action by itself; the item decides.
    if (AutoCheck)
        SetIsChecked(radio_ ? true : !checked_);
    else
        updateCheckable();
    TfsEventArgs a;
    fire(QStringLiteral("OnClick"), a);
}

void TMenuItem::ChildrenChanged() {
    const std::vector<QAction*> actions = childActions(*this);
    // With no child items, the action loses its sub-menu and the menu is freed.
    if (actions.empty()) {
        action_->setMenu(static_cast<QMenu*>(nullptr));
        menu_.reset();
        return;
    }
    // The sub-menu is rebuilt from scratch in child order.
    QMenu& menu = ensureSubMenu();
    menu.clear();
    for (QAction* a : actions)
        menu.addAction(a);
}

QMenu& TMenuItem::ensureSubMenu() {
    if (!menu_) {
        menu_ = std::make_unique<QMenu>();
        action_->setMenu(menu_.get());
    }
    return *menu_;
}

void TMenuItem::ChildAppended(TFmxObject& child) {
    // Only a menu item makes the sub-menu; other children are ignored.
    if (dynamic_cast<TMenuItem*>(&child) != nullptr)
        followMenuChild(ensureSubMenu(), child, true);
}

void TMenuItem::ChildRemoved(TFmxObject& child) {
    // Without a sub-menu there is nothing to remove from.
    if (menu_ != nullptr)
        followMenuChild(*menu_, child, false);
    // The last item went: no sub-menu.
    if (menu_ != nullptr && menu_->actions().isEmpty()) {
        action_->setMenu(static_cast<QMenu*>(nullptr));
        menu_.reset();
    }
}

void TMenuItem::Popup() {
    // The modal name is Name.Popup, or TMenuItem.Popup for an unnamed item.
    if (menu_ != nullptr)
        runPopup(*menu_, QCursor::pos(),
                 (Name.isEmpty() ? QStringLiteral("TMenuItem") : Name) + QStringLiteral(".Popup"));
}

} // namespace mb
