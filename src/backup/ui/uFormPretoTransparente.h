#pragma once

#include <QWidget>

class QLabel;

// Dark see-through cover laid over a window while an outside program has the user's attention.
class TFormPretoTransparente : public QWidget {
    Q_OBJECT
public:
    explicit TFormPretoTransparente(QWidget *parent = nullptr);

    // Takes the position and size of the covered window.
    void Cobrir(const QWidget *janela);

    QLabel *lbTopo;
    QLabel *lbRodape;
};
