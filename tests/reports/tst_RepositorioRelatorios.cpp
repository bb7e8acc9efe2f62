/*
 * Exercises TRepositorioRelatorios against a live Firebird server. Each test builds a fresh
 * database through bancoteste::criar with its own seed rows and constructs the repository from a
 * command line made by argumentos. It then drives the Abrir*, edit/post and SalvarAlteracoes cycle
 * on the repository's cached data sets. Results are checked twice: through the cache with nomes,
 * and directly in the database through a separate attachment with linhas, so a test can tell what
 * was written from what the list shows. Several tests commit changes from a second attachment
 * between the repository's read and its save, to see how the repository meets other users' work.
 */
#include "BancoRepositorio.h"

#include "platform/core/DayNumber.h"
#include "platform/core/Error.h"
#include "platform/dataset/DataSet.h"
#include "platform/firebird/Statement.h"
#include "reports/core/uRepositorioRelatorios.h"

#include <QDateTime>
#include <QTest>

#include <memory>

namespace {

// Message sink that appends every text given to MostrarMensagem, so tests can count the
// repository's error reports and inspect their wording instead of showing them.
struct MensagensTeste : IMensagensRepositorio {
    QStringList textos;
    void MostrarMensagem(const QString &texto) override { textos << texto; }
};

// Builds the seven-entry command line in the order TLinhaComando takes it: connection string,
// user, password, client library, access mode, then the two positions that the viewing tests fill
// with folder and report, both "<>" here. An empty biblioteca falls back to the server's own
// client library. refusedConnectionLeavesItClosed relies on index 2 being the password.
QStringList argumentos(const zvtest::FirebirdServer &fb, const QString &banco, const QString &modo = QStringLiteral("S"),
                       const QString &biblioteca = QString())
{
    return {zv::fb::connectionString(fb.serverText(), banco), fb.user, fb.password,
            biblioteca.isEmpty() ? fb.clientLib : biblioteca, modo, QStringLiteral("<>"), QStringLiteral("<>")};
}

// Collects NOME from every record by row index, so the list reflects the data set's own row order,
// which is what the ordering checks compare.
QStringList nomes(zv::data::DataSet &cds)
{
    QStringList saida;
    for (int linha = 0; linha < cds.recordCount(); ++linha)
        saida << cds.valueAt(linha, cds.fieldIndex("NOME")).toString();
    return saida;
}

// "CODIGO NOME" rows of a table as the database holds them, in code order.
QStringList linhas(const zvtest::FirebirdServer &fb, const QString &banco, const QString &sql)
{
    // Uses its own attachment and transaction, so the rows seen are those committed to the
    // database, independent of the repository's cache and connection.
    zv::fb::Attachment a = bancoteste::conectar(fb, banco);
    zv::fb::Transaction tx = a.startTransaction();
    zv::fb::Statement st = a.prepare(tx, sql);
    st.execute(tx);
    QStringList saida;
    while (st.next()) {
        QStringList colunas;
        for (int i = 0; i < st.columnCount(); ++i)
            colunas << (st.isNull(i) ? QStringLiteral("<null>") : st.toText(i));
        saida << colunas.join(u' ');
    }
    tx.commit();
    return saida;
}

} // namespace

// One slot per repository scenario; each _data slot feeds QFETCH rows to the slot of the same
// name.
class tst_RepositorioRelatorios : public QObject {
    Q_OBJECT
private slots:
    void cachedSetsInNameOrder();
    void nextFolderCode_data();
    void nextFolderCode();
    void newReportRowDefaults();
    void reportListRereadSeesOtherUsersAndReconnects();
    void movedReportGetsCodeFromDatabase();
    void templateSistemaByAccessMode_data();
    void templateSistemaByAccessMode();
    void templateWithoutSistemaRenamedAndDeleted();
    void refusedRenameOfDeletedFolderRollsBack();
    void refusedFolderCreationStillUsesCode();
    void deletedFolderTakesItsReports();
    void nameLongerThanSixtyRefused();
    void windowsClientLibraryNameConnectsWithDefault();
    void refusedConnectionLeavesItClosed();
};

// Seeds folders, reports and templates out of name order, with a duplicate name, an accented name
// and a lower-case one, and expects every cached set sorted by NOME.
void tst_RepositorioRelatorios::cachedSetsInNameOrder()
{
    ZV_REQUIRE_SERVER(fb, firebirdServer);
    const QString banco = bancoteste::criar(fb, "ordem",
        {"INSERT INTO FR_PASTAS VALUES (3, 'Vendas', 0)", "INSERT INTO FR_PASTAS VALUES (1, 'Compras', 0)",
         "INSERT INTO FR_PASTAS VALUES (0, 'Estoque', 0)", "INSERT INTO FR_PASTAS VALUES (5, 'Ética', 0)",
         "INSERT INTO FR_PASTAS VALUES (6, 'contábil', 0)", "INSERT INTO FR_PASTAS VALUES (7, 'Compras', 0)",
         "INSERT INTO FR_RELATORIOS (PASTA, CODIGO, NOME, TIPO, MODIFICADO) VALUES (3, 0, 'Mensal', 1, 45000)",
         "INSERT INTO FR_RELATORIOS (PASTA, CODIGO, NOME, TIPO, MODIFICADO) VALUES (3, 0, 'Anual', 1, 45000)",
         "INSERT INTO FR_RELATORIOS (PASTA, CODIGO, NOME, TIPO, MODIFICADO) VALUES (1, 0, 'Outra pasta', 1, 45000)",
         "INSERT INTO FR_MODELOS (SISTEMA, CODIGO, NOME) VALUES ('N', 0, 'Retrato')",
         "INSERT INTO FR_MODELOS (SISTEMA, CODIGO, NOME) VALUES ('S', 0, 'Paisagem')"});
    TRepositorioRelatorios repositorio{TLinhaComando(argumentos(fb, banco))};
    repositorio.AbrirModelos();
    QVERIFY(repositorio.Conexao().Conectada());
    // Templates come back in name order whatever their SISTEMA, so 'S' and 'N' rows are mixed in
    // one list.
    QCOMPARE(nomes(repositorio.cdsModelos()), (QStringList{"Paisagem", "Retrato"}));
    repositorio.AbrirPastas();
    // 'contábil' falls between 'Compras' and 'Estoque', and 'Ética' after 'Estoque', so the sort
    // ignores case and accents; a raw code-point order would put both after 'Vendas'.
    QCOMPARE(nomes(repositorio.cdsFolder()), (QStringList{"Compras", "Compras", "contábil", "Estoque", "Ética", "Vendas"}));
    // Of two folders sharing a name the first in the list is found.
    QVERIFY(TRepositorioRelatorios::LocalizarPorNome(repositorio.cdsFolder(), "Compras"));
    // CODIGO 1, not 7: both 'Compras' rows exist and the lookup stops at the earlier one in the
    // sorted list.
    QCOMPARE(repositorio.cdsFolder().value("CODIGO").toInt(), 1);
    QVERIFY(TRepositorioRelatorios::LocalizarPorNome(repositorio.cdsFolder(), "Vendas"));
    QCOMPARE(repositorio.cdsFolder().value("CODIGO").toInt(), 3);
    // The lookup by name is case-sensitive, even though the sort order is not.
    QVERIFY(!TRepositorioRelatorios::LocalizarPorNome(repositorio.cdsFolder(), "vendas"));
    // Only folder 3's reports are loaded; 'Outra pasta' in folder 1 is left out.
    repositorio.AbrirRelatorios(3);
    QCOMPARE(nomes(repositorio.cdsItem()), (QStringList{"Anual", "Mensal"}));
    // After opening, the current record is the first one in name order.
    QCOMPARE(repositorio.cdsItem().value("NOME").toString(), QStringLiteral("Anual"));
}

// Each row gives the existing folder codes and the code CalcularProximaPasta should pick: one
// above the highest code, never below 1. For example, {-1, 0, 3, 7} gives 8, while {0, -1, -5} and
// no folders at all both give 1.
void tst_RepositorioRelatorios::nextFolderCode_data()
{
    QTest::addColumn<QList<int>>("codigos");
    QTest::addColumn<int>("proxima");
    QTest::newRow("-1, 0, 3 and 7") << QList<int>{-1, 0, 3, 7} << 8;
    QTest::newRow("system folders only") << QList<int>{0, -1, -5} << 1;
    QTest::newRow("no folder") << QList<int>{} << 1;
}

void tst_RepositorioRelatorios::nextFolderCode()
{
    QFETCH(QList<int>, codigos);
    QFETCH(int, proxima);
    // QFETCH comes before the server check so the data row is read even when the server macro
    // leaves the test early.
    ZV_REQUIRE_SERVER(fb, firebirdServer);
    QStringList pastas;
    for (int codigo : codigos)
        pastas << QStringLiteral("INSERT INTO FR_PASTAS VALUES (%1, 'Pasta %1', 0)").arg(codigo);
    const QString banco = bancoteste::criar(fb, "proxima", pastas);
    TRepositorioRelatorios repositorio{TLinhaComando(argumentos(fb, banco))};
    repositorio.AbrirPastas();
    // The next code is computed only after AbrirPastas has read the folders it is derived from.
    repositorio.CalcularProximaPasta();
    QCOMPARE(repositorio.ProximaPasta(), proxima);

    // Each saved NovaPasta takes the current next code and advances it by one, so two saves leave
    // ProximaPasta at proxima + 2.
    repositorio.NovaPasta("Primeira");
    QVERIFY(repositorio.SalvarAlteracoes(repositorio.cdsFolder()));
    repositorio.NovaPasta("Segunda");
    QVERIFY(repositorio.SalvarAlteracoes(repositorio.cdsFolder()));
    QCOMPARE(repositorio.ProximaPasta(), proxima + 2);
    // Reads the database itself to confirm that the codes actually stored are the ones the
    // repository predicted.
    const QStringList novas = linhas(fb, banco, "SELECT CODIGO, NOME, PAI FROM FR_PASTAS WHERE NOME IN ('Primeira', 'Segunda') ORDER BY CODIGO");
    // New folders are stored with the predicted codes in creation order and PAI 0.
    QCOMPARE(novas, (QStringList{QStringLiteral("%1 Primeira 0").arg(proxima), QStringLiteral("%1 Segunda 0").arg(proxima + 1)}));
}

// Checks the defaults that append fills into a new report row and that saving assigns the real
// code while keeping the creation time.
void tst_RepositorioRelatorios::newReportRowDefaults()
{
    ZV_REQUIRE_SERVER(fb, firebirdServer);
    const QString banco = bancoteste::criar(fb, "novo-relatorio",
        {"INSERT INTO FR_PASTAS VALUES (2, 'Financeiro', 0)", "INSERT INTO FR_PASTAS VALUES (4, 'Vendas', 0)"});
    TRepositorioRelatorios repositorio{TLinhaComando(argumentos(fb, banco))};
    repositorio.AbrirPastas();
    QVERIFY(TRepositorioRelatorios::LocalizarPorNome(repositorio.cdsFolder(), "Vendas"));
    repositorio.AbrirRelatorios(4);
    zv::data::DataSet &item = repositorio.cdsItem();

    // The timestamp is bracketed by readings taken just before and after append, so the check
    // holds without knowing the exact moment.
    const double antes = zv::toDayNumber(QDateTime::currentDateTime());
    item.append();
    const double depois = zv::toDayNumber(QDateTime::currentDateTime());
    // CODIGO starts at 0 and PASTA comes from the folder given to AbrirRelatorios, here 4.
    QCOMPARE(item.value("CODIGO").toInt(), 0);
    QCOMPARE(item.value("PASTA").toInt(), 4);
    QCOMPARE(item.value("TIPO").toInt(), 1);
    const double criado = item.value("MODIFICADO").toDouble();
    QVERIFY(criado >= antes && criado <= depois);
    item.setValue("NOME", "Comissões");
    // The layout is written as raw bytes with an explicit length; the same bytes must come back
    // unchanged after the database round trip.
    TRepositorioRelatorios::GravarLayout(item, QByteArray("<?xml version=\"1.0\"?>\x01\xff", 23));
    item.post();
    QVERIFY(repositorio.SalvarAlteracoes(item));

    // Re-read: the database gave the code; a later layout change keeps the creation time.
    repositorio.AbrirRelatorios(4);
    // Only the one new report is in folder 4 after the re-read.
    QCOMPARE(item.recordCount(), 1);
    // A positive code shows the database assigned it in place of the 0 that was saved.
    QVERIFY(item.value("CODIGO").toInt() > 0);
    QCOMPARE(item.value("NOME").toString(), QStringLiteral("Comissões"));
    // MODIFICADO is not rewritten on save; it still holds the value set by append.
    QCOMPARE(item.value("MODIFICADO").toDouble(), criado);
    QCOMPARE(TRepositorioRelatorios::Layout(item), QByteArray("<?xml version=\"1.0\"?>\x01\xff", 23));
    item.edit();
    TRepositorioRelatorios::GravarLayout(item, "novo");
    item.post();
    QVERIFY(repositorio.SalvarAlteracoes(item));
    repositorio.AbrirRelatorios(4);
    // Even after a layout edit, MODIFICADO keeps the creation time while the new layout is stored.
    QCOMPARE(item.value("MODIFICADO").toDouble(), criado);
    QCOMPARE(TRepositorioRelatorios::Layout(item), QByteArray("novo"));
}

// Checks that every AbrirRelatorios queries the database afresh, and that it reconnects after
// Fechar.
void tst_RepositorioRelatorios::reportListRereadSeesOtherUsersAndReconnects()
{
    ZV_REQUIRE_SERVER(fb, firebirdServer);
    const QString banco = bancoteste::criar(fb, "reler-relatorios",
        {"INSERT INTO FR_PASTAS VALUES (1, 'Vendas', 0)",
         "INSERT INTO FR_RELATORIOS (PASTA, CODIGO, NOME, TIPO, MODIFICADO) VALUES (1, 0, 'Mensal', 1, 46000)"});
    TRepositorioRelatorios repositorio{TLinhaComando(argumentos(fb, banco))};
    repositorio.AbrirRelatorios(1);
    QCOMPARE(nomes(repositorio.cdsItem()), QStringList{"Mensal"});
    // Reading leaves no transaction for a save to pick up.
    QVERIFY(!repositorio.Conexao().EmTransacao());

    // Another user's report and rename show at the next selection of the folder.
    {
        // The second attachment commits both changes and is released at the end of the block,
        // before the repository reads again.
        zv::fb::Attachment outro = bancoteste::conectar(fb, banco);
        outro.executeAndCommit("INSERT INTO FR_RELATORIOS (PASTA, CODIGO, NOME, TIPO, MODIFICADO) VALUES (1, 0, 'Anual', 1, 46000)");
        outro.executeAndCommit("UPDATE FR_RELATORIOS SET NOME = 'Mensal 2' WHERE NOME = 'Mensal'");
    }
    // Selecting the folder again shows the other user's new row and rename, now sorted as 'Anual',
    // 'Mensal 2'.
    repositorio.AbrirRelatorios(1);
    QCOMPARE(nomes(repositorio.cdsItem()), (QStringList{"Anual", "Mensal 2"}));

    // Closed and opened again: the reading starts over on the new attachment.
    repositorio.Fechar();
    QVERIFY(!repositorio.Conexao().Conectada());
    // AbrirRelatorios reconnects on its own after Fechar, with no explicit open call.
    repositorio.AbrirRelatorios(1);
    QCOMPARE(nomes(repositorio.cdsItem()), (QStringList{"Anual", "Mensal 2"}));
    // Folders also load on the new attachment.
    repositorio.AbrirPastas();
    QCOMPARE(nomes(repositorio.cdsFolder()), QStringList{"Vendas"});
}

// Moving a report to another folder with CODIGO reset to 0 makes the database give it a new code.
// The seeded rows got 1 ('Mensal') and 2 ('Anual'), so the moved 'Mensal' ends as code 3 in folder
// 2 and no row with code 1 remains.
void tst_RepositorioRelatorios::movedReportGetsCodeFromDatabase()
{
    ZV_REQUIRE_SERVER(fb, firebirdServer);
    const QString banco = bancoteste::criar(fb, "mover",
        {"INSERT INTO FR_PASTAS VALUES (1, 'Origem', 0)", "INSERT INTO FR_PASTAS VALUES (2, 'Destino', 0)",
         "INSERT INTO FR_RELATORIOS (PASTA, CODIGO, NOME, TIPO, MODIFICADO) VALUES (1, 0, 'Mensal', 1, 45000)",
         "INSERT INTO FR_RELATORIOS (PASTA, CODIGO, NOME, TIPO, MODIFICADO) VALUES (2, 0, 'Anual', 1, 45000)"});
    TRepositorioRelatorios repositorio{TLinhaComando(argumentos(fb, banco))};
    repositorio.AbrirRelatorios(1);
    zv::data::DataSet &item = repositorio.cdsItem();
    item.edit();
    item.setValue("PASTA", 2);
    item.setValue("CODIGO", 0);
    item.post();
    QVERIFY(repositorio.SalvarAlteracoes(item));
    QCOMPARE(linhas(fb, banco, "SELECT PASTA, CODIGO, NOME FROM FR_RELATORIOS ORDER BY CODIGO"),
             (QStringList{"2 2 Anual", "2 3 Mensal"}));
}

// Only an upper-case "X" access mode makes new templates system ones ('S'). Lower-case "x", "S"
// and the read-only "N" all give 'N'.
void tst_RepositorioRelatorios::templateSistemaByAccessMode_data()
{
    QTest::addColumn<QString>("modo");
    QTest::addColumn<QString>("sistema");
    QTest::newRow("X") << "X" << "S";
    QTest::newRow("S") << "S" << "N";
    QTest::newRow("x") << "x" << "N";
    QTest::newRow("read-only") << "N" << "N";
}

void tst_RepositorioRelatorios::templateSistemaByAccessMode()
{
    QFETCH(QString, modo);
    QFETCH(QString, sistema);
    ZV_REQUIRE_SERVER(fb, firebirdServer);
    const QString banco = bancoteste::criar(fb, "modelo");
    // The access mode is the fifth command-line entry passed through argumentos.
    TRepositorioRelatorios repositorio{TLinhaComando(argumentos(fb, banco, modo))};
    repositorio.AbrirModelos();
    zv::data::DataSet &modelos = repositorio.cdsModelos();
    modelos.append();
    // Append leaves CODIGO at 0 and sets SISTEMA from the access mode before any value is typed.
    QCOMPARE(modelos.value("CODIGO").toInt(), 0);
    QCOMPARE(modelos.value("SISTEMA").toString(), sistema);
    modelos.setValue("NOME", "Retrato");
    modelos.post();
    QVERIFY(repositorio.SalvarAlteracoes(modelos));
    // The first template in an empty table gets code 1 from the database, with the SISTEMA chosen
    // at append.
    QCOMPARE(linhas(fb, banco, "SELECT SISTEMA, CODIGO, NOME FROM FR_MODELOS"), QStringList{sistema + " 1 Retrato"});
}

void tst_RepositorioRelatorios::templateWithoutSistemaRenamedAndDeleted()
{
    ZV_REQUIRE_SERVER(fb, firebirdServer);
    // SISTEMA may be empty in the product's table; such a row is still found by its key.
    const QString banco = bancoteste::criar(fb, "modelo-sem-sistema",
        {"INSERT INTO FR_MODELOS (SISTEMA, CODIGO, NOME) VALUES (NULL, 0, 'Antigo')",
         "INSERT INTO FR_MODELOS (SISTEMA, CODIGO, NOME) VALUES ('N', 0, 'Retrato')"});
    TRepositorioRelatorios repositorio{TLinhaComando(argumentos(fb, banco))};
    repositorio.AbrirModelos();
    zv::data::DataSet &modelos = repositorio.cdsModelos();
    // The NULL-SISTEMA row is located by name, then renamed and deleted; both statements must
    // reach exactly that row.
    QVERIFY(TRepositorioRelatorios::LocalizarPorNome(modelos, "Antigo"));
    modelos.edit();
    modelos.setValue("NOME", "Antigo renomeado");
    modelos.post();
    QVERIFY(repositorio.SalvarAlteracoes(modelos));
    // Codes 1 and 2 were given by the database in insertion order, and SISTEMA stays NULL after
    // the rename.
    QCOMPARE(linhas(fb, banco, "SELECT SISTEMA, CODIGO, NOME FROM FR_MODELOS ORDER BY CODIGO"),
             (QStringList{"<null> 1 Antigo renomeado", "N 2 Retrato"}));
    QVERIFY(TRepositorioRelatorios::LocalizarPorNome(modelos, "Antigo renomeado"));
    // The delete must also match the row while its SISTEMA is NULL, leaving only the 'N' row.
    modelos.deleteRecord();
    QVERIFY(repositorio.SalvarAlteracoes(modelos));
    QCOMPARE(linhas(fb, banco, "SELECT SISTEMA, CODIGO, NOME FROM FR_MODELOS"), QStringList{"N 2 Retrato"});
}

// Checks that one failing change in a save undoes the whole save, in the database and in the
// cached list.
void tst_RepositorioRelatorios::refusedRenameOfDeletedFolderRollsBack()
{
    ZV_REQUIRE_SERVER(fb, firebirdServer);
    const QString banco = bancoteste::criar(fb, "renomear",
        {"INSERT INTO FR_PASTAS VALUES (1, 'Compras', 0)", "INSERT INTO FR_PASTAS VALUES (2, 'Vendas', 0)"});
    // Messages go to the recording sink, so the failure can be counted instead of shown.
    MensagensTeste mensagens;
    TRepositorioRelatorios repositorio{TLinhaComando(argumentos(fb, banco)), &mensagens};
    repositorio.AbrirPastas();
    zv::data::DataSet &pastas = repositorio.cdsFolder();

    // Another user removes "Compras" after it was read.
    {
        zv::fb::Attachment outro = bancoteste::conectar(fb, banco);
        outro.executeAndCommit("DELETE FROM FR_PASTAS WHERE CODIGO = 1");
    }
    // Two pending renames go into one save. The first row still exists; the second was removed by
    // the other attachment.
    QVERIFY(TRepositorioRelatorios::LocalizarPorNome(pastas, "Vendas"));
    pastas.edit();
    pastas.setValue("NOME", "Vendas 2024");
    pastas.post();
    QVERIFY(TRepositorioRelatorios::LocalizarPorNome(pastas, "Compras"));
    pastas.edit();
    pastas.setValue("NOME", "Compras 2024");
    pastas.post();

    // The save fails as a whole, with exactly one non-empty message and no transaction left open.
    QVERIFY(!repositorio.SalvarAlteracoes(pastas));
    QCOMPARE(mensagens.textos.size(), 1);
    QVERIFY(!mensagens.textos.first().isEmpty());
    QVERIFY(!repositorio.Conexao().EmTransacao());
    // The accepted rename went back with the refused one, in the database and in the list.
    QCOMPARE(linhas(fb, banco, "SELECT CODIGO, NOME FROM FR_PASTAS"), QStringList{"2 Vendas"});
    // The cache returns to the names as read, including the deleted 'Compras', and has no pending
    // changes left.
    QCOMPARE(nomes(pastas), (QStringList{"Compras", "Vendas"}));
    QCOMPARE(pastas.changeCount(), 0);
}

// The next code is advanced even when the insert using it is refused. Here 4 was computed, the
// insert met the other user's 4 on the primary key, and ProximaPasta moved on to 5.
void tst_RepositorioRelatorios::refusedFolderCreationStillUsesCode()
{
    ZV_REQUIRE_SERVER(fb, firebirdServer);
    const QString banco = bancoteste::criar(fb, "criar", {"INSERT INTO FR_PASTAS VALUES (3, 'Vendas', 0)"});
    MensagensTeste mensagens;
    TRepositorioRelatorios repositorio{TLinhaComando(argumentos(fb, banco)), &mensagens};
    repositorio.AbrirPastas();
    repositorio.CalcularProximaPasta();
    QCOMPARE(repositorio.ProximaPasta(), 4);

    // A second report generator took code 4 meanwhile.
    {
        zv::fb::Attachment outro = bancoteste::conectar(fb, banco);
        outro.executeAndCommit("INSERT INTO FR_PASTAS VALUES (4, 'Do outro', 0)");
    }
    repositorio.NovaPasta("Minha");
    QVERIFY(!repositorio.SalvarAlteracoes(repositorio.cdsFolder()));
    QCOMPARE(mensagens.textos.size(), 1);
    // The message carries the database's primary-key constraint name; it is printed if the check
    // fails.
    QVERIFY2(mensagens.textos.first().contains("PK_FR_PASTAS"), qPrintable(mensagens.textos.first()));
    QCOMPARE(repositorio.ProximaPasta(), 5);
    // The refused folder does not stay in the cached list.
    QVERIFY(!TRepositorioRelatorios::LocalizarPorNome(repositorio.cdsFolder(), "Minha"));

    // Retrying the same name succeeds with code 5, without calling CalcularProximaPasta again.
    repositorio.NovaPasta("Minha");
    QVERIFY(repositorio.SalvarAlteracoes(repositorio.cdsFolder()));
    QCOMPARE(linhas(fb, banco, "SELECT CODIGO, NOME FROM FR_PASTAS ORDER BY CODIGO"),
             (QStringList{"3 Vendas", "4 Do outro", "5 Minha"}));
}

// Deleting a non-system folder also removes its reports from the database, while the other
// folder's report stays.
void tst_RepositorioRelatorios::deletedFolderTakesItsReports()
{
    ZV_REQUIRE_SERVER(fb, firebirdServer);
    const QString banco = bancoteste::criar(fb, "excluir",
        {"INSERT INTO FR_PASTAS VALUES (1, 'Compras', 0)", "INSERT INTO FR_PASTAS VALUES (2, 'Vendas', 0)",
         "INSERT INTO FR_RELATORIOS (PASTA, CODIGO, NOME, TIPO, MODIFICADO) VALUES (1, 0, 'Pedidos', 1, 45000)",
         "INSERT INTO FR_RELATORIOS (PASTA, CODIGO, NOME, TIPO, MODIFICADO) VALUES (2, 0, 'Mensal', 1, 45000)"});
    TRepositorioRelatorios repositorio{TLinhaComando(argumentos(fb, banco))};
    repositorio.AbrirPastas();
    QVERIFY(TRepositorioRelatorios::LocalizarPorNome(repositorio.cdsFolder(), "Compras"));
    // The current folder, located as 'Compras', is not a system folder, so its deletion goes
    // ahead.
    QVERIFY(!repositorio.PastaAtualDoSistema());
    repositorio.cdsFolder().deleteRecord();
    QVERIFY(repositorio.SalvarAlteracoes(repositorio.cdsFolder()));
    QCOMPARE(linhas(fb, banco, "SELECT PASTA, NOME FROM FR_RELATORIOS"), QStringList{"2 Mensal"});
}

void tst_RepositorioRelatorios::nameLongerThanSixtyRefused()
{
    ZV_REQUIRE_SERVER(fb, firebirdServer);
    const QString banco = bancoteste::criar(fb, "nome-longo", {"INSERT INTO FR_PASTAS VALUES (1, 'Compras', 0)"});
    TRepositorioRelatorios repositorio{TLinhaComando(argumentos(fb, banco))};
    repositorio.AbrirPastas();
    repositorio.CalcularProximaPasta();
    // Sixty characters ending in a non-ASCII letter. The limit counts characters, so this name
    // fits and the one with an added 'x' (61) does not.
    const QString sessenta = QString(59, u'a') + u'ç';
    const QString longo = sessenta + u'x';
    QCOMPARE(longo.size(), 61);
    QVERIFY(TRepositorioRelatorios::ValidarNome(sessenta).isEmpty());
    // The refusal text reports both the limit and the given length.
    QCOMPARE(TRepositorioRelatorios::ValidarNome(longo),
             QStringLiteral("O nome pode ter no máximo 60 caracteres; o informado tem 61."));

    // A new folder: refused before a code is used.
    QVERIFY_THROWS_EXCEPTION(zv::Error, repositorio.NovaPasta(longo));
    // ProximaPasta is still 2 ('Compras' holds 1), so the refused NovaPasta used no code.
    QCOMPARE(repositorio.ProximaPasta(), 2);
    // A rename: refused when posted, so nothing is pending.
    zv::data::DataSet &pastas = repositorio.cdsFolder();
    pastas.edit();
    pastas.setValue("NOME", longo);
    // Validation throws zv::Error at post; cancel then drops the edit, leaving no pending change.
    QVERIFY_THROWS_EXCEPTION(zv::Error, pastas.post());
    pastas.cancel();
    QCOMPARE(pastas.changeCount(), 0);
    // Sixty characters fit whole, accents included.
    repositorio.NovaPasta(sessenta);
    QVERIFY(repositorio.SalvarAlteracoes(pastas));
    QCOMPARE(linhas(fb, banco, "SELECT NOME FROM FR_PASTAS WHERE CODIGO = 2"), QStringList{sessenta});
}

// Passes a Windows client library name as the library entry and still expects to connect and read
// the folder.
void tst_RepositorioRelatorios::windowsClientLibraryNameConnectsWithDefault()
{
    ZV_REQUIRE_SERVER(fb, firebirdServer);
    const QString banco = bancoteste::criar(fb, "gds32", {"INSERT INTO FR_PASTAS VALUES (1, 'Compras', 0)"});
    TRepositorioRelatorios repositorio{TLinhaComando(argumentos(fb, banco, "S", "GDS32.DLL"))};
    repositorio.AbrirPastas();
    QCOMPARE(nomes(repositorio.cdsFolder()), QStringList{"Compras"});
    // Fechar disconnects and deactivates the folder set.
    repositorio.Fechar();
    QVERIFY(!repositorio.Conexao().Conectada());
    QVERIFY(!repositorio.cdsFolder().isActive());
}

// Checks that a refused login leaves the repository disconnected with its template set inactive.
void tst_RepositorioRelatorios::refusedConnectionLeavesItClosed()
{
    ZV_REQUIRE_SERVER(fb, firebirdServer);
    const QString banco = bancoteste::criar(fb, "senha");
    QStringList errado = argumentos(fb, banco);
    // Index 2 of the argumentos list is the password.
    errado[2] = QStringLiteral("senha errada");
    TRepositorioRelatorios recusado{TLinhaComando(errado)};
    // A refused login throws zv::Error and leaves the connection closed; the second attempt fails
    // the same way instead of finding a half-open state.
    QVERIFY_THROWS_EXCEPTION(zv::Error, recusado.AbrirModelos());
    QVERIFY(!recusado.Conexao().Conectada());
    QVERIFY_THROWS_EXCEPTION(zv::Error, recusado.AbrirModelos());
    QVERIFY(!recusado.cdsModelos().isActive());
}

// No widgets are used, so QTEST_GUILESS_MAIN runs the tests with a core application.
QTEST_GUILESS_MAIN(tst_RepositorioRelatorios)
#include "tst_RepositorioRelatorios.moc"
