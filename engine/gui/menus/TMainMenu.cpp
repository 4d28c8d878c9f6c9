/*
 * Keeps a hidden QMenuBar for a form's main menu and attaches it to whichever FmxQtObject becomes
 * its parent. The bar's actions are rebuilt from the TMenuItem children, or follow one child at a
 * time.
 */
#include "engine/gui/menus/TMainMenu.h"

#include "engine/gui/menus/TMenuItem.h"

#include <QMenuBar>

namespace mb {

TMainMenu::TMainMenu() : FmxQtObject(new QMenuBar), bar_(static_cast<QMenuBar*>(nativeObject())) {
    bar_->hide();
}

TMainMenu::~TMainMenu() {
    DestroyChildren();
    // The bar is detached only if the parent is still the object it was attached to.
    if (shownIn_ != nullptr && shownIn_ == Parent())
        shownIn_->attachMenuBar(nullptr);
}

void TMainMenu::ParentChanged() {
    // The bar is detached from the old parent before it is attached to the new one; a parent that
    // is not an FmxQtObject leaves shownIn_ null.
    if (shownIn_ != nullptr)
        shownIn_->attachMenuBar(nullptr);
    shownIn_ = dynamic_cast<FmxQtObject*>(Parent());
    if (shownIn_ != nullptr)
        shownIn_->attachMenuBar(bar_);
}

void TMainMenu::ChildrenChanged() {
    bar_->clear();
    for (QAction* a : childActions(*this))
        bar_->addAction(a);
}

void TMainMenu::ChildAppended(TFmxObject& child) {
    followMenuChild(*bar_, child, true);
}

void TMainMenu::ChildRemoved(TFmxObject& child) {
    followMenuChild(*bar_, child, false);
}

} // namespace mb
