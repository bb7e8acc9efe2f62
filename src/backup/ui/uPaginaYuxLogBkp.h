#pragma once

#include <QWidget>

class QAbstractItemView;
class QPushButton;
class TAgendador;
class THistoricoBackup;

// The history page: the automatic backups' log and its buttons.
class TPaginaYuxLogBkp : public QWidget {
    Q_OBJECT
public:
    explicit TPaginaYuxLogBkp(QWidget *parent = nullptr);

    QAbstractItemView *YUXDBGrid1() const { return FYUXDBGrid1; }
    QPushButton *btnExcluirItemLog() const { return FbtnExcluirItemLog; }
    QPushButton *btnLimparLog() const { return FbtnLimparLog; }

    // The history the page edits and the scheduler that may be writing it (made after the page).
    void Ligar(THistoricoBackup *historico, const TAgendador *agendador);

private slots:
    void btnExcluirItemLogClick();
    void btnLimparLogClick();

private:
    // The running backup's record is being written: it stays until the run has closed it.
    bool RecusaAlterarHistorico();

    THistoricoBackup *FHistorico = nullptr;
    const TAgendador *FAgendador = nullptr;
    QAbstractItemView *FYUXDBGrid1 = nullptr;
    QPushButton *FbtnExcluirItemLog = nullptr;
    QPushButton *FbtnLimparLog = nullptr;
};
