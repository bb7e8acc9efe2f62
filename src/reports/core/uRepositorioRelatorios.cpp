/*
 * Keeps the repository's three tables (folders, reports, templates) as cached data sets with
 * fields of their own, sorted by name, and sends their changes back to the database. Reads share
 * one read-only transaction that Leitura creates on demand and EncerrarLeitura drops on any
 * failure, so the next read starts fresh. The report list reuses one statement prepared on that
 * transaction. Saves go through the connection's write transaction in SalvarAlteracoes, which
 * commits only when no change was refused. The constructor sets defaults for new rows and a
 * name-length check before each post.
 */
#include "reports/core/uRepositorioRelatorios.h"

#include "platform/core/DayNumber.h"
#include "platform/core/Error.h"
#include "platform/dataset-fb/Provider.h"
#include "platform/dataset/DataSet.h"
#include "platform/firebird/Attachment.h"

#include <QDateTime>
#include <QFile>

using zv::data::DataSet;
using zv::data::FieldDef;
using zv::data::FieldType;

namespace {

const QString SqlPastas = QStringLiteral("SELECT * FROM FR_PASTAS");
const QString SqlRelatorios = QStringLiteral("SELECT * FROM FR_RELATORIOS\r\nWHERE PASTA = :PASTA");
const QString SqlModelos = QStringLiteral("SELECT * FROM FR_MODELOS");

FieldDef Inteiro(const QString &nome, bool obrigatorio)
{
    FieldDef f = FieldDef::of(nome, FieldType::Integer);
    f.required = obrigatorio;
    return f;
}

// NOME has no size here: a longer name must reach the length check instead of being cut.
FieldDef Nome()
{
    FieldDef f = FieldDef::text(QStringLiteral("NOME"), 0);
    f.required = true;
    return f;
}

// Fields of our own, so that only the columns this program knows are read and written, whatever
// else the product's tables carry.
void DefinirCampos(DataSet &cds, const QList<FieldDef> &campos)
{
    cds.setFields(campos);
    // Name order as a reader expects it: letter case and accents do not move a name to the end.
    cds.addIndexDef({QStringLiteral("porNome"), {QStringLiteral("NOME")}, false, true});
    cds.setIndexName(QStringLiteral("porNome"));
}

// Where SalvarAlteracoes sends a set's changes: the table, the key columns that identify each row,
// and whether refused changes are shown to the user.
struct Tabela {
    QString nome;
    QStringList chave;
    bool avisar;
};

} // namespace

TRepositorioRelatorios::TRepositorioRelatorios(const TLinhaComando &linhaComando, IMensagensRepositorio *mensagens)
    : FLinhaComando(linhaComando), FConexao(FLinhaComando), FMensagens(mensagens), FFolder(std::make_unique<DataSet>()),
      FItem(std::make_unique<DataSet>()), FModelos(std::make_unique<DataSet>())
{
    FFolder->setObjectName(QStringLiteral("cdsFolder"));
    FItem->setObjectName(QStringLiteral("cdsItem"));
    FModelos->setObjectName(QStringLiteral("cdsModelos"));

    DefinirCampos(*FFolder, {Inteiro(QStringLiteral("CODIGO"), true), Nome(), Inteiro(QStringLiteral("PAI"), false)});
    DefinirCampos(*FItem, {Inteiro(QStringLiteral("PASTA"), true), Inteiro(QStringLiteral("CODIGO"), true), Nome(),
                           Inteiro(QStringLiteral("TIPO"), true), FieldDef::of(QStringLiteral("MODIFICADO"), FieldType::Float),
                           FieldDef::of(QStringLiteral("LAYOUT"), FieldType::Blob)});
    DefinirCampos(*FModelos, {FieldDef::text(QStringLiteral("SISTEMA"), 1), Inteiro(QStringLiteral("CODIGO"), true), Nome(),
                              FieldDef::of(QStringLiteral("LAYOUT"), FieldType::Blob)});

    // A new report row starts in the current folder (null when the folder list is not open), with
    // code 0, type 1 and the current moment as a day number.
    FItem->onNewRecord = [this](DataSet &cds) {
        cds.setValue(QStringLiteral("CODIGO"), 0);
        cds.setValue(QStringLiteral("PASTA"), FFolder->isActive() ? FFolder->value(QStringLiteral("CODIGO")) : QVariant());
        cds.setValue(QStringLiteral("TIPO"), 1);
        cds.setValue(QStringLiteral("MODIFICADO"), zv::toDayNumber(QDateTime::currentDateTime()));
    };
    // New templates are marked S when the command line is in system mode, otherwise N.
    FModelos->onNewRecord = [this](DataSet &cds) {
        cds.setValue(QStringLiteral("CODIGO"), 0);
        cds.setValue(QStringLiteral("SISTEMA"), FLinhaComando.ModoSistema() ? QStringLiteral("S") : QStringLiteral("N"));
    };
    // One check shared by all three sets, so no post can store a name longer than TamanhoNome.
    const auto verificarNome = [](DataSet &cds) {
        const QString erro = ValidarNome(cds.value(QStringLiteral("NOME")).toString());
        if (!erro.isEmpty())
            throw zv::Error(erro);
    };
    FFolder->beforePost = verificarNome;
    FItem->beforePost = verificarNome;
    FModelos->beforePost = verificarNome;
}

TRepositorioRelatorios::~TRepositorioRelatorios()
{
    // The statement and the transaction go before the attachment they belong to.
    EncerrarLeitura();
}

zv::fb::Transaction &TRepositorioRelatorios::Leitura()
{
    // A new attachment (the first read, or a reconnect after a failure) needs its own.
    if (!FConexao.Conectada() || !FLeitura || !FLeitura->isActive())
        EncerrarLeitura();
    if (!FLeitura) {
        zv::fb::TransactionOptions opcoes;
        opcoes.readOnly = true;
        FLeitura = std::make_unique<zv::fb::Transaction>(FConexao.Anexo().startTransaction(opcoes));
    }
    return *FLeitura;
}

void TRepositorioRelatorios::EncerrarLeitura()
{
    // The statement goes first because it was prepared on FLeitura.
    FConsultaRelatorios.reset();
    FLeitura.reset();
}

void TRepositorioRelatorios::Preencher(DataSet &cds, const QString &sql)
{
    try {
        zv::fb::Transaction &leitura = Leitura();
        zv::data::fillFromQuery(cds, FConexao.Anexo(), leitura, sql);
    } catch (...) {
        EncerrarLeitura();
        throw;
    }
    cds.first();
}

void TRepositorioRelatorios::AbrirPastas()
{
    Preencher(*FFolder, SqlPastas);
}

void TRepositorioRelatorios::AbrirRelatorios(int pasta)
{
    try {
        zv::fb::Transaction &leitura = Leitura();
        // Prepared once per read transaction; later folder selections only bind PASTA and execute.
        if (!FConsultaRelatorios)
            FConsultaRelatorios = std::make_unique<zv::data::PreparedQuery>(FConexao.Anexo(), leitura, SqlRelatorios);
        FConsultaRelatorios->fill(*FItem, leitura, {{QStringLiteral("PASTA"), pasta}});
    } catch (...) {
        EncerrarLeitura();
        throw;
    }
    FItem->first();
}

void TRepositorioRelatorios::AbrirModelos()
{
    Preencher(*FModelos, SqlModelos);
}

void TRepositorioRelatorios::Fechar()
{
    for (DataSet *cds : {FFolder.get(), FItem.get(), FModelos.get()}) {
        if (cds->isActive()) {
            // Pending edits are cancelled before each set closes, and the read transaction ends
            // before the connection does.
            cds->cancel();
            cds->close();
        }
    }
    EncerrarLeitura();
    FConexao.Fechar();
}

bool TRepositorioRelatorios::LocalizarPorNome(DataSet &cds, const QString &nome)
{
    return cds.isActive() && cds.locate(QStringLiteral("NOME"), nome);
}

void TRepositorioRelatorios::CalcularProximaPasta()
{
    // Every cached row is scanned because the set is sorted by name, not code. For example, codes
    // 3, 7 and 5 give 8, and a closed or empty list gives 1.
    qint64 maior = 0;
    if (FFolder->isActive()) {
        const int coluna = FFolder->fieldIndex(QStringLiteral("CODIGO"));
        for (int linha = 0; linha < FFolder->recordCount(); ++linha)
            maior = qMax(maior, FFolder->valueAt(linha, coluna).toLongLong());
    }
    FProximaPasta = int(maior) + 1;
}

void TRepositorioRelatorios::NovaPasta(const QString &nome)
{
    const QString erro = ValidarNome(nome);
    if (!erro.isEmpty())
        throw zv::Error(erro);
    if (!FFolder->isActive())
        AbrirPastas();
    FFolder->append();
    FFolder->setValue(QStringLiteral("CODIGO"), FProximaPasta++);
    FFolder->setValue(QStringLiteral("NOME"), nome);
    FFolder->setValue(QStringLiteral("PAI"), 0);
    FFolder->post();
}

bool TRepositorioRelatorios::PastaAtualDoSistema() const
{
    // With no folder open or none cached the answer is true, so callers that check it treat a
    // missing folder like a system folder.
    if (!FFolder->isActive() || FFolder->isEmpty())
        return true;
    // Codes of zero or below are system folders: 0 and -1 are, 1 is not.
    return PastaDoSistema(FFolder->value(QStringLiteral("CODIGO")).toLongLong());
}

QString TRepositorioRelatorios::MensagemPastaDoSistema()
{
    return QStringLiteral("Acesso Negado. Pasta do Sistema");
}

QString TRepositorioRelatorios::ValidarNome(const QString &nome)
{
    // Length counts UTF-16 units: 60 passes, and 61 is refused with both numbers in the message.
    if (nome.size() <= TamanhoNome)
        return {};
    return QStringLiteral("O nome pode ter no máximo %1 caracteres; o informado tem %2.").arg(TamanhoNome).arg(nome.size());
}

bool TRepositorioRelatorios::SalvarAlteracoes(DataSet &cds)
{
    Tabela tabela;
    if (&cds == FFolder.get())
        tabela = {QStringLiteral("FR_PASTAS"), {QStringLiteral("CODIGO")}, true};
    else if (&cds == FItem.get())
        tabela = {QStringLiteral("FR_RELATORIOS"), {QStringLiteral("PASTA"), QStringLiteral("CODIGO")}, true};
    else if (&cds == FModelos.get())
        tabela = {QStringLiteral("FR_MODELOS"), {QStringLiteral("SISTEMA"), QStringLiteral("CODIGO")}, false};
    else
        throw zv::Error(QStringLiteral("Conjunto de dados desconhecido pelo repositório de relatórios."));

    cds.checkBrowseMode();
    QList<zv::data::RefusedChange> recusadas;
    try {
        zv::fb::Transaction &transacao = FConexao.Transacao();
        // Refused changes come back as a list rather than as an exception. A thrown error rolls
        // the write transaction back before it propagates.
        recusadas = zv::data::resolveChanges(cds, FConexao.Anexo(), transacao, tabela.nome, tabela.chave);
    } catch (...) {
        FConexao.Desfazer();
        throw;
    }
    // Refused templates are not shown, but they still roll back the whole save below.
    if (tabela.avisar && FMensagens) {
        for (const auto &recusada : recusadas)
            FMensagens->MostrarMensagem(recusada.message);
    }
    if (!recusadas.isEmpty()) {
        FConexao.Desfazer();
        // Nothing of the save reached the database, so the set goes back to what it holds.
        cds.cancelUpdates();
        return false;
    }
    // The commit comes before the change log is merged, so a commit that throws leaves the changes
    // pending for another try.
    FConexao.Confirmar();
    cds.mergeChangeLog();
    return true;
}

QByteArray TRepositorioRelatorios::Layout(const DataSet &cds)
{
    return cds.value(QStringLiteral("LAYOUT")).toByteArray();
}

void TRepositorioRelatorios::GravarLayout(DataSet &cds, const QByteArray &layout)
{
    cds.setValue(QStringLiteral("LAYOUT"), layout);
}

void TRepositorioRelatorios::GravarLayoutDeArquivo(DataSet &cds, const QString &arquivo)
{
    QFile f(arquivo);
    // An unreadable file throws with the system's reason and leaves the row's layout untouched.
    if (!f.open(QIODevice::ReadOnly))
        throw zv::Error(QStringLiteral("Não foi possível ler o arquivo %1: %2").arg(arquivo, f.errorString()));
    GravarLayout(cds, f.readAll());
}
