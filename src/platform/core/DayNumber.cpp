/*
 * Converts dates and date-times to day numbers counted from 30 December 1899 and back. The time of
 * day is a fraction carrying the number's sign, so 1899-12-29 06:00 is -1.25 and 1900-01-01 12:00
 * is 2.5.
 */
#include "platform/core/DayNumber.h"

#include <cmath>

namespace zv {

QDate dayZero()
{
    return QDate(1899, 12, 30);
}

double toDayNumber(const QDate &d)
{
    return double(dayZero().daysTo(d));
}

double toDayNumber(const QDateTime &dt)
{
    const double days = toDayNumber(dt.date());
    const double frac = dt.time().msecsSinceStartOfDay() / 86400000.0;
    return days >= 0 ? days + frac : days - frac;
}

QDate dateOfDayNumber(double days, QTime *time)
{
    const double whole = std::trunc(days);
    const double frac = std::fabs(days - whole);
    qint64 ms = qint64(std::llround(frac * 86400000.0));
    qint64 wholeDays = qint64(whole);
    // Rounding can reach a full day, for example 0.9999999999 gives 86400000 ms; it carries into
    // the next day.
    if (ms >= 86400000) {
        ms -= 86400000;
        wholeDays += days >= 0 ? 1 : -1;
    }
    if (time)
        *time = QTime::fromMSecsSinceStartOfDay(int(ms));
    return dayZero().addDays(wholeDays);
}

QDateTime fromDayNumber(double days)
{
    QTime time;
    const QDate date = dateOfDayNumber(days, &time);
    return QDateTime(date, time);
}

} // namespace zv
