/*
 * Manages one entry of the window bar: a checkable tool button and a guarded pointer to the window
 * it brings forward. The button starts hidden under the owner, and SetBarra later moves it into
 * the bar's row. A click calls Ativa, which restores and raises the window, going through its MDI
 * sub-window when it has one. The entry deletes its button when it is destroyed.
 */
#include "reports/ui/uTYUXJanelaItem.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QBoxLayout>
#include <QToolButton>

TYUXJanelaItem::TYUXJanelaItem(QWidget *owner)
    : FBotao(new QToolButton(owner))
{
    FBotao->setCheckable(true);
    FBotao->setAutoRaise(true);
    FBotao->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    FBotao->setCursor(Qt::PointingHandCursor);
    FBotao->setMinimumWidth(91);
    FBotao->hide();
    // The button is the connection's context, so the connection dies with the button, and the
    // entry deletes the button first.
    QObject::connect(FBotao, &QToolButton::clicked, FBotao, [this] { Ativa(); });
}

TYUXJanelaItem::~TYUXJanelaItem()
{
    // If the owner has already destroyed the button, the QPointer is null and this delete does
    // nothing.
    delete FBotao.data();
}

int TYUXJanelaItem::IndiceIcone(const QString &codigo)
{
    static const QString codigos[] = {QStringLiteral("M"), QStringLiteral("C"), QStringLiteral("R"), QStringLiteral("V")};
    for (int i = 0; i < 4; ++i)
        if (codigo == codigos[i])
            return i;
    return 4;
}

void TYUXJanelaItem::SetCaption(const QString &caption)
{
    FBotao->setText(caption);
}

void TYUXJanelaItem::SetDica(const QString &dica)
{
    FBotao->setToolTip(dica);
}

void TYUXJanelaItem::SetCodigo(const QString &codigo)
{
    FCodigo = codigo;
    FBotao->setProperty("indiceIcone", IndiceIcone(codigo));
}

void TYUXJanelaItem::SetBarra(QWidget *barra)
{
    if (!barra)
        return;
    FBotao->setParent(barra);
    if (auto *linha = qobject_cast<QBoxLayout *>(barra->layout()))
        linha->addWidget(FBotao);
    FBotao->show();
    // Resizing the bar to its fixed-size row lets the surrounding scroller see the new width.
    barra->adjustSize();
}

void TYUXJanelaItem::Ativa()
{
    if (!FForm)
        return;
    // A child of the frame is shown through its sub-window.
    QWidget *janela = FForm;
    // For an MDI child, the sub-window is the widget to restore, activate and raise.
    if (auto *sub = qobject_cast<QMdiSubWindow *>(FForm->parentWidget()))
        janela = sub;
    if (janela->isMinimized())
        janela->showNormal();
    if (auto *sub = qobject_cast<QMdiSubWindow *>(janela); sub && sub->mdiArea())
        sub->mdiArea()->setActiveSubWindow(sub);
    janela->raise();
    janela->activateWindow();
}
