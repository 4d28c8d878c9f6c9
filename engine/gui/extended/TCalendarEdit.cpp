/*
 * Builds a date edit from a plain text edit. Its text holds the date, Date parses that text, and a
 * trailing arrow button opens a pop-up month calendar. The day clicked in the calendar is written
 * back as text. The edit's text is the only state, and the calendar is built afresh each time it
 * opens.
 */
#include "engine/gui/extended/TCalendarEdit.h"

#include "engine/gui/extended/CalendarDates.h"
#include "engine/values/ScriptError.h"
#include "shared/locale/DateTimeText.h"

#include <QAction>
#include <QCalendarWidget>
#include <QLineEdit>
#include <QStyle>

namespace mb {

TCalendarEdit::TCalendarEdit() {
    QAction* open = edit().addAction(edit().style()->standardIcon(QStyle::SP_ArrowDown), QLineEdit::TrailingPosition);
    QObject::connect(open, &QAction::triggered, &edit(), [this] { pick(); });
    // A new edit shows today.
    SetText(dateToText(scriptDate(QDate::currentDate())));
}

double TCalendarEdit::Date() const {
    // Text that textToDate cannot read raises InvalidDate with that text. A value it can read goes
    // through calendarDate and back through scriptDate, the same path SetDate uses.
    const std::optional<double> d = textToDate(edit().text());
    if (!d.has_value())
        raiseError(ErrorKind::InvalidDate, edit().text());
    return scriptDate(calendarDate(*d));
}

void TCalendarEdit::SetDate(double date) {
    SetText(dateToText(scriptDate(calendarDate(date))));
}

void TCalendarEdit::pick() {
    // A pop-up closes when it loses the mouse; the pick is taken on a click.
    auto* calendar = new QCalendarWidget(&edit());
    calendar->setWindowFlags(Qt::Popup);
    // The pop-up frees itself when it closes, whether by a pick or by a click outside it.
    calendar->setAttribute(Qt::WA_DeleteOnClose);
    calendar->setDateRange(firstCalendarDate(), lastCalendarDate());
    const std::optional<double> now = textToDate(edit().text());
    // If the text does not parse or lies outside the range, the calendar keeps its own default
    // selection.
    if (now.has_value() && isDateInRange(*now)) {
        const DateParts d = decodeDate(*now);
        calendar->setSelectedDate(QDate(d.year, d.month, d.day));
    }
    QObject::connect(calendar, &QCalendarWidget::clicked, calendar, [this, calendar](QDate date) {
        SetText(dateToText(scriptDate(date)));
        calendar->close();
    });
    // The pop-up is a top-level window, so its place just under the edit is given in screen
    // coordinates.
    calendar->move(edit().mapToGlobal(QPoint(0, edit().height())));
    calendar->show();
}

} // namespace mb
