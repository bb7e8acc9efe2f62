#pragma once

#include "platform/report/fill/PreparedReport.h"

#include <QFont>

namespace zv::report {

// The font of a style, in pixels at 96 per inch so that every device measures and paints it
// alike.
QFont toQFont(const Font &font);
// Qt's alignment flags for a text item, word wrap included when the style asks for it.
int textFlags(const ItemStyle &style);
// The height a text needs in the given width, gaps included, as the painter lays it out.
double measureTextHeight(const QString &text, const QFont &font, const ItemStyle &style, double width);
// How much of the text fills whole lines within the given height, gaps included: the length of
// that leading part (0 when not one line fits).
int fittingLength(const QString &text, const QFont &font, const ItemStyle &style, double width, double height);

} // namespace zv::report
