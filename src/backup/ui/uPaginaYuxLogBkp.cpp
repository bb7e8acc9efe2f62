#include "backup/ui/uPaginaYuxLogBkp.h"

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
}
