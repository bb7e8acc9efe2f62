/*
 * Builds the upload page: a plain list of file paths, a destination folder field, and add, remove
 * and clear buttons. Files arrive through the file dialog in EscolherArquivos or directly through
 * AdicionarArquivos, and Arquivos reads them back in list order. After every change
 * AtualizaBotoesFTP recomputes which buttons are enabled, so remove and clear start disabled while
 * the list is empty.
 */
#include "backup/ui/uPaginaFTP.h"

#include "backup/ui/uPaginaComum.h"
#include "platform/widgets/ErrorGuard.h"
#include "platform/widgets/SpinEdit.h"
#include "platform/widgets/UiServices.h"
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

#include <algorithm>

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

    zv::connectGuarded(FbtnAddFTP, &QPushButton::clicked, this, &TPaginaFTP::EscolherArquivos);
    zv::connectGuarded(FbtnRemoverFTP, &QPushButton::clicked, this, &TPaginaFTP::btnRemoverFTPClick);
    zv::connectGuarded(FbtnLimparFTP, &QPushButton::clicked, this, &TPaginaFTP::btnLimparFTPClick);
    zv::connectGuarded(FlbxFTP, &QListWidget::itemClicked, this, &TPaginaFTP::lbxFTPClick);
}

void TPaginaFTP::EscolherArquivos()
{
    zv::FileRequest d;
    d.kind = zv::FileRequest::OpenMany;
    d.filter = QStringLiteral("Todos (*.*)|*.*");
    // With no provider set, the dialog opens at its own default folder.
    if (FPastaInicial)
        d.folder = FPastaInicial();
    // A cancelled dialog returns an empty list, which adds nothing; repeated paths are added
    // again, since nothing here filters duplicates.
    AdicionarArquivos(zv::uiServices().chooseFiles(window(), d));
}

void TPaginaFTP::AdicionarArquivos(const QStringList &arquivos)
{
    FlbxFTP->addItems(arquivos);
    AtualizaBotoesFTP();
}

QStringList TPaginaFTP::Arquivos() const
{
    QStringList arquivos;
    for (int i = 0; i < FlbxFTP->count(); ++i)
        arquivos << FlbxFTP->item(i)->text();
    return arquivos;
}

void TPaginaFTP::btnRemoverFTPClick()
{
    const int linha = FlbxFTP->currentRow();
    // A current row alone is not enough: the item must also be selected, the same test that
    // enables the button.
    if (linha >= 0 && FlbxFTP->currentItem() && FlbxFTP->currentItem()->isSelected()) {
        delete FlbxFTP->takeItem(linha);
        if (FlbxFTP->count() > 0) {
            // Keeps the same row index where possible: removing row 2 of 3 leaves two rows, and
            // min(2, 1) selects row 1, the new last row.
            FlbxFTP->setCurrentRow(std::min(linha, FlbxFTP->count() - 1));
            // Reselecting keeps "Remover" enabled, so the next item can be removed without
            // clicking it first.
            FlbxFTP->currentItem()->setSelected(true);
        }
    }
    AtualizaBotoesFTP();
}

void TPaginaFTP::btnLimparFTPClick()
{
    FlbxFTP->clear();
    AtualizaBotoesFTP();
}

void TPaginaFTP::lbxFTPClick()
{
    AtualizaBotoesFTP();
}

void TPaginaFTP::AtualizaBotoesFTP()
{
    const bool vazio = FlbxFTP->count() == 0;
    // "Remover" needs a current item that is also selected; "Limpar" only needs the list to be
    // non-empty.
    FbtnRemoverFTP->setEnabled(!vazio && FlbxFTP->currentItem() && FlbxFTP->currentItem()->isSelected());
    FbtnLimparFTP->setEnabled(!vazio);
}
