/*
 * Converts values of the layout language between its types and to plain text, throwing zv::Error
 * when text does not read as the kind asked for. Text read as a number goes through parseFloatText
 * or parseDecimal with the current regional settings. Decimals are stored as an unscaled integer
 * with a scale, and date-times as a day number whose fraction is the time of day.
 */
#include "platform/report/expr/Value.h"

#include "platform/core/DayNumber.h"
#include "platform/core/Error.h"
#include "platform/core/NumberFormat.h"

#include <cmath>

namespace zv::report {

namespace {

// Being [[noreturn]], it can end a branch of a function that must yield a value.
[[noreturn]] void notNumber(const QString &text, const char *kind)
{
    throw Error(QStringLiteral("'%1' não é um valor %2 válido").arg(text, QString::fromUtf8(kind)));
}

} // namespace

std::optional<double> parseFloatText(QStringView text, const RegionalSettings &settings)
{
    QString s = text.trimmed().toString();
    if (s.isEmpty())
        return std::nullopt;
    // With a regional separator other than a point, text holding both is refused, so "1.234,5"
    // under a comma separator fails rather than being misread; "1,5" becomes "1.5", that is 1.5. A
    // point alone is still accepted.
    if (settings.decimalSeparator != u'.') {
        if (s.contains(u'.') && s.contains(settings.decimalSeparator))
            return std::nullopt;
        s.replace(settings.decimalSeparator, u'.');
    }
    bool ok = false;
    const double v = s.toDouble(&ok);
    // Infinite and NaN results count as not numbers.
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

bool Value::toBool() const
{
    switch (m_type) {
    case Type::Null: return false;
    case Type::Bool: case Type::Integer: case Type::Decimal: return m_int != 0;
    case Type::Double: case Type::DateTime: return m_double != 0;
    case Type::Text:
        // Besides "True" and "False" in any case, text must read as a number: "2" is true and
        // "yes" throws.
        if (m_text.compare(u"True", Qt::CaseInsensitive) == 0)
            return true;
        if (m_text.compare(u"False", Qt::CaseInsensitive) == 0)
            return false;
        return toDouble() != 0;
    }
    return false;
}

qint64 Value::toInteger() const
{
    switch (m_type) {
    case Type::Null: return 0;
    case Type::Bool: case Type::Integer: return m_int;
    // Half to even at scale 0: 2.5 gives 2 and 3.5 gives 4.
    case Type::Decimal: return toDecimal().withScale(0, Decimal::Rounding::HalfEven).unscaled();
    case Type::Double: case Type::DateTime: {
        const double r = std::nearbyint(m_double); // the default rounding mode is half to even
        // The bounds lie just inside the qint64 range of about 9.22e18 either way; NaN fails both
        // comparisons and throws as well.
        if (!(r >= -9.2e18 && r <= 9.2e18))
            throw Error(QStringLiteral("Valor fora da faixa de inteiros: %1").arg(m_double));
        return qint64(r);
    }
    case Type::Text: {
        bool ok = false;
        const qint64 v = m_text.trimmed().toLongLong(&ok);
        if (!ok)
            notNumber(m_text, "inteiro");
        return v;
    }
    }
    return 0;
}

double Value::toDouble() const
{
    switch (m_type) {
    case Type::Null: return 0;
    case Type::Bool: case Type::Integer: return double(m_int);
    case Type::Decimal: return toDecimal().toDouble();
    case Type::Double: case Type::DateTime: return m_double;
    case Type::Text: {
        const auto v = parseFloatText(m_text, RegionalSettings::current());
        if (!v)
            notNumber(m_text, "numérico");
        return *v;
    }
    }
    return 0;
}

Decimal Value::toDecimal() const
{
    switch (m_type) {
    case Type::Decimal: return Decimal(m_int, m_scale);
    case Type::Bool: case Type::Integer: return Decimal::fromInteger(m_int);
    case Type::Null: return Decimal();
    case Type::Text: {
        const auto d = parseDecimal(m_text, RegionalSettings::current(), 4);
        if (!d)
            notNumber(m_text, "numérico");
        return d->normalized();
    }
    default: return Decimal::fromDouble(m_double, 4).normalized();
    }
}

double Value::toDayNumber() const
{
    if (m_type == Type::Text) {
        if (const auto d = parseShortDate(m_text))
            return zv::toDayNumber(*d);
        throw Error(QStringLiteral("'%1' não é uma data válida").arg(m_text));
    }
    return toDouble();
}

QString Value::toString(const RegionalSettings &settings) const
{
    switch (m_type) {
    case Type::Null: return QString();
    case Type::Bool: return m_int ? QStringLiteral("True") : QStringLiteral("False");
    case Type::Integer: return QString::number(m_int);
    case Type::Decimal: return formatGeneral(toDecimal(), settings);
    case Type::Double: return formatGeneral(m_double, settings);
    case Type::Text: return m_text;
    case Type::DateTime: {
        // The date is left out when its day is zero (a time alone), the time at midnight.
        const QDateTime dt = fromDayNumber(m_double);
        // Traced: day number 0.5 has no day, so it gives the time 12:00:00 alone; 45000.0 has no
        // time and gives the date alone; 0.0 has neither, so its date is written.
        const bool hasDate = std::trunc(m_double) != 0;
        const bool hasTime = dt.time() != QTime(0, 0);
        QString s = hasDate || !hasTime ? formatShortDate(dt.date(), settings) : QString();
        if (hasTime)
            s += (s.isEmpty() ? QString() : QStringLiteral(" ")) + formatDateTime(u"hh:nn:ss", dt, settings);
        return s;
    }
    }
    return QString();
}

bool operator==(const Value &a, const Value &b)
{
    // The type decides first: the integer 1 and the double 1.0 differ, and decimals must share a
    // scale too, so 1.0 and 1.00 differ.
    if (a.m_type != b.m_type)
        return false;
    switch (a.m_type) {
    case Value::Type::Null: return true;
    case Value::Type::Bool: case Value::Type::Integer: return a.m_int == b.m_int;
    case Value::Type::Decimal: return a.m_int == b.m_int && a.m_scale == b.m_scale;
    case Value::Type::Double: case Value::Type::DateTime: return a.m_double == b.m_double;
    case Value::Type::Text: return a.m_text == b.m_text;
    }
    return false;
}

} // namespace zv::report
