/*
 * Builds a frameless, tool-style top-level cover that appears without taking focus, painted black
 * at partial opacity, with two bold red centred lines pushed to its top and bottom by a stretch.
 * Cobrir copies the target's frame geometry once, so it has to be called again after that window
 * moves or resizes.
 */
#include "backup/ui/uFormPretoTransparente.h"

#include <QLabel>
#include <QVBoxLayout>

TFormPretoTransparente::TFormPretoTransparente(QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::Tool)
{
    setObjectName(QStringLiteral("FormPretoTransparente"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    // Opacity 170 of 255 is about 0.67.
    setWindowOpacity(170.0 / 255.0);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::black);
    setPalette(p);
    setAutoFillBackground(true);

    auto criarLinha = [this](const QString &texto, const char *nome) {
        auto *lb = new QLabel(texto, this);
        lb->setObjectName(QLatin1String(nome));
        QFont f = lb->font();
        f.setBold(true);
        f.setPointSize(14);
        lb->setFont(f);
        lb->setAlignment(Qt::AlignCenter);
        lb->setStyleSheet(QStringLiteral("color: rgb(255, 0, 0);"));
        return lb;
    };
    lbTopo = criarLinha(QStringLiteral("Módulo Desabilitado no Momento"), "lbTopo");
    lbRodape = criarLinha(QStringLiteral("Conclua o Agendamento para Continuar"), "lbRodape");

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lbTopo);
    layout->addStretch();
    layout->addWidget(lbRodape);
}

void TFormPretoTransparente::Cobrir(const QWidget *janela)
{
    setGeometry(janela->frameGeometry());
}
