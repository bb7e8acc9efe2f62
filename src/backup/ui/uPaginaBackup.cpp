/*
 * Builds the run page: read-only database and destination fields, a hidden new-database button,
 * and an options group of right-aligned questions with their check boxes. The shutdown wait and
 * the FTP folder sit on indented sentence rows under their boxes and follow them: ckDesligarClick
 * enables the wait controls with the shutdown box, and AtualizaPastaFTP enables the folder with
 * the FTP box. Ticking FTP also unticks the log box. The page starts with ZIP ticked, a 10-minute
 * wait, and both the wait and the folder disabled.
 */
#include "backup/ui/uPaginaBackup.h"

#include "backup/ui/uPaginaComum.h"
#include "platform/widgets/ErrorGuard.h"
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

TPaginaBackup::TPaginaBackup(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("tsBackup"));
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(8, 6, 8, 4);
    l->setSpacing(2);

    FlbBanco = nomear(new QLabel(QStringLiteral("Banco de dados"), this), "lbBanco");
    FedtBanco = nomear(new QLineEdit(this), "edtBanco");
    FedtBanco->setReadOnly(true);
    FbtnNovoBanco = nomear(new QToolButton(this), "btnNovoBanco");
    FbtnNovoBanco->setToolTip(QStringLiteral("Novo Banco de Dados"));
    FbtnNovoBanco->setIcon(style()->standardIcon(QStyle::SP_FileDialogNewFolder));
    FbtnNovoBanco->hide();
    FlbArquivo = nomear(new QLabel(QStringLiteral("Destino"), this), "lbArquivo");
    FedtArquivo = nomear(new QLineEdit(this), "edtArquivo");
    FedtArquivo->setReadOnly(true);

    l->addWidget(FlbBanco);
    auto *linhaBanco = new QHBoxLayout;
    linhaBanco->setSpacing(4);
    linhaBanco->addWidget(FedtBanco, 1);
    linhaBanco->addWidget(FbtnNovoBanco);
    l->addLayout(linhaBanco);
    l->addWidget(FlbArquivo);
    l->addWidget(FedtArquivo);

    FgbOpcoes = nomear(new QGroupBox(QStringLiteral("Opções"), this), "gbOpcoes");
    auto *g = new QGridLayout(FgbOpcoes);
    g->setContentsMargins(6, 2, 6, 2);
    g->setVerticalSpacing(1);
    // Both helpers parent their controls to the group box, so the grid below can lay them out
    // inside it.
    auto pergunta = [&](const QString &texto, const char *nome) {
        auto *lb = nomear(new QLabel(texto, FgbOpcoes), nome);
        lb->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        return lb;
    };
    auto caixa = [&](const char *nome) { return nomear(new TYUXCheckBox(FgbOpcoes), nome); };

    FlbVerbose = pergunta(QStringLiteral("Acompanhar Andamento ?"), "lbVerbose");
    FckVerbose = caixa("ckVerbose");
    FlbZipCheck = pergunta(QStringLiteral("Compactar (Zip) ?"), "lbZipCheck");
    FckZIP = caixa("ckZIP");
    // ZIP is the only option ticked from the start.
    FckZIP->setChecked(true);
    FlbArquivosCheck = pergunta(QStringLiteral("Incluir Outros Arquivos ?"), "lbArquivosCheck");
    FckArquivos = caixa("ckArquivos");
    FlbDesligar = pergunta(QStringLiteral("Desligar o Computador após o Término do Backup ?"), "lbDesligar");
    FckDesligar = caixa("ckDesligar");
    FlbEsperar = pergunta(QStringLiteral("Esperar por:"), "lbEsperar");
    FedtEsperar = nomear(new zv::SpinEdit(FgbOpcoes), "edtEsperar");
    FedtEsperar->setValue(10);
    FedtEsperar->setFixedWidth(56);
    FlbMinutos = nomear(new QLabel(QStringLiteral("minutos após o Término do Backup"), FgbOpcoes), "lbMinutos");
    FLabel8 = pergunta(QStringLiteral("Incluir Arquivo de Log ?"), "Label8");
    FckLog = caixa("ckLog");
    FLabel6 = pergunta(QStringLiteral("Enviar direto à Zorvanti (FTP) ?"), "Label6");
    FckFTP = caixa("ckFTP");
    FlbPastaFTP = nomear(new QLabel(QStringLiteral("Pasta:"), FgbOpcoes), "lbPastaFTP");
    FedtPastaFTP = nomear(new QLineEdit(FgbOpcoes), "edtPastaFTP");
    FedtPastaFTP->setToolTip(QStringLiteral("Essa Informação é Fornecida pelo Supote da Zorvanti"));
    // Starts disabled because the FTP box starts unticked; AtualizaPastaFTP reapplies the rule
    // whenever the box changes.
    FedtPastaFTP->setEnabled(false);
    FlbPastaFTP->setEnabled(false);

    // Questions right-aligned in one column, their boxes beside them; the wait and the FTP folder
    // are sentences of their own under their box, so that no text has to wrap or be cut.
    auto frase = [&](int linha, std::initializer_list<QWidget *> partes, QWidget *elastico) {
        // A sentence row is indented 24 px and spans all three columns; the part named as elastic
        // gets stretch 1, and with none a trailing stretch packs the parts to the left.
        auto *h = new QHBoxLayout;
        h->setContentsMargins(24, 0, 0, 0);
        h->setSpacing(6);
        for (QWidget *w : partes)
            h->addWidget(w, w == elastico ? 1 : 0);
        if (!elastico)
            h->addStretch();
        g->addLayout(h, linha, 0, 1, 3);
    };
    int r = 0;
    // The four plain questions take rows 0 to 3, each label in column 0 and its box in column 1.
    for (auto [lb, ck] : {std::pair<QLabel *, TYUXCheckBox *>{FlbVerbose, FckVerbose}, {FlbZipCheck, FckZIP},
                          {FlbArquivosCheck, FckArquivos}, {FlbDesligar, FckDesligar}}) {
        g->addWidget(lb, r, 0);
        g->addWidget(ck, r, 1);
        ++r;
    }
    // Row 4 is the wait sentence, with no elastic part so the spin box keeps its fixed width.
    frase(r++, {FlbEsperar, FedtEsperar, FlbMinutos}, nullptr);
    g->addWidget(FLabel8, r, 0);
    g->addWidget(FckLog, r, 1);
    ++r;
    g->addWidget(FLabel6, r, 0);
    g->addWidget(FckFTP, r, 1);
    ++r;
    // Row 7 is the folder sentence after the log row 5 and the FTP row 6; the folder edit takes
    // the rest of the row's width.
    frase(r++, {FlbPastaFTP, FedtPastaFTP}, FedtPastaFTP);
    // Row 8 absorbs spare height and column 2 spare width, so the questions stay packed at the top
    // left.
    g->setRowStretch(r, 1);
    g->setColumnStretch(2, 1);
    l->addSpacing(4);
    l->addWidget(FgbOpcoes, 1);

    // Disabled until "Desligar" is ticked.
    for (QWidget *w : std::initializer_list<QWidget *>{FlbEsperar, FedtEsperar, FlbMinutos})
        w->setEnabled(false);

    zv::connectGuarded(FckDesligar, &QCheckBox::clicked, this, &TPaginaBackup::ckDesligarClick);
    zv::connectGuarded(FckLog, &QCheckBox::clicked, this, &TPaginaBackup::ckDesligarClick);
    zv::connectGuarded(FckFTP, &QCheckBox::clicked, this, &TPaginaBackup::ckFTPClick);
}

void TPaginaBackup::ckDesligarClick()
{
    // Reads only the shutdown box, so any caller, whichever box was clicked, gets the same enabled
    // state for the three wait controls.
    const bool desligar = FckDesligar->isChecked();
    for (QWidget *w : std::initializer_list<QWidget *>{FlbEsperar, FedtEsperar, FlbMinutos})
        w->setEnabled(desligar);
    if (desligar)
        FedtEsperar->setFocus();
}

void TPaginaBackup::AtualizaPastaFTP()
{
    // The label follows the edit so the whole sentence greys out together.
    FedtPastaFTP->setEnabled(FckFTP->isChecked());
    FlbPastaFTP->setEnabled(FckFTP->isChecked());
}

void TPaginaBackup::ckFTPClick()
{
    const bool ftp = FckFTP->isChecked();
    AtualizaPastaFTP();
    if (ftp) {
        FedtPastaFTP->setFocus();
        // Only ticking FTP clears the log box; setChecked does not emit clicked, so the log box's
        // own click handler is not run by this.
        FckLog->setChecked(false);
    }
}
