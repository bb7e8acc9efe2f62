#pragma once

#include <QWidget>

class QAbstractItemView;
class QLabel;
class QPushButton;
class TOutrosArquivos;

// The other-files page: the list packed with the backup and its buttons.
class TPaginaArquivos : public QWidget {
    Q_OBJECT
public:
    explicit TPaginaArquivos(QWidget *parent = nullptr);

    QAbstractItemView *YUXDBGrid2() const { return FYUXDBGrid2; }
    QPushButton *btnAdArq() const { return FbtnAdArq; }
    QPushButton *btnRemArq() const { return FbtnRemArq; }
    QLabel *lbTotalArquivos() const { return FlbTotalArquivos; }

    // The list the page edits (made after the page).
    void DefinirLista(TOutrosArquivos *outros) { FOutros = outros; }
    // Opens the list and shows its total.
    void Abrir();

private slots:
    void btnAdArqClick();
    void btnRemArqClick();

private:
    // Where "Adicionar Item" opens.
    QString PastaInicial();

    TOutrosArquivos *FOutros = nullptr;
    QAbstractItemView *FYUXDBGrid2 = nullptr;
    QPushButton *FbtnAdArq = nullptr;
    QPushButton *FbtnRemArq = nullptr;
    QLabel *FlbTotalArquivos = nullptr;
};
