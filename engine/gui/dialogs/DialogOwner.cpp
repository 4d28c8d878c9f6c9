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

QPointer<QWidget> gHost;
// The window that had the focus last, of any kind.
QPointer<QWindow> gLastFocus;

void watchFocus() {
    static bool watching = false;
    if (watching || qApp == nullptr)
        return;
    watching = true;
    QObject::connect(qApp, &QGuiApplication::focusWindowChanged, qApp, [](QWindow* w) {
        if (w != nullptr)
            gLastFocus = w;
    });
}

bool isScriptWindow(const QWidget* w) {
    return w != nullptr && w->isWindow() && w->isVisible() && FmxQtObject::forNative(w) != nullptr;
}

} // namespace

void setHostDialogWindow(QWidget* window) {
    gHost = window;
    watchFocus();
}

QWidget* scriptDialogOwner() {
    watchFocus();
    if (QWidget* active = QApplication::activeWindow(); isScriptWindow(active))
        return active;
    QWidget* shown = nullptr;
    for (FmxQtObject* o : FmxQtObject::all()) {
        QWidget* w = o->widget();
        if (!isScriptWindow(w))
            continue;
        if (gLastFocus != nullptr && w->windowHandle() == gLastFocus)
            return w;
        if (shown == nullptr)
            shown = w;
    }
    return shown != nullptr ? shown : gHost.data();
}

namespace {

void centreOn(QDialog& dialog, const QWidget* owner) {
    if (owner == nullptr || !owner->isVisible())
        return;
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

QWidget* placeScriptDialog(QDialog& dialog) {
    dialog.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    QWidget* owner = scriptDialogOwner();
    dialog.adjustSize();
    centreOn(dialog, owner);
    return owner;
}

void focusScriptDialog(QDialog& dialog, const QWidget* owner) {
    centreOn(dialog, owner);
    dialog.raise();
    dialog.activateWindow();
}

} // namespace mb
