#include "engine/gui/dialogs/ModalDialog.h"

#include "engine/gui/framework/ScriptWindowsBlocked.h"
#include "engine/runtime/ModalLoop.h"

#include <QDialog>

namespace mb {

bool runModalDialog(QDialog& dialog) {
    ModalLoop loop;
    const QMetaObject::Connection done =
        QObject::connect(&dialog, &QDialog::finished, [&loop] { loop.finish(); });
    const ScriptWindowsBlocked blocked(&dialog);
    dialog.open();
    const ModalLoop::Result r = loop.exec();
    QObject::disconnect(done);
    if (r == ModalLoop::Result::Cancelled) {
        dialog.reject();
        return false;
    }
    return dialog.result() == QDialog::Accepted;
}

} // namespace mb
