#pragma once

#include "engine/gui/datacontrols/DataControl.h"

class QLineEdit;

namespace mb {

// A one-line edit of a field: typing brings the record into edit mode; the
// text is written when the user leaves the edit or presses Enter, and
// before the record is posted.
class TDBEdit : public DataControl {
public:
    TDBEdit();
    QLineEdit& edit() const;

protected:
    void refresh() override;
    void commit() override;
    void applyReadOnly() override;
};

} // namespace mb
