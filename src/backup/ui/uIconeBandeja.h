#pragma once

#include "backup/core/uAgendador.h"

#include <QElapsedTimer>
#include <QIcon>
#include <QList>
#include <QObject>
#include <QSystemTrayIcon>

class QAction;
class QMenu;
class QTimer;

// The notification-area icon of the backup tool with its menu, balloons and the animation shown
// while an automatic backup runs. The main window owns it and answers its signals.
class TIconeBandeja : public QObject, public TIconeAgendador {
    Q_OBJECT
public:
    explicit TIconeBandeja(QObject *parent = nullptr);
    ~TIconeBandeja() override;

    // The desktop offers a notification area; without one the icon cannot show.
    static bool BandejaDisponivel();

    // Balloon title and hint: product code + " Backup - Zorvanti".
    void DefinirTitulo(const QString &titulo);
    QString Titulo() const { return FTitulo; }
    QString TextoBalao() const { return FTextoBalao; }
    QString Dica() const { return FDica; }
    // Shows or hides the icon (shown only where a notification area exists).
    void DefinirVisivel(bool visivel);
    bool Animando() const;
    int QuadroAtual() const { return FQuadro; }
    // The frames of `ImageList1`; frame 0 is the resting icon.
    const QList<QIcon> &ImageList1() const { return FQuadros; }

    // TIconeAgendador
    void DefinirTextoBalao(const QString &texto) override;
    void DefinirDica(const QString &texto) override;
    void MostrarBalao() override;
    void DefinirUltimaOperacao(const QString &legenda) override;
    void HabilitarEncerrar(bool habilitado) override;
    void Animar(bool animando) override;
    bool Visivel() const override;

    // A run is at work: the menu says so at its top.
    void DefinirEmAndamento(bool emAndamento);

    // Handlers (public so that tests reach them as the desktop does).
    void TrayIcon1Click();
    void TrayIcon1DblClick();
    void ProximoQuadro();

    QSystemTrayIcon *TrayIcon1;
    QMenu *PopupMenu1;
    QAction *mnEmAndamento, *mnAbrir, *mnLog, *mnFazerBackup, *mnUltimaOperacao, *mnFechar;

signals:
    // "Abrir", a double click on the icon or a click on a balloon.
    void Abrir();
    void Log();
    void Encerrar();
    // "Fazer Backup Agora".
    void FazerBackupAgora();

private:
    void Ativado(QSystemTrayIcon::ActivationReason motivo);
    void BalaoClicado();
    void MostrarQuadro(int quadro);

    QList<QIcon> FQuadros;
    QTimer *FAnimacao;
    // A click waits this long before it opens the menu: a double click or a click on a balloon
    // (which the desktop may also report as a click on the icon) is one action, not two.
    QTimer *FClique;
    QElapsedTimer FDesdeBalaoClicado;
    int FQuadro = 0;
    QString FTitulo;
    QString FTextoBalao;
    QString FDica;
};
