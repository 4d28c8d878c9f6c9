#include "IDE/platform/LockKeys.h"

#include <QGuiApplication>

// Last: the X headers define macros (None, Bool, Status) that Qt's headers use as names.
#include <X11/XKBlib.h>

namespace mb {

namespace {

// The indicators' names as the X keyboard extension knows them, looked up
// once per connection.
struct IndicatorNames {
    Display* display = nullptr;
    Atom caps = 0;
    Atom num = 0;
    Atom scroll = 0;
};

// The server's own record of the indicator (what the keyboard's lights
// would show), also on a server without lights; nullopt for an indicator
// the keyboard does not name.
std::optional<bool> indicator(Display* display, Atom name) {
    Bool on = False;
    if (name == 0 || !XkbGetNamedIndicator(display, name, nullptr, &on, nullptr, nullptr))
        return std::nullopt;
    return on != False;
}

Display* x11Display() {
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->display() : nullptr;
}

} // namespace

LockKeys readLockKeys() {
    Display* display = x11Display();
    if (!display)
        return {};
    static IndicatorNames names;
    if (names.display != display) {
        names.display = display;
        names.caps = XInternAtom(display, "Caps Lock", False);
        names.num = XInternAtom(display, "Num Lock", False);
        names.scroll = XInternAtom(display, "Scroll Lock", False);
    }
    return {indicator(display, names.caps), indicator(display, names.num), indicator(display, names.scroll)};
}

} // namespace mb
