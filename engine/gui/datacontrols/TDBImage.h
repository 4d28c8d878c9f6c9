#pragma once

#include "engine/gui/datacontrols/DataControl.h"

class QLabel;

namespace mb {

// The picture held in a BLOB field (any format Qt reads), shown at its size.
class TDBImage : public DataControl {
public:
    TDBImage();
    QLabel& label() const;
    // Whether a picture shows (the field's bytes read as one).
    bool hasPicture() const;

protected:
    void refresh() override;
};

} // namespace mb
