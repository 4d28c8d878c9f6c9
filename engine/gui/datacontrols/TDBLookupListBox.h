#pragma once

#include "engine/gui/datacontrols/TDBLookupControl.h"

class QListWidget;

namespace mb {

// The lookup records as a list.
class TDBLookupListBox : public TDBLookupControl {
public:
    TDBLookupListBox();
    QListWidget& list() const;
    // The text of the selected record ("" for none).
    QString SelectedItem() const;

protected:
    void showRows(const QStringList& texts, int selected) override;
};

} // namespace mb
