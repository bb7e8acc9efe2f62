/*
 * Draws eight 32×32 icon frames at construction: a resting drum and seven more with an arrow at
 * different angles. It also builds the icon's menu and turns desktop activations into the signals
 * the window answers. A single click starts a one-shot timer as long as the double-click interval,
 * and only its timeout opens the menu; a double click stops that timer and emits Abrir instead. A
 * balloon click stamps an elapsed timer so that a click reported right after it is ignored. The
 * animation timer steps through the frames every 500 ms until Animar(false) returns to frame 0.
 */
#include "backup/ui/uIconeBandeja.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QTimer>

namespace {

// Frame count: frame 0 is the plain drum and frames 1 to 7 carry the arrow; ProximoQuadro wraps
// modulo this value.
constexpr int kQuadros = 8;

// A database drum; the animation frames add an arrow turning around it.
QIcon desenharQuadro(int quadro)
{
    QPixmap p(32, 32);
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);

    const QColor corpo(0x1f, 0x5f, 0xa8);
    const QColor topo(0x6f, 0xa8, 0xe8);
    g.setPen(QPen(Qt::black, 1));
    g.setBrush(corpo);
    QPainterPath tambor;
    tambor.moveTo(7, 9);
    tambor.lineTo(7, 24);
    tambor.arcTo(QRectF(7, 20, 18, 8), 180, 180);
    tambor.lineTo(25, 9);
    tambor.closeSubpath();
    g.drawPath(tambor);
    g.setBrush(topo);
    g.drawEllipse(QRectF(7, 5, 18, 8));

    // Frame 0 has no arrow, so during the animation the plain drum shows once in every eight
    // ticks.
    if (quadro > 0) {
        // A quarter-circle arrow, rotated by the frame number.
        g.translate(16, 16);
        // Frames 1 to 7 give angles of 360·(q−1)/7: frame 1 gives 0°, frame 2 about 51.4° and
        // frame 7 about 308.6°.
        g.rotate(360.0 * (quadro - 1) / (kQuadros - 1));
        g.setPen(QPen(QColor(0x2e, 0xa0, 0x3c), 3, Qt::SolidLine, Qt::RoundCap));
        g.setBrush(Qt::NoBrush);
        // Angles here are in sixteenths of a degree, so 120·16 is a 120° arc starting at three
        // o'clock on the radius-13 circle.
        g.drawArc(QRectF(-13, -13, 26, 26), 0, 120 * 16);
        g.setBrush(QColor(0x2e, 0xa0, 0x3c));
        g.setPen(Qt::NoPen);
        // The head spans x 9 to 17 on the unrotated x axis, straddling radius 13, so it sits at
        // the arc's starting end.
        g.drawPolygon(QPolygonF({QPointF(9, 0), QPointF(17, 0), QPointF(13, 6)}));
    }
    g.end();
    return QIcon(p);
}

QString emLinhas(QString texto)
{
    // The texts separate lines with a carriage return; the desktop wants line feeds.
    texto.replace(u'\r', u'\n');
    return texto;
}

} // namespace

// The tray icon and both timers are children of this object; the menu is created without a parent
// and is deleted by the destructor.
TIconeBandeja::TIconeBandeja(QObject *parent)
    : QObject(parent), TrayIcon1(new QSystemTrayIcon(this)), PopupMenu1(new QMenu), FAnimacao(new QTimer(this)),
      FClique(new QTimer(this))
{
    // Frames are drawn only here; MostrarQuadro indexes FQuadros directly, so any frame number
    // passed to it must stay below kQuadros.
    for (int i = 0; i < kQuadros; ++i)
        FQuadros << desenharQuadro(i);

    TrayIcon1->setObjectName(QStringLiteral("TrayIcon1"));
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    mnEmAndamento = PopupMenu1->addAction(QStringLiteral("Backup em andamento..."));
    mnEmAndamento->setObjectName(QStringLiteral("mnEmAndamento"));
    mnEmAndamento->setEnabled(false);
    // The first entry starts hidden and disabled; DefinirEmAndamento shows it and disables "Fazer
    // Backup Agora" for the length of a run.
    mnEmAndamento->setVisible(false);
    mnAbrir = PopupMenu1->addAction(QStringLiteral("Abrir"));
    mnAbrir->setObjectName(QStringLiteral("mnAbrir"));
    PopupMenu1->setDefaultAction(mnAbrir); // drawn bold
    mnLog = PopupMenu1->addAction(QStringLiteral("Log"));
    mnLog->setObjectName(QStringLiteral("mnLog"));
    mnFazerBackup = PopupMenu1->addAction(QStringLiteral("Fazer Backup Agora"));
    mnFazerBackup->setObjectName(QStringLiteral("mnFazerBackup"));
    mnUltimaOperacao = PopupMenu1->addAction(QStringLiteral("Última Operação: [nenhum]"));
    mnUltimaOperacao->setObjectName(QStringLiteral("mnUltimaOperacao"));
    mnFechar = PopupMenu1->addAction(QStringLiteral("Encerrar Backup Zorvanti"));
    mnFechar->setObjectName(QStringLiteral("mnFechar"));

    DefinirTitulo(QStringLiteral("Backup Zorvanti"));
    // Gives the icon its resting image before anything can show it.
    MostrarQuadro(0);

    FAnimacao->setObjectName(QStringLiteral("TrayIcon1Animacao"));
    FAnimacao->setInterval(500);
    connect(FAnimacao, &QTimer::timeout, this, &TIconeBandeja::ProximoQuadro);
    connect(TrayIcon1, &QSystemTrayIcon::activated, this, &TIconeBandeja::Ativado);
    connect(TrayIcon1, &QSystemTrayIcon::messageClicked, this, &TIconeBandeja::BalaoClicado);
    FClique->setObjectName(QStringLiteral("TrayIcon1Clique"));
    FClique->setSingleShot(true);
    // The system's double-click interval is read once, here.
    FClique->setInterval(QApplication::doubleClickInterval());
    connect(FClique, &QTimer::timeout, this, &TIconeBandeja::TrayIcon1Click);
    connect(mnAbrir, &QAction::triggered, this, &TIconeBandeja::Abrir);
    connect(mnLog, &QAction::triggered, this, &TIconeBandeja::Log);
    connect(mnFechar, &QAction::triggered, this, &TIconeBandeja::Encerrar);
    // "Última Operação" gets no handler: it only displays the label set by DefinirUltimaOperacao.
    connect(mnFazerBackup, &QAction::triggered, this, &TIconeBandeja::FazerBackupAgora);
}

TIconeBandeja::~TIconeBandeja()
{
    // The menu has no parent widget (it opens on its own at the pointer).
    delete PopupMenu1;
}

bool TIconeBandeja::BandejaDisponivel()
{
    return QSystemTrayIcon::isSystemTrayAvailable();
}

void TIconeBandeja::DefinirTitulo(const QString &titulo)
{
    FTitulo = titulo;
    DefinirDica(titulo);
}

void TIconeBandeja::DefinirVisivel(bool visivel)
{
    // Where no notification area exists the request is ignored, so Visivel stays false there.
    TrayIcon1->setVisible(visivel && BandejaDisponivel());
}

bool TIconeBandeja::Animando() const
{
    return FAnimacao->isActive();
}

void TIconeBandeja::DefinirTextoBalao(const QString &texto)
{
    FTextoBalao = texto;
}

void TIconeBandeja::DefinirDica(const QString &texto)
{
    FDica = texto;
    TrayIcon1->setToolTip(emLinhas(texto));
}

void TIconeBandeja::MostrarBalao()
{
    // For a hidden icon no balloon appears; the stored text waits for a later call.
    if (TrayIcon1->isVisible())
        TrayIcon1->showMessage(FTitulo, emLinhas(FTextoBalao), QSystemTrayIcon::Information);
}

void TIconeBandeja::DefinirUltimaOperacao(const QString &legenda)
{
    mnUltimaOperacao->setText(legenda);
}

void TIconeBandeja::HabilitarEncerrar(bool habilitado)
{
    mnFechar->setEnabled(habilitado);
}

void TIconeBandeja::Animar(bool animando)
{
    if (animando) {
        // Starting keeps the current frame; stopping always returns to the resting frame.
        FAnimacao->start();
    } else {
        FAnimacao->stop();
        MostrarQuadro(0);
    }
}

bool TIconeBandeja::Visivel() const
{
    return TrayIcon1->isVisible();
}

void TIconeBandeja::TrayIcon1Click()
{
    PopupMenu1->popup(QCursor::pos());
}

void TIconeBandeja::TrayIcon1DblClick()
{
    FClique->stop();
    emit Abrir();
}

void TIconeBandeja::BalaoClicado()
{
    FClique->stop();
    // The stamp lets Ativado ignore a click that arrives within the double-click interval of this
    // balloon click.
    FDesdeBalaoClicado.start();
    emit Abrir();
}

void TIconeBandeja::DefinirEmAndamento(bool emAndamento)
{
    mnEmAndamento->setVisible(emAndamento);
    mnFazerBackup->setEnabled(!emAndamento);
}

void TIconeBandeja::ProximoQuadro()
{
    MostrarQuadro((FQuadro + 1) % kQuadros);
}

void TIconeBandeja::Ativado(QSystemTrayIcon::ActivationReason motivo)
{
    // A left click opens the menu; there is no separate right-click menu.
    if (motivo == QSystemTrayIcon::Trigger) {
        // The click that closed a balloon has opened the window already.
        if (FDesdeBalaoClicado.isValid() && !FDesdeBalaoClicado.hasExpired(FClique->interval()))
            return;
        // Restarting an active single-shot timer resets its wait.
        FClique->start();
    } else if (motivo == QSystemTrayIcon::DoubleClick) {
        // Other activation reasons, such as a context or middle click, do nothing.
        TrayIcon1DblClick();
    }
}

void TIconeBandeja::MostrarQuadro(int quadro)
{
    FQuadro = quadro;
    TrayIcon1->setIcon(FQuadros.at(quadro));
}
