#pragma once

#include "platform/report/expr/AmountInWords.h"
#include "platform/report/expr/Functions.h"
#include "platform/report/fill/Fill.h"
#include "platform/report/fill/PreparedReport.h"
#include "platform/report/model/Report.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <functional>
#include <memory>
#include <span>
#include <vector>

class TConexao;

namespace zv::fb {
class Transaction;
}

// The queries of a run and the one read-only snapshot they all read in: every pass of a fill
// (header totals, the total page count) sees the same rows, whatever other users commit.
struct TConsultasRelatorio {
    TConsultasRelatorio();
    ~TConsultasRelatorio();
    TConsultasRelatorio(const TConsultasRelatorio &) = delete;
    TConsultasRelatorio &operator=(const TConsultasRelatorio &) = delete;

    bool empty() const { return fontes.empty(); }
    // Lets go of the queries and ends the snapshot.
    void clear();

    std::unique_ptr<zv::fb::Transaction> leitura;
    std::vector<std::unique_ptr<zv::report::RowSource>> fontes; // go before `leitura`
};

// A report object of the runner: its layout, the script functions it offers, the options the
// runner sets on it and the pages of its last fill.
class TRelatorio {
public:
    zv::report::Report Layout;
    zv::report::FunctionRegistry Funcoes;
    QString Autor;
    QString Nome;
    QString ModoZoom;
    bool DoubleBuffered = true;
    bool CacheArquivo = true;
    bool JanelaFilha = false;
    zv::report::PreparedReport Paginas;

    // Throws zv::Error with the reader's message when the bytes are not a layout.
    void Carregar(const QByteArray &layout);
    // Query parameters that have neither an expression nor a value, in query order.
    QStringList ParametrosSemValor() const;
    // Writes the values, by exact name, into every query parameter of that name.
    void AplicarParametros(const QList<QPair<QString, QString>> &valores);
    // Fills the pages from the queries on the connection; progress as the engine gives it.
    void Preparar(TConexao &conexao, const std::function<bool(int paginas)> &progresso = {});
    // The layout a fill uses: the report's name and author and the engine options applied.
    zv::report::Report LayoutPreenchimento() const;
    // Fill options over the queries on the connection. The queries go into `consultas`, which
    // must outlive every fill with these options.
    zv::report::FillOptions OpcoesPreenchimento(TConexao &conexao, TConsultasRelatorio &consultas);
};

// The report generator's script functions and the options every report object gets.
namespace uRelatorio {
inline const QString Autor = QStringLiteral("Zorvanti S/C Ltda. - Software");

// Registers the four functions, sets the preview and engine options and routes the calls to
// FuncaoUsuario.
void PrepararRelatorio(TRelatorio &relatorio);
// The result of a script function call; the name arrives in upper case. Throws zv::Error when
// an argument cannot be converted.
zv::report::Value FuncaoUsuario(const QString &nome, std::span<const zv::report::Value> argumentos);
QString ValorExtenso(double valor);
QString NomeMes(qint64 mes);
} // namespace uRelatorio
