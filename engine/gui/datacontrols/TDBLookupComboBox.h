#pragma once

#include "engine/gui/datacontrols/TDBLookupControl.h"

class QComboBox;

namespace mb {

// The lookup records in a drop-down list.
class TDBLookupComboBox : public TDBLookupControl {
public:
    TDBLookupComboBox();
    QComboBox& combo() const;
    // The text of the chosen record ("" for none).
    QString Text() const;

protected:
    void showRows(const QStringList& texts, int selected) override;
};

} // namespace mb
