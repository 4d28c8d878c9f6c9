/*
 * Lets a dialog object be freed while its Execute runs. runDialog records the shown window in a
 * Running on its own stack. The destructor marks that record freed and rejects the window.
 */
#include "engine/gui/dialogs/TCommonDialog.h"

#include "engine/gui/dialogs/ModalDialog.h"
#include "engine/objects/HostClass.h"

#include <QDialog>

namespace mb {

TCommonDialog::~TCommonDialog() {
    // The window of a running Execute goes with the object.
    if (running_ != nullptr) {
        running_->freed = true;
        running_->dialog->reject();
    }
}

QString TCommonDialog::modalName(const QString& title) const {
    if (!title.isEmpty())
        return title;
    const HostClass* cls = hostClass();
    return (cls != nullptr ? cls->name() : QStringLiteral("TCommonDialog")) + QStringLiteral(".Execute");
}

bool TCommonDialog::runDialog(QDialog& dialog) {
    Running running{&dialog, false};
    running_ = &running;
    bool accepted = false;
    try {
        accepted = runModalDialog(dialog);
    } catch (...) {
        // On an exception, running_ is cleared only while the object still exists.
        if (!running.freed)
            running_ = nullptr;
        throw;
    }
    // After a free, this is a destroyed object, so running_ is left untouched.
    if (running.freed)
        return false;
    running_ = nullptr;
    return accepted;
}

} // namespace mb
