/*
 * Lays out a parent's control children in a float area. place makes the full pass: the sides in
 * kSides order, each taking a strip from the rectangle still left. Then the other dock kinds are
 * placed within what is left, and undocked children through their anchors. Two shortcuts avoid
 * full passes. A DockedRoom noted by place lets placeLastDocked set a docked child that arrives
 * last from the stored rest. A SidesPlaced lets placeSidesThrough run the strips only up to a
 * wanted child and resume later. sideChanged and sideRemoved roll that state back or drop it when
 * a child already passed changes.
 */
#include "engine/gui/framework/ControlPlacement.h"

#include "engine/gui/framework/TControl.h"

#include <algorithm>
#include <initializer_list>
#include <iterator>
#include <vector>

namespace mb {

// Both 5 and 9 mean Client; 0, 16 and any value not listed dock nowhere.
Dock dockOf(int align) {
    switch (align) {
    case 1:
        return Dock::Top;
    case 2:
        return Dock::Bottom;
    case 3:
        return Dock::Left;
    case 4:
        return Dock::Right;
    case 5:
        return Dock::Client;
    case 6:
        return Dock::MostBottom;
    case 7:
        return Dock::MostLeft;
    case 8:
        return Dock::MostRight;
    case 9:
        return Dock::Client;
    case 10:
        return Dock::Contents;
    case 11:
        return Dock::Center;
    case 12:
        return Dock::VertCenter;
    case 13:
        return Dock::HorzCenter;
    case 14:
        return Dock::Horizontal;
    case 15:
        return Dock::Vertical;
    case 17:
        return Dock::Fit;
    case 18:
        return Dock::FitLeft;
    case 19:
        return Dock::FitRight;
    default:
        return Dock::None;
    }
}

namespace {

// A negative size becomes 0, so Right is never left of Left and Bottom is never above Top.
RectF rect(float x, float y, float w, float h) {
    return RectF{x, y, x + std::max(w, 0.0f), y + std::max(h, 0.0f)};
}

// Scales the wished size to fit the area while keeping its proportions. A size of 0 or less in
// either direction takes the whole area.
RectF fitted(const RectF& area, float w, float h, Dock dock) {
    const float aw = area.Right - area.Left, ah = area.Bottom - area.Top;
    if (w <= 0 || h <= 0)
        return area;
    // An area of 200 by 100 with a wished 50 by 50 gives a scale of min(4, 2) = 2, so a 100 by 100
    // square at x 50. FitLeft puts it at x 0 and FitRight at x 100.
    const float scale = std::min(aw / w, ah / h);
    const float fw = w * scale, fh = h * scale;
    const float y = area.Top + (ah - fh) / 2;
    float x = area.Left + (aw - fw) / 2;
    if (dock == Dock::FitLeft)
        x = area.Left;
    else if (dock == Dock::FitRight)
        x = area.Right - fw;
    return rect(x, y, fw, fh);
}

} // namespace

void placeAnchored(TControl& c, float width, float height) {
    // Anchored to the right or bottom: the distance to that edge stays.
    const RectF b = c.placedBounds();
    float x = b.Left, y = b.Top, w = b.Right - b.Left, h = b.Bottom - b.Top;
    const int a = c.Anchors();
    // With left and right anchors the width stretches: area width 300, x 10 and anchorRight 20
    // give width 270. With only the right anchor, x moves and the width stays.
    if ((a & TControl::akRight) != 0) {
        if ((a & TControl::akLeft) != 0)
            w = width - x - c.anchorRight;
        else
            x = width - w - c.anchorRight;
    }
    if ((a & TControl::akBottom) != 0) {
        if ((a & TControl::akTop) != 0)
            h = height - y - c.anchorBottom;
        else
            y = height - h - c.anchorBottom;
    }
    const RectF r = rect(x, y, w, h);
    // placeAt is called only when the rectangle differs, so an unchanged child is not placed
    // again.
    if (!(r == b))
        c.placeAt(r);
}

namespace {

// The sides in the order they are placed.
constexpr Dock kSides[] = {Dock::Top,  Dock::MostBottom, Dock::Bottom, Dock::MostLeft,
                           Dock::Left, Dock::MostRight,  Dock::Right};

// The index doubles as the placing order of a side; -1 means the dock kind takes no strip.
int sideIndex(Dock dock) {
    for (int i = 0; i < static_cast<int>(std::size(kSides)); ++i)
        if (kSides[i] == dock)
            return i;
    return -1;
}

// Gives the child its strip at the side and takes the strip from what is left.
void takeStrip(TControl& c, Dock side, RectF& left) {
    // Each strip is capped by what is left: a Top child wishing 30 in a rest 20 high gets 20, and
    // the rest becomes empty, not negative.
    const float w = left.Right - left.Left, h = left.Bottom - left.Top;
    switch (side) {
    case Dock::Top: {
        const float ch = std::min(c.wishedHeight(), h);
        c.placeAt(rect(left.Left, left.Top, w, ch));
        left.Top += ch;
        break;
    }
    case Dock::MostBottom:
    case Dock::Bottom: {
        const float ch = std::min(c.wishedHeight(), h);
        c.placeAt(rect(left.Left, left.Bottom - ch, w, ch));
        left.Bottom -= ch;
        break;
    }
    case Dock::MostLeft:
    case Dock::Left: {
        const float cw = std::min(c.wishedWidth(), w);
        c.placeAt(rect(left.Left, left.Top, cw, h));
        left.Left += cw;
        break;
    }
    // Right and MostRight both take their strip from the right edge.
    default: {
        const float cw = std::min(c.wishedWidth(), w);
        c.placeAt(rect(left.Right - cw, left.Top, cw, h));
        left.Right -= cw;
        break;
    }
    }
}

// Children that are not controls or are hidden are skipped entirely and keep their bounds.
void place(const TFmxObject& parent, float width, float height, DockedRoom* noted) {
    std::vector<TControl*> controls;
    for (TFmxObject* c : parent.Children())
        if (auto* control = dynamic_cast<TControl*>(c); control != nullptr && control->Visible())
            controls.push_back(control);

    RectF left{0, 0, width, height};
    DockedRoom room;
    // The sides, each in child order.
    for (int s = 0; s < static_cast<int>(std::size(kSides)); ++s) {
        for (TControl* c : controls) {
            if (dockOf(c->Align()) != kSides[s])
                continue;
            // Records the state before each strip, so that placeLastDocked can redo the last strip
            // from here.
            room.sideBeforeLast = room.side;
            room.roomBeforeLast = left;
            room.last = c;
            room.side = s;
            takeStrip(*c, kSides[s], left);
        }
    }
    // Fixed after all strips, so each centring or fitting child is measured against the same rest.
    const float lw = left.Right - left.Left, lh = left.Bottom - left.Top;
    for (TControl* c : controls) {
        const Dock dock = dockOf(c->Align());
        const RectF b = c->placedBounds();
        switch (dock) {
        case Dock::Client:
            c->placeAt(left);
            break;
        case Dock::Contents:
            // Contents ignores the strips and covers the whole area.
            c->placeAt(RectF{0, 0, width, height});
            break;
        case Dock::Center:
            c->placeAt(rect(left.Left + (lw - c->wishedWidth()) / 2, left.Top + (lh - c->wishedHeight()) / 2,
                            c->wishedWidth(), c->wishedHeight()));
            break;
        case Dock::VertCenter:
            c->placeAt(rect(left.Left, left.Top + (lh - c->wishedHeight()) / 2, lw, c->wishedHeight()));
            break;
        case Dock::HorzCenter:
            c->placeAt(rect(left.Left + (lw - c->wishedWidth()) / 2, left.Top, c->wishedWidth(), lh));
            break;
        case Dock::Horizontal:
            // Horizontal keeps its current top and Vertical its current left, taking only the
            // width or height of the rest.
            c->placeAt(rect(left.Left, b.Top, lw, c->wishedHeight()));
            break;
        case Dock::Vertical:
            c->placeAt(rect(b.Left, left.Top, c->wishedWidth(), lh));
            break;
        case Dock::Fit:
        case Dock::FitLeft:
        case Dock::FitRight:
            c->placeAt(fitted(left, c->wishedWidth(), c->wishedHeight(), dock));
            break;
        case Dock::None:
            placeAnchored(*c, width, height);
            break;
        default:
            break;
        }
        // Any child that fills or sits in the rest blocks placeLastDocked, because a new strip
        // would change where it belongs.
        if (dock != Dock::None && sideIndex(dock) < 0)
            room.filled = true;
    }
    if (noted == nullptr)
        return;
    room.valid = true;
    room.width = width;
    room.height = height;
    // The count covers all children, hidden ones and non-controls included, since placeLastDocked
    // compares it with Children().size().
    room.children = parent.Children().size();
    room.room = left;
    // The last docked child counts as last only when it is the last child.
    if (room.last != nullptr && (parent.Children().empty() || parent.Children().back() != room.last))
        room.last = nullptr;
    *noted = room;
}

} // namespace

void placeChildren(const TFmxObject& parent, float width, float height) {
    place(parent, width, height, nullptr);
}

void placeChildren(const TFmxObject& parent, float width, float height, DockedRoom& room) {
    place(parent, width, height, &room);
}

// Refuses unless the noted room is still valid, nothing fills it, the area size is unchanged, the
// child docks at a side, and it is the visible last child.
bool placeLastDocked(const TFmxObject& parent, TControl& child, float width, float height, DockedRoom& room) {
    const auto& children = parent.Children();
    const int side = sideIndex(dockOf(child.Align()));
    if (!room.valid || room.filled || room.width != width || room.height != height || side < 0 ||
        children.empty() || children.back() != &child || !child.Visible())
        return false;
    RectF left;
    // Two cases are accepted. In the first, the child is already noted as last and no child was
    // added. In the second, exactly one child was added, or the child noted as undocked has now
    // docked.
    if (room.last == &child && room.children == children.size()) {
        // It changed while it is last: the room before it stands.
        if (side < room.sideBeforeLast)
            return false;
        left = room.roomBeforeLast;
    } else if (room.children + 1 == children.size() ||
               (room.lastUndocked == &child && room.children == children.size())) {
        // Side order must hold: with a Left strip already placed (side 4), a new Top child (side
        // 0) would need its strip before it, so the whole layout is redone.
        if (side < room.side)
            return false;
        room.sideBeforeLast = room.side;
        room.roomBeforeLast = room.room;
        left = room.room;
    } else {
        return false;
    }
    // The child becomes the new last strip, with the room before it kept for its next change.
    takeStrip(child, kSides[side], left);
    room.room = left;
    room.side = side;
    room.last = &child;
    room.lastUndocked = nullptr;
    room.children = children.size();
    return true;
}

namespace {

// How far a changed child is looked for around where the strips stopped;
// one not found starts the strips again (unless all before were looked at).
constexpr std::size_t kLookBack = 64;

} // namespace

// Whether the child is among the last ones placed before where the strips
// stopped (looked for as far back as a change is).
bool placedJustBefore(const std::vector<TFmxObject*>& children, const TControl& child, const SidesPlaced& at) {
    // Searches backwards from where the strips stopped, over at most kLookBack children.
    const std::size_t from = std::min(at.index, children.size());
    const std::size_t to = from > kLookBack ? from - kLookBack : 0;
    for (std::size_t i = from; i > to; --i)
        if (children[i - 1] == &child)
            return true;
    return false;
}

bool placeSidesThrough(const TFmxObject& parent, TControl& child, float width, float height,
                       SidesPlaced& at) {
    // A child without a strip returns false here before `at` is touched.
    const int childSide = sideIndex(dockOf(child.Align()));
    if (childSide < 0 || !child.Visible())
        return false;
    const auto& children = parent.Children();
    // A fresh state, or an area of another size, starts again from the full rectangle.
    if (!at.valid || at.width != width || at.height != height) {
        at = SidesPlaced{};
        at.valid = true;
        at.width = width;
        at.height = height;
        at.room = RectF{0, 0, width, height};
    } else if (childSide < at.side || (childSide == at.side && placedJustBefore(children, child, at))) {
        // Its strip stands (read again, say).
        return true;
    }
    // Resumes exactly where it stopped. Finishing a side resets the index to 0 for the next side.
    for (; at.side < static_cast<int>(std::size(kSides)); ++at.side, at.index = 0) {
        for (; at.index < children.size(); ++at.index) {
            auto* c = dynamic_cast<TControl*>(children[at.index]);
            if (c == nullptr || !c->Visible() || dockOf(c->Align()) != kSides[at.side])
                continue;
            at.last = c;
            at.lastIndex = at.index;
            at.roomBeforeLast = at.room;
            takeStrip(*c, kSides[at.side], at.room);
            if (c == &child) {
                // Steps past the child, so the next call resumes after it. lastIndex still names
                // it, for a roll back.
                ++at.index;
                return true;
            }
        }
    }
    at.valid = false; // the child was not met: nothing stands
    return false;
}

// Works out whether the child's strip has already been placed, and undoes what depends on it.
void sideChanged(const TFmxObject& parent, const TControl& child, SidesPlaced& at) {
    if (!at.valid)
        return;
    const int side = sideIndex(dockOf(child.Align()));
    // A side not reached yet, or no side at all, has no strip placed, so nothing needs undoing.
    if (side < 0 || side > at.side)
        return;
    if (side < at.side) {
        at.valid = false;
        return;
    }
    if (&child == at.last) {
        // The last strip placed changes: the ones before it stand.
        at.index = at.lastIndex;
        at.room = at.roomBeforeLast;
        return;
    }
    if (side < at.side) {
        at.valid = false;
        return;
    }
    // The same side: placed already when it comes before where the strips
    // stopped. It is looked for near that place, after it first.
    const auto& children = parent.Children();
    // Where the strips stopped at index 10 and the child sits at 100, the forward scan covers 10
    // to 73 and misses. The backward scan reaches index 0 without a match, so the child lies
    // beyond the window and has no strip yet.
    const std::size_t from = std::min(at.index, children.size());
    const std::size_t ahead = std::min(children.size(), from + kLookBack);
    for (std::size_t i = from; i < ahead; ++i)
        if (children[i] == &child)
            return;
    const std::size_t to = from > kLookBack ? from - kLookBack : 0;
    for (std::size_t i = from; i > to; --i) {
        if (children[i - 1] == &child) {
            at.valid = false;
            return;
        }
    }
    // The backward scan stopped short of the start, so the child may have been placed further
    // back.
    if (to > 0)
        at.valid = false;
}

// When the removed child was the last placed, lastIndex now names the child that followed it, so
// placing resumes there. last is cleared so this roll back happens only once. Any other removal
// shifts indices that may already have been passed, so the state is dropped.
void sideRemoved(const TFmxObject& child, SidesPlaced& at) {
    if (at.valid && &child == at.last) {
        at.index = at.lastIndex;
        at.room = at.roomBeforeLast;
        at.last = nullptr;
        return;
    }
    at.valid = false;
}

} // namespace mb
