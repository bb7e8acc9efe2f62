#pragma once

#include <QChar>
#include <QString>

class QLocale;

namespace zv {

// The program's one source of number and date formats. Where the system offers no regional
// settings of its own (the C or POSIX locale) the Brazilian settings hold, which the products
// were made for.
struct RegionalSettings {
    QChar decimalSeparator = u',';
    QChar thousandSeparator = u'.';
    QChar dateSeparator = u'/';
    QChar timeSeparator = u':';
    // Day, month, year order of the short date, with a two-digit day and month and a
    // four-digit year ("dd/MM/yyyy" in Qt's notation, using dateSeparator).
    QString shortDateFormat = QStringLiteral("dd/MM/yyyy");

    static RegionalSettings brazilian();
    static RegionalSettings fromLocale(const QLocale &locale);

    // The settings in force; read from the system locale on first use.
    static const RegionalSettings &current();
    // Pins the settings (tests, or a program option).
    static void setCurrent(const RegionalSettings &settings);
};

} // namespace zv
