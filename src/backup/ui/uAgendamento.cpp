/*
 * A dialog that edits the backup schedule and its related settings: start mode, week days, time
 * slots, backup and copy folders, archives to keep, an FTP account and a failure-alert e-mail
 * account. The constructor builds the widgets and fills them from TEdicaoAgenda::De(FConfig).
 * Valores reads them back into a TEdicaoAgenda, and Gravar validates that value, writes it into
 * the referenced TBackupConfig and then applies the start mode through TAutoInicio. MostrarValores
 * and Valores must mirror each other field for field, with the same index offsets, or a save would
 * change values the user did not touch.
 */
#include "backup/ui/uAgendamento.h"

#include "platform/widgets/RadioGroup.h"

#include "backup/core/uAgendador.h"
#include "backup/core/uAutoInicio.h"
#include "backup/core/uTBackupConfig.h"
#include "platform/core/Error.h"
#include "platform/widgets/MessageBox.h"
#include "platform/widgets/UiServices.h"

#include <QRadioButton>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <functional>

namespace {

// Every item is checkable and starts unchecked. Later, days are matched by position and slots by
// text, so the order of `itens` matters for the days.
QListWidget *listaMarcavel(const QStringList &itens, const char *nome)
{
    auto *l = new QListWidget;
    l->setObjectName(QLatin1String(nome));
    for (const QString &t : itens) {
        auto *item = new QListWidgetItem(t, l);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    return l;
}

// comPasta derives its button's name from the object name set here.
QLineEdit *campo(const char *nome)
{
    auto *e = new QLineEdit;
    e->setObjectName(QLatin1String(nome));
    return e;
}

// A folder field with its "..." button. The chooser opens in the field's folder, else in the
// first of `outras` that is filled in.
QWidget *comPasta(QLineEdit *edit, QWidget *pai, std::function<QString()> outras)
{
    auto *w = new QWidget;
    auto *h = new QHBoxLayout(w);
    h->setContentsMargins(0, 0, 0, 0);
    auto *b = new QPushButton(QStringLiteral("..."));
    // The button's name comes from the field's: "edtPastaCopia" gives "btnPastaCopia".
    // objectName() returns a copy, so replace does not rename the field.
    b->setObjectName(edit->objectName().replace(QLatin1String("edt"), QLatin1String("btn")));
    b->setMaximumWidth(32);
    h->addWidget(edit);
    h->addWidget(b);
    // `outras` is moved into the slot and called only when the field is blank, so its fallback
    // folder is read at click time, not at setup.
    QObject::connect(b, &QPushButton::clicked, pai, [edit, pai, outras = std::move(outras)] {
        zv::FileRequest d;
        d.kind = zv::FileRequest::Folder;
        d.title = QStringLiteral("Selecione a Pasta");
        // A field holding only spaces counts as blank and opens in the fallback folder; otherwise
        // the untrimmed text is used as it stands.
        d.folder = edit->text().trimmed().isEmpty() ? outras() : edit->text();
        const QStringList escolha = zv::uiServices().chooseFiles(pai, d);
        // Cancelling the chooser leaves the field unchanged.
        if (escolha.isEmpty())
            return;
        const QString p = escolha.constFirst();
        // A trailing slash is added when it is missing, so "C:/Bkp" is stored as "C:/Bkp/".
        edit->setText(p.endsWith(u'/') ? p : p + u'/');
    });
    return w;
}

} // namespace

TfAgendamento::TfAgendamento(TBackupConfig &config, const QString &executavel, const QString &pastaBackups,
                             QWidget *parent)
    : QDialog(parent), FConfig(config), FExecutavel(executavel), FPastaBackups(pastaBackups)
{
    setObjectName(QStringLiteral("fAgendamento"));
    setWindowTitle(QStringLiteral("Agendar Backup"));

    // Each option's index is used as the start-mode value: MostrarValores sets the index from
    // e.Inicializacao, and Valores maps it back to bkpServico, bkpAplicacao or bkpNenhum.
    rgInicializacao = new zv::RadioGroup(QStringLiteral("Opções"),
                                      {QStringLiteral("Nenhum: Não utilizar Backup Automático"),
                                       QStringLiteral("Instalar como Serviço"),
                                       QStringLiteral("Instalar como Aplicação")});
    rgInicializacao->setObjectName(QStringLiteral("rgInicializacao"));
    // Valores reads index + 1 as the mode value and MostrarValores sets mode - 1, so the first
    // option stands for value 1.
    rgAplicacao = new zv::RadioGroup(QStringLiteral("Aplicação"),
                                  {QStringLiteral("Carregar Backup ao iniciar a sessão de todos os usuários"),
                                   QStringLiteral("Carregar Backup ao iniciar a sessão apenas deste usuário")});
    rgAplicacao->setObjectName(QStringLiteral("rgAplicacao"));
    clbSemana = listaMarcavel(TAgendador::NomesSemana(), "clbSemana");
    clbHorarios = listaMarcavel(TAgendador::TodosHorarios(), "clbHorarios");
    // Top-to-bottom flow with wrapping lays the many slots out in columns.
    clbHorarios->setFlow(QListView::TopToBottom);
    clbHorarios->setWrapping(true);

    edtPastaPadrao = campo("edtPastaPadrao");
    edtPastaCopia = campo("edtPastaCopia");
    edtManter = new QSpinBox;
    edtManter->setObjectName(QStringLiteral("edtManter"));
    edtManter->setRange(0, 9999);
    edtManter->setSpecialValueText(QStringLiteral("Todos"));

    gbFTP = new QGroupBox(QStringLiteral("Enviar à FTP"));
    gbFTP->setObjectName(QStringLiteral("gbFTP"));
    gbFTP->setCheckable(true);
    edtFTPServidor = campo("edtFTPServidor");
    edtFTPPorta = campo("edtFTPPorta");
    // The 21 is only a placeholder. An empty field stays empty, and Valores passes its trimmed
    // text on.
    edtFTPPorta->setPlaceholderText(QStringLiteral("21"));
    edtFTPUsuario = campo("edtFTPUsuario");
    edtFTPSenha = campo("edtFTPSenha");
    edtFTPSenha->setEchoMode(QLineEdit::Password);
    edtFTPPasta = campo("edtFTPPasta");
    auto *formFTP = new QFormLayout(gbFTP);
    formFTP->addRow(QStringLiteral("Servidor"), edtFTPServidor);
    formFTP->addRow(QStringLiteral("Porta"), edtFTPPorta);
    formFTP->addRow(QStringLiteral("Usuário"), edtFTPUsuario);
    formFTP->addRow(QStringLiteral("Senha"), edtFTPSenha);
    formFTP->addRow(QStringLiteral("Pasta"), edtFTPPasta);

    auto *gbAlerta = new QGroupBox(QStringLiteral("Alerta de Falha por E-mail"));
    edtAlertaServidor = campo("edtAlertaServidor");
    edtAlertaPorta = new QSpinBox;
    edtAlertaPorta->setObjectName(QStringLiteral("edtAlertaPorta"));
    edtAlertaPorta->setRange(0, 65535);
    // At 0 the box shows "Padrão" in place of a number.
    edtAlertaPorta->setSpecialValueText(QStringLiteral("Padrão"));
    cbAlertaTLS = new QComboBox;
    cbAlertaTLS->setObjectName(QStringLiteral("cbAlertaTLS"));
    // The three entries are indices 0 to 2. MostrarValores clamps a stored value into that range,
    // so a stored 5 shows as "SSL/TLS".
    cbAlertaTLS->addItems({QStringLiteral("Sem TLS"), QStringLiteral("STARTTLS"), QStringLiteral("SSL/TLS")});
    edtAlertaUsuario = campo("edtAlertaUsuario");
    edtAlertaSenha = campo("edtAlertaSenha");
    edtAlertaSenha->setEchoMode(QLineEdit::Password);
    edtAlertaDestino = campo("edtAlertaDestino");
    edtAlertaDias = new QSpinBox;
    edtAlertaDias->setObjectName(QStringLiteral("edtAlertaDias"));
    edtAlertaDias->setRange(0, 365);
    // At 0 the box shows "Não avisar"; the upper limit is 365 days.
    edtAlertaDias->setSpecialValueText(QStringLiteral("Não avisar"));
    auto *formAlerta = new QFormLayout(gbAlerta);
    formAlerta->addRow(QStringLiteral("Servidor SMTP"), edtAlertaServidor);
    formAlerta->addRow(QStringLiteral("Porta"), edtAlertaPorta);
    formAlerta->addRow(QStringLiteral("Segurança"), cbAlertaTLS);
    formAlerta->addRow(QStringLiteral("Usuário"), edtAlertaUsuario);
    formAlerta->addRow(QStringLiteral("Senha"), edtAlertaSenha);
    formAlerta->addRow(QStringLiteral("E-mail"), edtAlertaDestino);
    formAlerta->addRow(QStringLiteral("Avisar após dias sem backup"), edtAlertaDias);

    auto *pastas = new QFormLayout;
    // A copy usually goes beside the backups: both choosers fall back on the backup folder.
    const auto pastaPadrao = [this] {
        return edtPastaPadrao->text().trimmed().isEmpty() ? FPastaBackups : edtPastaPadrao->text();
    };
    // The default folder's own chooser skips any field and goes straight to FPastaBackups.
    pastas->addRow(QStringLiteral("Pasta Padrão"), comPasta(edtPastaPadrao, this, [this] { return FPastaBackups; }));
    pastas->addRow(QStringLiteral("Pasta de Cópia"), comPasta(edtPastaCopia, this, pastaPadrao));
    pastas->addRow(QStringLiteral("Backups a manter"), edtManter);

    auto *botoes = new QDialogButtonBox;
    btnGravar = botoes->addButton(QStringLiteral("Gravar"), QDialogButtonBox::AcceptRole);
    btnGravar->setObjectName(QStringLiteral("btnGravar"));
    btnCancelar = botoes->addButton(QStringLiteral("Cancelar"), QDialogButtonBox::RejectRole);
    btnCancelar->setObjectName(QStringLiteral("btnCancelar"));
    // accept is reached only after a successful Gravar. A failed validation or save keeps the
    // dialog open with the user's values.
    connect(btnGravar, &QPushButton::clicked, this, [this] {
        if (Gravar())
            accept();
    });
    connect(btnCancelar, &QPushButton::clicked, this, &QDialog::reject);
    // The application-mode group is enabled only while "Instalar como Aplicação" is on.
    // MostrarValores sets the same state itself for the initial values.
    connect(rgInicializacao->button(bkpAplicacao), &QAbstractButton::toggled, rgAplicacao, &QWidget::setEnabled);

    auto *agenda = new QHBoxLayout;
    agenda->addWidget(clbSemana, 1);
    agenda->addWidget(clbHorarios, 3);
    auto *inicio = new QHBoxLayout;
    inicio->addWidget(rgInicializacao);
    inicio->addWidget(rgAplicacao);
    auto *v = new QVBoxLayout(this);
    v->addLayout(inicio);
    v->addLayout(agenda, 1);
    v->addLayout(pastas);
    auto *contas = new QHBoxLayout;
    contas->addWidget(gbFTP);
    contas->addWidget(gbAlerta);
    v->addLayout(contas);
    v->addWidget(botoes);
    resize(760, 620);

    // The form is filled last, after every widget and the toggled connection exist.
    MostrarValores(TEdicaoAgenda::De(FConfig));
}

void TfAgendamento::MostrarValores(const TEdicaoAgenda &e)
{
    rgInicializacao->setCurrentIndex(e.Inicializacao);
    // The stored value minus one, the inverse of the + 1 in Valores.
    rgAplicacao->setCurrentIndex(int(e.Aplicacao) - 1);
    rgAplicacao->setEnabled(e.Inicializacao == bkpAplicacao);
    // Days are matched by position, 0 to 7, against e.Dias.
    for (int i = 0; i < 8; ++i)
        clbSemana->item(i)->setCheckState(e.Dias[i] ? Qt::Checked : Qt::Unchecked);
    // Slots match by text. A stored slot that no item shows stays unchecked here and is dropped on
    // the next save, since Valores collects only checked items.
    for (int i = 0; i < clbHorarios->count(); ++i) {
        QListWidgetItem *item = clbHorarios->item(i);
        item->setCheckState(e.Horarios.contains(item->text()) ? Qt::Checked : Qt::Unchecked);
    }
    edtPastaPadrao->setText(e.PastaPadrao);
    edtPastaCopia->setText(e.PastaCopia);
    edtManter->setValue(e.Manter);
    gbFTP->setChecked(e.EnviarFTP);
    edtFTPServidor->setText(e.FTPServidor);
    edtFTPPorta->setText(e.FTPPorta);
    edtFTPUsuario->setText(e.FTPUsuario);
    edtFTPSenha->setText(e.FTPSenha);
    edtFTPPasta->setText(e.FTPPasta);
    edtAlertaServidor->setText(e.AlertaServidor);
    edtAlertaPorta->setValue(e.AlertaPorta);
    // qBound keeps a stored value outside 0 to 2 from leaving the combo box without a selection.
    cbAlertaTLS->setCurrentIndex(qBound(0, e.AlertaTLS, 2));
    edtAlertaUsuario->setText(e.AlertaUsuario);
    edtAlertaSenha->setText(e.AlertaSenha);
    edtAlertaDestino->setText(e.AlertaDestino);
    edtAlertaDias->setValue(e.AlertaDias);
}

TEdicaoAgenda TfAgendamento::Valores() const
{
    TEdicaoAgenda e;
    const int ini = rgInicializacao->currentIndex();
    // Any index other than the service and application ones, including -1 when nothing is chosen,
    // becomes bkpNenhum.
    e.Inicializacao = ini == bkpServico ? bkpServico : ini == bkpAplicacao ? bkpAplicacao : bkpNenhum;
    const int apl = rgAplicacao->currentIndex() + 1;
    // Any value other than the two application modes becomes bapNenhum.
    e.Aplicacao = apl == bapTodos ? bapTodos : apl == bapUsuario ? bapUsuario : bapNenhum;
    for (int i = 0; i < 8; ++i)
        e.Dias[i] = clbSemana->item(i)->checkState() == Qt::Checked;
    for (int i = 0; i < clbHorarios->count(); ++i)
        if (clbHorarios->item(i)->checkState() == Qt::Checked)
            e.Horarios.append(clbHorarios->item(i)->text());
    e.PastaPadrao = edtPastaPadrao->text();
    e.PastaCopia = edtPastaCopia->text();
    e.Manter = edtManter->value();
    e.EnviarFTP = gbFTP->isChecked();
    e.FTPServidor = edtFTPServidor->text();
    // Only the port is trimmed; server, user, password and folder go through as typed.
    e.FTPPorta = edtFTPPorta->text().trimmed();
    e.FTPUsuario = edtFTPUsuario->text();
    e.FTPSenha = edtFTPSenha->text();
    e.FTPPasta = edtFTPPasta->text();
    e.AlertaServidor = edtAlertaServidor->text();
    e.AlertaPorta = edtAlertaPorta->value();
    e.AlertaTLS = cbAlertaTLS->currentIndex();
    e.AlertaUsuario = edtAlertaUsuario->text();
    e.AlertaSenha = edtAlertaSenha->text();
    e.AlertaDestino = edtAlertaDestino->text();
    e.AlertaDias = edtAlertaDias->value();
    return e;
}

bool TfAgendamento::Gravar()
{
    // Validation runs on the screen values before anything is written, and any non-empty text it
    // returns is the message shown.
    const TEdicaoAgenda e = Valores();
    const QString invalido = e.Validar();
    if (!invalido.isEmpty()) {
        zv::showMessage(this, invalido, QStringLiteral("Validação"), zv::MessageIcon::Warning);
        return false;
    }
    try {
        // A zv::Error from the save is shown and keeps the dialog open; other exception types pass
        // on to the caller.
        e.Gravar(FConfig);
    } catch (const zv::Error &erro) {
        zv::showMessage(this, erro.message(), QStringLiteral("Erro"), zv::MessageIcon::Error);
        return false;
    }
    // The start mode is read back from FConfig after the save, so TAutoInicio applies what was
    // stored.
    const TAutoInicio::TResultado r = TAutoInicio::Aplicar(FConfig.Inicializacao(), FConfig.Aplicacao(), FExecutavel);
    // A failed start setup is only a warning. The settings are already saved, so Gravar still
    // returns true and the dialog closes.
    if (!r.Ok)
        zv::showMessage(this, r.Mensagem, QStringLiteral("Inicialização Automática"), zv::MessageIcon::Warning);
    return true;
}
