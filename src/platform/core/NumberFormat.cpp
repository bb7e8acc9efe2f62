/*
 * Formats and parses numbers and dates by regional settings. A Decimal or a finite double is first
 * turned into Digits, significant digits with a power of ten, which the general format and the
 * pattern formatter then round and lay out. Non-finite doubles skip this and become "NAN", "INF"
 * or "-INF". A pattern is split on unquoted semicolons into positive, negative and zero sections,
 * and one section's placeholders and literals drive the layout. Parsing goes the other way:
 * parseDecimal rounds half to even at a fixed scale, parseInt32 takes decimal or hexadecimal, and
 * parseShortDate takes its field order from the short date format.
 */
#include "platform/core/NumberFormat.h"

#include <QStringList>

#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace zv {

namespace {

// A decimal value as significant digits: value = 0.digits * 10^exp. No leading or trailing
// zeros in `digits`; an empty `digits` is zero.
struct Digits {
    bool negative = false;
    std::string digits;
    int exp = 0;
    bool isZero() const { return digits.empty(); }
};

// Restores the Digits rule: each leading zero removed lowers exp by one, so "0012" with exp 4
// becomes "12" with exp 2, and trailing zeros go without touching exp. An empty result becomes
// zero with exp 0 and no sign, so a minus is never shown for zero.
void trimDigits(Digits &d)
{
    size_t lead = 0;
    while (lead < d.digits.size() && d.digits[lead] == '0')
        ++lead;
    d.digits.erase(0, lead);
    d.exp -= int(lead);
    while (!d.digits.empty() && d.digits.back() == '0')
        d.digits.pop_back();
    if (d.digits.empty()) {
        d.exp = 0;
        d.negative = false;
    }
}

// exp is the digit count minus the scale: unscaled -12345 at scale 2 gives "12345" with exp 3,
// that is 0.12345 * 10^3 = 123.45.
Digits fromDecimal(const Decimal &v)
{
    Digits d;
    d.negative = v.unscaled() < 0;
    // The negation is done on unsigned values so that the most negative qint64 also has a
    // magnitude.
    const quint64 mag = d.negative ? quint64(0) - quint64(v.unscaled()) : quint64(v.unscaled());
    d.digits = std::to_string(mag);
    d.exp = int(d.digits.size()) - v.scale();
    trimDigits(d);
    return d;
}

Digits fromDouble(double v)
{
    Digits d;
    // Zero, either sign, stays the empty Digits, so it is never negative.
    if (v == 0)
        return d;
    char buf[64];
    // Scientific form without a precision gives the shortest digits that read back as the same
    // double: 123.45 becomes "1.2345e+02".
    const auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
    const std::string text(buf, res.ptr);
    size_t i = 0;
    if (text[i] == '-') {
        d.negative = true;
        ++i;
    }
    const size_t e = text.find('e');
    for (; i < e; ++i) {
        if (text[i] != '.')
            d.digits += text[i];
    }
    // One is added because d.dddd * 10^e equals 0.ddddd * 10^(e+1): "1.2345e+02" gives "12345"
    // with exp 3.
    d.exp = std::stoi(text.substr(e + 1)) + 1;
    trimDigits(d);
    return d;
}

// Keeps `keep` leading digits, rounding half away from zero.
void roundAt(Digits &d, int keep)
{
    const int len = int(d.digits.size());
    if (keep >= len)
        return;
    // A negative keep puts the rounding point two or more places before the first digit, so the
    // value rounds to zero; keep 0 still rounds, since 0.6 at keep 0 becomes "1" with exp 1.
    if (keep < 0) {
        d = Digits{};
        return;
    }
    const bool up = d.digits[size_t(keep)] >= '5';
    d.digits.resize(size_t(keep));
    if (up) {
        int i = keep - 1;
        // Carry over trailing nines: "1996" kept to 3 becomes "200" and trims to "2"; "999" kept
        // to 2 becomes "100" with exp raised by one.
        while (i >= 0 && d.digits[size_t(i)] == '9') {
            d.digits[size_t(i)] = '0';
            --i;
        }
        if (i < 0) {
            d.digits.insert(d.digits.begin(), '1');
            ++d.exp;
        } else {
            ++d.digits[size_t(i)];
        }
    }
    trimDigits(d);
}

QString nonFinite(double v)
{
    if (std::isnan(v))
        return QStringLiteral("NAN");
    return v < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
}

// Rounds to `precision` significant digits, then uses E notation when the value has more integer
// digits than that or is below 0.00001: 1234567 at precision 3 gives "1.23E6".
QString general(Digits d, const RegionalSettings &rs, int precision)
{
    roundAt(d, precision);
    if (d.isZero())
        return QStringLiteral("0");
    const QString digits = QString::fromLatin1(d.digits.data(), qsizetype(d.digits.size()));
    QString out = d.negative ? QStringLiteral("-") : QString();
    if (d.exp > precision || d.exp < -4) {
        out += digits.left(1);
        if (digits.size() > 1)
            out += rs.decimalSeparator + digits.mid(1);
        out += u'E' + QString::number(d.exp - 1);
        return out;
    }
    // A value below one: 0.00012 is "12" with exp -3, written as "0", the separator, three zeros
    // and "12".
    if (d.exp <= 0)
        return out + u'0' + rs.decimalSeparator + QString(-d.exp, u'0') + digits;
    const int len = int(digits.size());
    // Integer digits, padded with zeros when exp passes the digit count: "12" with exp 4 gives
    // "1200".
    out += digits.left(d.exp) + QString(std::max(0, d.exp - len), u'0');
    if (len > d.exp)
        out += rs.decimalSeparator + digits.mid(d.exp);
    return out;
}

// Splits on semicolons outside quotes; a quote ends only at the same character. The list is never
// empty: an empty pattern gives one empty section.
QList<QStringView> splitSections(QStringView pattern)
{
    QList<QStringView> sections;
    QChar quote;
    qsizetype start = 0;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern[i];
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == u'"' || c == u'\'') {
            quote = c;
        } else if (c == u';') {
            sections << pattern.mid(start, i - start);
            start = i + 1;
        }
    }
    sections << pattern.mid(start);
    return sections;
}

// One pass gathers the layout: literals before the first placeholder form the prefix and later
// ones the suffix. Integer '0' placeholders, and any '#' after one, count toward the minimum
// integer digits. After the point every placeholder adds an allowed decimal and the last '0' fixes
// the required ones, so "0.0#" allows 2 and requires 1. A second point is a literal, and any comma
// turns grouping on.
QString applySection(Digits d, QStringView section, bool writeMinus, const RegionalSettings &rs)
{
    QString prefix, suffix;
    bool seenPlaceholder = false, seenPoint = false, grouping = false;
    int minInt = 0, maxFrac = 0, minFrac = 0;
    bool seenZeroInt = false;
    QChar quote;
    for (qsizetype i = 0; i < section.size(); ++i) {
        const QChar c = section[i];
        QString literal;
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            else
                literal = c;
        } else if (c == u'"' || c == u'\'') {
            quote = c;
        } else if (c == u'0' || c == u'#') {
            seenPlaceholder = true;
            if (seenPoint) {
                ++maxFrac;
                if (c == u'0')
                    minFrac = maxFrac;
            } else if (c == u'0' || seenZeroInt) {
                seenZeroInt = true;
                ++minInt;
            }
        } else if (c == u'.' && !seenPoint) {
            seenPoint = true;
        } else if (c == u',') {
            grouping = true;
        } else {
            literal = c;
        }
        if (!literal.isEmpty())
            (seenPlaceholder ? suffix : prefix) += literal;
    }
    // A section without placeholders prints only its literal text; the number itself does not
    // appear.
    if (!seenPlaceholder)
        return prefix + suffix;

    // Rounds at maxFrac decimals: 123.456 (exp 3) under "0.00" keeps 5 digits, "12346", printed as
    // 123.46.
    roundAt(d, d.exp + maxFrac);
    const std::string &s = d.digits;
    const int len = int(s.size());
    std::string intPart;
    if (d.exp > 0)
        intPart = s.substr(0, size_t(std::min(d.exp, len))) + std::string(size_t(std::max(0, d.exp - len)), '0');
    // With no integer '0' a value below one gets no integer digits: 0.5 under "#.00" gives ".50".
    if (int(intPart.size()) < minInt)
        intPart.insert(0, size_t(minInt - int(intPart.size())), '0');
    std::string fracPart;
    // Fraction digits, with the zeros between the point and the first significant digit: 0.05 is
    // "5" with exp -1, giving "05".
    if (d.exp < 0)
        fracPart = std::string(size_t(-d.exp), '0') + s;
    else if (d.exp < len)
        fracPart = s.substr(size_t(d.exp));
    if (int(fracPart.size()) < minFrac)
        fracPart.append(size_t(minFrac - int(fracPart.size())), '0');

    QString number = QString::fromLatin1(intPart.data(), qsizetype(intPart.size()));
    if (grouping) {
        // A separator every three digits from the right: "1234567" becomes "1,234,567" with a
        // comma separator.
        for (qsizetype pos = number.size() - 3; pos > 0; pos -= 3)
            number.insert(pos, rs.thousandSeparator);
    }
    if (!fracPart.empty())
        number += rs.decimalSeparator + QString::fromLatin1(fracPart.data(), qsizetype(fracPart.size()));
    // No minus when rounding left zero: -0.004 under "0.00" gives "0.00". The minus goes before
    // the prefix.
    const bool minus = writeMinus && !d.isZero();
    return (minus ? QStringLiteral("-") : QString()) + prefix + number + suffix;
}

// Picks the zero section when the value is zero and a non-empty third section exists, else the
// negative section for a negative value, whose own text then stands for the sign, else the first
// with a minus. The zero test is made before rounding, so a value that only rounds to zero stays
// in its sign's section. An empty chosen section falls back to the general format with 15 digits.
QString formatDigits(const Digits &d, QStringView pattern, const RegionalSettings &rs)
{
    const QList<QStringView> sections = splitSections(pattern);
    QStringView section = sections[0];
    bool writeMinus = d.negative;
    if (d.isZero() && sections.size() >= 3 && !sections[2].isEmpty()) {
        section = sections[2];
    } else if (d.negative && sections.size() >= 2 && !sections[1].isEmpty()) {
        section = sections[1];
        writeMinus = false;
    }
    if (section.isEmpty())
        return general(d, rs, 15);
    Digits magnitude = d;
    magnitude.negative = false;
    return applySection(magnitude, section, writeMinus, rs);
}

bool isAsciiDigit(QChar c)
{
    return c.unicode() >= '0' && c.unicode() <= '9';
}

} // namespace

QString formatNumber(const Decimal &value, QStringView pattern, const RegionalSettings &settings)
{
    return formatDigits(fromDecimal(value), pattern, settings);
}

QString formatNumber(double value, QStringView pattern, const RegionalSettings &settings)
{
    if (!std::isfinite(value))
        return nonFinite(value);
    return formatDigits(fromDouble(value), pattern, settings);
}

QString formatGeneral(double value, const RegionalSettings &settings, int precision)
{
    if (!std::isfinite(value))
        return nonFinite(value);
    return general(fromDouble(value), settings, precision);
}

QString formatGeneral(const Decimal &value, const RegionalSettings &settings, int precision)
{
    return general(fromDecimal(value), settings, precision);
}

// After trimming, the whole text must be: optional sign, digits, optional separator and digits,
// optional exponent. At least one mantissa digit is needed, so "5." and ".5" pass but "." fails;
// grouping separators fail.
std::optional<Decimal> parseDecimal(QStringView text, const RegionalSettings &settings, int scale)
{
    text = text.trimmed();
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) {
        negative = text[i] == u'-';
        ++i;
    }
    std::string digits;
    int fracCount = 0;
    bool anyDigit = false;
    while (i < text.size() && isAsciiDigit(text[i])) {
        digits += char(text[i].unicode());
        anyDigit = true;
        ++i;
    }
    if (i < text.size() && text[i] == settings.decimalSeparator) {
        ++i;
        while (i < text.size() && isAsciiDigit(text[i])) {
            digits += char(text[i].unicode());
            ++fracCount;
            anyDigit = true;
            ++i;
        }
    }
    if (!anyDigit)
        return std::nullopt;
    long exponent = 0;
    if (i < text.size() && (text[i] == u'E' || text[i] == u'e')) {
        ++i;
        bool expNegative = false;
        if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) {
            expNegative = text[i] == u'-';
            ++i;
        }
        if (i >= text.size() || !isAsciiDigit(text[i]))
            return std::nullopt;
        while (i < text.size() && isAsciiDigit(text[i])) {
            exponent = exponent * 10 + (text[i].unicode() - '0');
            // Caps the exponent so that exp stays far inside int; larger exponents fail even on
            // zero.
            if (exponent > 100000)
                return std::nullopt;
            ++i;
        }
        if (expNegative)
            exponent = -exponent;
    }
    if (i != text.size())
        return std::nullopt;

    // digits * 10^(exponent - fracCount), brought to `scale` decimals.
    Digits d;
    d.digits = digits;
    // exp is the integer digit count plus the exponent: "12.345e1" gives "12345", fracCount 3,
    // exponent 1, so exp 3, that is 123.45.
    d.exp = int(digits.size()) - fracCount + int(exponent);
    trimDigits(d);
    // keep is the number of digits left at `scale` decimals. Half goes to even: 123.45 at scale 1
    // keeps "1234" and, as 4 is even, gives 123.4; 123.55 keeps "1235" and becomes 123.6. A
    // negative keep leaves kept empty, which is zero.
    const int keep = d.exp + scale;
    std::string kept;
    if (!d.isZero()) {
        if (keep >= int(d.digits.size())) {
            // Fewer digits than needed: "125" (12.5) at scale 4 is padded to "125000".
            kept = d.digits + std::string(size_t(keep - int(d.digits.size())), '0');
        } else if (keep >= 0) {
            kept = d.digits.substr(0, size_t(keep));
            const char first = d.digits[size_t(keep)];
            // After the first dropped digit any further digit is non-zero, so more digits mean
            // strictly above the half.
            const bool restNonZero = d.digits.size() > size_t(keep) + 1; // trailing zeros are trimmed
            // With keep 0 kept is empty and counts as even: 0.05 at scale 1 gives 0, while 0.06
            // gives "1", that is 0.1.
            const bool lastOdd = !kept.empty() && ((kept.back() - '0') % 2 == 1);
            if (first > '5' || (first == '5' && (restNonZero || lastOdd))) {
                int j = int(kept.size()) - 1;
                while (j >= 0 && kept[size_t(j)] == '9') {
                    kept[size_t(j)] = '0';
                    --j;
                }
                if (j < 0)
                    kept.insert(kept.begin(), '1');
                else
                    ++kept[size_t(j)];
            }
        }
    }
    // Up to 19 digits always fit in 64 unsigned bits, so the loop below cannot overflow.
    if (kept.size() > 19)
        return std::nullopt;
    // At most 19 digits: fits in 64 unsigned bits.
    quint64 mag = 0;
    for (char c : kept)
        mag = mag * 10 + quint64(c - '0');
    // The negative limit is one larger so that the most negative qint64 is accepted; unsigned
    // negation below then converts it without overflow.
    const quint64 limit = quint64(std::numeric_limits<qint64>::max()) + (negative ? 1 : 0);
    if (mag > limit)
        return std::nullopt;
    const qint64 unscaled = negative ? qint64(quint64(0) - mag) : qint64(mag);
    return Decimal(unscaled, scale);
}

// Skips only leading spaces (no tabs, no trailing blanks), then sign, then "$" or "0x". Nothing
// after them, as in "-" or "$", fails.
std::optional<qint32> parseInt32(QStringView text)
{
    qsizetype i = 0;
    while (i < text.size() && text[i] == u' ')
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) {
        negative = text[i] == u'-';
        ++i;
    }
    bool hex = false;
    if (i < text.size() && text[i] == u'$') {
        hex = true;
        ++i;
    } else if (i + 1 < text.size() && text[i] == u'0' && (text[i + 1] == u'x' || text[i + 1] == u'X')) {
        hex = true;
        i += 2;
    }
    if (i >= text.size())
        return std::nullopt;
    quint64 value = 0;
    for (; i < text.size(); ++i) {
        const QChar c = text[i];
        int digit;
        if (isAsciiDigit(c))
            digit = c.unicode() - '0';
        else if (hex && c.unicode() >= 'a' && c.unicode() <= 'f')
            digit = c.unicode() - 'a' + 10;
        else if (hex && c.unicode() >= 'A' && c.unicode() <= 'F')
            digit = c.unicode() - 'A' + 10;
        else
            return std::nullopt;
        value = value * (hex ? 16 : 10) + quint64(digit);
        // Checked at each digit, so the value never overflows and anything above 32 bits fails.
        if (value > 0xFFFFFFFFull)
            return std::nullopt;
    }
    // Hexadecimal is read as a 32-bit pattern: "$FFFFFFFF" gives -1, and "-$1" also gives -1.
    if (hex) {
        // Hexadecimal covers the full 32 bits, as the platform reads it.
        const qint32 v = qint32(quint32(value));
        return negative ? qint32(0u - quint32(v)) : v;
    }
    if (negative) {
        if (value > 2147483648ull)
            return std::nullopt;
        return qint32(-qint64(value));
    }
    if (value > 2147483647ull)
        return std::nullopt;
    return qint32(value);
}

QString formatShortDate(const QDate &date, const RegionalSettings &settings)
{
    return date.toString(settings.shortDateFormat);
}

// Needs exactly three fields split on the date separator, each 1 to 4 ASCII digits.
std::optional<QDate> parseShortDate(QStringView text, const RegionalSettings &settings)
{
    const QList<QStringView> parts = text.trimmed().split(settings.dateSeparator);
    if (parts.size() != 3)
        return std::nullopt;
    // Field order from the short date format.
    const QString &fmt = settings.shortDateFormat;
    // Field order is the order in which 'd', 'M' and 'y' first appear; a letter absent from the
    // format has position -1 and takes the first field.
    std::vector<std::pair<qsizetype, char>> order = {
        {fmt.indexOf(u'd'), 'd'}, {fmt.indexOf(u'M'), 'M'}, {fmt.indexOf(u'y'), 'y'}};
    std::sort(order.begin(), order.end());
    int day = 0, month = 0, year = 0;
    for (int k = 0; k < 3; ++k) {
        const QStringView p = parts[k];
        if (p.isEmpty() || p.size() > 4)
            return std::nullopt;
        int v = 0;
        for (QChar c : p) {
            if (!isAsciiDigit(c))
                return std::nullopt;
            v = v * 10 + (c.unicode() - '0');
        }
        switch (order[size_t(k)].second) {
        case 'd': day = v; break;
        case 'M': month = v; break;
        default:
            // Up to two digits: the pivot's century is added, and 100 more when that lands before
            // the pivot, so the year falls in the hundred years from the pivot. With a pivot
            // ending in 75, "80" keeps the pivot's century and "70" moves to the next.
            if (p.size() <= 2) {
                const int pivot = QDate::currentDate().year() - 50;
                v += pivot - pivot % 100;
                if (v < pivot)
                    v += 100;
            }
            year = v;
        }
    }
    // QDate rejects impossible combinations, such as day 31 in a 30-day month or month 13.
    const QDate d(year, month, day);
    if (!d.isValid())
        return std::nullopt;
    return d;
}

// Quoted text is copied without its quotes, an unclosed quote running to the end; '/' and ':'
// become the regional separators. Each run of one letter, either case, is one token. 'm' means
// minutes right after an hour token and month otherwise; separators, quoted text and unknown
// letters leave that state as it is, so "hh:mm" gives minutes.
QString formatDateTime(QStringView pattern, const QDateTime &dateTime, const RegionalSettings &settings)
{
    const QDate date = dateTime.date();
    const QTime time = dateTime.time();
    QString out;
    bool afterHour = false;
    auto pad = [](int v, int width) { return QString::number(v).rightJustified(width, u'0'); };
    for (qsizetype i = 0; i < pattern.size();) {
        const QChar c = pattern[i];
        if (c == u'"' || c == u'\'') {
            const qsizetype end = pattern.indexOf(c, i + 1);
            const qsizetype stop = end < 0 ? pattern.size() : end;
            out += pattern.mid(i + 1, stop - i - 1);
            i = stop + 1;
            continue;
        }
        if (c == u'/') {
            out += settings.dateSeparator;
            ++i;
            continue;
        }
        if (c == u':') {
            out += settings.timeSeparator;
            ++i;
            continue;
        }
        const QChar l = c.toLower();
        qsizetype run = 1;
        while (i + run < pattern.size() && pattern[i + run].toLower() == l)
            ++run;
        switch (l.unicode()) {
        case 'd':
            // Five or more 'd' give the whole short date; three or four give the two-digit day.
            out += run >= 5 ? formatShortDate(date, settings) : pad(date.day(), run >= 2 ? 2 : 1);
            afterHour = false;
            break;
        case 'm':
            if (afterHour)
                out += pad(time.minute(), run >= 2 ? 2 : 1);
            else
                out += pad(date.month(), run >= 2 ? 2 : 1);
            afterHour = false;
            break;
        case 'y':
            // One or two 'y' give the last two year digits; three or more give four digits.
            out += run <= 2 ? pad(date.year() % 100, 2) : pad(date.year(), 4);
            afterHour = false;
            break;
        case 'h':
            out += pad(time.hour(), run >= 2 ? 2 : 1);
            afterHour = true;
            break;
        case 'n':
            out += pad(time.minute(), run >= 2 ? 2 : 1);
            afterHour = false;
            break;
        case 's':
            out += pad(time.second(), run >= 2 ? 2 : 1);
            afterHour = false;
            break;
        case 'z':
            out += pad(time.msec(), run >= 2 ? 3 : 1);
            afterHour = false;
            break;
        default:
            out += pattern.mid(i, run);
        }
        i += run;
    }
    return out;
}

} // namespace zv
