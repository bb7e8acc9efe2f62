/*
 * Builds the page of other files to be packed into the backup: an explanation, a grid, add and
 * delete buttons and a total label. The list's data lives in the TOutrosArquivos set by
 * DefinirLista; Abrir and both button handlers dereference it, so it must be set before any of
 * them runs. Each handler reopens the list, changes it through TOutrosArquivos, and then rewrites
 * the total label from TextoTotal.
 */
#include "backup/ui/uPaginaArquivos.h"

#include "backup/core/uOutrosArquivos.h"
#include "backup/ui/uPaginaComum.h"
#include "platform/widgets/ErrorGuard.h"
#include "platform/widgets/MessageBox.h"
#include "platform/widgets/SpinEdit.h"
#include "platform/widgets/UiServices.h"
#include "shared/ui/YUXCheckBox.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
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
#include <QStandardPaths>
#include <QStyle>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

TPaginaArquivos::TPaginaArquivos(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("tsArquivos"));
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 4);
    l->addWidget(cabecalho(QStringLiteral("Outros Arquivos para Backup"), this));
    auto *explicacao = nomear(
        new QLabel(QStringLiteral("O Backup também ajuda você a manter uma cópia de outros arquivos como doc, rtf, pdf, "
                                  "xls, odt, ods, e-mail ou qualquer outro tipo de documento que faça parte da rotina "
                                  "do seu departamento, basta adiciona-los na lista baixo. Eles serão adicionados na "
                                  "sessão ZIP podendo serem extraidos a qualquer momento e em qualquer lugar."),
                   this),
        "lbExplicacaoArquivos");
    explicacao->setWordWrap(true);
    explicacao->setStyleSheet(QStringLiteral("color: rgb(0, 0, 255);"));
    explicacao->setContentsMargins(4, 2, 4, 2);
    l->addWidget(explicacao);
    FYUXDBGrid2 = nomear(novaGrade(this), "YUXDBGrid2");
    // Stretch factor 1 lets the grid take the height left by the heading, the explanation and the
    // button row.
    l->addWidget(FYUXDBGrid2, 1);
    auto *botoes = new QHBoxLayout;
    botoes->setContentsMargins(4, 0, 4, 0);
    FbtnAdArq = nomear(new QPushButton(QStringLiteral("Adicionar Item"), this), "btnAdArq");
    FbtnRemArq = nomear(new QPushButton(QStringLiteral("Excluir Item"), this), "btnRemArq");
    FlbTotalArquivos = nomear(new QLabel(QStringLiteral("Total de Arquivos: 0"), this), "lbTotalArquivos");
    botoes->addWidget(FbtnAdArq);
    botoes->addWidget(FbtnRemArq);
    botoes->addStretch();
    botoes->addWidget(FlbTotalArquivos);
    l->addLayout(botoes);

    zv::connectGuarded(FbtnAdArq, &QPushButton::clicked, this, &TPaginaArquivos::btnAdArqClick);
    zv::connectGuarded(FbtnRemArq, &QPushButton::clicked, this, &TPaginaArquivos::btnRemArqClick);
}

void TPaginaArquivos::Abrir()
{
    // Opening comes first so that TextoTotal counts the list as it is stored now.
    FOutros->AbreOutrosArquivos();
    FlbTotalArquivos->setText(FOutros->TextoTotal());
}

QString TPaginaArquivos::PastaInicial()
{
    // The list holds the department's documents: a new batch most likely comes from where the
    // last one did, a first one from the user's documents.
    FOutros->AbreOutrosArquivos();
    const QStringList arquivos = FOutros->Arquivos();
    if (!arquivos.isEmpty()) {
        // The folder of the last entry, such as "C:/Docs/relatorio.pdf" giving "C:/Docs"; it is
        // used only if it still exists as a directory.
        const QString pasta = QFileInfo(arquivos.constLast()).path();
        if (QFileInfo(pasta).isDir())
            return pasta;
    }
    const QString documentos = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // Falls back to the home folder when the documents location is empty or not a directory.
    return QFileInfo(documentos).isDir() ? documentos : QDir::homePath();
}

void TPaginaArquivos::btnAdArqClick()
{
    zv::FileRequest d;
    d.kind = zv::FileRequest::OpenMany;
    // The filter is written as "description|pattern" in the form zv::FileRequest takes.
    d.filter = QStringLiteral("Todos (*.*)|*.*");
    d.folder = PastaInicial();
    const QStringList escolha = zv::uiServices().chooseFiles(window(), d);
    // A cancelled dialog returns an empty list, and the stored list is left untouched.
    if (escolha.isEmpty())
        return;
    // Reopened after the dialog, so the files are added to the list as it stands when the user
    // confirms.
    FOutros->AbreOutrosArquivos();
    FOutros->AdicionarArquivos(escolha);
    FlbTotalArquivos->setText(FOutros->TextoTotal());
}

void TPaginaArquivos::btnRemArqClick()
{
    // Deletion happens only on Yes; ExcluirItem takes no argument, so TOutrosArquivos decides
    // which entry goes.
    if (zv::askYesNo(window(), QStringLiteral("Confirma Exclusão do item Selecionado ?"), QStringLiteral("Excluir"))) {
        FOutros->ExcluirItem();
        FlbTotalArquivos->setText(FOutros->TextoTotal());
    }
}
