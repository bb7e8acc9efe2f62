/*
 * Fixed-point Decimal: a signed 64-bit unscaled integer with a decimal scale, the value being
 * unscaled / 10^scale. Parsing, scale changes, addition and comparison widen to 128 bits and align
 * scales by powers of ten. Results are narrowed back to 64 bits, and narrow throws Error when one
 * falls outside that range. Reducing a scale goes through divRound, so every rounding rule lives
 * in one place.
 */
#include "platform/core/Decimal.h"

#include "platform/core/Error.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace zv {

namespace {

__extension__ typedef __int128 i128;

i128 pow10(int n)
{
    i128 r = 1;
    for (int i = 0; i < n; ++i)
        r *= 10;
    return r;
}

qint64 narrow(i128 v)
{
    if (v > std::numeric_limits<qint64>::max() || v < std::numeric_limits<qint64>::min())
        throw Error(QStringLiteral("Estouro numérico"));
    return static_cast<qint64>(v);
}

// Divides v by 10^n with the rounding rule.
i128 divRound(i128 v, int n, Decimal::Rounding r)
{
    // A non-positive n multiplies instead; integerPart relies on this when the scale is 0.
    if (n <= 0)
        return v * pow10(-n);
    const i128 d = pow10(n);
    i128 q = v / d;
    const i128 rem = v % d;
    if (rem == 0 || r == Decimal::Rounding::TowardZero)
        return q;
    const i128 twice = (rem < 0 ? -rem : rem) * 2;
    const int dir = v < 0 ? -1 : 1;
    // Ties with HalfAwayFromZero move away from zero; with any other rule they go to the even
    // quotient. 25 at n=1 gives 3 or 2; -25 gives -3 or -2.
    if (twice > d || (twice == d && (r == Decimal::Rounding::HalfAwayFromZero || (q % 2) != 0)))
        q += dir;
    return q;
}

} // namespace

std::optional<Decimal> Decimal::fromString(QStringView text, QChar decimalPoint)
{
    text = text.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    bool negative = false;
    qsizetype i = 0;
    if (text[0] == u'-' || text[0] == u'+') {
        negative = text[0] == u'-';
        ++i;
    }
    i128 value = 0;
    int scale = 0;
    bool seenPoint = false;
    bool seenDigit = false;
    for (; i < text.size(); ++i) {
        const QChar c = text[i];
        // Only ASCII digits count; other Unicode digits fail the parse.
        if (c.isDigit() && c.unicode() < 128) {
            seenDigit = true;
            if (seenPoint) {
                // Decimals past kMaxScale are dropped, not rounded.
                if (scale == kMaxScale)
                    continue; // further decimals are beyond what we can hold
                ++scale;
            }
            value = value * 10 + (c.unicode() - '0');
            // Checked per digit, so the 128-bit value can never overflow.
            if (value > std::numeric_limits<qint64>::max())
                return std::nullopt;
        } else if (c == decimalPoint && !seenPoint) {
            seenPoint = true;
        } else {
            return std::nullopt;
        }
    }
    // A sign or a point alone, such as "+" or ".", has no digit and is refused.
    if (!seenDigit)
        return std::nullopt;
    return Decimal(static_cast<qint64>(negative ? -value : value), scale);
}

Decimal Decimal::fromDouble(double v, int scale, Rounding r)
{
    if (!std::isfinite(v) || std::fabs(v) > 9.2e18)
        throw Error(QStringLiteral("Valor numérico inválido"));
    // Shortest fixed text that reads back as the same double: 0.1 stays 0.1.
    char buf[400];
    const auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
    QString text = QString::fromLatin1(buf, res.ptr - buf);
    const qsizetype point = text.indexOf(u'.');
    // Keep one decimal beyond the target scale plus the rest for correct rounding.
    if (point >= 0 && text.size() - point - 1 > kMaxScale)
        text.truncate(point + 1 + kMaxScale);
    // fromString's default point must match the '.' that to_chars writes.
    const auto parsed = fromString(text);
    if (!parsed)
        throw Error(QStringLiteral("Valor numérico inválido"));
    return parsed->withScale(scale, r);
}

Decimal Decimal::withScale(int scale, Rounding r) const
{
    if (scale == m_scale)
        return *this;
    if (scale > m_scale)
        return Decimal(narrow(i128(m_unscaled) * pow10(scale - m_scale)), scale);
    // Fewer decimals round through divRound; more decimals multiply exactly, but narrow can still
    // throw.
    return Decimal(narrow(divRound(m_unscaled, m_scale - scale, r)), scale);
}

Decimal Decimal::normalized() const
{
    qint64 u = m_unscaled;
    int s = m_scale;
    // Example: 1.500 (1500, scale 3) becomes 1.5 (15, scale 1); 0 reaches scale 0.
    while (s > 0 && u % 10 == 0) {
        u /= 10;
        --s;
    }
    return Decimal(u, s);
}

qint64 Decimal::integerPart() const
{
    return narrow(divRound(m_unscaled, m_scale, Rounding::TowardZero));
}

double Decimal::toDouble() const
{
    // Through text so that the nearest double is chosen.
    return toString().toDouble();
}

QString Decimal::toString(QChar decimalPoint) const
{
    const bool negative = m_unscaled < 0;
    // Work in unsigned to cover INT64_MIN.
    quint64 mag = negative ? quint64(0) - quint64(m_unscaled) : quint64(m_unscaled);
    QString digits = QString::number(mag);
    if (m_scale > 0) {
        // Example: unscaled 5 at scale 3 pads to "0005" and becomes "0.005".
        if (digits.size() <= m_scale)
            digits = QString(m_scale - digits.size() + 1, u'0') + digits;
        digits.insert(digits.size() - m_scale, decimalPoint);
    }
    return negative ? u'-' + digits : digits;
}

Decimal operator+(const Decimal &a, const Decimal &b)
{
    const int s = std::max(a.m_scale, b.m_scale);
    // Example: 1.5 + 0.25 aligns to scale 2 as 150 + 25, which gives 1.75.
    return Decimal(narrow(i128(a.m_unscaled) * pow10(s - a.m_scale) + i128(b.m_unscaled) * pow10(s - b.m_scale)), s);
}

Decimal operator-(const Decimal &a, const Decimal &b)
{
    return a + (-b);
}

int Decimal::compare(const Decimal &a, const Decimal &b)
{
    const int s = std::max(a.m_scale, b.m_scale);
    // Compared at the common scale in 128 bits, so 1.50 and 1.5 compare equal.
    const i128 x = i128(a.m_unscaled) * pow10(s - a.m_scale);
    const i128 y = i128(b.m_unscaled) * pow10(s - b.m_scale);
    return x < y ? -1 : (x > y ? 1 : 0);
}

} // namespace zv
