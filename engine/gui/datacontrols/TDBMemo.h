#pragma once

#include "engine/gui/datacontrols/DataControl.h"

class QPlainTextEdit;

namespace mb {

// A text of several lines (a memo field, or any field as text); each change
// of the user is written at once.
class TDBMemo : public DataControl {
public:
    TDBMemo();
    QPlainTextEdit& memo() const;

protected:
    void refresh() override;
    void applyReadOnly() override;
};

} // namespace mb
