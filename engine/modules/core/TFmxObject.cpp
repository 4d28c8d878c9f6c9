#include "engine/modules/core/TFmxObject.h"

#include "engine/modules/core/FmxAnimations.h"
#include "engine/modules/core/TList.h"
#include "engine/objects/ObjectHandles.h"
#include "engine/runtime/RunEnd.h"
#include "engine/values/ScriptError.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMetaObject>

#include <algorithm>
#include <unordered_set>

namespace mb {

namespace {

// Every framework object alive, for the end of a run.
std::unordered_set<TFmxObject*>& liveObjects() {
    static std::unordered_set<TFmxObject*> s;
    return s;
}

// Objects freed while busy, in the order they were freed.
std::vector<TFmxObject*>& freedObjects() {
    static std::vector<TFmxObject*> v;
    return v;
}

bool destroyQueued = false;
// Framework event handlers and calls under way, all together.
int gEvents = 0;
int gCalls = 0;

// Children mostly go from the end (the newest first, or all of them from a
// parent that goes), so the search starts there.
void eraseChild(std::vector<TFmxObject*>& children, const TFmxObject* child) {
    const auto at = std::find(children.rbegin(), children.rend(), child);
    if (at != children.rend())
        children.erase(std::next(at).base());
}

// After an event the toolkit still works on the objects that raised it:
// they are destroyed from the event loop, when it next runs.
void queueDestroy() {
    QCoreApplication* app = QCoreApplication::instance();
    if (destroyQueued || app == nullptr)
        return;
    destroyQueued = true;
    QMetaObject::invokeMethod(
        app,
        [] {
            destroyQueued = false;
            TFmxObject::DestroyFreedObjects();
        },
        Qt::QueuedConnection);
}

void forEachComponent(const TComponent& c, const std::function<void(TComponent&)>& f) {
    for (int i = 0; i < c.ComponentCount(); ++i)
        f(*c.Components(i));
}

} // namespace

TFmxObject::TFmxObject() {
    static const bool registered = [] {
        addRunEndStep(RunEndStep::StopTimers, &TFmxObject::StopAllAnimations);
        addRunEndStep(RunEndStep::FreeObjects, &TFmxObject::FreeScriptObjects);
        return true;
    }();
    (void)registered;
    liveObjects().insert(this);
}

TFmxObject::~TFmxObject() {
    destroying_ = true;
    animations_.reset();
    DestroyChildren();
    if (parent_ != nullptr)
        parent_->takeChild(this);
    liveObjects().erase(this);
    if (freed_)
        std::erase(freedObjects(), this);
}

namespace {

std::uint64_t gTreesVersion = 0;

// Every widget put into a parent waits for a polish request that only the
// event loop delivers, and a Qt object destroyed with events waiting looks
// through all that wait: they are delivered first, or freeing many objects
// one after another (or a tree's children) would cost the square of their
// number.
void deliverPolishRequests() {
    if (QCoreApplication::instance() != nullptr)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::PolishRequest);
}

} // namespace

std::uint64_t TFmxObject::treesVersion() {
    return gTreesVersion;
}

void TFmxObject::childrenChanging() {
    ++childrenVersion_;
    ++gTreesVersion;
}

void TFmxObject::DestroyChildren() {
    childrenChanging();
    std::vector<TFmxObject*> children = std::move(children_);
    children_.clear();
    if (!children.empty())
        deliverPolishRequests();
    for (TFmxObject* c : children) {
        c->parent_ = nullptr;
        delete c;
    }
}

// ---- the tree ----------------------------------------------------------------

TFmxObject* TFmxObject::Child(int index) const {
    if (index < 0 || index >= ChildrenCount())
        raiseError(ErrorKind::ListIndex, QString::number(index));
    return children_[static_cast<std::size_t>(index)];
}

int TFmxObject::Index() const {
    if (parent_ == nullptr)
        return -1;
    const auto& siblings = parent_->children_;
    return static_cast<int>(std::find(siblings.begin(), siblings.end(), this) - siblings.begin());
}

void TFmxObject::checkChild(const TFmxObject* child) const {
    for (const TFmxObject* p = this; p != nullptr; p = p->parent_)
        if (p == child)
            throw ScriptError(QStringLiteral("EInvalidOperation"),
                              QStringLiteral("An object cannot be its own parent or its parent's parent"));
}

void TFmxObject::insertChild(int index, TFmxObject* child) {
    if (child == nullptr)
        return;
    checkChild(child);
    TFmxObject* old = child->parent_;
    if (old != this) {
        if (old != nullptr)
            old->ChildLeaving(*child);
        ChildComing(*child);
    }
    if (old != nullptr) {
        old->childrenChanging();
        eraseChild(old->children_, child);
    }
    childrenChanging();
    index = std::clamp(index, 0, ChildrenCount());
    const bool appended = index == ChildrenCount() && old != this;
    children_.insert(children_.begin() + index, child);
    child->parent_ = this;
    child->ParentChanged();
    if (old != nullptr && old != this)
        old->ChildRemoved(*child);
    // One that comes among the others is placed there as one moved there.
    if (appended)
        ChildAppended(*child);
    else
        ChildMoved(*child);
}

void TFmxObject::takeChild(TFmxObject* child) {
    if (!destroying_)
        ChildLeaving(*child);
    childrenChanging();
    eraseChild(children_, child);
    child->parent_ = nullptr;
    if (!destroying_)
        ChildRemoved(*child);
}

void TFmxObject::leaveParent() {
    if (parent_ != nullptr)
        parent_->takeChild(this);
}

void TFmxObject::SetParent(TFmxObject* parent) {
    if (parent == parent_)
        return;
    if (parent != nullptr) {
        parent->AddObject(this);
        return;
    }
    parent_->takeChild(this);
    ParentChanged();
}

void TFmxObject::SetIndex(int index) {
    if (parent_ == nullptr)
        return;
    auto& siblings = parent_->children_;
    parent_->childrenChanging();
    std::erase(siblings, this);
    index = std::clamp(index, 0, static_cast<int>(siblings.size()));
    siblings.insert(siblings.begin() + index, this);
    parent_->ChildMoved(*this);
}

void TFmxObject::AddObject(TFmxObject* child) {
    insertChild(ChildrenCount(), child);
}

void TFmxObject::InsertObject(int index, TFmxObject* child) {
    insertChild(index, child);
}

void TFmxObject::RemoveObject(TFmxObject* child) {
    if (child != nullptr && child->parent_ == this)
        child->SetParent(nullptr);
}

void TFmxObject::RemoveObject(int index) {
    RemoveObject(Child(index));
}

void TFmxObject::Exchange(TFmxObject* a, TFmxObject* b) {
    auto ia = std::find(children_.begin(), children_.end(), a);
    auto ib = std::find(children_.begin(), children_.end(), b);
    if (ia == children_.end() || ib == children_.end() || ia == ib)
        return;
    childrenChanging();
    std::iter_swap(ia, ib);
    ChildrenExchanged(*a, *b);
}

void TFmxObject::DeleteChildren() {
    // From the last, reading the children afresh: the handlers that a
    // teardown lets run may free others meanwhile.
    for (int i = ChildrenCount() - 1; i >= 0; i = std::min(i, ChildrenCount()) - 1)
        children_[static_cast<std::size_t>(i)]->destroyByScript();
}

void TFmxObject::BringToFront() {
    if (parent_ != nullptr)
        SetIndex(static_cast<int>(parent_->children_.size()));
}

void TFmxObject::SendToBack() {
    SetIndex(0);
}

void TFmxObject::AddObjectsToList(TList& list) const {
    for (TFmxObject* c : children_) {
        list.Add(c);
        c->AddObjectsToList(list);
    }
}

void TFmxObject::AddControlsToList(TList& list) const {
    for (TFmxObject* c : children_) {
        if (c->IsControl())
            list.Add(c);
        c->AddControlsToList(list);
    }
}

void TFmxObject::GetTabOrderList(TList& list, bool children) const {
    std::vector<TFmxObject*> controls;
    for (TFmxObject* c : children_)
        if (c->IsControl())
            controls.push_back(c);
    std::stable_sort(controls.begin(), controls.end(),
                     [](const TFmxObject* a, const TFmxObject* b) { return a->TabOrder() < b->TabOrder(); });
    for (TFmxObject* c : controls) {
        list.Add(c);
        if (children)
            c->GetTabOrderList(list, true);
    }
}

// ---- lifetime ------------------------------------------------------------------

bool TFmxObject::canBeFreedByScript() const {
    return TComponent::canBeFreedByScript() || parent_ != nullptr;
}

bool TFmxObject::SubtreeBusy() const {
    if (busy_ > 0)
        return true;
    for (const TFmxObject* c : children_)
        if (c->SubtreeBusy())
            return true;
    bool busy = false;
    forEachComponent(*this, [&](TComponent& c) {
        if (auto* f = dynamic_cast<TFmxObject*>(&c); f != nullptr && f->SubtreeBusy())
            busy = true;
    });
    return busy;
}

bool TFmxObject::EventUnderWay() {
    return gEvents > 0;
}

bool TFmxObject::mayBeDestroyed() const {
    return !EventUnderWay() && !SubtreeBusy();
}

void TFmxObject::letGoOfScripts(std::vector<TFmxObject*>& gone) {
    released_ = true;
    gone.push_back(this);
    ObjectHandles::release(this);
    DisconnectEvents();
    animations_.reset();
    // A control may be a child and a component too: each goes once.
    for (TFmxObject* c : children_)
        if (!c->released_)
            c->letGoOfScripts(gone);
    forEachComponent(*this, [&gone](TComponent& c) {
        if (auto* f = dynamic_cast<TFmxObject*>(&c)) {
            if (!f->released_)
                f->letGoOfScripts(gone);
        } else {
            ObjectHandles::release(&c);
        }
    });
}

void TFmxObject::destroyByScript() {
    if (released_)
        return;
    std::vector<TFmxObject*> gone;
    // Whatever the teardown lets run sees the object gone.
    letGoOfScripts(gone);
    if (mayBeDestroyed()) {
        deliverPolishRequests();
        delete this;
        return;
    }
    // Gone for the script at once; destroyed later. It leaves its parent and
    // owner, and what shows of it hides.
    freed_ = true;
    SetParent(nullptr);
    SetOwner(nullptr);
    for (TFmxObject* f : gone)
        f->FreedWhileBusy();
    freedObjects().push_back(this);
    queueDestroy();
}

void TFmxObject::DestroyFreedObjects() {
    static bool running = false;
    if (EventUnderWay() || running)
        return;
    running = true;
    // Destroying one may free others (handlers its teardown lets run): they
    // come in the next round.
    std::vector<TFmxObject*> waiting;
    while (!freedObjects().empty()) {
        std::vector<TFmxObject*> batch;
        batch.swap(freedObjects());
        deliverPolishRequests();
        for (TFmxObject* f : batch) {
            if (EventUnderWay() || f->SubtreeBusy()) {
                waiting.push_back(f);
                continue;
            }
            f->freed_ = false;
            delete f;
        }
    }
    freedObjects() = std::move(waiting);
    running = false;
}

TFmxObject::Busy::Busy(TFmxObject* object, Kind kind) : object_(object), kind_(kind) {
    if (object_ != nullptr)
        ++object_->busy_;
    ++(kind_ == Event ? gEvents : gCalls);
}

TFmxObject::Busy::~Busy() {
    if (object_ != nullptr)
        --object_->busy_;
    --(kind_ == Event ? gEvents : gCalls);
    if (freedObjects().empty())
        return;
    // A call of the script ends: what its events freed goes, unless it was
    // made from a handler or inside an operation that may still use it.
    if (kind_ == Call && gCalls == 0)
        DestroyFreedObjects();
    else if (kind_ == Event)
        queueDestroy();
}

void TFmxObject::StopAllAnimations() {
    for (TFmxObject* f : liveObjects())
        f->animations_.reset();
}

void TFmxObject::FreeScriptObjects() {
    DestroyFreedObjects();
    // Something the script made that this object hangs on, through its
    // parents or owners: it goes with that one.
    auto hangsOnScriptObject = [](const TFmxObject* f) {
        std::vector<const TComponent*> todo{f->parent_, f->Owner()};
        std::unordered_set<const TComponent*> seen;
        while (!todo.empty()) {
            const TComponent* c = todo.back();
            todo.pop_back();
            if (c == nullptr || !seen.insert(c).second)
                continue;
            if (c->scriptOwned())
                return true;
            todo.push_back(c->Owner());
            if (auto* p = dynamic_cast<const TFmxObject*>(c))
                todo.push_back(p->parent_);
        }
        return false;
    };
    for (bool again = true; again;) {
        again = false;
        for (TFmxObject* f : liveObjects()) {
            if (f->scriptOwned() && !hangsOnScriptObject(f)) {
                delete f;
                again = true;
                break;
            }
        }
    }
}

// ---- animations ------------------------------------------------------------------

void TFmxObject::AnimateFloat(const QString& property, double to, double duration, double delay) {
    if (!animations_)
        animations_ = std::make_unique<FmxAnimations>(*this);
    animations_->start(property, FmxAnimations::Float, to, duration, delay);
}

void TFmxObject::AnimateColor(const QString& property, quint32 to, double duration) {
    if (!animations_)
        animations_ = std::make_unique<FmxAnimations>(*this);
    animations_->start(property, FmxAnimations::Color, to, duration, 0);
}

void TFmxObject::AnimateFloatWait(const QString& property, double to, double duration) {
    if (!animations_)
        animations_ = std::make_unique<FmxAnimations>(*this);
    animations_->start(property, FmxAnimations::Float, to, duration, 0);
    animations_->wait(property);
}

void TFmxObject::StopPropertyAnimation(const QString& property) {
    if (animations_)
        animations_->stop(property);
}

} // namespace mb
