#pragma once

#include "engine/modules/core/TFmxObject.h"

#include <QPointer>
#include <QString>

#include <map>
#include <memory>
#include <vector>

class QMenuBar;
class QObject;
class QWidget;

namespace mb {

class TfsEventSlot;
struct TfsEventArgs;

// A framework object that owns one Qt object (a widget, an action, or an
// item of its parent's view): the two live and die together. The object
// frees its children and components before its Qt object, so Qt never
// deletes a widget that an object still holds; a Qt object that goes away
// all the same (it never should) leaves the object without one, and its
// members then do nothing.
//
// Widgets follow the tree: a child's widget sits in its parent's container
// widget, stacked in the children's order, and leaves it with the parent.
//
// Events: each event name has one slot, made on first use; the toolkit's
// signals and events are connected once, and fire() hands them to whatever
// bridge the slot holds.
class FmxQtObject : public TFmxObject {
public:
    // Takes ownership of the Qt object.
    explicit FmxQtObject(QObject* native);
    ~FmxQtObject() override;

    QObject* nativeObject() const { return native_; }
    // The object's widget, when its Qt object is one.
    virtual QWidget* widget() const;
    // Where the widgets of child objects go; the object's own widget.
    virtual QWidget* childContainer() const { return widget(); }
    // Shows a main menu's bar in this object's window (the top of its
    // widget, or the menu-bar place of its layout); nullptr takes it away.
    virtual void attachMenuBar(QMenuBar* bar);

    TfsEventSlot& eventSlot(const QString& name);
    // Runs the handler of the event, when one is assigned.
    bool fire(const QString& name, TfsEventArgs& args);
    bool hasHandler(const QString& name) const;
    void DisconnectEvents() override;
    // A freed object's widget hides until the object is destroyed.
    void FreedWhileBusy() override;

    // The object that owns a Qt object, or nullptr.
    static FmxQtObject* forNative(const QObject* native);
    // Every object alive.
    static std::vector<FmxQtObject*> all();

protected:
    void ParentChanged() override;
    void ChildrenChanged() override;
    void ChildAppended(TFmxObject& child) override;
    void ChildRemoved(TFmxObject& child) override;
    // Goes through ChildrenChanged, which a class that shows its children
    // its own way extends; movedChild() tells it what changed meanwhile.
    void ChildMoved(TFmxObject& child) override;
    // Two moves, one after the other.
    void ChildrenExchanged(TFmxObject& a, TFmxObject& b) override;
    // The child whose move ChildrenChanged follows, or nullptr for any other
    // change.
    const TFmxObject* movedChild() const { return moved_; }
    // Called before and after a handler is assigned to (or taken from) an
    // event.
    virtual void eventAssigning(const QString& name) { (void)name; }
    virtual void eventAssigned(const QString& name) { (void)name; }
    // Whether the widget of a child shows; the child's own wish by default.
    virtual bool childVisible(const FmxQtObject& child) const;
    // Puts a child's widget in place: by default into childContainer(),
    // shown as childVisible() says. A control whose children live in a view
    // of its own (tab pages, tree rows) places them its way.
    virtual void placeChild(FmxQtObject& child);
    // Puts a child's widget into the container (nullptr: none) and shows or
    // hides it there.
    static void putChildWidget(FmxQtObject& child, QWidget* container, bool visible);
    // The object's widget has come into its parent's container and shows
    // next: what it must have before it shows (its place) is given here.
    virtual void widgetArrived() {}
    // For an object that shows its children in a view of its own (a menu,
    // a list, tabs) and builds that view again from ChildrenChanged: a child
    // that comes or goes runs it too.
    void syncChildrenWhole() { wholeSync_ = true; }

public:
    // Whether every change of the children builds the view of them again.
    bool syncsChildrenWhole() const { return wholeSync_; }
    // Whether the object's widget shows when it sits in a parent.
    bool visibleWish() const { return visible_; }
    void setVisibleWish(bool visible);

private:
    friend void publishFmxEvent(class HostClass& cls, const char* name);

protected:
    // Places the object's widget after a change of parent or visibility.
    void placeWidget();

private:
    QPointer<QObject> native_;
    std::map<QString, std::unique_ptr<TfsEventSlot>> events_;
    bool visible_ = true;
    bool wholeSync_ = false;
    TFmxObject* moved_ = nullptr;
    QPointer<QMenuBar> attachedBar_;
};

// Publishes an event of the framework on a class: assigning a procedure puts
// its bridge in the object's slot of that name.
void publishFmxEvent(HostClass& cls, const char* name);

} // namespace mb
