#pragma once

#include <QFrame>

class TBotaoFrame;

// "Selecionar"/"Cancelar" frame: the dialog that embeds it closes with OK or Cancel unless it
// assigns the buttons' OnClick. Both buttons keep their distance from the right edge.
class TfraBtnsSelecionar : public QFrame {
    Q_OBJECT
public:
    explicit TfraBtnsSelecionar(QWidget *parent = nullptr);

    TBotaoFrame *btnOk;
    TBotaoFrame *btnCancelarModal;
};
