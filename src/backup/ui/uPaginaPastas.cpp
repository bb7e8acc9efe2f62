#include "backup/ui/uPaginaPastas.h"

#include "backup/ui/uPaginaComum.h"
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

TPaginaPastas::TPaginaPastas(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("tsPastas"));
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(16, 24, 16, 16);
    FlbBackup = nomear(new QLabel(this), "lbBackup");
    QFont f = FlbBackup->font();
    f.setBold(true);
    FlbBackup->setFont(f);
    FLabel12 = nomear(new QLabel(QStringLiteral("Dica: Use arrastar-e-soltar de uma pasta do explorer para este módulo."),
                                this),
                     "Label12");
    FLabel12->setEnabled(false);
    FLabel12->setWordWrap(true);
    FedtDestino = nomear(new QLineEdit(this), "edtDestino");
    FSpeedButton1 = nomear(new QToolButton(this), "SpeedButton1");
    FSpeedButton1->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    FbtnRestaurarPastaPadrao = nomear(new QPushButton(QStringLiteral("Restaurar Pasta Padrão"), this),
                                     "btnRestaurarPastaPadrao");
    FbtnSalvarPastaPadrao = nomear(new QPushButton(QStringLiteral("Salvar como Pasta Padrão"), this),
                                  "btnSalvarPastaPadrao");

    l->addWidget(FlbBackup);
    auto *linha = new QHBoxLayout;
    linha->addWidget(FedtDestino, 1);
    linha->addWidget(FSpeedButton1);
    l->addLayout(linha);
    auto *botoes = new QHBoxLayout;
    botoes->addWidget(FbtnRestaurarPastaPadrao);
    botoes->addWidget(FbtnSalvarPastaPadrao);
    botoes->addStretch();
    l->addLayout(botoes);
    l->addSpacing(12);
    l->addWidget(FLabel12);
    l->addStretch();
}
