// The GUI modules in the module list, their registrations, and how Qt's
// input reaches scripts as shift states and virtual keys.
#include "GuiScript.h"

#include "engine/classes/TfsClassVariable.h"
#include "engine/gui/events/KeyMapping.h"
#include "engine/modules/ScriptModules.h"
#include "support/TestSupport.h"

#include <QKeyEvent>

#include <gtest/gtest.h>

using namespace guitest;

namespace {

TEST(GuiModules, ComeInTheirPlaceInTheModuleList) {
    initGuiEngine();
    QStringList names;
    for (const mb::ScriptModuleClass& m : mb::ScriptRTTIModules())
        names << m.name;
    EXPECT_EQ(names, (QStringList{"TfsSysFunctions", "TfsIniRTTI", "TfsClassesRTTI", "TfsMenusRTTI",
                                  "TfsDialogsRTTI", "TfsGraphicsRTTI", "TfsFormsRTTI", "TfsExtCtrlsRTTI", "TfsDBRTTI", "TfsDBCtrlsRTTI"}));
}

TEST(GuiModules, RegisterTheirNames) {
    initGuiEngine();
    // The global unit is the scope where classes, constants and functions registered by the
    // modules are looked up by name.
    mb::TfsScript* g = mb::ScriptGlobalUnit();
    struct Cls {
        const char* name;
        const char* ancestor;
    } classes[] = {
        {"TMenuItem", "TTextControl"},
        {"TMainMenu", "TFmxObject"},
        {"TMenuBar", "TStyledControl"},
        {"TPopupMenu", "TFmxObject"},
        {"TCommonDialog", "TComponent"},
        {"TOpenDialog", "TCommonDialog"},
        {"TSaveDialog", "TCommonDialog"},
        {"TPrintDialog", "TCommonDialog"},
        {"TPrinterSetupDialog", "TCommonDialog"},
    };
    // Each class must be found by name and report the expected ancestor name. ASSERT ends the loop
    // at the first missing class, so the ancestor check never dereferences null.
    for (const Cls& c : classes) {
        mb::TfsClassVariable* cls = g->FindClass(QString::fromLatin1(c.name));
        ASSERT_NE(cls, nullptr) << c.name;
        EXPECT_EQ(cls->Ancestor(), QString::fromLatin1(c.ancestor)) << c.name;
    }
    // Execute is found for every dialog through TCommonDialog.
    EXPECT_NE(g->FindClass(QStringLiteral("TPrinterSetupDialog"))->Find(QStringLiteral("Execute")), nullptr);
    // Pairs each enumeration or set-flag name with the integer that the constant must hold when it
    // is read from the global unit.
    struct Value {
        const char* name;
        int value;
    } values[] = {
        {"mtCustom", 0},
        {"mtWarning", 2},
        {"mtConfirmation", 4},
        {"mbNone", 1},
        {"mbOk", 2},
        {"mbCancel", 4},
        {"mbIgnore", 128},
        {"ofOverwritePrompt", 2},
        {"ofAllowMultiSelect", 64},
        {"ofFileMustExist", 512},
        {"ofEnableSizing", 1 << 19},
        {"prPageNums", 2},
        {"poDisablePrintToFile", 32},
        {"fdApplyButton", 1 << 15},
        {"fdNoVectorFonts", 1 << 10},
    };
    for (const Value& v : values) {
        mb::TfsCustomVariable* item = g->Find(QString::fromLatin1(v.name));
        ASSERT_NE(item, nullptr) << v.name;
        // The value is read as a 32-bit integer, and 1 << 19, which is 524288, still fits.
        EXPECT_EQ(item->GetValue().toInt32(), v.value) << v.name;
    }
    // Only the presence of these functions is checked, not their parameters.
    for (const char* function : {"MessageDlg", "InputBox", "InputQuery"})
        EXPECT_NE(g->Find(QString::fromLatin1(function)), nullptr) << function;
    // TPopupAlignment is expected to resolve to the plain integer type, not to a class.
    EXPECT_EQ(g->Find(QStringLiteral("TPopupAlignment"))->Typ(), mb::fvtInt);
}

TEST(KeyMapping, ShiftStatesAndVirtualKeys) {
    // Modifiers and buttons each contribute their own bit, so combinations add up: Alt with
    // Control gives 6, the left and middle buttons together give 40, and the third argument raises
    // the right button's 16 to 80.
    EXPECT_EQ(mb::shiftState(Qt::ShiftModifier), 1);
    EXPECT_EQ(mb::shiftState(Qt::AltModifier | Qt::ControlModifier), 6);
    EXPECT_EQ(mb::shiftState({}, Qt::LeftButton | Qt::MiddleButton), 40);
    EXPECT_EQ(mb::shiftState({}, Qt::RightButton, true), 80);
    EXPECT_EQ(mb::shiftState(Qt::MetaModifier), 0); // ssCommand is not among the first eight

    // Each row maps a Qt key and its modifiers to a virtual key. A shifted symbol maps to the key
    // that types it (Ampersand with Shift gives 55, the 7 key), keypad keys get their own codes
    // (keypad 5 gives 96 + 5 = 101), and a key with no mapping, such as Adiaeresis, gives 0.
    struct Key {
        int qt;
        Qt::KeyboardModifiers mods;
        int vk;
    } keys[] = {
        {Qt::Key_A, {}, 65},
        {Qt::Key_Z, Qt::ShiftModifier, 90},
        {Qt::Key_7, {}, 55},
        {Qt::Key_Ampersand, Qt::ShiftModifier, 55},
        {Qt::Key_5, Qt::KeypadModifier, 101},
        {Qt::Key_Asterisk, Qt::KeypadModifier, 106},
        {Qt::Key_Enter, Qt::KeypadModifier, 13},
        {Qt::Key_F1, {}, 112},
        {Qt::Key_F12, {}, 123},
        {Qt::Key_Escape, {}, 27},
        {Qt::Key_Left, {}, 37},
        {Qt::Key_Delete, {}, 46},
        {Qt::Key_Semicolon, {}, 186},
        {Qt::Key_Question, Qt::ShiftModifier, 191},
        {Qt::Key_BracketRight, {}, 221},
        {Qt::Key_Adiaeresis, {}, 0},
    };
    for (const Key& k : keys)
        EXPECT_EQ(mb::virtualKey(k.qt, k.mods), k.vk) << k.qt;
    // Round trip: each virtual key is turned into a Qt key and back again. Codes 96 to 111 come
    // from the keypad, so they need KeypadModifier to come back unchanged.
    for (int vk : {65, 48, 13, 27, 37, 46, 96, 105, 112, 186, 222})
        EXPECT_EQ(mb::virtualKey(mb::qtKey(vk), vk >= 96 && vk <= 111 ? Qt::KeypadModifier : Qt::NoModifier),
                  vk)
            << vk;

    // keyChar yields the character from the event's text. A control character such as a carriage
    // return, or an event with no text, yields a null QChar.
    EXPECT_EQ(mb::keyChar(QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"))),
              QChar(u'a'));
    EXPECT_TRUE(mb::keyChar(QKeyEvent(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r")))
                    .isNull());
    EXPECT_TRUE(mb::keyChar(QKeyEvent(QEvent::KeyPress, Qt::Key_Left, Qt::NoModifier)).isNull());
}

} // namespace
