#include "platform/report/model/Color.h"

namespace zv::report {

Color Color::fromRgb(const QColor &c)
{
    if (!c.isValid())
        return none();
    return Color(qint64(c.red()) | (qint64(c.green()) << 8) | (qint64(c.blue()) << 16));
}

QColor Color::toQColor() const
{
    if (isNone())
        return {};
    if (isSystem()) {
        // System colour numbers carry the index in the low byte.
        switch (m_stored & 0xFF) {
        case 5: // window background
        case 14: // highlight text
            return QColor(255, 255, 255);
        case 13: // highlight
            return QColor(0, 120, 215);
        case 15: // button face
        case 4: // menu
            return QColor(240, 240, 240);
        case 16: // button shadow
            return QColor(160, 160, 160);
        case 17: // grey text
            return QColor(109, 109, 109);
        case 24: // info background
            return QColor(255, 255, 225);
        default: // window text, captions and the rest
            return QColor(0, 0, 0);
        }
    }
    return QColor(int(m_stored & 0xFF), int((m_stored >> 8) & 0xFF), int((m_stored >> 16) & 0xFF));
}

} // namespace zv::report
