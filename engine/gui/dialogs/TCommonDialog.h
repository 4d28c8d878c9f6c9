#pragma once

#include "engine/modules/core/TComponent.h"

class QDialog;

namespace mb {

// Base of the standard dialogs: Execute runs the dialog modally and answers
// whether the user confirmed it. A dialog's window exists only while it runs.
// A dialog object freed while its window shows (by a handler or a timer, or
// with its owner) closes the window at once, and Execute answers False.
class TCommonDialog : public TComponent {
public:
    ~TCommonDialog() override;
    virtual bool Execute() { return false; }

protected:
    // What the console-mode line names: the title, else the class and "Execute".
    QString modalName(const QString& title) const;
    // Runs the window modally (runModalDialog) for Execute: true when it
    // ended accepted. False also when the object was freed meanwhile; the
    // caller then returns at once, without touching the object.
    bool runDialog(QDialog& dialog);

private:
    struct Running {
        QDialog* dialog;
        bool freed;
    };
    Running* running_ = nullptr;
};

} // namespace mb
