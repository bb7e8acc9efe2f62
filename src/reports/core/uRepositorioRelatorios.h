#pragma once

#include "reports/core/uConexaoRelatorios.h"
#include "reports/core/uLinhaComando.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>

namespace zv::data {
class DataSet;
class PreparedQuery;
struct SqlParam;
} // namespace zv::data

namespace zv::fb {
class Transaction;
} // namespace zv::fb

// What the repository tells the user while saving; the explorer window shows it in a message box.
class IMensagensRepositorio {
public:
    virtual ~IMensagensRepositorio() = default;
    virtual void MostrarMensagem(const QString &texto) = 0;
};

// The three repository tables of the product database as cached sets in name order, and the
// one way their changes reach the database.
class TRepositorioRelatorios {
public:
    static constexpr int TamanhoNome = 60;

    TRepositorioRelatorios(const TLinhaComando &linhaComando, IMensagensRepositorio *mensagens = nullptr);
    ~TRepositorioRelatorios();
    TRepositorioRelatorios(const TRepositorioRelatorios &) = delete;
    TRepositorioRelatorios &operator=(const TRepositorioRelatorios &) = delete;

    const TLinhaComando &LinhaComando() const { return FLinhaComando; }
    TConexao &Conexao() { return FConexao; }
    void SetMensagens(IMensagensRepositorio *mensagens) { FMensagens = mensagens; }

    zv::data::DataSet &cdsFolder() { return *FFolder; }
    zv::data::DataSet &cdsItem() { return *FItem; }
    zv::data::DataSet &cdsModelos() { return *FModelos; }

    // Fill the sets (connecting first when needed); each ends on its first row.
    void AbrirPastas();
    void AbrirRelatorios(int pasta);
    void AbrirModelos();
    // Closes the three sets and the connection.
    void Fechar();

    // Moves to the first row, in name order, whose NOME equals `nome` exactly.
    static bool LocalizarPorNome(zv::data::DataSet &cds, const QString &nome);

    // One more than the highest folder code cached (at least 1); rebuilt with the folder list.
    int ProximaPasta() const { return FProximaPasta; }
    void CalcularProximaPasta();
    // Appends and posts a folder row with the next code, which is used up whether or not the
    // folder gets saved.
    void NovaPasta(const QString &nome);

    static bool PastaDoSistema(qint64 codigo) { return codigo <= 0; }
    // The current folder row is a system folder (or there is none).
    bool PastaAtualDoSistema() const;
    static QString MensagemPastaDoSistema();

    // Empty when the name fits the NOME columns, else the message refusing it.
    static QString ValidarNome(const QString &nome);

    // Sends every pending change of the set in one transaction; refused changes of folders and
    // reports are reported one by one. Any refusal rolls everything back and drops the set's
    // pending changes; otherwise commits. True when every change was accepted.
    bool SalvarAlteracoes(zv::data::DataSet &cds);

    // The current row's layout bytes.
    static QByteArray Layout(const zv::data::DataSet &cds);
    // Sets the layout of the row being edited or inserted.
    static void GravarLayout(zv::data::DataSet &cds, const QByteArray &layout);
    static void GravarLayoutDeArquivo(zv::data::DataSet &cds, const QString &arquivo);

private:
    void Preencher(zv::data::DataSet &cds, const QString &sql);
    zv::fb::Transaction &Leitura();
    void EncerrarLeitura();


    const TLinhaComando FLinhaComando; // before FConexao, which reads it
    TConexao FConexao;
    IMensagensRepositorio *FMensagens = nullptr;
    std::unique_ptr<zv::data::DataSet> FFolder;
    std::unique_ptr<zv::data::DataSet> FItem;
    std::unique_ptr<zv::data::DataSet> FModelos;
    int FProximaPasta = 1;
    // Reads share one read-only read-committed transaction, which sees every commit as it
    // happens, and the report list keeps its statement prepared: a folder selection then costs
    // one execute. Both end with the connection.
    std::unique_ptr<zv::fb::Transaction> FLeitura;
    std::unique_ptr<zv::data::PreparedQuery> FConsultaRelatorios;
};
