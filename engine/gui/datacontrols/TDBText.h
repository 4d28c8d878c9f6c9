#pragma once

#include "engine/gui/datacontrols/DataControl.h"

class QLabel;

namespace mb {

// The text of a field, shown and never edited.
class TDBText : public DataControl {
public:
    TDBText();
    QLabel& label() const;

protected:
    void refresh() override;
};

} // namespace mb
