/*
 * Builds the Selecionar/Cancelar strip: two TBotaoFrame buttons carrying mrOk and mrCancel, each
 * with a caption, a tooltip naming F5 or ESC, and a glyph, placed by a horizontal box that pushes
 * both to the right edge.
 */
#include "shared/ui/FrameBtnsSelecionar.h"

#include "shared/ui/FrameBotao.h"

#include <QHBoxLayout>

TfraBtnsSelecionar::TfraBtnsSelecionar(QWidget *parent)
    : QFrame(parent)
    , btnOk(new TBotaoFrame(mrOk, this))
    , btnCancelarModal(new TBotaoFrame(mrCancel, this))
{
    setObjectName(QStringLiteral("fraBtnsSelecionar"));
    setFrameShape(QFrame::NoFrame);
    resize(207, 48);
    setMinimumHeight(48);

    const QFont fonte(QStringLiteral("MS Sans Serif"), 8);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setText(QStringLiteral("Selecionar"));
    btnOk->setToolTip(QStringLiteral("Selecionar [F5]"));
    btnOk->setFont(fonte);
    btnOk->setIcon(GlifoSelecionar());

    btnCancelarModal->setObjectName(QStringLiteral("btnCancelarModal"));
    btnCancelarModal->setText(QStringLiteral("Cancelar"));
    btnCancelarModal->setToolTip(QStringLiteral("Cancelar [ESC]"));
    btnCancelarModal->setFont(fonte);
    btnCancelarModal->setIcon(GlifoCancelar());

    // Anchored top-right: at the design width of 207 the buttons stand at x 12 and 106.
    for (QWidget *b : {static_cast<QWidget *>(btnOk), static_cast<QWidget *>(btnCancelarModal)})
        b->setFixedSize(91, 31);
    // A stretch takes the free width on the left. With right margin 10 and spacing 3, a width of
    // 207 gives 207 − 10 − 91 − 3 − 91 = 12 for the first button, and the top margin keeps both 8
    // pixels down.
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 8, 10, 0);
    layout->setSpacing(3);
    layout->addStretch(1);
    layout->addWidget(btnOk, 0, Qt::AlignTop);
    layout->addWidget(btnCancelarModal, 0, Qt::AlignTop);
}
