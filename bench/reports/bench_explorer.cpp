// Selecting every folder of a large repository in the explorer until its report list is painted,
// against the bare SELECT of the same rows through the Firebird layer, in one run.
//   zv_bench_explorer DATABASE USER PASSWORD CLIENTLIB ROUNDS
#include "platform/firebird/Attachment.h"
#include "platform/firebird/Client.h"
#include "platform/firebird/Statement.h"
#include "platform/widgets/FlatListView.h"
#include "reports/ui/uExplorerRelatoriosFR.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QListWidget>

#include <cstdio>

namespace {

// Splits "host/port:path" as the command line gives it; the character set the program connects with.
zv::fb::ConnectionParams parametros(const QString &banco, const QString &usuario, const QString &senha)
{
    const qsizetype dois = banco.indexOf(u':');
    return {banco.left(dois), banco.mid(dois + 1), usuario, senha, QStringLiteral("UTF8"), {}};
}

// One value in its own type, as the dataset layer takes it.
void ler(const zv::fb::Statement &st, int c)
{
    if (st.isNull(c))
        return;
    switch (st.column(c).type) {
    case zv::fb::ColumnType::SmallInt:
    case zv::fb::ColumnType::Integer:
    case zv::fb::ColumnType::BigInt: (void)st.toInt64(c); break;
    case zv::fb::ColumnType::Float:
    case zv::fb::ColumnType::Double: (void)st.toDouble(c); break;
    case zv::fb::ColumnType::Blob: (void)st.toBytes(c); break;
    default: (void)st.toText(c); break;
    }
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QStringList a = app.arguments();
    if (a.size() < 6) {
        std::fprintf(stderr, "usage: zv_bench_explorer DATABASE USER PASSWORD CLIENTLIB ROUNDS\n");
        return 2;
    }
    const int rodadas = a[5].toInt();

    TfExplorerRelatoriosFR explorador(TLinhaComando({a[1], a[2], a[3], a[4], QStringLiteral("S"), QStringLiteral("<>"), QStringLiteral("<>")}));
    explorador.resize(1024, 700);
    explorador.show();
    app.processEvents();
    QStringList pastas;
    for (int i = 0; i < explorador.lvPastas->count(); ++i)
        pastas << explorador.lvPastas->item(i)->text();

    zv::fb::Attachment anexo = zv::fb::Attachment::connect(zv::fb::Client::load(a[4]), parametros(a[1], a[2], a[3]));
    QList<qint64> codigos;
    {
        zv::fb::Transaction tx = anexo.startTransaction();
        zv::fb::Statement st = anexo.prepare(tx, QStringLiteral("SELECT CODIGO FROM FR_PASTAS ORDER BY NOME"));
        st.execute(tx);
        while (st.next())
            codigos << st.toInt64(0);
        tx.commit();
    }

    zv::fb::TransactionOptions somenteLeitura;
    somenteLeitura.readOnly = true;
    const QString sql = QStringLiteral("SELECT * FROM FR_RELATORIOS\r\nWHERE PASTA = ?");
    qint64 linhasNossas = 0, linhasNuas = 0, linhasPreparadas = 0;
    const auto lerLinhas = [](zv::fb::Statement &st, qint64 &linhas) {
        while (st.next()) {
            for (int c = 0; c < st.columnCount(); ++c)
                ler(st, c);
            ++linhas;
        }
    };
    QElapsedTimer relogio;
    double nosso = 1e300, nu = 1e300, preparado = 1e300;
    for (int rodada = 0; rodada < rodadas; ++rodada) {
        relogio.start();
        for (const QString &pasta : std::as_const(pastas)) {
            explorador.SelecionarPasta(pasta);
            explorador.lvRelatorios->viewport()->repaint();
            linhasNossas += explorador.lvRelatorios->model()->rowCount();
        }
        nosso = qMin(nosso, relogio.nsecsElapsed() / 1e9);

        // The bare SELECT of each folder's rows: a query of its own (transaction, prepare,
        // execute, every column of every row read in its type, commit).
        relogio.start();
        for (qint64 codigo : std::as_const(codigos)) {
            zv::fb::Transaction tx = anexo.startTransaction(somenteLeitura);
            zv::fb::Statement st = anexo.prepare(tx, sql);
            st.setInt64(0, codigo);
            st.execute(tx);
            lerLinhas(st, linhasNuas);
            tx.commit();
        }
        nu = qMin(nu, relogio.nsecsElapsed() / 1e9);

        // The same rows with the statement prepared once in one transaction, as the repository
        // keeps it: what the explorer costs beyond the database's own work.
        relogio.start();
        {
            zv::fb::Transaction tx = anexo.startTransaction(somenteLeitura);
            zv::fb::Statement st = anexo.prepare(tx, sql);
            for (qint64 codigo : std::as_const(codigos)) {
                st.setInt64(0, codigo);
                st.execute(tx);
                lerLinhas(st, linhasPreparadas);
            }
            tx.commit();
        }
        preparado = qMin(preparado, relogio.nsecsElapsed() / 1e9);
    }
    std::printf("%lld folders, %lld report rows a round (best of %d): explorer %.3f s, bare select %.3f s, "
                "bare select prepared once %.3f s\n",
                static_cast<long long>(pastas.size()), static_cast<long long>(linhasNossas / rodadas), rodadas, nosso, nu,
                preparado);
    if (linhasNossas != linhasNuas || linhasNuas != linhasPreparadas)
        std::printf("row counts differ: %lld, %lld, %lld\n", static_cast<long long>(linhasNossas),
                    static_cast<long long>(linhasNuas), static_cast<long long>(linhasPreparadas));
    std::printf("explorer against the prepared select: %.2f\n", nosso / preparado);
    std::printf("ratio: %.2f (target 1.5)\n", nosso / nu);
    return 0;
}
