/*
 * Loads a report layout, sets query parameter values and prepares the pages. To prepare them, it
 * runs each enabled data set's SQL inside one read-only snapshot transaction. Four extra script
 * functions are declared from a table and answered by FuncaoUsuario, which matches them by
 * upper-case name. PrepararRelatorio gives a report object these functions and its display
 * defaults. Preparar builds the fill options, and their row sources and transaction live only for
 * that call.
 */
#include "reports/core/uRelatorio.h"

#include "platform/core/Decimal.h"
#include "platform/core/Error.h"
#include "platform/firebird/Attachment.h"
#include "platform/report/data/FirebirdRowSource.h"
#include "platform/report/model/LayoutReader.h"
#include "reports/core/uConexaoRelatorios.h"
#include "shared/core/uTFuncoes.h"

#include <memory>
#include <vector>

using zv::report::Value;

namespace {

struct FuncaoYux {
    const char16_t *declaracao;
    const char16_t *descricao;
};

const FuncaoYux Funcoes[] = {
    {u"function ValorExtenso(Valor:Extended):string",
     u"Retorna o valor extenso do parâmetro de entrada. Ex: $1452,00 = (Mil quatrocentos e cinquenta e dois reais)"},
    {u"function YUXNomeMesFR(Mes:Smallint):string",
     u"Retorna o nome do mês mesmo para números superiores a 12. Ex: 13 = 13º Salário, 14 = 14º Salário"},
    {u"function ZeraEsquerda(Numero:Currency; Tamanho:Integer; Casas:Integer):string",
     u"Retorna o valor com Zeros à Esquerda"},
    {u"function QtdEspacos(Texto:string; Tamanho:integer):string;",
     u"Retorna o Texto com Espaços em Branco à Direita"},
};

// A missing argument reads as a default Value, so a call with too few arguments still gets a value
// at every position.
Value argumento(std::span<const Value> argumentos, size_t i)
{
    return i < argumentos.size() ? argumentos[i] : Value();
}

} // namespace

TConsultasRelatorio::TConsultasRelatorio() = default;

TConsultasRelatorio::~TConsultasRelatorio()
{
    clear();
}

void TConsultasRelatorio::clear()
{
    // The sources are released before the transaction they were opened on.
    fontes.clear();
    leitura.reset();
}

void TRelatorio::Carregar(const QByteArray &layout)
{
    // A new layout discards any pages prepared from the previous one.
    Layout = zv::report::readLayout(layout);
    Paginas = zv::report::PreparedReport();
}

QStringList TRelatorio::ParametrosSemValor() const
{
    QStringList nomes;
    // Disabled data sets are skipped. A parameter is missing only when it has neither an
    // expression nor a value, and each name is listed once even when several data sets use it.
    for (const zv::report::DataSetDefinition &d : Layout.dataPage.dataSets)
        if (d.enabled)
            for (const zv::report::QueryParameter &p : d.parameters)
                if (p.expression.trimmed().isEmpty() && p.value.isEmpty() && !nomes.contains(p.name))
                    nomes << p.name;
    return nomes;
}

void TRelatorio::AplicarParametros(const QList<QPair<QString, QString>> &valores)
{
    for (zv::report::DataSetDefinition &d : Layout.dataPage.dataSets)
        for (zv::report::QueryParameter &p : d.parameters)
            for (const auto &[nome, valor] : valores)
                if (nome == p.name) {
                    p.value = valor;
                    break;
                }
}

void TRelatorio::Preparar(TConexao &conexao, const std::function<bool(int)> &progresso)
{
    // Kept local so the row sources and the read transaction last only through fillReport and are
    // released when this returns.
    TConsultasRelatorio consultas;
    zv::report::FillOptions opcoes = OpcoesPreenchimento(conexao, consultas);
    opcoes.progress = progresso;
    // Fills from a copy that carries the name, author and cache setting, leaving Layout itself
    // unchanged.
    Paginas = zv::report::fillReport(LayoutPreenchimento(), opcoes);
}

zv::report::Report TRelatorio::LayoutPreenchimento() const
{
    zv::report::Report layout = Layout;
    if (!Nome.isEmpty())
        layout.name = Nome;
    // The name overrides only when it is set, and the author fills in only where the layout has
    // none.
    if (layout.author.isEmpty())
        layout.author = Autor;
    layout.useFileCache = CacheArquivo;
    return layout;
}

zv::report::FillOptions TRelatorio::OpcoesPreenchimento(TConexao &conexao, TConsultasRelatorio &consultas)
{
    // Connects if needed, so a refused connection throws before any query runs.
    zv::fb::Attachment &anexo = conexao.Anexo();
    consultas.clear();
    // A separate snapshot transaction, so every data set sees the database as of one moment and
    // the connection's active transaction is not touched.
    consultas.leitura = std::make_unique<zv::fb::Transaction>(conexao.TransacaoLeitura());
    zv::fb::Transaction &transacao = *consultas.leitura;
    auto &fontes = consultas.fontes;
    zv::report::FillOptions opcoes;
    for (const zv::report::DataSetDefinition &d : Layout.dataPage.dataSets) {
        // Disabled data sets and those with empty SQL get no source, and so no name in the fill
        // options.
        if (!d.enabled || d.sql.trimmed().isEmpty())
            continue;
        try {
            fontes.push_back(std::make_unique<zv::report::FirebirdRowSource>(anexo, transacao, d.sql));
        } catch (const zv::Error &e) {
            // Thrown again with the data set's name, so the message tells which query failed.
            throw zv::Error(QStringLiteral("A consulta \"%1\" falhou: %2").arg(d.name, e.message()));
        }
        // Keyed by the user name, with the data set name as fallback: name "Q1" with user name
        // "Clientes" is reached as "Clientes".
        opcoes.sources.insert(d.userName.isEmpty() ? d.name : d.userName, fontes.back().get());
    }
    // Points at the static table, which outlives any fill.
    opcoes.functions = &Funcoes;
    return opcoes;
}

namespace uRelatorio {

void PrepararRelatorio(TRelatorio &relatorio)
{
    // Registers the declarations and help texts; calls to these functions reach FuncaoUsuario
    // through the callback set below.
    for (const FuncaoYux &f : Funcoes)
        relatorio.Funcoes.add(QString::fromUtf16(f.declaracao), QStringLiteral("Yux"), QString::fromUtf16(f.descricao));
    relatorio.DoubleBuffered = false;
    relatorio.ModoZoom = QStringLiteral("zmPageWidth");
    relatorio.Autor = Autor;
    relatorio.CacheArquivo = false;
    relatorio.Funcoes.setCallback(&FuncaoUsuario);
}

QString ValorExtenso(double valor)
{
    // Built once, on first call, from the singular and plural of the unit and of its cents.
    static const zv::report::AmountInWords extenso(
        {QStringLiteral("real"), QStringLiteral("reais"), QStringLiteral("centavo"), QStringLiteral("centavos")});
    return extenso.text(valor);
}

QString NomeMes(qint64 mes)
{
    static const char16_t *const meses[] = {u"Janeiro", u"Fevereiro", u"Março",    u"Abril",   u"Maio",     u"Junho",
                                            u"Julho",   u"Agosto",    u"Setembro", u"Outubro", u"Novembro", u"Dezembro"};
    // Keeps only the low 16 bits, read as signed: 13 gives "13º Salário", 65537 gives 1 and so
    // "Janeiro", and 65535 gives -1.
    const qint16 n = qint16(quint16(quint64(mes) & 0xFFFF));
    if (n >= 1 && n <= 12)
        return QString::fromUtf16(meses[n - 1]);
    return QString::number(n) + QStringLiteral("º Salário");
}

Value FuncaoUsuario(const QString &nome, std::span<const Value> argumentos)
{
    // Names are compared exactly in upper case.
    if (nome == u"VALOREXTENSO") {
        const Value v = argumento(argumentos, 0);
        // A null amount reads as zero.
        return Value::fromText(ValorExtenso(v.isNull() ? 0.0 : v.toDouble()));
    }
    if (nome == u"YUXNOMEMESFR")
        return Value::fromText(NomeMes(argumento(argumentos, 0).toInteger()));
    if (nome == u"ZERAESQUERDA") {
        // The number is brought to four decimal places first; the length and decimals are cast to
        // quint16 and quint8.
        const zv::Decimal numero = argumento(argumentos, 0).toDecimal().withScale(4);
        return Value::fromText(TFuncoes::ZeraEsquerda(numero, quint16(argumento(argumentos, 1).toInteger()),
                                                      quint8(argumento(argumentos, 2).toInteger())));
    }
    if (nome == u"QTDESPACOS")
        return Value::fromText(TFuncoes::QtdeEspaco(argumento(argumentos, 0).toString(),
                                                    int(argumento(argumentos, 1).toInteger()), 2));
    // Any other name gives the integer 0.
    return Value::fromInteger(0);
}

} // namespace uRelatorio
