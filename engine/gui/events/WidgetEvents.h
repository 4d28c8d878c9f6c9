#pragma once

#include <QObject>
#include <QPoint>

class QDropEvent;
class QKeyEvent;
class QMouseEvent;
class QWidget;

namespace mb {

class TControl;
struct TDragObject;

// Hands a control's widget events to the control's events, once connected:
//
//   mouse press, release, move, double click  OnMouseDown, OnMouseUp, OnMouseMove, OnDblClick
//   a press and release inside                OnClick (unless the widget clicks on its own)
//   wheel                                     OnMouseWheel (Handled keeps the widget from scrolling)
//   enter, leave                              OnMouseEnter, OnMouseLeave
//   key press, release                        OnKeyDown, OnKeyUp
//   focus in, out                             OnCanFocus (False refuses the focus), OnEnter, OnExit
//   resize                                    OnResize
//   paint                                     OnPainting before the widget paints, OnPaint after
//   drag enter, move, drop, leave             OnDragEnter, OnDragOver (Accept), OnDragDrop, OnDragLeave
//   close                                     OnCloseQuery (CanClose), then OnClose (Action)
//   show, hide, activate, deactivate          OnShow, OnHide, OnActivate, OnDeactivate
//
// Mouse and wheel events belong to the innermost control under the mouse,
// key events to the control that holds the focus, so a child control's event
// that its widget passes on does not reach its parent control too.
//
// A key handler that sets Key or KeyChar to 0 swallows the key; one that
// changes either has the widget receive the changed key instead.
class WidgetEvents : public QObject {
public:
    WidgetEvents(TControl& control, QWidget& widget);

    // A part of a compound widget whose events are the control's too.
    void watch(QWidget& part);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool mouse(QWidget& target, QMouseEvent& event);
    bool key(QWidget& target, QKeyEvent& event);
    bool paint(QWidget& target, QEvent& event);
    bool drag(QWidget& target, QEvent& event);
    bool close(QEvent& event);
    bool focusIn();
    // Whether the control is the innermost one that owns w.
    bool owns(const QWidget* w) const;
    TDragObject dragObject(const QDropEvent& event) const;
    QPoint toControl(QWidget& from, QPoint p) const;

    TControl& control_;
    QWidget& widget_;
    Qt::MouseButton pressed_ = Qt::NoButton;
    bool painting_ = false;
    bool resending_ = false;
};

} // namespace mb
