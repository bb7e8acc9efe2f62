#pragma once

#include <QSpinBox>

namespace zv {

// Whole-number edit with up/down arrows and no bounds: any int the user types is kept.
class SpinEdit : public QSpinBox {
    Q_OBJECT
public:
    explicit SpinEdit(QWidget *parent = nullptr);
};

} // namespace zv
