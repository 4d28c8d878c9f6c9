/*
 * Chooses the owner of a script's modal windows and places its dialogs on it. A one-time
 * connection to focusWindowChanged records the last focused window, which scriptDialogOwner
 * prefers after the active window, with gHost as the fallback. keepAbove makes the owner the
 * transient parent, not the widget parent. placeScriptDialog sizes and centres a dialog before it
 * shows; focusScriptDialog centres it again and activates it afterwards.
 */
#include "engine/gui/dialogs/DialogOwner.h"

#include "engine/gui/framework/FmxQtObject.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QScreen>
#include <QWindow>

#include <algorithm>

namespace mb {

namespace {

// QPointer becomes null when its window is destroyed, so a freed host or window reads as null.
QPointer<QWidget> gHost;
// The window that had the focus last, of any kind.
QPointer<QWindow> gLastFocus;

void watchFocus() {
    // Connects once per process, and only once an application object exists; calls made before
    // that try again later.
    static bool watching = false;
    if (watching || qApp == nullptr)
        return;
    watching = true;
    QObject::connect(qApp, &QGuiApplication::focusWindowChanged, qApp, [](QWindow* w) {
        // Focus moving to no window keeps the last one, so a dialog opened while the application
        // is inactive still finds it.
        if (w != nullptr)
            gLastFocus = w;
    });
}

bool isScriptWindow(const QWidget* w) {
    // A script window is a visible top-level widget that FmxQtObject knows.
    return w != nullptr && w->isWindow() && w->isVisible() && FmxQtObject::forNative(w) != nullptr;
}

} // namespace

void setHostDialogWindow(QWidget* window) {
    gHost = window;
    watchFocus();
}

QWidget* scriptDialogOwner(const QWidget* besides) {
    watchFocus();
    if (QWidget* active = QApplication::activeWindow(); active != besides && isScriptWindow(active))
        return active;
    QWidget* shown = nullptr;
    for (FmxQtObject* o : FmxQtObject::all()) {
        QWidget* w = o->widget();
        if (w == besides || !isScriptWindow(w))
            continue;
        // The last focused script window wins; otherwise the first visible one in FmxQtObject::all
        // order is used.
        if (gLastFocus != nullptr && w->windowHandle() == gLastFocus)
            return w;
        if (shown == nullptr)
            shown = w;
    }
    // Without a script window and without a host window still alive, the result is null.
    return shown != nullptr ? shown : gHost.data();
}

namespace {

void centreOn(QDialog& dialog, const QWidget* owner) {
    if (owner == nullptr || !owner->isVisible())
        return;
    // For example, a 301x201 dialog on an owner centred at (800,500) goes to (650,400), then is
    // clamped into the screen's available area. std::max keeps it at the area's left or top edge
    // when it is larger than the area.
    QRect place(QPoint(), dialog.frameGeometry().size());
    place.moveCenter(owner->frameGeometry().center());
    if (const QScreen* screen = owner->screen()) {
        const QRect area = screen->availableGeometry();
        place.moveLeft(
            std::clamp(place.left(), area.left(), std::max(area.left(), area.right() - place.width())));
        place.moveTop(
            std::clamp(place.top(), area.top(), std::max(area.top(), area.bottom() - place.height())));
    }
    dialog.move(place.topLeft());
}

} // namespace

QWidget* keepAboveScriptWindows(QDialog& dialog) {
    dialog.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    QWidget* owner = scriptDialogOwner();
    keepAbove(dialog, owner);
    return owner;
}

QWidget* placeScriptDialog(QDialog& dialog) {
    QWidget* owner = keepAboveScriptWindows(dialog);
    // adjustSize runs first, so centring uses the dialog's real frame size.
    dialog.adjustSize();
    centreOn(dialog, owner);
    return owner;
}

void keepAbove(QWidget& window, const QWidget* owner) {
    // Kept on top it is above the log window and the script's forms already;
    // above the other windows kept on top (the modal window it came from)
    // only being transient for it keeps it.
    QWindow* above = owner != nullptr ? owner->windowHandle() : nullptr;
    // Without an owner and without a native window there is nothing to clear. Otherwise winId
    // creates the native window, so windowHandle is not null.
    if (above == nullptr && window.windowHandle() == nullptr)
        return;
    window.winId();
    // A null owner clears any earlier transient parent.
    window.windowHandle()->setTransientParent(above);
}

void focusScriptDialog(QDialog& dialog, const QWidget* owner) {
    centreOn(dialog, owner);
    dialog.raise();
    dialog.activateWindow();
}

} // namespace mb
