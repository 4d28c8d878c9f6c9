#include "engine/gui/framework/WidgetStacking.h"

#include <QWidget>

#include <unordered_set>

namespace mb {

namespace {

// Whether both orders agree from `from` on once `skip` is left out of them.
bool agreeWithout(const std::vector<QWidget*>& a, const std::vector<QWidget*>& b, std::size_t from,
                  const QWidget* skip) {
    std::size_t i = from, j = from;
    for (;;) {
        while (i < a.size() && a[i] == skip)
            ++i;
        while (j < b.size() && b[j] == skip)
            ++j;
        if (i == a.size() || j == b.size())
            return i == a.size() && j == b.size();
        if (a[i] != b[j])
            return false;
        ++i;
        ++j;
    }
}

} // namespace

void stackInOrder(QWidget& container, const std::vector<QWidget*>& wanted) {
    const std::unordered_set<const QObject*> ours(wanted.begin(), wanted.end());
    // Their order now, the back first; and whether another widget is in
    // front of one of them.
    std::vector<QWidget*> now;
    now.reserve(wanted.size());
    bool othersInFront = false;
    for (QObject* o : container.children()) {
        if (!o->isWidgetType())
            continue;
        if (ours.count(o) != 0)
            now.push_back(static_cast<QWidget*>(o));
        else if (!now.empty())
            othersInFront = true;
    }
    if (!othersInFront && now == wanted)
        return;
    if (!othersInFront && now.size() == wanted.size()) {
        std::size_t k = 0;
        while (wanted[k] == now[k])
            ++k;
        // Either the widget wanted here came from further in front, or the
        // one here now belongs further in front.
        QWidget* moved = agreeWithout(now, wanted, k, wanted[k]) ? wanted[k]
                         : agreeWithout(now, wanted, k, now[k])  ? now[k]
                                                                 : nullptr;
        if (moved != nullptr) {
            std::size_t at = k;
            while (wanted[at] != moved)
                ++at;
            if (at + 1 < wanted.size())
                moved->stackUnder(wanted[at + 1]);
            else
                moved->raise();
            return;
        }
    }
    for (QWidget* w : wanted)
        w->raise();
}

} // namespace mb
