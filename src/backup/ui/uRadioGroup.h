#pragma once

#include <QGroupBox>
#include <QStringList>

class QButtonGroup;
class QRadioButton;

// Captioned group of radio items addressed by position; -1 means no item selected.
class TRadioGroup : public QGroupBox {
    Q_OBJECT
public:
    TRadioGroup(const QString &titulo, const QStringList &itens, QWidget *parent = nullptr);

    int ItemIndex() const;
    void SetItemIndex(int indice);
    int Count() const;
    QString Item(int indice) const;
    void SetItem(int indice, const QString &texto);
    QRadioButton *Botao(int indice) const;

private:
    QButtonGroup *FGrupo;
};
