#pragma once

#include "engine/modules/core/TComponent.h"

#include <QString>

#include <memory>
#include <cstdint>
#include <vector>

namespace mb {

class TList;
class TStream;
class FmxAnimations;

// Base of the visual framework's objects: a component with a parent and
// ordered children. The order is the stacking order (the last child is in
// front). A parent frees its children, an owner its components; freeing an
// object frees its children first, then its components, so that nothing of
// the tree outlives the object it hangs on.
//
// The framework (engine/gui) derives the classes that own a Qt object and
// follows the tree through ParentChanged and ChildrenChanged.
//
// Freeing: the object and everything on it (children, components) go out of
// the scripts' reach first (handles stale, events disconnected), so nothing
// that its teardown lets run can reach it. It is destroyed at once unless a
// framework event is under way, or something of it is busy in a call: an
// event runs inside the toolkit, which may still be working on the object,
// on a view it shows in, on a window it is activating, or on an object the
// call uses. It then leaves its parent and owner, hides, and is destroyed
// once no event is under way and nothing of it is busy: at the end of the
// script's call that let the event run, or from the event loop.
class TFmxObject : public TComponent {
public:
    TFmxObject();
    ~TFmxObject() override;

    QString BindingName;
    QString StyleName;

    TFmxObject* Parent() const { return parent_; }
    // Re-parents the object (nullptr: none), as the last child.
    void SetParent(TFmxObject* parent);
    // The position among the parent's children; -1 without a parent.
    int Index() const;
    void SetIndex(int index);
    int ChildrenCount() const { return static_cast<int>(children_.size()); }
    TFmxObject* Child(int index) const;
    const std::vector<TFmxObject*>& Children() const { return children_; }
    // Changes whenever the children or their order change, so that what is
    // worked out from them can be kept until then.
    std::uint64_t childrenVersion() const { return childrenVersion_; }
    // Changes whenever any object's children or their order change.
    static std::uint64_t treesVersion();

    void AddObject(TFmxObject* child);
    void InsertObject(int index, TFmxObject* child);
    // Takes the child out (it is not freed); an object that is no child is ignored.
    void RemoveObject(TFmxObject* child);
    void RemoveObject(int index);
    void Exchange(TFmxObject* a, TFmxObject* b);
    // Frees every child.
    void DeleteChildren();
    void BringToFront();
    void SendToBack();
    // Appends the children (and their children, depth first) to the list;
    // AddControlsToList only those that are controls.
    void AddObjectsToList(TList& list) const;
    void AddControlsToList(TList& list) const;
    // The controls among the children by tab order, with theirs when asked.
    void GetTabOrderList(TList& list, bool children) const;

    // A new object of this class owned by owner, with this object's
    // published properties and children (cloned alike), without handlers.
    TFmxObject* Clone(TComponent* owner) const;
    // The tree as text ("object Name: TClass", "Prop = value", "end"); Load
    // replaces the children and sets the properties read.
    void SaveToStream(TStream& stream) const;
    void LoadFromStream(TStream& stream);

    // Linear animations of a published Float or colour property (a dotted
    // path reaches into published objects) over duration seconds.
    void AnimateFloat(const QString& property, double to, double duration, double delay = 0);
    void AnimateColor(const QString& property, quint32 to, double duration);
    // Runs the animation to its end before returning.
    void AnimateFloatWait(const QString& property, double to, double duration);
    // Stops the animations of the property where they stand.
    void StopPropertyAnimation(const QString& property);

    // Controls are the objects that AddControlsToList lists.
    virtual bool IsControl() const { return false; }
    virtual int TabOrder() const { return 0; }

    bool canBeFreedByScript() const override;
    void destroyByScript() override;
    // Events of the object (the framework's event bridges): emptied when it
    // is freed or its run ends.
    virtual void DisconnectEvents() {}
    // Freed while it may not be destroyed yet (called on it and on all it
    // holds, once it has left its parent and owner): gone for the script at
    // once, destroyed later. What the user sees of it goes now (a widget or
    // window hides, a modal loop showing it ends).
    virtual void FreedWhileBusy() {}

    // Marks an event handler under way (called from the toolkit, the object
    // its sender) or a call of the object (from the script, or an operation
    // that uses it). Objects freed meanwhile wait; they are destroyed at the
    // end of the outermost call when no event is under way, or, after an
    // event, when control is back in the event loop. The object may be
    // nullptr: the event or call still counts.
    class Busy {
    public:
        enum Kind { Call, Event };
        explicit Busy(TFmxObject* object, Kind kind = Call);
        ~Busy();
        Busy(const Busy&) = delete;
        Busy& operator=(const Busy&) = delete;

    private:
        TFmxObject* object_;
        Kind kind_;
    };
    // Whether this object, a child or a component of it is busy.
    bool SubtreeBusy() const;
    // Whether a framework event handler is running (anywhere).
    static bool EventUnderWay();
    // Destroys the freed objects that may go now.
    static void DestroyFreedObjects();
    // The end of a run: every animation stops; then the objects the script
    // made and did not free are freed (those that hang on nothing else the
    // script made, and with them the rest).
    static void StopAllAnimations();
    static void FreeScriptObjects();
    // Whether the script freed the object, or what it hangs on: it is out of
    // the scripts' reach and waits to be destroyed, or is being destroyed.
    bool IsFreed() const { return released_; }

protected:
    // The framework's side of the tree: called on the object after its
    // parent changed, and on a parent after its children or their order did.
    virtual void ParentChanged() {}
    virtual void ChildrenChanged() {}
    // The two changes of the children that leave the others' order alone
    // (a child came in last, a child went), which a parent of many children
    // can follow without going through all of them; by default they are
    // any change. A child being destroyed may have lost its own class by
    // the time its parent hears of it.
    virtual void ChildAppended(TFmxObject& child) {
        (void)child;
        ChildrenChanged();
    }
    virtual void ChildRemoved(TFmxObject& child) {
        (void)child;
        ChildrenChanged();
    }
    // A child took another place among the others (Index, BringToFront,
    // SendToBack; InsertObject of one before the last place).
    virtual void ChildMoved(TFmxObject& child) {
        (void)child;
        ChildrenChanged();
    }
    // Two children swapped their places (Exchange).
    virtual void ChildrenExchanged(TFmxObject& a, TFmxObject& b) {
        (void)a;
        (void)b;
        ChildrenChanged();
    }
    // A child is about to leave for another parent or none (not when it is
    // destroyed): it is still among the children.
    virtual void ChildLeaving(TFmxObject& child) { (void)child; }
    // A child is about to come from another parent or none: it is not yet
    // among the children.
    virtual void ChildComing(TFmxObject& child) { (void)child; }
    // Frees the children; a descendant that owns a Qt object calls it before
    // it destroys that object.
    void DestroyChildren();
    // Leaves the parent (telling it) without the widget moving: for an
    // object on its way out, while the parent can still see what it is.
    void leaveParent();

private:
    void insertChild(int index, TFmxObject* child);
    void takeChild(TFmxObject* child);
    void checkChild(const TFmxObject* child) const;
    // Takes the object, its children and components out of the scripts'
    // reach (handles, events, animations); appends them to gone.
    void letGoOfScripts(std::vector<TFmxObject*>& gone);
    bool mayBeDestroyed() const;

    TFmxObject* parent_ = nullptr;
    std::vector<TFmxObject*> children_; // owned
    std::uint64_t childrenVersion_ = 0;
    void childrenChanging();
    int busy_ = 0;
    bool released_ = false;   // out of the scripts' reach (freed, or what it hangs on)
    bool freed_ = false;      // freed by the script, waiting in the list of freed objects
    bool destroying_ = false; // in its destructor: children leave without telling it
    std::unique_ptr<FmxAnimations> animations_;
};

} // namespace mb
