/*
 * Keeps a QTabWidget's pages in step with the tab items among the control's children. sync puts
 * each item's widget at the item's index, shows or hides its tab, and drops extra tabs. It runs
 * whenever the children change or an item is placed. quiet_ is raised during that rearranging and
 * during destruction, so currentChanged reports OnChange only for moves made by the user or the
 * script. Children that are not tab items are laid over the tab widget.
 */
#include "engine/gui/extended/TTabControl.h"

#include "engine/events/TfsEventArgs.h"
#include "engine/gui/extended/TTabItem.h"
#include "engine/values/ScriptError.h"

#include <QScopedValueRollback>
#include <QTabWidget>

namespace mb {

TTabControl::TTabControl() : TStyledControl(new QTabWidget) {
    syncChildrenWhole();
    // Every change of the current page arrives here, whatever its cause; quiet_ decides whether
    // the script hears of it.
    QObject::connect(tabs(), &QTabWidget::currentChanged, tabs(), [this](int) {
        if (quiet_)
            return;
        TfsEventArgs a;
        fire(QStringLiteral("OnChange"), a);
    });
}

TTabControl::~TTabControl() {
    // The pages go while the control still knows it is going.
    quiet_ = true;
    DestroyChildren();
}

QTabWidget* TTabControl::tabs() const {
    return qobject_cast<QTabWidget*>(widget());
}

std::vector<TTabItem*> TTabControl::Tabs() const {
    std::vector<TTabItem*> out;
    // Children that are not tab items are skipped, so once sync has run an item's place in this
    // list is its tab index.
    for (TFmxObject* c : Children())
        if (auto* item = dynamic_cast<TTabItem*>(c))
            out.push_back(item);
    return out;
}

TTabItem& TTabControl::Tab(int index) const {
    const std::vector<TTabItem*> items = Tabs();
    if (index < 0 || index >= static_cast<int>(items.size()))
        raiseError(ErrorKind::ListIndex, QString::number(index));
    return *items[static_cast<std::size_t>(index)];
}

TTabItem* TTabControl::ActiveTab() const {
    if (tabs() == nullptr)
        return nullptr;
    // Maps the current page widget back to its object. The result is nullptr when there is no page
    // or the page is not a tab item.
    return dynamic_cast<TTabItem*>(FmxQtObject::forNative(tabs()->currentWidget()));
}

void TTabControl::SetActiveTab(TTabItem* item) {
    if (item == nullptr || item->Parent() != this || tabs() == nullptr)
        return;
    tabs()->setCurrentWidget(item->widget());
}

int TTabControl::TabIndex() const {
    return tabs() != nullptr ? tabs()->currentIndex() : -1;
}

void TTabControl::SetTabIndex(int index) {
    // Indices out of range, -1 included, are ignored.
    if (tabs() != nullptr && index >= 0 && index < tabs()->count())
        tabs()->setCurrentIndex(index);
}

int TTabControl::TabPosition() const {
    switch (tabs() != nullptr ? tabs()->tabPosition() : QTabWidget::North) {
    case QTabWidget::South:
        return tpBottom;
    case QTabWidget::West:
        return tpLeft;
    case QTabWidget::East:
        return tpRight;
    default:
        return tpTop;
    }
}

void TTabControl::SetTabPosition(int position) {
    // The entries follow the order of the TabPosition enum, so the position indexes the array
    // directly: tpLeft, which is 2, gives West.
    static const QTabWidget::TabPosition kPositions[] = {QTabWidget::North, QTabWidget::South,
                                                         QTabWidget::West, QTabWidget::East};
    if (tabs() != nullptr && position >= tpTop && position <= tpRight)
        tabs()->setTabPosition(kPositions[position]);
}

void TTabControl::captionChanged(const TTabItem& item) {
    if (tabs() == nullptr)
        return;
    // The index is -1 while the page is not yet in the tab widget; its caption then arrives with
    // sync's insertTab.
    const int index = tabs()->indexOf(item.widget());
    if (index >= 0)
        tabs()->setTabText(index, item.Text());
}

void TTabControl::placeChild(FmxQtObject& child) {
    if (dynamic_cast<TTabItem*>(&child) == nullptr) {
        // Anything else lies over the tab widget.
        if (tabs() != nullptr)
            putChildWidget(child, tabs(), child.visibleWish());
        return;
    }
    // A page shows when its tab is the active one; an invisible item hides
    // its tab.
    sync();
}

void TTabControl::ChildrenChanged() {
    sync();
    TStyledControl::ChildrenChanged();
}

void TTabControl::sync() {
    QTabWidget* t = tabs();
    if (t == nullptr)
        return;
    // quiet_ is restored on every way out of the function.
    const QScopedValueRollback quiet(quiet_, true);
    const std::vector<TTabItem*> items = Tabs();
    for (int i = 0; i < static_cast<int>(items.size()); ++i) {
        TTabItem& item = *items[static_cast<std::size_t>(i)];
        QWidget* page = item.widget();
        if (page == nullptr)
            continue;
        const int at = t->indexOf(page);
        // Each page is moved into place by removing and reinserting it. With items A, B and tabs
        // B, A, A is taken from index 1 and inserted at 0, and B is then already at 1.
        if (at != i) {
            if (at >= 0)
                t->removeTab(at);
            t->insertTab(i, page, item.Text());
        }
        // setTabVisible hides a tab without removing it, so an invisible item keeps its index.
        t->setTabVisible(i, item.visibleWish());
    }
    // Pages of items that left are gone with their widgets' new parents;
    // anything after the items is not a page of ours.
    while (t->count() > static_cast<int>(items.size()))
        t->removeTab(t->count() - 1);
}

} // namespace mb

