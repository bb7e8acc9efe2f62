#pragma once

#include <QList>
#include <QObject>
#include <QString>

class QButtonGroup;
class QIcon;
class QWidget;
class TYUXJanelaItem;

// The strip of toggle buttons, one per open child window, that lets the user pick the window in
// front while they are all maximised.
class TYUXJanelas {
public:
    explicit TYUXJanelas(QWidget *owner);
    ~TYUXJanelas();
    TYUXJanelas(const TYUXJanelas &) = delete;
    TYUXJanelas &operator=(const TYUXJanelas &) = delete;

    QWidget *Barra = nullptr; // a row of buttons: its layout is a horizontal box
    QWidget *Painel = nullptr;

    // The five kind icons, in the order of the codes M, C, R, V and any other.
    static QIcon Icone(int indice);

    void AdicionaJanela(QWidget *form, const QString &caption, const QString &codigo, const QString &dica);
    void RetiraJanela(QWidget *form);
    // Presses the button of the window named `nome` (exact) and releases the others.
    void MarcaJanela(const QString &nome);

    int Quantidade() const { return int(FItens.size()); }
    TYUXJanelaItem *Item(int indice) const { return FItens.value(indice); }

private:
    void AtualizarPainel();
    // Drops the entries whose window is gone.
    void RetiraMortas();

    QWidget *FOwner;
    QButtonGroup *FGrupo;
    QList<TYUXJanelaItem *> FItens;
    // Owns the connections to the windows' destruction, so none outlives the bar.
    QObject FVigia;
};
