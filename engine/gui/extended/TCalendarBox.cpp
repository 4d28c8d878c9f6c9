/*
 * Wraps a QDateEdit that has a pop-up calendar as a text control. Date and SetDate convert between
 * script date numbers and the field's day. Text and SetText go through the text the field shows,
 * in its own locale and display format.
 */
#include "engine/gui/extended/TCalendarBox.h"

#include "engine/gui/extended/CalendarDates.h"

#include <QDateEdit>

namespace mb {

// The field starts on today, is limited to the supported date range, and has its calendar pop-up
// turned on.
QDateEdit* newDateField() {
    auto* edit = new QDateEdit(QDate::currentDate());
    edit->setDateRange(firstCalendarDate(), lastCalendarDate());
    edit->setCalendarPopup(true);
    return edit;
}

TCalendarBox::TCalendarBox() : TTextControl(newDateField()) {}

QDateEdit* TCalendarBox::edit() const {
    return qobject_cast<QDateEdit*>(widget());
}

double TCalendarBox::Date() const {
    return edit() != nullptr ? scriptDate(edit()->date()) : 0;
}

void TCalendarBox::SetDate(double date) {
    const QDate d = calendarDate(date);
    if (edit() != nullptr)
        edit()->setDate(d);
}

QString TCalendarBox::Text() const {
    return edit() != nullptr ? edit()->text() : QString();
}

void TCalendarBox::SetText(const QString& text) {
    // A text that is no date in the field's format leaves the date as it was.
    if (edit() == nullptr)
        return;
    // Parsing uses the field's locale and display format, so only text in the same shape as Text
    // returns is accepted.
    const QDate d = edit()->locale().toDate(text, edit()->displayFormat());
    if (d.isValid())
        edit()->setDate(d);
}

} // namespace mb
