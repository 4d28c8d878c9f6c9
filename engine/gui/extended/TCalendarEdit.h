#pragma once

#include "engine/gui/forms/TCustomEdit.h"

namespace mb {

// An edit that holds a date, with a button that opens a month calendar to
// pick one; Date is the day its text names (the short date format).
class TCalendarEdit : public TCustomEdit {
public:
    TCalendarEdit();

    double Date() const;
    void SetDate(double date);

private:
    void pick();
};

} // namespace mb
