/*
 * Runs one dialog in a nested ModalLoop that the dialog's finished signal ends. A loop cancelled
 * from outside rejects the dialog and answers false.
 */
#include "engine/gui/dialogs/ModalDialog.h"

#include "engine/gui/dialogs/DialogOwner.h"
#include "engine/gui/framework/ScriptWindowsBlocked.h"
#include "engine/runtime/ModalLoop.h"

#include <QDialog>
#include <QPointer>

namespace mb {

bool runModalDialog(QDialog& dialog) {
    ModalLoop loop;
    const QMetaObject::Connection done =
        QObject::connect(&dialog, &QDialog::finished, [&loop] { loop.finish(); });
    const ScriptWindowsBlocked blocked(&dialog);
    const QPointer<QWidget> owner = placeScriptDialog(dialog);
    dialog.open();
    focusScriptDialog(dialog, owner);
    const ModalLoop::Result r = loop.exec();
    // Disconnecting before reject() keeps that reject's finished signal from reaching the loop
    // again.
    QObject::disconnect(done);
    if (r == ModalLoop::Result::Cancelled) {
        dialog.reject();
        return false;
    }
    return dialog.result() == QDialog::Accepted;
}

} // namespace mb
