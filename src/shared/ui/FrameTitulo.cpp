/*
 * Builds the title frame: a strip fixed at 25 pixels high, covered by one zv::GradientPanel. The
 * panel has a horizontal 25-step gradient, a bold 12-point Tahoma font and the caption "Titulo".
 */
#include "shared/ui/FrameTitulo.h"

#include "platform/widgets/GradientPanel.h"

#include <QVBoxLayout>

TfraTitulo::TfraTitulo(QWidget *parent)
    : QFrame(parent)
    , pnlTitulo(new zv::GradientPanel(this))
{
    setObjectName(QStringLiteral("fraTitulo"));
    setFrameShape(QFrame::NoFrame);
    setFixedHeight(25);

    pnlTitulo->setObjectName(QStringLiteral("pnlTitulo"));
    pnlTitulo->setProperty("tag", 99);
    pnlTitulo->setStartColor(QColor(0, 128, 128));
    pnlTitulo->setEndColor(QColor(192, 220, 192));
    pnlTitulo->setBaseColor(QColor(0, 149, 149));
    pnlTitulo->setColorSteps(25);
    pnlTitulo->setOrientation(Qt::Horizontal);
    QFont fonte(QStringLiteral("Tahoma"), 12, QFont::Bold);
    pnlTitulo->setFont(fonte);
    pnlTitulo->setCaptionColor(Qt::white);
    pnlTitulo->setCaption(QStringLiteral("Titulo"));

    // Zero margins and spacing let the panel fill the whole frame.
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(pnlTitulo);
}
