#pragma once

#include <QCheckBox>

// Check box whose caption reads "Sim" or "Não" after its state, with the state and the focus
// shown by the text colour.
class TYUXCheckBox : public QCheckBox {
    Q_OBJECT
public:
    explicit TYUXCheckBox(QWidget *parent = nullptr);

protected:
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void aplicarEstado();
    void pintar(const QColor &cor);
};
