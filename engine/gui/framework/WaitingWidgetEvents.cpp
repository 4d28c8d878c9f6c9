#include "engine/gui/framework/WaitingWidgetEvents.h"

#include "engine/gui/framework/FmxQtObject.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHash>
#include <QMetaObject>
#include <QPointer>
#include <QRect>
#include <QWidget>

#include <algorithm>
#include <vector>

namespace mb::WaitingWidgetEvents {

namespace {

// So many widgets wait at most: each hand-over looks through what waits.
constexpr std::size_t kBatch = 32;

// A parent gets so many areas of its own marked in a turn of the event
// loop, else one that holds them all: painting a parent looks through every
// area marked in it for every child it paints.
constexpr int kAreas = 16;

struct Waiting {
    QPointer<QWidget> widget;
    bool polish = false;
    bool update = false;
};

struct List {
    std::vector<Waiting> widgets;
    // Widgets whose update was taken out: their areas are marked when the
    // event loop runs, where they are then, as the update would have done.
    std::vector<QPointer<QWidget>> shown;
    bool posted = false;
};

List& list() {
    static List l;
    return l;
}

// Takes the events out for the widget and the widgets inside it that are
// its own (those of child controls wait in their own right).
void removeWaiting(QWidget& w, QEvent::Type type) {
    QCoreApplication::removePostedEvents(&w, type);
    for (QObject* o : w.children()) {
        auto* inside = qobject_cast<QWidget*>(o);
        if (inside != nullptr && FmxQtObject::forNative(inside) == nullptr)
            removeWaiting(*inside, type);
    }
}

// Marks the areas of the widgets that showed, in their parents (a widget
// itself would join the list of widgets to paint, which Qt looks through
// whenever one of them is destroyed).
void markShown(const std::vector<QPointer<QWidget>>& shown) {
    struct Areas {
        std::vector<QRect> areas;
        QRect bounds;
    };
    QHash<QWidget*, Areas> byParent;
    std::vector<QWidget*> parents;
    for (const QPointer<QWidget>& w : shown) {
        QWidget* parent = w != nullptr && w->isVisible() ? w->parentWidget() : nullptr;
        if (parent == nullptr)
            continue;
        auto it = byParent.find(parent);
        if (it == byParent.end()) {
            it = byParent.insert(parent, Areas{});
            parents.push_back(parent);
        }
        it->areas.push_back(w->geometry());
        it->bounds |= w->geometry();
    }
    for (QWidget* parent : parents) {
        const Areas& a = byParent[parent];
        if (a.areas.size() > static_cast<std::size_t>(kAreas)) {
            parent->update(a.bounds);
            continue;
        }
        for (const QRect& area : a.areas)
            parent->update(area);
    }
}

// Once the event loop runs, Qt hands on what still waits itself.
void eventLoopRuns() {
    List& l = list();
    l.posted = false;
    l.widgets.clear();
    std::vector<QPointer<QWidget>> shown;
    shown.swap(l.shown);
    markShown(shown);
}

void postOnce() {
    List& l = list();
    if (l.posted || QCoreApplication::instance() == nullptr)
        return;
    l.posted = true;
    QMetaObject::invokeMethod(QCoreApplication::instance(), &eventLoopRuns, Qt::QueuedConnection);
}

// Does what the events would do (the update when the event loop runs) and
// takes them out; for a widget that goes, only takes them out.
void handOn(const Waiting& waiting, bool goes = false) {
    QWidget* w = waiting.widget;
    if (w == nullptr)
        return;
    if (waiting.polish) {
        // Polishes the widgets inside it too.
        if (!goes)
            w->ensurePolished();
        removeWaiting(*w, QEvent::PolishRequest);
    }
    if (waiting.update) {
        removeWaiting(*w, QEvent::UpdateLater);
        if (!goes) {
            list().shown.emplace_back(w);
            postOnce();
        }
    }
}

void handOnAll() {
    std::vector<Waiting> waiting;
    waiting.swap(list().widgets);
    for (const Waiting& w : waiting)
        handOn(w);
}

std::vector<Waiting>::iterator find(QWidget& widget) {
    auto& widgets = list().widgets;
    return std::find_if(widgets.begin(), widgets.end(), [&](const Waiting& w) { return w.widget == &widget; });
}

void add(QWidget& widget, bool polish, bool update) {
    List& l = list();
    if (auto it = find(widget); it != l.widgets.end()) {
        it->polish = it->polish || polish;
        it->update = it->update || update;
        return;
    }
    if (l.widgets.size() >= kBatch)
        handOnAll();
    l.widgets.push_back(Waiting{&widget, polish, update});
    postOnce();
}

} // namespace

void made(QWidget& widget) {
    add(widget, true, false);
}

void shown(QWidget& widget) {
    add(widget, false, true);
}

void goes(QWidget& widget) {
    List& l = list();
    auto it = find(widget);
    if (it == l.widgets.end())
        return;
    const Waiting waiting = *it;
    l.widgets.erase(it);
    handOn(waiting, true);
}

} // namespace mb::WaitingWidgetEvents
