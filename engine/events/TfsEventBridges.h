#pragma once

// The bridge classes of the event kinds that the class modules publish. Each
// has the event's signature in DoEvent; Fire takes the arguments from what
// the toolkit raised. Var arguments are read back from the handler's
// parameters after the call (a handler with too few parameters makes the
// read-back raise the list's index error); wrapper objects made for the call
// (rectangle, point, drag object) are freed after it.

#include "engine/classes/TfsCustomEvent.h"
#include "engine/classes/TfsHelpers.h"
#include "engine/events/TfsEventArgs.h"

#include <memory>

namespace mb {

class TfsNotifyEvent : public TfsCustomEvent {
public:
    using TfsCustomEvent::TfsCustomEvent;
    void DoEvent(ScriptObject* Sender);
    void Fire(TfsEventArgs& a) override { DoEvent(a.Sender); }
};

class TfsMouseEvent : public TfsCustomEvent {
public:
    using TfsCustomEvent::TfsCustomEvent;
    void DoEvent(ScriptObject* Sender, int Button, int Shift, float X, float Y);
    void Fire(TfsEventArgs& a) override { DoEvent(a.Sender, a.Button, a.Shift, a.X, a.Y); }
};

class TfsMouseMoveEvent : public TfsCustomEvent {
public:
    using TfsCustomEvent::TfsCustomEvent;
    void DoEvent(ScriptObject* Sender, int Shift, float X, float Y);
    void Fire(TfsEventArgs& a) override { DoEvent(a.Sender, a.Shift, a.X, a.Y); }
};

// Key is read back as an integer; KeyChar as a one-character text or a
// character code (a handler that leaves the text alone gives it back).
class TfsKeyEvent : public TfsCustomEvent {
public:
    using TfsCustomEvent::TfsCustomEvent;
    void DoEvent(ScriptObject* Sender, int& Key, QChar& KeyChar, int Shift);
    void Fire(TfsEventArgs& a) override { DoEvent(a.Sender, a.Key, a.KeyChar, a.Shift); }
};

class TfsCloseEvent : public TfsCustomEvent {
public:
    using TfsCustomEvent::TfsCustomEvent;
    void DoEvent(ScriptObject* Sender, int& Action);
    void Fire(TfsEventArgs& a) override { DoEvent(a.Sender, a.Action); }
};

class TfsCloseQueryEvent : public TfsCustomEvent {
public:
    using TfsCustomEvent::TfsCustomEvent;
    void DoEvent(ScriptObject* Sender, bool& CanClose);
    void Fire(TfsEventArgs& a) override { DoEvent(a.Sender, a.CanClose); }
};

class TfsMouseWheelEvent : public TfsCustomEvent {
public:
    using TfsCustomEvent::TfsCustomEvent;
    void DoEvent(ScriptObject* Sender, int Shift, int WheelDelta, bool& Handled);
    void Fire(TfsEventArgs& a) override { DoEvent(a.Sender, a.Shift, a.WheelDelta, a.Handled); }
};

class TfsOnPaintEvent : public TfsCustomEvent {
public:
    using TfsCustomEvent::TfsCustomEvent;
    void DoEvent(ScriptObject* Sender, ScriptObject* Canvas, const RectF& ARect);
    void Fire(TfsEventArgs& a) override { DoEvent(a.Sender, a.Canvas, a.Rect); }
};

class TfsCanFocusEvent : public TfsCustomEvent {
public:
    using TfsCustomEvent::TfsCustomEvent;
    void DoEvent(ScriptObject* Sender, bool& ACanFocus);
    void Fire(TfsEventArgs& a) override { DoEvent(a.Sender, a.CanFocus); }
};

class TfsDragOverEvent : public TfsCustomEvent {
public:
    using TfsCustomEvent::TfsCustomEvent;
    void DoEvent(ScriptObject* Sender, const TDragObject& Data, const PointF& Point, bool& Accept);
    void Fire(TfsEventArgs& a) override { DoEvent(a.Sender, a.Drag, a.Point, a.Accept); }
};

class TfsDragDropEvent : public TfsCustomEvent {
public:
    using TfsCustomEvent::TfsCustomEvent;
    void DoEvent(ScriptObject* Sender, const TDragObject& Data, const PointF& Point);
    void Fire(TfsEventArgs& a) override { DoEvent(a.Sender, a.Drag, a.Point); }
};

// The bridge class of an event member (TfsClassVariable::AddEvent).
template <class Bridge> TfsEventClass eventClass() {
    return [](ScriptObject* instance, TfsProcVariable* handler) {
        return std::unique_ptr<TfsCustomEvent>(std::make_unique<Bridge>(instance, handler));
    };
}

} // namespace mb
