#pragma once

#include <QFrame>

class TBotaoFrame;

// Close-button frame: "Fechar" with the modal result "ignore"; the embedding window usually
// assigns btnSair->OnClick.
class TfraBtnFechar : public QFrame {
    Q_OBJECT
public:
    explicit TfraBtnFechar(QWidget *parent = nullptr);

    TBotaoFrame *btnSair;
};
