/*
 * Qt Test cases for the positional command line read by TLinhaComando and for the client library
 * chosen by TConexao. The first three positions are database, user and password, the fourth the
 * client library and the fifth the access mode. After these, a folder and a report control
 * ExecucaoInicial, and everything past the seven fixed positions is read as name/value pairs.
 * Every case builds a TLinhaComando from a literal list, so no database is needed.
 */
#include "platform/firebird/Client.h"
#include "reports/core/uConexaoRelatorios.h"
#include "reports/core/uLinhaComando.h"

#include <QTest>

using Pares = QList<QPair<QString, QString>>;

class tst_LinhaComando : public QObject {
    Q_OBJECT
private slots:
    void missingPositionsReadEmpty();
    void accessMode_data();
    void accessMode();
    void parameterPairs_data();
    void parameterPairs();
    void parameterNamesCompareExactly();
    void startRunNeedsFolderAndReport_data();
    void startRunNeedsFolderAndReport();
    void clientLibraryChoice_data();
    void clientLibraryChoice();
};

// Positions beyond the end read as empty strings instead of failing, and Vazia is true only for an
// empty list.
void tst_LinhaComando::missingPositionsReadEmpty()
{
    const TLinhaComando linha({"srv:/dados/banco.fdb", "SYSDBA", "senha"});
    QCOMPARE(linha.Banco(), QStringLiteral("srv:/dados/banco.fdb"));
    QCOMPARE(linha.Usuario(), QStringLiteral("SYSDBA"));
    QCOMPARE(linha.Senha(), QStringLiteral("senha"));
    QVERIFY(linha.BibliotecaCliente().isEmpty());
    QVERIFY(linha.RelatorioInicial().isEmpty());
    QVERIFY(linha.Posicao(0).isEmpty());
    QVERIFY(!linha.Vazia());
    QVERIFY(TLinhaComando(QStringList()).Vazia());
}

void tst_LinhaComando::accessMode_data()
{
    QTest::addColumn<QString>("modo");
    QTest::addColumn<bool>("edicao");
    QTest::addColumn<bool>("sistema");
    QTest::newRow("S") << "S" << true << false;
    QTest::newRow("X") << "X" << true << true;
    QTest::newRow("s") << "s" << false << false;
    QTest::newRow("x") << "x" << false << false;
    QTest::newRow("N") << "N" << false << false;
    QTest::newRow("S with a blank") << "S " << false << false;
    QTest::newRow("nothing") << "" << false << false;
}

void tst_LinhaComando::accessMode()
{
    QFETCH(QString, modo);
    QFETCH(bool, edicao);
    QFETCH(bool, sistema);
    // Four arguments always precede the mode; an empty mode is simply not appended, so the fifth
    // position is missing.
    QStringList argumentos{"banco", "u", "p", "GDS32.DLL"};
    if (!modo.isEmpty())
        argumentos << modo;
    const TLinhaComando linha(argumentos);
    QCOMPARE(linha.ModoEdicao(), edicao);
    QCOMPARE(linha.ModoSistema(), sistema);
}

void tst_LinhaComando::parameterPairs_data()
{
    const QStringList fixos{"banco", "u", "p", "GDS32.DLL", "S", "Vendas", "Mensal"};
    QTest::addColumn<QStringList>("argumentos");
    QTest::addColumn<Pares>("pares");
    QTest::newRow("fixed only") << fixos << Pares{};
    QTest::newRow("two pairs") << fixos + QStringList{"DTINI", "01/01/2024", "CLIENTE", "12"}
                               << Pares{{"DTINI", "01/01/2024"}, {"CLIENTE", "12"}};
    QTest::newRow("trailing name without a value") << fixos + QStringList{"DTINI", "01/01/2024", "CLIENTE"}
                                                   << Pares{{"DTINI", "01/01/2024"}};
    QTest::newRow("only a name") << fixos + QStringList{"CLIENTE"} << Pares{};
    QTest::newRow("empty value") << fixos + QStringList{"CLIENTE", ""} << Pares{{"CLIENTE", ""}};
    QTest::newRow("short line") << QStringList{"banco", "u", "p"} << Pares{};
}

void tst_LinhaComando::parameterPairs()
{
    QFETCH(QStringList, argumentos);
    QFETCH(Pares, pares);
    const TLinhaComando linha(argumentos);
    QCOMPARE(linha.Parametros(), pares);
    // The trailing name is not a parameter for the dialog either.
    if (argumentos.size() > TLinhaComando::ParametrosFixos && argumentos.size() % 2 == 0)
        QVERIFY(!linha.ContemParametro(argumentos.last()));
}

void tst_LinhaComando::parameterNamesCompareExactly()
{
    // "<>" is given for both folder and report, and the pairs start after the seventh position.
    const TLinhaComando linha({"banco", "u", "p", "", "S", "<>", "<>", "Cliente", "7", "DTINI", "ontem"});
    QVERIFY(linha.ContemParametro("Cliente"));
    // Names compare case-sensitively, so "CLIENTE" does not find "Cliente".
    QVERIFY(!linha.ContemParametro("CLIENTE"));
    QCOMPARE(linha.ValorParametro("DTINI"), QStringLiteral("ontem"));
    // A value is never taken for a name.
    QVERIFY(!linha.ContemParametro("7"));
}

void tst_LinhaComando::startRunNeedsFolderAndReport_data()
{
    QTest::addColumn<QStringList>("argumentos");
    QTest::addColumn<bool>("executa");
    const QStringList base{"banco", "u", "p", "", "S"};
    QTest::newRow("both named") << base + QStringList{"Vend", "Men"} << true;
    QTest::newRow("no folder") << base + QStringList{"<>", "Mensal"} << false;
    QTest::newRow("no report") << base + QStringList{"Vendas", "<>"} << false;
    QTest::newRow("five arguments") << base << true;
}

void tst_LinhaComando::startRunNeedsFolderAndReport()
{
    QFETCH(QStringList, argumentos);
    QFETCH(bool, executa);
    QCOMPARE(TLinhaComando(argumentos).ExecucaoInicial(), executa);
}

void tst_LinhaComando::clientLibraryChoice_data()
{
    const QString padrao = zv::fb::Client::defaultLibrary();
    QTest::addColumn<QString>("nome");
    QTest::addColumn<QString>("biblioteca");
    QTest::newRow("Windows client of the main module") << "GDS32.DLL" << padrao;
    QTest::newRow("Windows Firebird client") << "fbclient.dll" << padrao;
    QTest::newRow("Windows path") << "C:\\Windows\\System32\\gds32.dll" << padrao;
    QTest::newRow("nothing") << "" << padrao;
    QTest::newRow("blank") << "  " << padrao;
    QTest::newRow("library of this platform") << "libfbclient.so.2" << "libfbclient.so.2";
    QTest::newRow("path of this platform") << "/opt/firebird/lib/libfbclient.so" << "/opt/firebird/lib/libfbclient.so";
}

void tst_LinhaComando::clientLibraryChoice()
{
    QFETCH(QString, nome);
    QFETCH(QString, biblioteca);
    QCOMPARE(TConexao::BibliotecaClienteEfetiva(nome), biblioteca);
}

QTEST_GUILESS_MAIN(tst_LinhaComando)
#include "tst_LinhaComando.moc"
