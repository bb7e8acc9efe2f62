#pragma once

#include <QDate>
#include <QDateTime>

namespace zv {

// Date-times as day numbers: whole days since 30 December 1899, the fraction being the time of day.
QDate dayZero();
double toDayNumber(const QDateTime &dt);
double toDayNumber(const QDate &d);
// Negative numbers follow the same convention as the original platform: the whole part is the
// day, the fraction's absolute value the time.
QDateTime fromDayNumber(double days);
// The date and the time of day of fromDayNumber, without making a local date-time (which costs a
// time-zone look-up): for texts shown by the thousand.
QDate dateOfDayNumber(double days, QTime *time = nullptr);

} // namespace zv
