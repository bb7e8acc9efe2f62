#pragma once

#include "platform/core/Decimal.h"
#include "platform/core/RegionalSettings.h"

#include <QString>
#include <QtGlobal>

namespace zv::report {

// The values expressions work on. Numbers, booleans and date-times live inline, so evaluating
// numeric expressions allocates nothing; only text uses QString.
class Value {
public:
    enum class Type : quint8 { Null, Bool, Integer, Decimal, Double, Text, DateTime };

    Value() = default;
    static Value null() { return Value(); }
    static Value fromBool(bool v) { Value r(Type::Bool); r.m_int = v; return r; }
    static Value fromInteger(qint64 v) { Value r(Type::Integer); r.m_int = v; return r; }
    static Value fromDecimal(const zv::Decimal &v)
    {
        Value r(Type::Decimal);
        r.m_int = v.unscaled();
        r.m_scale = qint8(v.scale());
        return r;
    }
    static Value fromDouble(double v) { Value r(Type::Double); r.m_double = v; return r; }
    static Value fromText(QString v) { Value r(Type::Text); r.m_text = std::move(v); return r; }
    // Day number: days since 30 December 1899, the fraction being the time of day.
    static Value fromDateTime(double dayNumber) { Value r(Type::DateTime); r.m_double = dayNumber; return r; }

    Type type() const { return m_type; }
    bool isNull() const { return m_type == Type::Null; }
    bool isNumber() const
    {
        return m_type == Type::Integer || m_type == Type::Decimal || m_type == Type::Double
            || m_type == Type::Bool;
    }
    bool isText() const { return m_type == Type::Text; }

    // Conversions as the layout language does them; text that is not a number throws
    // zv::Error. Null reads as false, 0 or empty text.
    bool toBool() const;
    qint64 toInteger() const; // doubles round half to even
    double toDouble() const;
    zv::Decimal toDecimal() const;
    double toDayNumber() const;
    // The plain text of a value: integers as digits, fractions with the regional decimal
    // separator, date-times as short date (and time when there is one), booleans "True"/"False".
    QString toString(const RegionalSettings &settings = RegionalSettings::current()) const;
    const QString &text() const { return m_text; }

    // Exact equality of type and content (for tests and caches).
    friend bool operator==(const Value &a, const Value &b);

private:
    explicit Value(Type t) : m_type(t) {}

    Type m_type = Type::Null;
    qint8 m_scale = 0;
    qint64 m_int = 0; // bool, integer, decimal's unscaled value
    double m_double = 0; // double, date-time
    QString m_text;
};

// Reads text as a floating-point number with either the regional decimal separator or a point.
std::optional<double> parseFloatText(QStringView text, const RegionalSettings &settings);

} // namespace zv::report
