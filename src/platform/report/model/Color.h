#pragma once

#include <QColor>
#include <QtGlobal>

namespace zv::report {

// A colour as layouts store it: a decimal number whose low byte is red (BGR order); negative
// numbers name system colours, and one value means "no colour". The number is kept as read so
// that a saved layout writes it unchanged.
class Color {
public:
    static constexpr qint64 kNone = 536870911;

    constexpr Color() = default;
    constexpr explicit Color(qint64 stored) : m_stored(stored) {}
    static Color fromRgb(const QColor &c);
    static constexpr Color none() { return Color(kNone); }

    constexpr qint64 stored() const { return m_stored; }
    constexpr bool isNone() const { return m_stored == kNone; }
    constexpr bool isSystem() const { return m_stored < 0; }
    // The colour to paint with; system colours take the usual light desktop scheme, "none" is
    // an invalid QColor.
    QColor toQColor() const;

    friend constexpr bool operator==(Color, Color) = default;

private:
    qint64 m_stored = 0;
};

} // namespace zv::report
