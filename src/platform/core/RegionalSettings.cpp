/*
 * Keeps the program-wide RegionalSettings in one static slot that is filled lazily, and builds
 * settings from a QLocale, using the defaults for the C locale. current() reads the system locale
 * on its first call unless setCurrent() has already pinned a value. fromLocale keeps the locale's
 * separators and short-date field order, but always widens the fields to a two-digit day and month
 * and a four-digit year.
 */
#include "platform/core/RegionalSettings.h"

#include <QLocale>

#include <optional>

namespace zv {

namespace {

std::optional<RegionalSettings> &slot()
{
    static std::optional<RegionalSettings> s;
    return s;
}

} // namespace

RegionalSettings RegionalSettings::brazilian()
{
    return RegionalSettings{};
}

RegionalSettings RegionalSettings::fromLocale(const QLocale &locale)
{
    if (locale.language() == QLocale::C)
        return brazilian();
    RegionalSettings s;
    s.decimalSeparator = locale.decimalPoint().at(0);
    const QString group = locale.groupSeparator();
    // An empty group separator becomes a space, so thousandSeparator always holds a character.
    s.thousandSeparator = group.isEmpty() ? QChar(u' ') : group.at(0);
    // Keep the order and separator of the locale's short date, with full-width fields.
    const QString fmt = locale.dateFormat(QLocale::ShortFormat);
    QChar sep = u'/';
    // The date separator is the first non-letter in the short format, so "d.M.yy" gives '.'. A
    // format made only of letters keeps '/'.
    for (QChar c : fmt) {
        if (!c.isLetter()) {
            sep = c;
            break;
        }
    }
    s.dateSeparator = sep;
    QStringList parts;
    for (QChar c : fmt) {
        const QChar l = c.toLower();
        QString piece;
        if (l == u'd')
            piece = QStringLiteral("dd");
        else if (c == u'M' || l == u'm')
            piece = QStringLiteral("MM");
        else if (l == u'y')
            piece = QStringLiteral("yyyy");
        // Each field is taken once, in the order it first appears: "d.M.yy" gives dd, MM, yyyy and
        // so "dd.MM.yyyy". A format missing a field falls back to day, month, year.
        if (!piece.isEmpty() && !parts.contains(piece))
            parts << piece;
    }
    if (parts.size() == 3)
        s.shortDateFormat = parts.join(sep);
    else
        s.shortDateFormat = QStringLiteral("dd") + sep + QStringLiteral("MM") + sep + QStringLiteral("yyyy");
    const QString tfmt = locale.timeFormat(QLocale::ShortFormat);
    for (QChar c : tfmt) {
        if (!c.isLetter() && !c.isSpace()) {
            s.timeSeparator = c;
            break;
        }
    }
    return s;
}

const RegionalSettings &RegionalSettings::current()
{
    auto &s = slot();
    if (!s)
        s = fromLocale(QLocale::system());
    return *s;
}

void RegionalSettings::setCurrent(const RegionalSettings &settings)
{
    slot() = settings;
}

} // namespace zv
