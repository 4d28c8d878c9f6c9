/*
 * Implements each bridge's DoEvent: packs the event's arguments into TVarRec values for
 * RunEventHandler. Only when that reports the handler ran are var arguments read back from
 * HandlerParam by position, where 0 is always Sender.
 */
#include "engine/events/TfsEventBridges.h"

#include "engine/modules/core/TfsDragObject.h"
#include "engine/modules/core/TfsPointF.h"
#include "engine/modules/core/TfsRectF.h"

namespace mb {

namespace {

// The shift state as scripts receive it: its first eight members.
TVarRec shiftArg(int shift) {
    // Only the low eight bits are kept: 0x1A3 becomes 0xA3.
    return TVarRec::ofInt(shift & 0xFF);
}

// A typed character read back: a text gives its first character (an empty
// one #0), a number the character of that code.
QChar keyCharOf(const Variant& v) {
    // "A" gives 'A', "" gives #0, an empty or null value gives #0, and 65 gives 'A'.
    if (v.isString()) {
        const QString s = v.toString();
        return s.isEmpty() ? QChar() : s.front();
    }
    if (v.isEmptyOrNull())
        return QChar();
    // A code is cut to 16 bits: 0x10041 gives 0x0041.
    return QChar(static_cast<char16_t>(v.toInt32() & 0xFFFF));
}

} // namespace

void TfsNotifyEvent::DoEvent(ScriptObject* Sender) {
    RunEventHandler({TVarRec::ofObject(Sender)});
}

void TfsMouseEvent::DoEvent(ScriptObject* Sender, int Button, int Shift, float X, float Y) {
    RunEventHandler({TVarRec::ofObject(Sender), TVarRec::ofInt(Button), shiftArg(Shift), TVarRec::ofFloat(X),
                     TVarRec::ofFloat(Y)});
}

void TfsMouseMoveEvent::DoEvent(ScriptObject* Sender, int Shift, float X, float Y) {
    RunEventHandler({TVarRec::ofObject(Sender), shiftArg(Shift), TVarRec::ofFloat(X), TVarRec::ofFloat(Y)});
}

void TfsKeyEvent::DoEvent(ScriptObject* Sender, int& Key, QChar& KeyChar, int Shift) {
    // If the handler did not run, Key and KeyChar keep the values the toolkit passed.
    if (!RunEventHandler(
            {TVarRec::ofObject(Sender), TVarRec::ofInt(Key), TVarRec::ofChar(KeyChar), shiftArg(Shift)}))
        return;
    // Key is masked to 16 bits like a character code, so a handler setting 0x10041 gives 0x41.
    Key = HandlerParam(1).toInt32() & 0xFFFF;
    KeyChar = keyCharOf(HandlerParam(2));
}

void TfsCloseEvent::DoEvent(ScriptObject* Sender, int& Action) {
    if (RunEventHandler({TVarRec::ofObject(Sender), TVarRec::ofInt(Action)}))
        Action = HandlerParam(1).toInt32();
}

void TfsCloseQueryEvent::DoEvent(ScriptObject* Sender, bool& CanClose) {
    if (RunEventHandler({TVarRec::ofObject(Sender), TVarRec::ofBool(CanClose)}))
        CanClose = HandlerParam(1).toBool();
}

void TfsMouseWheelEvent::DoEvent(ScriptObject* Sender, int Shift, int WheelDelta, bool& Handled) {
    if (RunEventHandler({TVarRec::ofObject(Sender), shiftArg(Shift), TVarRec::ofInt(WheelDelta),
                         TVarRec::ofBool(Handled)}))
        Handled = HandlerParam(3).toBool();
}

void TfsOnPaintEvent::DoEvent(ScriptObject* Sender, ScriptObject* Canvas, const RectF& ARect) {
    // The rectangle wrapper lives only for the call: it is freed when DoEvent returns.
    const auto rect = std::make_unique<TfsRectF>(ARect);
    RunEventHandler({TVarRec::ofObject(Sender), TVarRec::ofObject(Canvas), TVarRec::ofObject(rect.get())});
}

void TfsCanFocusEvent::DoEvent(ScriptObject* Sender, bool& ACanFocus) {
    if (RunEventHandler({TVarRec::ofObject(Sender), TVarRec::ofBool(ACanFocus)}))
        ACanFocus = HandlerParam(1).toBool();
}

void TfsDragOverEvent::DoEvent(ScriptObject* Sender, const TDragObject& Data, const PointF& Point,
                               bool& Accept) {
    // The drag and point wrappers are freed as DoEvent returns, whether or not the handler ran.
    const auto drag = std::make_unique<TfsDragObject>(Data);
    const auto point = std::make_unique<TfsPointF>(Point);
    if (RunEventHandler({TVarRec::ofObject(Sender), TVarRec::ofObject(drag.get()),
                         TVarRec::ofObject(point.get()), TVarRec::ofBool(Accept)}))
        Accept = HandlerParam(3).toBool();
}

void TfsDragDropEvent::DoEvent(ScriptObject* Sender, const TDragObject& Data, const PointF& Point) {
    const auto drag = std::make_unique<TfsDragObject>(Data);
    const auto point = std::make_unique<TfsPointF>(Point);
    RunEventHandler(
        {TVarRec::ofObject(Sender), TVarRec::ofObject(drag.get()), TVarRec::ofObject(point.get())});
}

} // namespace mb
