#pragma once

#include <QString>
#include <QStringView>
#include <QtGlobal>
#include <compare>
#include <optional>

namespace zv {

// Exact fixed-point number: unscaled * 10^-scale. Used for database NUMERIC/DECIMAL values,
// dataset decimal fields and the four-decimal currency of the helper library.
class Decimal {
public:
    enum class Rounding { HalfAwayFromZero, HalfEven, TowardZero };
    static constexpr int kMaxScale = 18;

    constexpr Decimal() = default;
    constexpr Decimal(qint64 unscaled, int scale) : m_unscaled(unscaled), m_scale(scale) {}
    static constexpr Decimal fromInteger(qint64 v) { return Decimal(v, 0); }

    // Reads "-123.45" style text: optional sign, digits, optional decimal point and digits.
    // No grouping, no exponent. Empty or malformed text gives nullopt.
    static std::optional<Decimal> fromString(QStringView text, QChar decimalPoint = u'.');
    // Nearest value with the given scale; the double is first written with 17 significant digits
    // so that 0.1 becomes 0.1 and not 0.1000000000000000055.
    static Decimal fromDouble(double v, int scale, Rounding r = Rounding::HalfAwayFromZero);

    constexpr qint64 unscaled() const { return m_unscaled; }
    constexpr int scale() const { return m_scale; }
    constexpr bool isZero() const { return m_unscaled == 0; }
    constexpr int sign() const { return m_unscaled < 0 ? -1 : (m_unscaled > 0 ? 1 : 0); }

    Decimal withScale(int scale, Rounding r = Rounding::HalfAwayFromZero) const;
    // Drops trailing zero decimals.
    Decimal normalized() const;
    // Whole part, truncated toward zero.
    qint64 integerPart() const;
    double toDouble() const;
    // Exactly scale() decimals, no grouping.
    QString toString(QChar decimalPoint = u'.') const;

    Decimal operator-() const { return Decimal(-m_unscaled, m_scale); }
    friend Decimal operator+(const Decimal &a, const Decimal &b);
    friend Decimal operator-(const Decimal &a, const Decimal &b);
    friend bool operator==(const Decimal &a, const Decimal &b) { return compare(a, b) == 0; }
    friend std::strong_ordering operator<=>(const Decimal &a, const Decimal &b)
    {
        return compare(a, b) <=> 0;
    }

private:
    static int compare(const Decimal &a, const Decimal &b);

    qint64 m_unscaled = 0;
    int m_scale = 0;
};

// The helper library's Currency: four fixed decimals.
inline Decimal currency(double v) { return Decimal::fromDouble(v, 4); }

} // namespace zv
