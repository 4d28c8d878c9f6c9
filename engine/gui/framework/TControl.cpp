#include "engine/gui/framework/TControl.h"

#include "engine/gui/events/WidgetEvents.h"
#include "engine/gui/framework/ControlPlacement.h"
#include "engine/gui/framework/WaitingWidgetEvents.h"
#include "engine/gui/graphics/TCanvas.h"
#include "engine/gui/graphics/TFont.h"
#include "engine/modules/core/CoreClasses.h"
#include "engine/objects/HostClass.h"
#include "engine/objects/ObjectHandles.h"

#include <QContextMenuEvent>
#include <QCursor>
#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QPalette>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <utility>

namespace mb {

namespace {

// Lays out a control's children when the widget that holds them resizes,
// opens its pop-up menu on a right click, and has what Qt posts to the
// widget when it shows handed on.
class ResizeWatch : public QObject {
public:
    explicit ResizeWatch(TControl& control) : control_(control) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && watched == control_.widget() && !event->spontaneous()) {
            if (!control_.widget()->isWindow())
                WaitingWidgetEvents::shown(*control_.widget());
        } else if (event->type() == QEvent::Resize) {
            if (watched == control_.widget())
                control_.adoptSize();
            control_.Realign();
        } else if (event->type() == QEvent::ContextMenu && watched == control_.widget() &&
                   control_.PopupMenu != 0 && TControl::showPopupMenu != nullptr) {
            auto* menu = dynamic_cast<FmxQtObject*>(ObjectHandles::resolve(control_.PopupMenu));
            if (menu == nullptr)
                return false;
            TFmxObject::Busy busy(&control_, TFmxObject::Busy::Event);
            TControl::showPopupMenu(*menu, static_cast<QContextMenuEvent*>(event)->globalPos());
            return true;
        }
        return false;
    }

private:
    TControl& control_;
};

QRect pixels(const RectF& r) {
    const int x = static_cast<int>(std::lround(r.Left));
    const int y = static_cast<int>(std::lround(r.Top));
    return QRect(x, y, std::max(0, static_cast<int>(std::lround(r.Right)) - x),
                 std::max(0, static_cast<int>(std::lround(r.Bottom)) - y));
}

// Controls, other than windows, with an OnResize handler. While there are
// any, a placement is never left waiting: their handlers run as each change
// is placed, in the order the changes came.
int gResizeWatchers = 0;

bool isResizeEvent(const QString& name) {
    return name.compare(QLatin1String("OnResize"), Qt::CaseInsensitive) == 0;
}

// Chains the focus through the parent's controls by their TabOrder.
void applyTabOrder(const TFmxObject& parent) {
    std::vector<TControl*> controls;
    for (TFmxObject* c : parent.Children())
        if (auto* control = dynamic_cast<TControl*>(c); control != nullptr && control->widget() != nullptr)
            controls.push_back(control);
    std::stable_sort(controls.begin(), controls.end(),
                     [](const TControl* a, const TControl* b) { return a->TabOrder() < b->TabOrder(); });
    for (std::size_t i = 1; i < controls.size(); ++i)
        QWidget::setTabOrder(controls[i - 1]->widget(), controls[i]->widget());
}

} // namespace

void (*TControl::showPopupMenu)(FmxQtObject&, QPoint) = nullptr;

TControl::TControl(QWidget* widget) : FmxQtObject(widget != nullptr ? widget : new QWidget) {
    focusPolicy_ = this->widget()->focusPolicy();
    widgetEvents_ = std::make_unique<WidgetEvents>(*this, *this->widget());
    watchResize(*this->widget());
    this->widget()->resize(pixels(bounds_).size());
    WaitingWidgetEvents::made(*this->widget());
}

TControl::~TControl() {
    dying_ = true;
    PlacementQueue::remove(*this);
    if (watchesResize_)
        --gResizeWatchers;
    // The parent hears of it while this is still a control it may have
    // docked; a parent that shows its children in a view of its own hears
    // of it once the widget has left that view.
    if (auto* parent = dynamic_cast<FmxQtObject*>(Parent());
        parent != nullptr && !parent->syncsChildrenWhole())
        leaveParent();
    // The events go before the widget: nothing reaches a control being destroyed.
    DestroyChildren();
    DestroyComponents();
    widgetEvents_.reset();
    resizeWatch_.reset();
    canvas_.reset();
}

void TControl::watchResize(QWidget& w) {
    if (!resizeWatch_)
        resizeWatch_ = std::make_unique<ResizeWatch>(*this);
    w.installEventFilter(resizeWatch_.get());
}

void TControl::watchPart(QWidget& part) {
    widgetEvents_->watch(part);
}

void TControl::setDefaultSize(float width, float height) {
    wish_ = bounds_ = RectF{0, 0, width, height};
    if (QWidget* w = widget())
        w->resize(pixels(bounds_).size());
}

TCanvas& TControl::Canvas() {
    if (!canvas_) {
        TCanvas::beforeMeasuringWidget = &settlePlacements;
        canvas_ = std::make_unique<TCanvas>(*widget());
    }
    return *canvas_;
}

void TControl::paintBegins() {
    Canvas().paintStarted();
}

void TControl::paintEnds() {
    if (canvas_)
        canvas_->paintEnded();
}

void TControl::eventAssigning(const QString& name) {
    // Its handler hears of no change made before.
    if (isResizeEvent(name))
        settlePlacements();
}

void TControl::eventAssigned(const QString& name) {
    if (isResizeEvent(name)) {
        const bool watches = hasHandler(name) && widget() != nullptr && !widget()->isWindow();
        if (watches != watchesResize_)
            gResizeWatchers += watches ? 1 : -1;
        watchesResize_ = watches;
    }
    if (name.startsWith(QLatin1String("OnDrag"), Qt::CaseInsensitive) && widget() != nullptr)
        widget()->setAcceptDrops(true);
}

// ---- placement ------------------------------------------------------------------

void TControl::SetBounds(float x, float y, float width, float height) {
    settleAboveParent();
    stripChanging();
    const RectF r{x, y, x + std::max(width, 0.0f), y + std::max(height, 0.0f)};
    wish_ = r;
    placeAt(r);
    rememberAnchors();
    if (dockOf(align_) != Dock::None)
        parentRealign();
}

void TControl::SetBoundsRect(const RectF& r) {
    SetBounds(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top);
}

void TControl::SetWidth(float w) {
    const RectF b = boundsKeptBy();
    SetBounds(b.Left, b.Top, w, b.Bottom - b.Top);
}

void TControl::SetHeight(float h) {
    const RectF b = boundsKeptBy();
    SetBounds(b.Left, b.Top, b.Right - b.Left, h);
}

RectF TControl::boundsKeptBy() {
    // The sides it keeps are those the placement gave it (its anchors are
    // taken from them too): the strips up to its own are placed first.
    settleAboveParent();
    settleOwnPlace();
    return bounds_;
}

void TControl::placeAt(const RectF& r) {
    // A move alone can change the size in pixels, by rounding, which is
    // the size the children are placed in.
    const bool resized = r.Right - r.Left != bounds_.Right - bounds_.Left ||
                         r.Bottom - r.Top != bounds_.Bottom - bounds_.Top ||
                         pixels(r).size() != pixels(bounds_).size();
    bounds_ = r;
    if (QWidget* w = widget(); w != nullptr && !w->isWindow())
        w->setGeometry(pixels(r));
    // A hidden widget hears of its new size only when it shows.
    if (resized && updating_ == 0)
        Realign();
}

void TControl::adoptSize() {
    const QWidget* w = widget();
    if (w == nullptr || w->isWindow())
        return;
    const QRect now = pixels(bounds_);
    if (now.size() == w->size())
        return;
    stripChanging();
    bounds_.Right = bounds_.Left + static_cast<float>(w->width());
    bounds_.Bottom = bounds_.Top + static_cast<float>(w->height());
    wish_ = bounds_;
}

void TControl::rememberAnchors() {
    auto* parent = dynamic_cast<FmxQtObject*>(Parent());
    const QWidget* area = parent != nullptr ? parent->childContainer() : nullptr;
    if (area == nullptr)
        return;
    anchorRight = static_cast<float>(area->width()) - bounds_.Right;
    anchorBottom = static_cast<float>(area->height()) - bounds_.Bottom;
}

void TControl::parentRealign() {
    if (auto* parent = dynamic_cast<TControl*>(Parent()))
        parent->realignFor(*this);
    else if (auto* other = dynamic_cast<FmxQtObject*>(Parent()); other != nullptr && other->childContainer())
        placeChildren(*other, static_cast<float>(other->childContainer()->width()),
                      static_cast<float>(other->childContainer()->height()));
}

void TControl::Realign() {
    if (updating_ == 0)
        placeNow();
}

void TControl::placeNow() {
    placementWaits_ = false;
    sidesPlaced_.valid = false;
    const QWidget* area = childContainer();
    if (area == nullptr)
        return;
    placeChildren(*this, static_cast<float>(area->width()), static_cast<float>(area->height()), dockedRoom_);
}

void TControl::placeLater() {
    if (updating_ > 0 || childContainer() == nullptr)
        return;
    if (gResizeWatchers > 0) {
        placeNow();
        return;
    }
    placementWaits_ = true;
    // What the last placement left no longer holds.
    dockedRoom_.valid = false;
    PlacementQueue::add(*this);
}

void TControl::settleChildren() {
    if (placementWaits_)
        placeNow();
    if (tabOrderWaits_) {
        tabOrderWaits_ = false;
        applyTabOrder(*this);
    }
}

bool TControl::placementWaitsAbove(const TFmxObject* object) {
    for (const TFmxObject* o = object != nullptr ? object->Parent() : nullptr; o != nullptr; o = o->Parent())
        if (auto* c = dynamic_cast<const TControl*>(o); c != nullptr && c->placementWaits_)
            return true;
    return false;
}

void TControl::settleAboveParent() const {
    if (placementWaitsAbove(Parent()))
        PlacementQueue::settle();
}

void TControl::settleOwnPlace() {
    if (!docked() || !Visible())
        return;
    // Its place follows its parent's size too.
    settleAboveParent();
    auto* parent = dynamic_cast<TControl*>(Parent());
    const QWidget* area = parent != nullptr ? parent->childContainer() : nullptr;
    if (area == nullptr || !parent->placementWaits_)
        return;
    if (!placeSidesThrough(*parent, *this, static_cast<float>(area->width()),
                           static_cast<float>(area->height()), parent->sidesPlaced_))
        PlacementQueue::settle();
}

void TControl::settleOwnBounds() const {
    // One that does not dock, or is hidden, was placed as it changed, and
    // the parent's placement gives it the same place again.
    if (!docked() || !Visible()) {
        settleAboveParent();
        return;
    }
    const_cast<TControl*>(this)->settleOwnPlace();
}

void TControl::stripChanging() {
    if (auto* parent = dynamic_cast<TControl*>(Parent()))
        sideChanged(*parent, *this, parent->sidesPlaced_);
}

void TControl::realignFor(TControl& child) {
    if (updating_ > 0)
        return;
    const QWidget* area = childContainer();
    if (area == nullptr)
        return;
    const auto width = static_cast<float>(area->width()), height = static_cast<float>(area->height());
    // A docked child that came last, or changed while it is last, takes its
    // strip from what the others left; any other change moves the siblings.
    if (placementWaits_ || !placeLastDocked(*this, child, width, height, dockedRoom_))
        placeLater();
}

void TControl::placeAlone(TControl& child) {
    // Placed at once even while the others wait: placing it again gives
    // the same place.
    if (updating_ > 0 || !child.Visible())
        return;
    if (const QWidget* area = childContainer())
        placeAnchored(child, static_cast<float>(area->width()), static_cast<float>(area->height()));
}

void TControl::BeginUpdate() {
    // What waits is placed first, as it would have been before.
    if (updating_ == 0 && placementWaits_)
        placeNow();
    ++updating_;
}

void TControl::EndUpdate() {
    if (updating_ > 0 && --updating_ == 0)
        Realign();
}

void TControl::SetAlign(int align) {
    if (dockOf(align) == Dock::None)
        settleOwnPlace();
    settleAboveParent();
    stripChanging();
    const bool wasDocked = docked();
    align_ = align;
    stripChanging();
    // One that stops docking leaves its strip to the others, and follows
    // its anchors from where it was.
    if (wasDocked || docked())
        parentRealign();
    if (auto* parent = dynamic_cast<TControl*>(Parent()); parent != nullptr && wasDocked && !docked())
        parent->placeAlone(*this);
}

void TControl::SetAnchors(int anchors) {
    settleOwnPlace();
    settleAboveParent();
    anchors_ = anchors;
    rememberAnchors();
}

void TControl::SetVisible(bool visible) {
    if (!visible)
        settleOwnPlace();
    settleAboveParent();
    stripChanging();
    setVisibleWish(visible);
    // A child that does not dock moves none of its siblings.
    if (auto* parent = dynamic_cast<TControl*>(Parent()); parent != nullptr && !docked())
        parent->placeAlone(*this);
    else
        parentRealign();
}

bool TControl::Enabled() const {
    return enabled_;
}

void TControl::SetEnabled(bool enabled) {
    enabled_ = enabled;
    if (QWidget* w = widget())
        w->setEnabled(enabled);
}

void TControl::SetTabOrder(int order) {
    tabOrder_ = order;
    // The chain is made once for many changes, before the focus can move.
    if (auto* parent = dynamic_cast<TControl*>(Parent())) {
        parent->tabOrderWaits_ = true;
        PlacementQueue::add(*parent);
    } else if (TFmxObject* other = Parent()) {
        applyTabOrder(*other);
    }
}

void TControl::SetOpacity(double opacity) {
    opacity_ = std::clamp(opacity, 0.0, 1.0);
    QWidget* w = widget();
    if (w == nullptr)
        return;
    if (opacity_ >= 1) {
        w->setGraphicsEffect(nullptr);
        return;
    }
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(w->graphicsEffect());
    if (effect == nullptr) {
        effect = new QGraphicsOpacityEffect; // the widget owns it
        w->setGraphicsEffect(effect);
    }
    effect->setOpacity(opacity_);
}

void TControl::SetCursor(int cursor) {
    cursor_ = cursor;
    QWidget* w = widget();
    if (w == nullptr)
        return;
    // The cursor constants' values.
    static const std::pair<int, Qt::CursorShape> shapes[] = {
        {-1, Qt::BlankCursor},      {-2, Qt::ArrowCursor},         {-3, Qt::CrossCursor},
        {-4, Qt::IBeamCursor},      {-6, Qt::SizeBDiagCursor},     {-7, Qt::SizeVerCursor},
        {-8, Qt::SizeFDiagCursor},  {-9, Qt::SizeHorCursor},       {-10, Qt::UpArrowCursor},
        {-11, Qt::WaitCursor},      {-12, Qt::DragMoveCursor},     {-13, Qt::ForbiddenCursor},
        {-14, Qt::SplitHCursor},    {-15, Qt::SplitVCursor},       {-16, Qt::DragCopyCursor},
        {-17, Qt::BusyCursor},      {-18, Qt::ForbiddenCursor},    {-19, Qt::BusyCursor},
        {-20, Qt::WhatsThisCursor}, {-21, Qt::PointingHandCursor}, {-22, Qt::SizeAllCursor},
    };
    for (const auto& [value, shape] : shapes) {
        if (value == cursor) {
            w->setCursor(shape);
            return;
        }
    }
    w->unsetCursor();
}

void TControl::SetHint(const QString& hint) {
    hint_ = hint;
    if (QWidget* w = widget())
        w->setToolTip(showHint_ ? hint_ : QString());
}

void TControl::SetShowHint(bool show) {
    showHint_ = show;
    SetHint(hint_);
}

void TControl::SetHitTest(bool hit) {
    hitTest_ = hit;
    if (QWidget* w = widget())
        w->setAttribute(Qt::WA_TransparentForMouseEvents, !hit);
}

void TControl::SetTabStop(bool stop) {
    tabStop_ = stop;
    if (QWidget* w = widget())
        w->setFocusPolicy(stop ? focusPolicy_ : Qt::ClickFocus);
}

void TControl::ParentChanged() {
    FmxQtObject::ParentChanged();
    if (QWidget* w = widget(); w != nullptr && !w->isWindow())
        w->setGeometry(pixels(bounds_));
    rememberAnchors();
    // A control that keeps its own bounds moves no sibling; a docked one
    // makes room among them.
    if (docked())
        parentRealign();
    else if (auto* parent = dynamic_cast<TControl*>(Parent()))
        parent->childKeepsItsBounds(*this);
}

void TControl::widgetArrived() {
    if (QWidget* w = widget(); w != nullptr && !w->isWindow())
        w->setGeometry(pixels(bounds_));
}

void TControl::childKeepsItsBounds(const TControl& child) {
    // A child that keeps its own bounds and comes last changes nothing the
    // docked ones left.
    DockedRoom& room = dockedRoom_;
    if (room.valid && room.children + 1 == Children().size() && Children().back() == &child) {
        room.children = Children().size();
        room.last = nullptr;
        room.lastUndocked = &child;
    }
}

void TControl::ChildrenChanged() {
    FmxQtObject::ChildrenChanged();
    // The strips placed so far were counted in the old order.
    sidesPlaced_.valid = false;
    // A control that keeps its own bounds moves no sibling when it takes
    // another place in the order; a docked one does.
    const auto* moved = dynamic_cast<const TControl*>(movedChild());
    if (syncsChildrenWhole())
        Realign();
    else if (moved == nullptr || moved->docked())
        placeLater();
}

void TControl::ChildRemoved(TFmxObject& child) {
    sideRemoved(child, sidesPlaced_);
    if (syncsChildrenWhole()) {
        FmxQtObject::ChildRemoved(child);
        return;
    }
    if (auto* c = dynamic_cast<TControl*>(&child); c == nullptr || c->docked())
        placeLater();
}

void TControl::ChildComing(TFmxObject& child) {
    FmxQtObject::ChildComing(child);
    sidesPlaced_.valid = false;
    // The child takes its anchors from this control's size.
    if (dynamic_cast<TControl*>(&child) != nullptr && placementWaitsAbove(this))
        PlacementQueue::settle();
}

void TControl::ChildLeaving(TFmxObject& child) {
    FmxQtObject::ChildLeaving(child);
    // It leaves with the bounds it has here.
    if (auto* c = dynamic_cast<TControl*>(&child); c != nullptr && !c->dying_) {
        c->settleAboveParent();
        c->settleOwnPlace();
    }
}

bool TControl::docked() const {
    return dockOf(align_) != Dock::None;
}

// ---- text controls ------------------------------------------------------------------

TTextControl::TTextControl(QWidget* widget) : TStyledControl(widget), font_(std::make_unique<TFont>()) {
    font_->onChange = [this] { applyText(); };
    applyText();
}

TTextControl::~TTextControl() {
    font_->onChange = nullptr;
}

void TTextControl::SetFontColor(quint32 colour) {
    fontColor_ = colour;
    applyText();
}

void TTextControl::SetTextAlign(int align) {
    textAlign_ = align;
    applyText();
}

void TTextControl::SetWordWrap(bool wrap) {
    wordWrap_ = wrap;
    applyText();
}

Qt::Alignment TTextControl::qtAlignment() const {
    switch (textAlign_) {
    case 1:
        return Qt::AlignRight | Qt::AlignVCenter;
    case 2:
        return Qt::AlignHCenter | Qt::AlignVCenter;
    default:
        return Qt::AlignLeft | Qt::AlignVCenter;
    }
}

void TTextControl::applyText() {
    QWidget* w = widget();
    if (w == nullptr)
        return;
    w->setFont(font_->qfont());
    QPalette p = w->palette();
    const QColor c = QColor::fromRgba(fontColor_);
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(role, c);
    w->setPalette(p);
}

// ---- descriptions ---------------------------------------------------------------------

const HostClass& controlClass() {
    static const HostClass c(
        std::in_place_type<TControl>, QStringLiteral("TControl"), &fmxObjectClass(), [](HostClass& h) {
            for (const char* event : {"OnDragEnter",  "OnDragLeave",       "OnDragOver", "OnDragDrop",
                                      "OnDragEnd",    "OnKeyDown",         "OnKeyUp",    "OnClick",
                                      "OnDblClick",   "OnCanFocus",        "OnEnter",    "OnExit",
                                      "OnMouseDown",  "OnMouseMove",       "OnMouseUp",  "OnMouseWheel",
                                      "OnMouseEnter", "OnMouseLeave",      "OnPainting", "OnPaint",
                                      "OnResize",     "OnApplyStyleLookup"})
                publishFmxEvent(h, event);
            publishControlProperties(h);
        });
    return c;
}

const HostClass& styledControlClass() {
    static const HostClass c(std::in_place_type<TStyledControl>, QStringLiteral("TStyledControl"),
                             &controlClass());
    return c;
}

const HostClass& textControlClass() {
    static const HostClass c(std::in_place_type<TTextControl>, QStringLiteral("TTextControl"),
                             &styledControlClass(), [](HostClass& h) {
                                 PublishedProperty text;
                                 text.name = QStringLiteral("Text");
                                 text.kind = PropertyKind::String;
                                 text.get = [](ScriptObject& o) -> Variant {
                                     auto* t = dynamic_cast<TTextControl*>(&o);
                                     return t != nullptr ? Variant(t->Text()) : Variant::null();
                                 };
                                 text.set = [](ScriptObject& o, const Variant& v) {
                                     if (auto* t = dynamic_cast<TTextControl*>(&o))
                                         t->SetText(v.toString());
                                 };
                                 h.publishRaw(std::move(text));
                                 publishTextControlProperties(h);
                             });
    return c;
}

} // namespace mb
