#pragma once

#include "engine/gui/datacontrols/DataControl.h"

class QListWidget;

namespace mb {

class ItemsWatch;
class TStringList;

// A list of Items over a field: the item equal to the field's text (without
// regard to case) is selected; selecting one writes its text.
class TDBListBox : public DataControl {
public:
    TDBListBox();
    ~TDBListBox() override;
    QListWidget& list() const;

    TStringList& Items() const;

protected:
    void refresh() override;

private:
    void select();
    ItemsWatch* items_;
};

} // namespace mb
