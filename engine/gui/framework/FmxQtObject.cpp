/*
 * Ties each framework object to one Qt object through a process-wide map from Qt object to owner,
 * which forNative and all read and the destructor clears before deleting the Qt object. Widgets
 * follow the object tree: placeWidget hands a child to its parent's placeChild, or, with no
 * parent, hides and parks the widget. The ChildMoved, ChildAppended, ChildRemoved and
 * ChildrenExchanged hooks keep the container's widgets stacked in the children's order, or rebuild
 * through ChildrenChanged when wholeSync_ is set. Events live in slots keyed by upper-cased name;
 * publishFmxEvent fills them and fire runs them.
 */
#include "engine/gui/framework/FmxQtObject.h"

#include "engine/events/EventDispatch.h"
#include "engine/events/TfsEventArgs.h"
#include "engine/events/TfsEventSlot.h"
#include "engine/gui/framework/WidgetParking.h"
#include "engine/gui/framework/WidgetShowing.h"
#include "engine/gui/framework/WaitingWidgetEvents.h"
#include "engine/gui/framework/WidgetStacking.h"
#include "engine/objects/HostClass.h"

#include <QHash>
#include <QLayout>
#include <QMenuBar>
#include <QScopedValueRollback>
#include <QWidget>

#include <algorithm>

namespace mb {

namespace {

// Function-local static: built on first use and shared by every object.
QHash<const QObject*, FmxQtObject*>& owners() {
    static QHash<const QObject*, FmxQtObject*> h;
    return h;
}

} // namespace

FmxQtObject::FmxQtObject(QObject* native) : native_(native) {
    // A null Qt object is never entered, so forNative(nullptr) gives nullptr.
    if (native != nullptr)
        owners().insert(native, this);
}

FmxQtObject::~FmxQtObject() {
    // The tree first: the children's widgets sit in this object's widget.
    DestroyChildren();
    DestroyComponents();
    events_.clear();
    // Detaching while the widget still exists takes the bar out of the layout and unparents it, so
    // it is not deleted along with the widget.
    attachMenuBar(nullptr);
    if (native_ != nullptr) {
        // native_ is a QPointer: it reads null once Qt has deleted the object, and then this block
        // is skipped.
        owners().remove(native_.data());
        if (QWidget* w = widget())
            WaitingWidgetEvents::goes(*w);
        delete native_.data();
    }
}

QWidget* FmxQtObject::widget() const {
    return qobject_cast<QWidget*>(native_.data());
}

FmxQtObject* FmxQtObject::forNative(const QObject* native) {
    return owners().value(native, nullptr);
}

// The order follows the hash, not the order of creation.
std::vector<FmxQtObject*> FmxQtObject::all() {
    std::vector<FmxQtObject*> out;
    out.reserve(static_cast<std::size_t>(owners().size()));
    for (FmxQtObject* o : std::as_const(owners()))
        out.push_back(o);
    return out;
}

TfsEventSlot& FmxQtObject::eventSlot(const QString& name) {
    // Names are upper-cased, so "OnClick" and "ONCLICK" share one slot; operator[] inserts an
    // empty pointer on first lookup, which the next line fills.
    auto& slot = events_[name.toUpper()];
    if (!slot)
        slot = std::make_unique<TfsEventSlot>();
    return *slot;
}

bool FmxQtObject::hasHandler(const QString& name) const {
    auto it = events_.find(name.toUpper());
    // A slot exists as soon as eventSlot has been called, even with nothing assigned, so the
    // bridge is checked as well.
    return it != events_.end() && it->second->Bridge() != nullptr;
}

bool FmxQtObject::fire(const QString& name, TfsEventArgs& args) {
    auto it = events_.find(name.toUpper());
    if (it == events_.end() || it->second->Bridge() == nullptr)
        return false;
    args.Sender = this;
    handlerRuns();
    return fireEvent(*it->second, args);
}

void FmxQtObject::DisconnectEvents() {
    // Slots stay in the map and are only emptied, so references returned by eventSlot remain
    // valid.
    for (auto& [name, slot] : events_)
        slot->Set(nullptr);
}

void FmxQtObject::FreedWhileBusy() {
    if (QWidget* w = widget(); w != nullptr && !w->isHidden())
        w->hide();
}

void FmxQtObject::setVisibleWish(bool visible) {
    visible_ = visible;
    placeWidget();
}

bool FmxQtObject::childVisible(const FmxQtObject& child) const {
    return child.visibleWish();
}

void FmxQtObject::placeWidget() {
    auto* parent = dynamic_cast<FmxQtObject*>(Parent());
    if (parent != nullptr) {
        parent->placeChild(*this);
        return;
    }
    QWidget* w = widget();
    if (w == nullptr)
        return;
    // Without a parent a control would pop up as a window of its own: it
    // waits hidden in the window it was in.
    w->hide();
    // A widget that never had a parent, or is already parked, is left where it is.
    if (w->parentWidget() != nullptr && !isParked(*w))
        parkWidget(*w);
}

void FmxQtObject::placeChild(FmxQtObject& child) {
    QWidget* container = childContainer();
    // With no container the widget is put nowhere and hidden.
    putChildWidget(child, container, container != nullptr && childVisible(child));
}

void FmxQtObject::putChildWidget(FmxQtObject& child, QWidget* container, bool visible) {
    QWidget* w = child.widget();
    if (w == nullptr)
        return;
    // widgetArrived runs only on a real change of container, and before the widget is shown.
    if (w->parentWidget() != container) {
        w->setParent(container);
        child.widgetArrived();
    }
    setWidgetVisible(*w, visible);
}

void FmxQtObject::ParentChanged() {
    placeWidget();
}

void FmxQtObject::ChildrenChanged() {
    // The last child is in front.
    QWidget* container = childContainer();
    if (container == nullptr)
        return;
    auto widgetOf = [container](TFmxObject* c) -> QWidget* {
        auto* child = dynamic_cast<FmxQtObject*>(c);
        QWidget* w = child != nullptr ? child->widget() : nullptr;
        return w != nullptr && w->parentWidget() == container ? w : nullptr;
    };
    const std::vector<TFmxObject*>& children = Children();
    // Example: children [A, B, C] with B moved to the end gives [A, C, B]; the search from B finds
    // no later sibling, so B is raised. Moved to the front, [B, A, C], B is stacked under A.
    if (moved_ != nullptr && !wholeSync_) {
        // The others keep their order: the moved one goes just behind the
        // next of them, or in front of all.
        QWidget* w = widgetOf(moved_);
        if (w == nullptr)
            return;
        for (auto it = std::find(children.begin(), children.end(), moved_); it != children.end(); ++it) {
            // Children whose widget is not in this container are skipped.
            if (QWidget* next = *it != moved_ ? widgetOf(*it) : nullptr) {
                w->stackUnder(next);
                return;
            }
        }
        w->raise();
        return;
    }
    std::vector<QWidget*> widgets;
    widgets.reserve(children.size());
    for (TFmxObject* c : children)
        if (QWidget* w = widgetOf(c))
            widgets.push_back(w);
    stackInOrder(*container, widgets);
}

void FmxQtObject::ChildMoved(TFmxObject& child) {
    // moved_ is restored on return, so movedChild() is non-null only during this ChildrenChanged
    // call.
    const QScopedValueRollback only(moved_, &child);
    ChildrenChanged();
}

void FmxQtObject::ChildrenExchanged(TFmxObject& a, TFmxObject& b) {
    if (wholeSync_) {
        ChildrenChanged();
        return;
    }
    // Two single moves, a first: each restacks one widget against its next sibling.
    ChildMoved(a);
    ChildMoved(b);
}

void FmxQtObject::ChildAppended(TFmxObject& child) {
    if (wholeSync_) {
        ChildrenChanged();
        return;
    }
    // The newest child goes in front of the others; a widget that has just
    // come into the container is there already.
    auto* c = dynamic_cast<FmxQtObject*>(&child);
    QWidget* w = c != nullptr ? c->widget() : nullptr;
    QWidget* container = childContainer();
    if (w == nullptr || container == nullptr || w->parentWidget() != container)
        return;
    // Scans the container's children from the top down: when w is the topmost widget, with only
    // non-widget objects above it, it is already in front.
    const QObjectList& stack = container->children();
    for (auto it = stack.crbegin(); it != stack.crend(); ++it) {
        if (*it == w)
            return;
        if ((*it)->isWidgetType())
            break;
    }
    w->raise();
}

void FmxQtObject::ChildRemoved(TFmxObject& child) {
    (void)child;
    // The others keep their order.
    if (wholeSync_)
        ChildrenChanged();
}

void FmxQtObject::attachMenuBar(QMenuBar* bar) {
    QWidget* w = widget();
    // A different bar that was attached leaves the layout (if it sits there), is hidden and is
    // unparented; passing the same bar again skips this and shows it again.
    if (attachedBar_ != nullptr && attachedBar_ != bar) {
        if (w != nullptr && w->layout() != nullptr && w->layout()->menuBar() == attachedBar_)
            w->layout()->setMenuBar(nullptr);
        attachedBar_->hide();
        attachedBar_->setParent(nullptr);
    }
    attachedBar_ = bar;
    if (bar == nullptr || w == nullptr)
        return;
    if (w->layout() != nullptr) {
        w->layout()->setMenuBar(bar);
    } else {
        bar->setParent(w);
        // Without a layout, the bar sits at the widget's top, at the widget's current width and
        // its own preferred height.
        bar->setGeometry(0, 0, w->width(), bar->sizeHint().height());
    }
    bar->show();
}

void publishFmxEvent(HostClass& cls, const char* name) {
    const QString event = QString::fromLatin1(name);
    // The lambda captures the name; the two hooks bracket the slot change, objects that are not
    // FmxQtObjects are ignored, and a null bridge empties the slot.
    cls.publishEvent(event, [event](ScriptObject& o, TfsCustomEvent* bridge) {
        if (auto* f = dynamic_cast<FmxQtObject*>(&o)) {
            f->eventAssigning(event);
            f->eventSlot(event).Set(bridge);
            f->eventAssigned(event);
        }
    });
}

} // namespace mb
