/*
 * Builds the destination page: a bold caption, the path field with its folder button, two
 * default-folder buttons and a greyed hint, laid out top to bottom. EscolherFonte and
 * EscolherPasta open the platform chooser through zv::uiServices, and on success they write the
 * choice into edtDestino. That field is the only state the page keeps. The buttons are not
 * connected here; their owner reaches them through the accessors.
 */
#include "backup/ui/uPaginaPastas.h"

#include "backup/ui/uPaginaComum.h"
#include "platform/widgets/MessageBox.h"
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

TPaginaPastas::TPaginaPastas(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("tsPastas"));
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(16, 24, 16, 16);
    FlbBackup = nomear(new QLabel(this), "lbBackup");
    // The caption uses a bold copy of the label's own font.
    QFont f = FlbBackup->font();
    f.setBold(true);
    FlbBackup->setFont(f);
    FLabel12 = nomear(new QLabel(QStringLiteral("Dica: Use arrastar-e-soltar de uma pasta do explorer para este módulo."),
                                this),
                     "Label12");
    // The hint is disabled only so that it is drawn greyed.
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

QString TPaginaPastas::EscolherFonte(const QString &pasta)
{
    zv::FileRequest d;
    d.kind = zv::FileRequest::Open;
    // The filter is a list of description|pattern pairs; the first pair joins all four backup
    // extensions.
    d.filter = QStringLiteral("Todos (.zip.sbk.fbk.gbk)|*.zip;*.sbk;*.fbk;*.gbk|Zip (*.zip)|*.zip|"
                              "YUX Backup (*.sbk)|*.sbk|Firebird Backup (*.fbk)|*.fbk|"
                              "Interbase Backup (*.gbk)|*.gbk");
    d.folder = pasta;
    const QStringList escolha = zv::uiServices().chooseFiles(window(), d);
    // An empty list means the chooser was cancelled: the field is left as it was, and an empty
    // string is returned.
    if (escolha.isEmpty())
        return QString();
    // Only the first chosen file is used.
    const QString nome = escolha.constFirst();
    // A network location (a UNC name, or "//host/..." here) is refused as a source.
    if (nome.contains(QLatin1String("\\\\")) || nome.startsWith(QLatin1String("//"))) {
        zv::showMessage(window(), QStringLiteral("O arquivo de Backup não pode ser Remoto"), kValidacao,
                        zv::MessageIcon::Information);
        return QString();
    }
    FedtDestino->setText(nome);
    return nome;
}

void TPaginaPastas::EscolherPasta(const QString &pastaPadrao)
{
    zv::FileRequest d;
    d.kind = zv::FileRequest::Folder;
    d.title = QStringLiteral("Zorvanti Backup");
    d.prompt = QStringLiteral("Selecione uma Pasta");
    // A blank or whitespace-only field opens the chooser in pastaPadrao; otherwise the field's
    // untrimmed text is used.
    d.folder = FedtDestino->text().trimmed().isEmpty() ? pastaPadrao : FedtDestino->text();
    const QStringList escolha = zv::uiServices().chooseFiles(window(), d);
    if (escolha.isEmpty())
        return;
    const QString pasta = escolha.constFirst();
    // The test ignores case and matches "a:\" anywhere in the path.
    if (pasta.toLower().contains(QLatin1String("a:\\")))
        zv::showMessage(window(),
                        QStringLiteral("Não é recomendável criar backup diretamente no disquete.\rFavor transferir o "
                                       "backup para o disquete após ele ser criado em uma pasta qualquer."),
                        QStringLiteral("Backup"), zv::MessageIcon::Warning);
    // The floppy warning does not block: the folder is taken either way.
    FedtDestino->setText(pasta);
}
