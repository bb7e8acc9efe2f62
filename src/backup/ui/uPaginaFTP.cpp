#include "backup/ui/uPaginaFTP.h"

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

TPaginaFTP::TPaginaFTP(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("tsFTP"));
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 4);
    l->addWidget(cabecalho(QStringLiteral("Enviar Arquivos ao FTP"), this));
    auto *barra = new QHBoxLayout;
    barra->setContentsMargins(4, 0, 4, 0);
    FbtnAddFTP = nomear(new QPushButton(QStringLiteral("Adicionar"), this), "btnAddFTP");
    FbtnRemoverFTP = nomear(new QPushButton(QStringLiteral("Remover"), this), "btnRemoverFTP");
    FbtnRemoverFTP->setEnabled(false);
    FbtnLimparFTP = nomear(new QPushButton(QStringLiteral("Limpar"), this), "btnLimparFTP");
    FbtnLimparFTP->setEnabled(false);
    auto *lbPasta = nomear(new QLabel(QStringLiteral("Pasta: "), this), "lbPastaFTPVarios");
    FedtPastaFTPVarios = nomear(new QLineEdit(this), "edtPastaFTPVarios");
    barra->addWidget(FbtnAddFTP);
    barra->addWidget(FbtnRemoverFTP);
    barra->addWidget(FbtnLimparFTP);
    barra->addSpacing(8);
    barra->addWidget(lbPasta);
    barra->addWidget(FedtPastaFTPVarios, 1);
    l->addLayout(barra);
    FlbxFTP = nomear(new QListWidget(this), "lbxFTP");
    l->addWidget(FlbxFTP, 1);
}
