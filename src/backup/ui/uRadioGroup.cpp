/*
 * Wraps a captioned group box whose radio buttons are registered in a QButtonGroup with ids equal
 * to their positions, so each index method is a single id lookup. Indices that match no button are
 * ignored by the setters and yield -1, an empty string or null from the getters.
 */
#include "backup/ui/uRadioGroup.h"

#include <QButtonGroup>
#include <QRadioButton>
#include <QVBoxLayout>

TRadioGroup::TRadioGroup(const QString &titulo, const QStringList &itens, QWidget *parent)
    : QGroupBox(titulo, parent), FGrupo(new QButtonGroup(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 4, 8, 4);
    layout->setSpacing(2);
    for (int i = 0; i < itens.size(); ++i) {
        auto *botao = new QRadioButton(itens.at(i), this);
        FGrupo->addButton(botao, i);
        layout->addWidget(botao);
    }
    layout->addStretch();
}

int TRadioGroup::ItemIndex() const
{
    // checkedId returns -1 when no button is checked.
    return FGrupo->checkedId();
}

void TRadioGroup::SetItemIndex(int indice)
{
    // Clearing the current button first means that SetItemIndex(-1), or any index with no button,
    // leaves nothing checked.
    if (QAbstractButton *atual = FGrupo->checkedButton()) {
        // An exclusive group never unchecks its last button by itself.
        FGrupo->setExclusive(false);
        atual->setChecked(false);
        FGrupo->setExclusive(true);
    }
    // button() returns null for an index with no button, so nothing is checked then.
    if (QAbstractButton *botao = FGrupo->button(indice))
        botao->setChecked(true);
}

int TRadioGroup::Count() const
{
    return int(FGrupo->buttons().size());
}

QString TRadioGroup::Item(int indice) const
{
    QAbstractButton *botao = FGrupo->button(indice);
    return botao ? botao->text() : QString();
}

void TRadioGroup::SetItem(int indice, const QString &texto)
{
    if (QAbstractButton *botao = FGrupo->button(indice))
        botao->setText(texto);
}

QRadioButton *TRadioGroup::Botao(int indice) const
{
    return qobject_cast<QRadioButton *>(FGrupo->button(indice));
}
