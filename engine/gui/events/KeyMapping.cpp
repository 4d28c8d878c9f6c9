/*
 * Converts Qt input into the codes scripts use. Modifier and button flags become shift-state bits,
 * and buttons become ordinals. Qt keys become virtual-key codes and back, and shortcut numbers
 * become a QKeySequence. virtualKey and qtKey share two tables. kKeypad is tried first, and only
 * when Qt reports KeypadModifier.
 */
#include "engine/gui/events/KeyMapping.h"

#include <QKeyEvent>

namespace mb {

namespace {

// Several Qt keys can share a code, such as Tab and Backtab or a punctuation key and its shifted
// form. qtKey returns the first listed, which for punctuation is the unshifted key.
struct KeyPair {
    int qt;
    int vk;
};

// Keys with a code of their own, in the order of their virtual-key codes.
const KeyPair kKeys[] = {
    {Qt::Key_Backspace, 8},
    {Qt::Key_Tab, 9},
    {Qt::Key_Backtab, 9},
    {Qt::Key_Return, 13},
    {Qt::Key_Enter, 13},
    {Qt::Key_Shift, 16},
    {Qt::Key_Control, 17},
    {Qt::Key_Alt, 18},
    {Qt::Key_Pause, 19},
    {Qt::Key_CapsLock, 20},
    {Qt::Key_Escape, 27},
    {Qt::Key_Space, 32},
    {Qt::Key_PageUp, 33},
    {Qt::Key_PageDown, 34},
    {Qt::Key_End, 35},
    {Qt::Key_Home, 36},
    {Qt::Key_Left, 37},
    {Qt::Key_Up, 38},
    {Qt::Key_Right, 39},
    {Qt::Key_Down, 40},
    {Qt::Key_Print, 44},
    {Qt::Key_Insert, 45},
    {Qt::Key_Delete, 46},
    {Qt::Key_Help, 47},
    {Qt::Key_Meta, 91},
    {Qt::Key_Super_L, 91},
    {Qt::Key_Super_R, 92},
    {Qt::Key_Menu, 93},
    {Qt::Key_NumLock, 144},
    {Qt::Key_ScrollLock, 145},
    // Punctuation as it lies on a US keyboard, shifted or not.
    {Qt::Key_Semicolon, 186},
    {Qt::Key_Colon, 186},
    {Qt::Key_Equal, 187},
    {Qt::Key_Plus, 187},
    {Qt::Key_Comma, 188},
    {Qt::Key_Less, 188},
    {Qt::Key_Minus, 189},
    {Qt::Key_Underscore, 189},
    {Qt::Key_Period, 190},
    {Qt::Key_Greater, 190},
    {Qt::Key_Slash, 191},
    {Qt::Key_Question, 191},
    {Qt::Key_QuoteLeft, 192},
    {Qt::Key_AsciiTilde, 192},
    {Qt::Key_BracketLeft, 219},
    {Qt::Key_BraceLeft, 219},
    {Qt::Key_Backslash, 220},
    {Qt::Key_Bar, 220},
    {Qt::Key_BracketRight, 221},
    {Qt::Key_BraceRight, 221},
    {Qt::Key_Apostrophe, 222},
    {Qt::Key_QuoteDbl, 222},
    // Shifted digits.
    {Qt::Key_Exclam, '1'},
    {Qt::Key_At, '2'},
    {Qt::Key_NumberSign, '3'},
    {Qt::Key_Dollar, '4'},
    {Qt::Key_Percent, '5'},
    {Qt::Key_AsciiCircum, '6'},
    {Qt::Key_Ampersand, '7'},
    {Qt::Key_Asterisk, '8'},
    {Qt::Key_ParenLeft, '9'},
    {Qt::Key_ParenRight, '0'},
};

// The keypad's keys.
const KeyPair kKeypad[] = {
    {Qt::Key_Asterisk, 106}, {Qt::Key_Plus, 107},  {Qt::Key_Minus, 109}, {Qt::Key_Period, 110},
    {Qt::Key_Comma, 110},    {Qt::Key_Slash, 111}, {Qt::Key_Enter, 13},
};

} // namespace

// Example: Shift and Ctrl with the left button held give 1 | 4 | 8 = 13.
int shiftState(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons, bool doubleClick) {
    int s = 0;
    if (modifiers & Qt::ShiftModifier)
        s |= 1;
    if (modifiers & Qt::AltModifier)
        s |= 2;
    if (modifiers & Qt::ControlModifier)
        s |= 4;
    if (buttons & Qt::LeftButton)
        s |= 8;
    if (buttons & Qt::RightButton)
        s |= 16;
    if (buttons & Qt::MiddleButton)
        s |= 32;
    if (doubleClick)
        s |= 64;
    return s;
}

// The left button and any other button give 0.
int mouseButtonOrdinal(Qt::MouseButton button) {
    switch (button) {
    case Qt::RightButton:
        return 1;
    case Qt::MiddleButton:
        return 2;
    default:
        return 0;
    }
}

int virtualKey(int key, Qt::KeyboardModifiers modifiers) {
    // Keypad digits give 96 plus the digit, so keypad 5 gives 101. A keypad key found in neither
    // keypad check falls through to the ordinary tables.
    if (modifiers & Qt::KeypadModifier) {
        if (key >= Qt::Key_0 && key <= Qt::Key_9)
            return 96 + (key - Qt::Key_0);
        for (const KeyPair& k : kKeypad)
            if (k.qt == key)
                return k.vk;
    }
    if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9))
        return key; // the same codes as the upper-case characters
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return 112 + (key - Qt::Key_F1);
    for (const KeyPair& k : kKeys)
        if (k.qt == key)
            return k.vk;
    return 0;
}

int virtualKey(const QKeyEvent& event) {
    return virtualKey(event.key(), event.modifiers());
}

int qtKey(int vk) {
    if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9'))
        return vk;
    // Codes 96 to 105 come back as plain digit keys.
    if (vk >= 96 && vk <= 105)
        return Qt::Key_0 + (vk - 96);
    if (vk >= 112 && vk <= 135)
        return Qt::Key_F1 + (vk - 112);
    // Code 13 is skipped here, so it maps to Key_Return through kKeys rather than to the keypad's
    // Enter.
    for (const KeyPair& k : kKeypad)
        if (k.vk == vk && vk != 13)
            return k.qt;
    for (const KeyPair& k : kKeys)
        if (k.vk == vk)
            return k.qt;
    return 0;
}

QChar keyChar(const QKeyEvent& event) {
    const QString text = event.text();
    // Text below 32 and DEL give a null character, so Enter, Tab or Backspace report no typed
    // character.
    if (text.isEmpty() || text.front().unicode() < 32 || text.front().unicode() == 127)
        return QChar();
    return text.front();
}

QKeySequence shortCutSequence(int shortCut) {
    // Example: $4041 has the low byte $41, which is 'A', plus Ctrl's $4000, giving Ctrl+A. A low
    // byte with no Qt key gives an empty sequence.
    const int key = qtKey(shortCut & 0xFF);
    if (key == 0)
        return {};
    int combined = key;
    if (shortCut & 0x2000)
        combined |= Qt::SHIFT;
    if (shortCut & 0x4000)
        combined |= Qt::CTRL;
    if (shortCut & 0x8000)
        combined |= Qt::ALT;
    return QKeySequence(combined);
}

} // namespace mb
