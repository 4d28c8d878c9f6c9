/*
 * Turns a Qt widget's events into the script events of one TControl. The control's main widget and
 * each part passed to watch share this event filter. eventFilter sorts events by type, fires
 * handlers through TControl::fire and returns whether Qt should stop the event there. Three fields
 * carry state between events: pressed_ is the held button, and resending_ and painting_ let a key
 * or paint event that is sent again pass the filter untouched.
 */
#include "engine/gui/events/WidgetEvents.h"

#include "engine/events/TfsEventArgs.h"
#include "engine/gui/events/KeyMapping.h"
#include "engine/gui/framework/TControl.h"
#include "engine/gui/graphics/TCanvas.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>
#include <QWheelEvent>
#include <QWidget>

namespace mb {

namespace {

// Close actions of OnClose.
enum CloseAction { caNone = 0, caHide = 1, caFree = 2, caMinimize = 3 };

PointF pointF(QPointF p) {
    return PointF{static_cast<float>(p.x()), static_cast<float>(p.y())};
}

} // namespace

// The filter starts on the main widget only. Child parts need watch to reach the same handlers.
WidgetEvents::WidgetEvents(TControl& control, QWidget& widget) : control_(control), widget_(widget) {
    widget_.installEventFilter(this);
}

void WidgetEvents::watch(QWidget& part) {
    part.installEventFilter(this);
}

// Walks up from w to the nearest widget with a framework object and answers whether that object is
// this control. A widget inside a nested control belongs to that control; null gives false.
bool WidgetEvents::owns(const QWidget* w) const {
    for (const QWidget* x = w; x != nullptr; x = x->parentWidget())
        if (FmxQtObject* o = FmxQtObject::forNative(x))
            return o == &control_;
    return false;
}

QPoint WidgetEvents::toControl(QWidget& from, QPoint p) const {
    // Positions in a watched part are mapped into the main widget, so scripts always get
    // coordinates relative to the control.
    return &from == &widget_ ? p : from.mapTo(&widget_, p);
}

bool WidgetEvents::eventFilter(QObject* watched, QEvent* event) {
    auto* target = qobject_cast<QWidget*>(watched);
    if (target == nullptr)
        return false;
    // Whatever a handler frees of the control waits until Qt is done with it.
    TFmxObject::Busy busy(&control_, TFmxObject::Busy::Event);
    TfsEventArgs a;
    // Window, size, show and hover events fire only for the main widget, while focus events from
    // any watched part fire too.
    const bool own = target == &widget_;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
        return mouse(*target, static_cast<QMouseEvent&>(*event));
    case QEvent::Wheel: {
        auto& e = static_cast<QWheelEvent&>(*event);
        const QPoint at = e.position().toPoint();
        QWidget* hit = target->childAt(at);
        // A wheel over a nested control is left to it. This control consumes the wheel only when
        // fire returns true and the handler set Handled.
        if (!owns(hit != nullptr ? hit : target))
            return false;
        a.Shift = shiftState(e.modifiers(), e.buttons());
        // The vertical delta is used; a purely horizontal wheel reports its x delta.
        a.WheelDelta = e.angleDelta().y() != 0 ? e.angleDelta().y() : e.angleDelta().x();
        if (!control_.fire(QStringLiteral("OnMouseWheel"), a) || !a.Handled)
            return false;
        e.accept();
        return true;
    }
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        return key(*target, static_cast<QKeyEvent&>(*event));
    case QEvent::Enter:
        if (own)
            control_.fire(QStringLiteral("OnMouseEnter"), a);
        return false;
    case QEvent::Leave:
        if (own)
            control_.fire(QStringLiteral("OnMouseLeave"), a);
        return false;
    case QEvent::FocusIn:
        return focusIn();
    case QEvent::FocusOut:
        control_.fire(QStringLiteral("OnExit"), a);
        return false;
    case QEvent::Resize:
        if (own)
            control_.fire(QStringLiteral("OnResize"), a);
        return false;
    case QEvent::Paint:
        return own && paint(*target, *event);
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::DragLeave:
    case QEvent::Drop:
        return drag(*target, *event);
    case QEvent::Close:
        return own && close(*event);
    case QEvent::Show:
        if (own)
            control_.fire(QStringLiteral("OnShow"), a);
        return false;
    case QEvent::Hide:
        if (own)
            control_.fire(QStringLiteral("OnHide"), a);
        return false;
    case QEvent::WindowActivate:
        if (own)
            control_.fire(QStringLiteral("OnActivate"), a);
        return false;
    case QEvent::WindowDeactivate:
        if (own)
            control_.fire(QStringLiteral("OnDeactivate"), a);
        return false;
    default:
        return false;
    }
}

bool WidgetEvents::mouse(QWidget& target, QMouseEvent& e) {
    const QPoint local = e.position().toPoint();
    // While a button is held the control has the mouse; otherwise the event
    // is the innermost control's under it.
    if (pressed_ == Qt::NoButton || e.type() == QEvent::MouseButtonPress) {
        QWidget* hit = target.childAt(local);
        if (!owns(hit != nullptr ? hit : &target))
            return false;
    }
    const QPoint at = toControl(target, local);
    TfsEventArgs a;
    a.X = static_cast<float>(at.x());
    a.Y = static_cast<float>(at.y());
    // For moves, button() is NoButton, which gives ordinal 0.
    a.Button = mouseButtonOrdinal(e.button());
    switch (e.type()) {
    case QEvent::MouseButtonPress:
        pressed_ = e.button();
        a.Shift = shiftState(e.modifiers(), e.buttons());
        control_.fire(QStringLiteral("OnMouseDown"), a);
        break;
    case QEvent::MouseButtonDblClick: {
        // A double click fires OnMouseDown with ssDouble set, then OnDblClick, and holds the
        // button as a press does.
        pressed_ = e.button();
        a.Shift = shiftState(e.modifiers(), e.buttons(), true);
        control_.fire(QStringLiteral("OnMouseDown"), a);
        TfsEventArgs d;
        control_.fire(QStringLiteral("OnDblClick"), d);
        break;
    }
    case QEvent::MouseButtonRelease: {
        // OnClick needs a left press and a left release inside the control's rect. Pressing and
        // then letting go outside fires only OnMouseUp.
        const bool click =
            pressed_ == e.button() && e.button() == Qt::LeftButton && widget_.rect().contains(at);
        pressed_ = Qt::NoButton;
        a.Shift = shiftState(e.modifiers(), e.buttons());
        control_.fire(QStringLiteral("OnMouseUp"), a);
        // Controls for which clicksOnItsOwn is true do not get this OnClick.
        if (click && !control_.clicksOnItsOwn()) {
            TfsEventArgs c;
            control_.fire(QStringLiteral("OnClick"), c);
        }
        break;
    }
    default:
        a.Shift = shiftState(e.modifiers(), e.buttons());
        control_.fire(QStringLiteral("OnMouseMove"), a);
        break;
    }
    // Mouse events always go on to the widget as well.
    return false;
}

bool WidgetEvents::key(QWidget& target, QKeyEvent& e) {
    // The changed key sent below passes through this filter again, and this lets it reach the
    // widget unchanged.
    if (resending_)
        return false;
    QWidget* focus = QApplication::focusWidget();
    // With a focused widget, only the control owning it gets the key.
    if (!owns(focus != nullptr ? focus : &target))
        return false;
    TfsEventArgs a;
    a.Key = virtualKey(e);
    a.KeyChar = keyChar(e);
    a.Shift = shiftState(e.modifiers());
    const int key = a.Key;
    const QChar typed = a.KeyChar;
    const bool down = e.type() == QEvent::KeyPress;
    if (!control_.fire(down ? QStringLiteral("OnKeyDown") : QStringLiteral("OnKeyUp"), a))
        return false;
    // A handler that clears a Key or KeyChar which had a value swallows the key. For example,
    // setting Key to 0 on Escape keeps it from the widget.
    if ((key != 0 && a.Key == 0) || (!typed.isNull() && a.KeyChar.isNull()))
        return true; // swallowed
    if (a.Key == key && a.KeyChar == typed)
        return false;
    // The widget receives the key as the handler left it.
    const int qt = a.Key != key && qtKey(a.Key) != 0 ? qtKey(a.Key) : e.key();
    QKeyEvent changed(e.type(), qt, e.modifiers(), a.KeyChar.isNull() ? QString() : QString(a.KeyChar),
                      e.isAutoRepeat(), static_cast<quint16>(e.count()));
    resending_ = true;
    QCoreApplication::sendEvent(&target, &changed);
    resending_ = false;
    return true;
}

bool WidgetEvents::focusIn() {
    TfsEventArgs a;
    a.CanFocus = true;
    control_.fire(QStringLiteral("OnCanFocus"), a);
    // If OnCanFocus refuses, the widget drops the focus again and OnEnter does not fire.
    if (!a.CanFocus) {
        widget_.clearFocus();
        return true;
    }
    TfsEventArgs e;
    control_.fire(QStringLiteral("OnEnter"), e);
    return false;
}

bool WidgetEvents::paint(QWidget& target, QEvent& event) {
    // This is set while the widget's own paint event is sent again below, so that copy goes
    // straight to the widget.
    if (painting_)
        return false;
    const bool before = control_.hasHandler(QStringLiteral("OnPainting"));
    const bool after = control_.hasHandler(QStringLiteral("OnPaint"));
    if (!before && !after)
        return false;
    TfsEventArgs a;
    a.Canvas = &control_.Canvas();
    a.Rect = RectF{0, 0, static_cast<float>(widget_.width()), static_cast<float>(widget_.height())};
    // OnPainting runs before the widget paints, with its drawing bracketed by paintBegins and
    // paintEnds as OnPaint's is.
    if (before) {
        control_.paintBegins();
        control_.fire(QStringLiteral("OnPainting"), a);
        control_.paintEnds();
    }
    if (!after)
        return false;
    // The widget paints itself first, then the handler may paint over it.
    painting_ = true;
    QCoreApplication::sendEvent(&target, &event);
    painting_ = false;
    control_.paintBegins();
    control_.fire(QStringLiteral("OnPaint"), a);
    control_.paintEnds();
    // The original event is consumed; the widget already painted from its copy.
    return true;
}

TDragObject WidgetEvents::dragObject(const QDropEvent& event) const {
    TDragObject d;
    // The first ancestor with a framework object becomes Source, so a drag from a control's inner
    // part names the control. A drag from another application has no source.
    for (QObject* s = event.source(); s != nullptr; s = s->parent()) {
        if (FmxQtObject* o = FmxQtObject::forNative(s)) {
            d.Source = o;
            break;
        }
    }
    if (const QMimeData* mime = event.mimeData()) {
        if (mime->hasText())
            d.Data = Variant(mime->text());
        for (const QUrl& url : mime->urls())
            if (url.isLocalFile())
                d.Files << url.toLocalFile();
    }
    return d;
}

bool WidgetEvents::drag(QWidget& target, QEvent& event) {
    if (event.type() == QEvent::DragLeave) {
        TfsEventArgs a;
        control_.fire(QStringLiteral("OnDragLeave"), a);
        return false;
    }
    const bool over = control_.hasHandler(QStringLiteral("OnDragOver"));
    const bool drop = control_.hasHandler(QStringLiteral("OnDragDrop"));
    auto& e = static_cast<QDropEvent&>(event); // enter and move events are drop events too
    TfsEventArgs a;
    a.Drag = dragObject(e);
    a.Point = pointF(toControl(target, e.position().toPoint()));
    switch (event.type()) {
    case QEvent::DragEnter:
        control_.fire(QStringLiteral("OnDragEnter"), a);
        // Accepted here, or the widget sees neither moves nor the drop.
        if (!over && !drop)
            return false;
        e.acceptProposedAction();
        return true;
    case QEvent::DragMove:
        if (!over)
            return false;
        control_.fire(QStringLiteral("OnDragOver"), a);
        // OnDragOver decides each move through Accept; an ignored move shows the drop as refused.
        if (a.Accept)
            e.acceptProposedAction();
        else
            e.ignore();
        return true;
    case QEvent::Drop:
        if (!drop)
            return false;
        control_.fire(QStringLiteral("OnDragDrop"), a);
        // The drop is accepted once OnDragDrop has run.
        e.acceptProposedAction();
        return true;
    default:
        return false;
    }
}

bool WidgetEvents::close(QEvent& event) {
    auto& e = static_cast<QCloseEvent&>(event);
    TfsEventArgs q;
    // CanClose starts true and Action starts as caHide. Without handlers, the default case then
    // lets Qt close the window.
    q.CanClose = true;
    control_.fire(QStringLiteral("OnCloseQuery"), q);
    if (!q.CanClose) {
        e.ignore();
        return true;
    }
    TfsEventArgs c;
    c.Action = caHide;
    control_.fire(QStringLiteral("OnClose"), c);
    switch (c.Action) {
    case caNone:
        e.ignore();
        return true;
    case caMinimize:
        e.ignore();
        widget_.showMinimized();
        return true;
    case caFree:
        // Freed when Qt is done with the close.
        control_.destroyByScript();
        return false;
    default:
        return false;
    }
}

} // namespace mb
