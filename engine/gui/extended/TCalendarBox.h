#pragma once

#include "engine/gui/framework/TControl.h"

class QDateEdit;

namespace mb {

// A date field with a drop-down calendar over a QDateEdit; Date is its day,
// Text the date as the field shows it.
class TCalendarBox : public TTextControl {
public:
    TCalendarBox();

    double Date() const;
    void SetDate(double date);
    QString Text() const override;
    void SetText(const QString& text) override;

private:
    QDateEdit* edit() const;
};

// The date field the calendar controls use.
QDateEdit* newDateField();

} // namespace mb
