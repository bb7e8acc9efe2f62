#pragma once

#include "platform/core/Decimal.h"
#include "platform/core/RegionalSettings.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringView>

#include <optional>

namespace zv {

// Number and date texts in the manner of the desktop platform the programs came from, always
// through a RegionalSettings (decimal and thousands separators, short date order).

// Formats with a picture such as ",0.00", "#,##0.00", "0.000" or "0;(0);zero":
//  '0' a digit that is always written, '#' a digit written only when significant,
//  '.' the place of the decimal separator (the first one counts), ',' anywhere in a section turns
//  on thousands grouping, ';' separates the sections for positive, negative and zero values,
//  text in single or double quotes is copied. Other characters are copied as they are.
// Rounding to the picture's decimals goes half away from zero. No scientific notation.
QString formatNumber(const Decimal &value, QStringView pattern,
                     const RegionalSettings &settings = RegionalSettings::current());
// Doubles are taken at their shortest round-trip decimal text (0.1 is 0.1).
QString formatNumber(double value, QStringView pattern,
                     const RegionalSettings &settings = RegionalSettings::current());

// The shortest general form: at most `precision` significant digits, no thousands separator,
// no trailing zeros, the regional decimal separator; scientific form ("1,5E20", "1E-6") only when
// the value has more than `precision` integer digits or is below 0.00001.
QString formatGeneral(double value, const RegionalSettings &settings = RegionalSettings::current(),
                      int precision = 15);
QString formatGeneral(const Decimal &value, const RegionalSettings &settings = RegionalSettings::current(),
                      int precision = 15);

// Reads a decimal number the way the platform reads a currency text: blanks around it allowed,
// optional sign, digits with the regional decimal separator, optional exponent ("1,5E3"); no
// thousands separators. The result has `scale` decimals, rounded half to even. nullopt when the
// text is not a number or the value does not fit.
std::optional<Decimal> parseDecimal(QStringView text,
                                    const RegionalSettings &settings = RegionalSettings::current(),
                                    int scale = 4);

// Reads a 32-bit signed integer the way the platform does: leading blanks allowed, optional
// sign, decimal digits or hexadecimal after "$" or "0x"; nothing may follow. Out of range or
// malformed gives nullopt.
std::optional<qint32> parseInt32(QStringView text);

// The short date text ("25/12/2020" under Brazilian settings).
QString formatShortDate(const QDate &date, const RegionalSettings &settings = RegionalSettings::current());
// Reads a date written in the short date order with the regional separator; one- or two-digit
// day and month; a two-digit year falls within 50 years of the current year.
std::optional<QDate> parseShortDate(QStringView text,
                                    const RegionalSettings &settings = RegionalSettings::current());

// Formats a date-time with a picture such as "DD/MM/YYYY HH:NN:SS" (letters in any case):
//  d dd day, m mm month (minutes right after an hour), yy yyyy year, h hh hour (24-hour clock),
//  n nn minutes, s ss seconds, z zzz milliseconds, ddddd the short date, '/' the regional date
//  separator, ':' the regional time separator, quoted text copied, anything else copied.
QString formatDateTime(QStringView pattern, const QDateTime &dateTime,
                       const RegionalSettings &settings = RegionalSettings::current());

} // namespace zv
