/*
 * Builds the close frame: one "Fechar" TBotaoFrame carrying mrIgnore, inside a frame at least
 * 115×43.
 */
#include "shared/ui/FramebtnFechar.h"

#include "shared/ui/FrameBotao.h"

TfraBtnFechar::TfraBtnFechar(QWidget *parent)
    : QFrame(parent)
    , btnSair(new TBotaoFrame(mrIgnore, this))
{
    setObjectName(QStringLiteral("fraBtnFechar"));
    setFrameShape(QFrame::NoFrame);
    resize(115, 43);
    setMinimumSize(115, 43);

    btnSair->setObjectName(QStringLiteral("btnSair"));
    // No layout is used, so the 91×31 button stays at (8, 8) however large the frame grows.
    btnSair->setGeometry(8, 8, 91, 31);
    btnSair->setText(QStringLiteral("Fechar"));
    btnSair->setToolTip(QStringLiteral("Fechar [ESC]"));
    btnSair->setFont(QFont(QStringLiteral("MS Sans Serif"), 8));
    btnSair->setIcon(GlifoFechar());
}
