/*
 * Shows the automatic backups' log in a read-only grid, with buttons to delete the selected entry
 * or clear the whole log. Ligar must be called before either button can be clicked, because both
 * handlers dereference FHistorico and FAgendador without checking them. Each handler first refuses
 * while the scheduler's Tag is 1, then asks for confirmation and only on Yes calls the history.
 * The grid's model is not set in this file.
 */
#include "backup/ui/uPaginaYuxLogBkp.h"

#include "backup/core/uAgendador.h"
#include "backup/core/uHistoricoBackup.h"
#include "backup/ui/uPaginaComum.h"
#include "platform/widgets/ErrorGuard.h"
#include "platform/widgets/MessageBox.h"
#include "platform/widgets/SpinEdit.h"
#include "shared/ui/YUXCheckBox.h"

#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

TPaginaYuxLogBkp::TPaginaYuxLogBkp(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("tsYuxLogBkp"));
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 4);
    l->addWidget(cabecalho(QStringLiteral("Log de Backup Automático"), this));
    FYUXDBGrid1 = nomear(novaGrade(this), "YUXDBGrid1");
    FYUXDBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    l->addWidget(FYUXDBGrid1, 1);
    auto *botoes = new QHBoxLayout;
    botoes->setContentsMargins(4, 0, 4, 0);
    FbtnExcluirItemLog = nomear(new QPushButton(QStringLiteral("Excluir Item"), this), "btnExcluirItemLog");
    FbtnLimparLog = nomear(new QPushButton(QStringLiteral("Limpar LOG"), this), "btnLimparLog");
    botoes->addWidget(FbtnExcluirItemLog);
    botoes->addStretch();
    botoes->addWidget(FbtnLimparLog);
    l->addLayout(botoes);

    zv::connectGuarded(FbtnExcluirItemLog, &QPushButton::clicked, this, &TPaginaYuxLogBkp::btnExcluirItemLogClick);
    zv::connectGuarded(FbtnLimparLog, &QPushButton::clicked, this, &TPaginaYuxLogBkp::btnLimparLogClick);
}

void TPaginaYuxLogBkp::Ligar(THistoricoBackup *historico, const TAgendador *agendador)
{
    FHistorico = historico;
    FAgendador = agendador;
}

bool TPaginaYuxLogBkp::RecusaAlterarHistorico()
{
    // Only a Tag of 1 refuses; the warning tells the operator to wait for the automatic backup in
    // progress.
    if (FAgendador->Tag() != 1)
        return false;
    zv::showMessage(window(), QStringLiteral("Aguarde o término do Backup Automático em andamento."),
                    QStringLiteral("Excluir"), zv::MessageIcon::Warning);
    return true;
}

void TPaginaYuxLogBkp::btnExcluirItemLogClick()
{
    // The refusal comes before the question, so the operator is never asked to confirm a change
    // that would be refused.
    if (RecusaAlterarHistorico())
        return;
    // ExcluirItem takes no row, so which entry is removed is decided by the history.
    if (zv::askYesNo(window(), QStringLiteral("Excluir Item de Log Selecionado?"), QStringLiteral("Excluir")))
        FHistorico->ExcluirItem();
}

void TPaginaYuxLogBkp::btnLimparLogClick()
{
    if (RecusaAlterarHistorico())
        return;
    // As with a single item, nothing is removed unless the operator answers Yes.
    if (zv::askYesNo(window(), QStringLiteral("Confirma Exclusão de Todos os Registro de LOG?"), QStringLiteral("Excluir")))
        FHistorico->LimparLog();
}
