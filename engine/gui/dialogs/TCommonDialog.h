#pragma once

#include "engine/modules/core/TComponent.h"

namespace mb {

// Base of the standard dialogs: Execute runs the dialog modally and answers
// whether the user confirmed it. A dialog's window exists only while it runs.
class TCommonDialog : public TComponent {
public:
    virtual bool Execute() { return false; }

protected:
    // What the console-mode line names: the title, else the class and "Execute".
    QString modalName(const QString& title) const;
};

} // namespace mb
