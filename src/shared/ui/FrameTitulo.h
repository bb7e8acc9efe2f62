#pragma once

#include <QFrame>

namespace zv {
class GradientPanel;
}

// Title bar frame: one gradient panel, teal to money green, with a white caption.
class TfraTitulo : public QFrame {
    Q_OBJECT
public:
    explicit TfraTitulo(QWidget *parent = nullptr);

    zv::GradientPanel *pnlTitulo;
};
