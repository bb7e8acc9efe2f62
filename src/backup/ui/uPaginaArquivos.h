#pragma once

#include <QWidget>

class QAbstractItemView;
class QLabel;
class QPushButton;

// The other-files page: the list packed with the backup and its buttons.
class TPaginaArquivos : public QWidget {
    Q_OBJECT
public:
    explicit TPaginaArquivos(QWidget *parent = nullptr);

    QAbstractItemView *YUXDBGrid2() const { return FYUXDBGrid2; }
    QPushButton *btnAdArq() const { return FbtnAdArq; }
    QPushButton *btnRemArq() const { return FbtnRemArq; }
    QLabel *lbTotalArquivos() const { return FlbTotalArquivos; }

private:
    QAbstractItemView *FYUXDBGrid2 = nullptr;
    QPushButton *FbtnAdArq = nullptr;
    QPushButton *FbtnRemArq = nullptr;
    QLabel *FlbTotalArquivos = nullptr;
};
