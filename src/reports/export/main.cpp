// quiravel-export: fills a stored report or a layout file and writes it to a file, without any
// window, for scripts, servers and benchmarks.
#include "platform/core/Error.h"
#include "platform/core/RegionalSettings.h"
#include "platform/dataset/DataSet.h"
#include "reports/core/uDm.h"
#include "reports/core/uLinhaComando.h"
#include "reports/core/uRelatorio.h"
#include "reports/core/uRepositorioRelatorios.h"

#include <QFile>
#include <QGuiApplication>

#include <cstdio>
#include <unistd.h>

namespace {

// Exit codes: 2 bad command line; 3 layout unreadable, invalid, or folder or report not found; 4
// parameter without value; 5 repository or fill error; 6 output not written. Other exceptions end
// with 1 in main.
enum Saida { Sucesso = 0, ErroUso = 2, ErroRelatorio = 3, ErroParametro = 4, ErroConsulta = 5, ErroArquivo = 6 };

const char *const Uso =
    "uso: quiravel-export BANCO USUARIO SENHA [--client BIBLIOTECA] (--report PASTA/NOME | --layout ARQUIVO)\n"
    "                     [--param NOME=VALOR]... --format pdf --output ARQUIVO\n";

// Thrown instead of returned, so every failure carries its exit code and message straight up to
// main.
struct Falha {
    Saida codigo;
    QString texto;
};

void escrever(const QString &texto)
{
    std::fputs(texto.toLocal8Bit().constData(), stderr);
    std::fputc('\n', stderr);
}

struct Opcoes {
    QString banco, usuario, senha, cliente, relatorio, layout, formato, saida;
    QList<QPair<QString, QString>> parametros;
};

// Starts at 1, past the program name. Options take the next argument as their value. Any word not
// starting with -- is positional, and exactly three must remain: database, user and password, in
// that order.
Opcoes lerOpcoes(const QStringList &args)
{
    Opcoes o;
    QStringList posicoes;
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString &a = args[i];
        // Advances i past the value it takes, and an option given last with no value is a usage
        // error naming it.
        auto valor = [&]() -> QString {
            if (i + 1 >= args.size())
                throw Falha{ErroUso, QStringLiteral("Falta o valor de %1.").arg(a)};
            return args[++i];
        };
        if (a == u"--client")
            o.cliente = valor();
        else if (a == u"--report")
            o.relatorio = valor();
        else if (a == u"--layout")
            o.layout = valor();
        else if (a == u"--format")
            o.formato = valor();
        else if (a == u"--output")
            o.saida = valor();
        else if (a == u"--param") {
            const QString p = valor();
            const qsizetype igual = p.indexOf(u'=');
            // Rejects a pair with no = or with an empty name. An empty value is accepted, and only
            // the first = splits, so A=B=C gives name A and value B=C.
            if (igual <= 0)
                throw Falha{ErroUso, QStringLiteral("Parâmetro mal escrito: \"%1\" (use NOME=VALOR).").arg(p)};
            o.parametros.append({p.left(igual), p.mid(igual + 1)});
        } else if (a.startsWith(u"--"))
            throw Falha{ErroUso, QStringLiteral("Opção desconhecida: %1").arg(a)};
        else
            posicoes << a;
    }
    if (posicoes.size() != 3)
        throw Falha{ErroUso, QStringLiteral("Informe o banco de dados, o usuário e a senha.")};
    o.banco = posicoes[0];
    o.usuario = posicoes[1];
    o.senha = posicoes[2];
    // Exactly one of --report and --layout: both or neither is a usage error.
    if (o.relatorio.isEmpty() == o.layout.isEmpty())
        throw Falha{ErroUso, QStringLiteral("Informe --report PASTA/NOME ou --layout ARQUIVO (um dos dois).")};
    if (o.formato.isEmpty())
        throw Falha{ErroUso, QStringLiteral("Informe o formato com --format.")};
    if (o.saida.isEmpty())
        throw Falha{ErroUso, QStringLiteral("Informe o arquivo de saída com --output.")};
    return o;
}

// The report generator's command line: positions 1 to 4, nothing at 5 to 7, then the pairs.
TLinhaComando linhaComando(const Opcoes &o)
{
    QStringList a{o.banco, o.usuario, o.senha, o.cliente, QString(), QStringLiteral("<>"), QStringLiteral("<>")};
    for (const auto &[nome, valor] : o.parametros)
        a << nome << valor;
    return TLinhaComando(a);
}

QByteArray layoutDoRepositorio(TRepositorioRelatorios &repositorio, const QString &caminho)
{
    // Splits at the last slash, so a folder name may contain slashes: Vendas/Mensal/Resumo gives
    // folder Vendas/Mensal and report Resumo. No slash, a leading one or a trailing one is a usage
    // error.
    const qsizetype barra = caminho.lastIndexOf(u'/');
    if (barra <= 0 || barra == caminho.size() - 1)
        throw Falha{ErroUso, QStringLiteral("Informe o relatório como PASTA/NOME: \"%1\".").arg(caminho)};
    const QString pasta = caminho.left(barra), nome = caminho.mid(barra + 1);
    repositorio.AbrirPastas();
    zv::data::DataSet &pastas = repositorio.cdsFolder();
    if (!TRepositorioRelatorios::LocalizarPorNome(pastas, pasta))
        throw Falha{ErroRelatorio, QStringLiteral("A pasta \"%1\" não existe.").arg(pasta)};
    // Only the chosen folder's reports are read, so a report of that name in another folder is not
    // found.
    repositorio.AbrirRelatorios(pastas.value(QStringLiteral("CODIGO")).toInt());
    zv::data::DataSet &itens = repositorio.cdsItem();
    if (!TRepositorioRelatorios::LocalizarPorNome(itens, nome))
        throw Falha{ErroRelatorio, QStringLiteral("O relatório \"%1\" não existe na pasta \"%2\".").arg(nome, pasta)};
    return TRepositorioRelatorios::Layout(itens);
}

int executar(const QStringList &args)
{
    const Opcoes o = lerOpcoes(args);
    const zv::report::ExportFilter *filtro = Tdm::dm().FiltroDoFormato(o.formato);
    // The format is checked before the repository is built, so a wrong --format fails without
    // touching the database.
    if (!filtro)
        throw Falha{ErroUso, QStringLiteral("Formato desconhecido: \"%1\" (disponível: pdf).").arg(o.formato)};

    TRepositorioRelatorios repositorio(linhaComando(o));
    QByteArray bytes;
    if (!o.layout.isEmpty()) {
        QFile f(o.layout);
        if (!f.open(QIODevice::ReadOnly))
            throw Falha{ErroRelatorio, QStringLiteral("Não foi possível abrir o layout \"%1\": %2").arg(o.layout, f.errorString())};
        bytes = f.readAll();
    } else {
        // Database errors while reading the repository become code 5. A Falha for a missing folder
        // or report passes through with its own code.
        try {
            bytes = layoutDoRepositorio(repositorio, o.relatorio);
        } catch (const zv::Error &e) {
            throw Falha{ErroConsulta, QStringLiteral("Não foi possível ler o repositório de relatórios: %1").arg(e.message())};
        }
    }

    TRelatorio relatorio;
    uRelatorio::PrepararRelatorio(relatorio);
    try {
        relatorio.Carregar(bytes);
    } catch (const zv::Error &e) {
        throw Falha{ErroRelatorio, QStringLiteral("Layout inválido: %1").arg(e.message())};
    }
    // Command-line values are written first. Parameters still without a value or expression then
    // stop the run with code 4, naming them all and suggesting the first.
    relatorio.AplicarParametros(repositorio.LinhaComando().Parametros());
    const QStringList faltam = relatorio.ParametrosSemValor();
    if (!faltam.isEmpty())
        throw Falha{ErroParametro, QStringLiteral("Falta o valor do parâmetro %1 (use --param %2=VALOR).")
                                       .arg(faltam.join(QStringLiteral(", ")), faltam.first())};

    // Long reports tell how far they are; on a terminal the line is rewritten in place.
    const bool terminal = isatty(STDERR_FILENO);
    int mostradas = 0;
    auto progresso = [&](int paginas) {
        // Prints every 10 pages on a terminal and every 500 otherwise, counted from the last line
        // shown. On a terminal, 3, 12 and 15 pages print only at 12. It returns true, so this
        // never cancels the fill.
        if (paginas - mostradas >= (terminal ? 10 : 500)) {
            mostradas = paginas;
            std::fprintf(stderr, terminal ? "\rPreparando: %d páginas" : "Preparando: %d páginas\n", paginas);
        }
        return true;
    };
    try {
        relatorio.Preparar(repositorio.Conexao(), progresso);
    } catch (const zv::Error &e) {
        throw Falha{ErroConsulta, QStringLiteral("Não foi possível preparar o relatório: %1").arg(e.message())};
    }
    // Ends the rewritten progress line so later messages start on a line of their own.
    if (terminal && mostradas > 0)
        std::fputc('\n', stderr);

    relatorio.Paginas.author = uRelatorio::Autor;
    relatorio.Paginas.subject = Tdm::dm().AssuntoPDF;
    Tdm::dm().frxPDFExport1.creator = uRelatorio::Autor;
    try {
        filtro->exportToFile(relatorio.Paginas, o.saida, [&](int feitas, int total) {
            // Export progress appears only for 100 pages or more, and only at multiples of 100.
            if (total >= 100 && feitas % 100 == 0)
                std::fprintf(stderr, terminal ? "\rExportando: %d de %d páginas" : "Exportando: %d de %d páginas\n", feitas, total);
            return true;
        });
    } catch (const zv::Error &e) {
        throw Falha{ErroArquivo, QStringLiteral("Não foi possível gravar \"%1\": %2").arg(o.saida, e.message())};
    }
    // Uses the same 100-page threshold that allows export progress, so the newline follows only a
    // run that could have printed a progress line.
    if (terminal && relatorio.Paginas.pageCount() >= 100)
        std::fputc('\n', stderr);
    return Sucesso;
}

} // namespace

int main(int argc, char **argv)
{
    // Fonts need a Gui application; it never shows a window.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // Set before any fill, so formatted values follow these regional settings.
    zv::RegionalSettings::setCurrent(zv::RegionalSettings::brazilian());
    try {
        return executar(app.arguments());
    } catch (const Falha &f) {
        escrever(f.texto);
        if (f.codigo == ErroUso)
            std::fputs(Uso, stderr);
        return f.codigo;
    } catch (const zv::Error &e) {
        escrever(e.message());
        return ErroConsulta;
    } catch (const std::exception &e) {
        // Any other standard exception ends with code 1.
        escrever(QString::fromLocal8Bit(e.what()));
        return 1;
    }
}
