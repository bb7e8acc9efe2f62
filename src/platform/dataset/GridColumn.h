#pragma once

#include <QString>

namespace zv::data {

// How a grid shows one field of a dataset: its title and its width in pixels (0: fitted to the
// contents).
struct GridColumn {
    QString field;
    QString title;
    int width = 0;
};

} // namespace zv::data
