/*
 * Sets a spin box to the full int range, starting at zero, with arrows that speed up while held.
 */
#include "platform/widgets/SpinEdit.h"

#include <limits>

namespace zv {

SpinEdit::SpinEdit(QWidget *parent) : QSpinBox(parent)
{
    setRange(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    setValue(0);
    setAccelerated(true);
}

} // namespace zv
