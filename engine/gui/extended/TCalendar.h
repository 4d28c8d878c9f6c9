#pragma once

#include "engine/gui/framework/TControl.h"

class QCalendarWidget;

namespace mb {

// A month calendar over a QCalendarWidget; Date is the selected day.
class TCalendar : public TStyledControl {
public:
    TCalendar();

    double Date() const;
    void SetDate(double date);

private:
    QCalendarWidget* calendar() const;
};

} // namespace mb
