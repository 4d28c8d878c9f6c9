#include "engine/gui/framework/PlacementQueue.h"

#include "engine/gui/framework/TControl.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QScopedValueRollback>

#include <vector>

namespace mb::PlacementQueue {

namespace {

struct Queue {
    // In the order they were marked; a parent that went away leaves a hole.
    std::vector<TControl*> parents;
    std::size_t marked = 0;
    bool settling = false;
    bool posted = false;
};

Queue& queue() {
    static Queue q;
    return q;
}

// The event loop settles before it paints: a window's update request is
// posted with a lower priority than this call.
void postSettle() {
    Queue& q = queue();
    QCoreApplication* app = QCoreApplication::instance();
    if (q.posted || app == nullptr)
        return;
    q.posted = true;
    QMetaObject::invokeMethod(
        app,
        [] {
            queue().posted = false;
            settle();
        },
        Qt::QueuedConnection);
}

} // namespace

void add(TControl& parent) {
    Queue& q = queue();
    if (parent.queueSlot_ >= 0)
        return;
    parent.queueSlot_ = static_cast<long>(q.parents.size());
    q.parents.push_back(&parent);
    ++q.marked;
    postSettle();
}

void remove(TControl& parent) {
    Queue& q = queue();
    if (parent.queueSlot_ < 0)
        return;
    q.parents[static_cast<std::size_t>(parent.queueSlot_)] = nullptr;
    parent.queueSlot_ = -1;
    --q.marked;
}

bool waiting() {
    const Queue& q = queue();
    return q.marked != 0 && !q.settling;
}

void settle() {
    Queue& q = queue();
    if (q.settling)
        return;
    const QScopedValueRollback busy(q.settling, true);
    // A parent marked meanwhile joins the end and is settled in this pass.
    for (std::size_t i = 0; i < q.parents.size(); ++i) {
        TControl* parent = q.parents[i];
        if (parent == nullptr)
            continue;
        remove(*parent);
        parent->settleChildren();
    }
    q.parents.clear();
}

} // namespace mb::PlacementQueue
