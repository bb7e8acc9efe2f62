/*
 * Turns a Value into display text under a DisplayFormat. formatValue chooses by the format's kind
 * and puts the format's own decimal separator into a copy of the regional settings. It then hands
 * numbers to formatNumber, dates to formatDateTime, and boolean formats to a split at the comma.
 * Pascal-style "%" numeric formats try formatPercent first.
 */
#include "platform/report/expr/DisplayFormat.h"

#include "platform/core/DayNumber.h"
#include "platform/core/NumberFormat.h"

#include <QRegularExpression>

namespace zv::report {

namespace {

// A "%W.Pc" format in the way of the Pascal Format function.
std::optional<QString> formatPercent(const Value &value, const QString &format, const RegionalSettings &rs)
{
    // Accepts an optional '-' and width, then a precision after '.' or ',', then one type letter
    // in either case. "%.3n" gives precision 3 and kind 'n'; anything else returns nullopt and the
    // caller shows plain text.
    static const QRegularExpression re(QStringLiteral(R"(^%-?(\d*)(?:[.,](\d+))?([dfngmeDFNGME])$)"));
    const auto m = re.match(format);
    if (!m.hasMatch())
        return std::nullopt;
    const int precision = m.captured(2).isEmpty() ? -1 : m.captured(2).toInt();
    const QChar kind = m.captured(3)[0].toLower();
    switch (kind.unicode()) {
    case 'd': return QString::number(value.toInteger());
    case 'g': return formatGeneral(value.toDouble(), rs);
    case 'e': return QString::number(value.toDouble(), 'E', precision < 0 ? 15 : precision).replace(u'.', rs.decimalSeparator);
    default: break;
    }
    // n and m share the grouped picture, while f drops grouping: "%.3n" builds "#,##0.000" and
    // "%f" builds "0.00".
    const int decimals = precision < 0 ? 2 : std::min(precision, Decimal::kMaxScale);
    QString picture = kind == u'f' ? QStringLiteral("0") : QStringLiteral("#,##0");
    if (decimals > 0)
        picture += u'.' + QString(decimals, u'0');
    // Doubles and dates become a decimal with two more digits than the picture shows, capped at
    // the decimal's limit, before the picture is applied.
    const Decimal d = value.type() == Value::Type::Double || value.type() == Value::Type::DateTime
        ? Decimal::fromDouble(value.toDouble(), std::min(decimals + 2, Decimal::kMaxScale))
        : value.toDecimal();
    return formatNumber(d, picture, rs);
}

} // namespace

QString formatValue(const Value &value, const DisplayFormat &format, const RegionalSettings &settings)
{
    if (value.isNull())
        return QString();
    if (format.formatString.isEmpty() || format.kind == DisplayFormat::Kind::Text)
        return value.toString(settings);
    RegionalSettings rs = settings;
    if (!format.decimalSeparator.isEmpty())
        rs.decimalSeparator = format.decimalSeparator[0];
    try {
        switch (format.kind) {
        case DisplayFormat::Kind::Numeric: {
            if (value.isText() && !parseFloatText(value.text(), rs))
                return value.text();
            if (format.formatString.startsWith(u'%')) {
                if (const auto s = formatPercent(value, format.formatString, rs))
                    return *s;
                return value.toString(rs);
            }
            if (value.type() == Value::Type::Integer || value.type() == Value::Type::Decimal)
                return formatNumber(value.toDecimal(), format.formatString, rs);
            return formatNumber(value.toDouble(), format.formatString, rs);
        }
        case DisplayFormat::Kind::DateTime:
            return formatDateTime(format.formatString, fromDayNumber(value.toDayNumber()), rs);
        case DisplayFormat::Kind::Boolean: {
            const qsizetype comma = format.formatString.indexOf(u',');
            if (comma < 0)
                return value.toString(rs);
            // The false text comes first: with "No,Yes" a true value shows "Yes".
            return value.toBool() ? format.formatString.mid(comma + 1) : format.formatString.left(comma);
        }
        case DisplayFormat::Kind::Text: break;
        }
    } catch (const std::exception &) {
        // A value the format cannot take is shown as it is rather than failing the page.
    }
    // This fallback uses the caller's settings, not the copy that carries the format's decimal
    // separator.
    return value.toString(settings);
}

} // namespace zv::report
