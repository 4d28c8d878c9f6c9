#pragma once

#include <QChar>
#include <QKeySequence>
#include <Qt>

class QKeyEvent;

namespace mb {

// How Qt's input reaches scripts: the shift state as the bits of TShiftState
// (ssShift 1, ssAlt 2, ssCtrl 4, ssLeft 8, ssRight 16, ssMiddle 32,
// ssDouble 64), mouse buttons as their ordinal (left 0, right 1, middle 2),
// keys as Windows virtual-key codes (letters and digits their upper-case
// codes, the keys of a US keyboard for punctuation) and the typed character.
int shiftState(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons = {}, bool doubleClick = false);
int mouseButtonOrdinal(Qt::MouseButton button);
// 0 for a key without a virtual-key code.
int virtualKey(int qtKey, Qt::KeyboardModifiers modifiers);
int virtualKey(const QKeyEvent& event);
// The Qt key of a virtual-key code (the unshifted one); 0 for none.
int qtKey(int virtualKey);
// The typed character, or #0 for a key that types none.
QChar keyChar(const QKeyEvent& event);
// A menu shortcut: virtual key + $2000 Shift, $4000 Ctrl, $8000 Alt.
QKeySequence shortCutSequence(int shortCut);

} // namespace mb
