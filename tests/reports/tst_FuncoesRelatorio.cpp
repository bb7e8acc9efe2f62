/*
 * Tests the report functions that uRelatorio::PrepararRelatorio registers on a TRelatorio. It
 * covers their declarations and the report defaults that call sets, the results
 * uRelatorio::FuncaoUsuario returns for each name, and their use from a layout filled through
 * zv::report::fillReport. Brazilian regional settings are applied once for the whole case, so
 * number and text conversions follow them in every test. The two built-in layouts are also filled
 * to check that each loads and produces one page.
 */
#include "platform/core/Error.h"
#include "platform/core/RegionalSettings.h"
#include "platform/report/data/RowSource.h"
#include "platform/report/fill/Fill.h"
#include "platform/report/model/LayoutReader.h"
#include "reports/core/uLayoutsPadrao.h"
#include "reports/core/uRelatorio.h"

#include <QtTest>

using zv::report::Value;

// Lets Value serve as a QTest data column and be read back with QFETCH.
Q_DECLARE_METATYPE(zv::report::Value)

class tst_FuncoesRelatorio : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { zv::RegionalSettings::setCurrent(zv::RegionalSettings::brazilian()); }
    void registeredAsDeclared();
    void results_data();
    void results();
    void argumentThatIsNoNumberFails();
    void reportScriptsReachTheFunctions();
    void builtInLayoutsFill();
};

void tst_FuncoesRelatorio::registeredAsDeclared()
{
    TRelatorio r;
    uRelatorio::PrepararRelatorio(r);
    const auto &f = r.Funcoes.functions();
    // Four functions are expected in registration order; upperName is the upper-case key that
    // FuncaoUsuario looks up.
    QCOMPARE(f.size(), 4);
    QCOMPARE(f[0].declaration, QStringLiteral("function ValorExtenso(Valor:Extended):string"));
    QCOMPARE(f[0].description, QStringLiteral("Retorna o valor extenso do parâmetro de entrada. Ex: $1452,00 = (Mil quatrocentos e cinquenta e dois reais)"));
    QCOMPARE(f[1].upperName, QStringLiteral("YUXNOMEMESFR"));
    QCOMPARE(f[2].declaration, QStringLiteral("function ZeraEsquerda(Numero:Currency; Tamanho:Integer; Casas:Integer):string"));
    QCOMPARE(f[2].parameterCount, 3);
    // The trailing semicolon is part of this declaration as registered.
    QCOMPARE(f[3].declaration, QStringLiteral("function QtdEspacos(Texto:string; Tamanho:integer):string;"));
    QCOMPARE(f[3].description, QStringLiteral("Retorna o Texto com Espaços em Branco à Direita"));
    for (const auto &u : f)
        QCOMPARE(u.category, QStringLiteral("Yux"));
    QCOMPARE(r.Autor, QStringLiteral("Zorvanti S/C Ltda. - Software"));
    QCOMPARE(r.ModoZoom, QStringLiteral("zmPageWidth"));
    QVERIFY(!r.CacheArquivo);
    QVERIFY(!r.DoubleBuffered);
}

void tst_FuncoesRelatorio::results_data()
{
    QTest::addColumn<QString>("nome");
    QTest::addColumn<QList<Value>>("argumentos");
    QTest::addColumn<Value>("esperado");
    auto texto = [](const char16_t *s) { return Value::fromText(QString::fromUtf16(s)); };
    // Months 1 to 12 give their names, and any other number gives "Nº Salário".
    QTest::newRow("mês 12") << "YUXNOMEMESFR" << QList<Value>{Value::fromInteger(12)} << texto(u"Dezembro");
    QTest::newRow("mês 3") << "YUXNOMEMESFR" << QList<Value>{Value::fromInteger(3)} << texto(u"Março");
    QTest::newRow("mês 13") << "YUXNOMEMESFR" << QList<Value>{Value::fromInteger(13)} << texto(u"13º Salário");
    QTest::newRow("mês 0") << "YUXNOMEMESFR" << QList<Value>{Value::fromInteger(0)} << texto(u"0º Salário");
    // 65537 keeps only its low 16 bits, 65537 - 65536 = 1, which gives the first month.
    QTest::newRow("mês 65537: low 16 bits") << "YUXNOMEMESFR" << QList<Value>{Value::fromInteger(65537)} << texto(u"Janeiro");
    // As a signed 16-bit value 65535 is -1, so it falls outside 1 to 12 and gives "-1º Salário".
    QTest::newRow("mês 65535 is -1") << "YUXNOMEMESFR" << QList<Value>{Value::fromInteger(65535)} << texto(u"-1º Salário");
    QTest::newRow("mês as text") << "YUXNOMEMESFR" << QList<Value>{Value::fromText("2")} << texto(u"Fevereiro");
    // A Null argument is spelled as 0.0; the expected text comes from AmountInWords, so the row
    // does not depend on its wording.
    QTest::newRow("extenso Null") << "VALOREXTENSO" << QList<Value>{Value()} << Value::fromText(zv::report::AmountInWords().text(0.0));
    QTest::newRow("extenso 1452") << "VALOREXTENSO" << QList<Value>{Value::fromDouble(1452)} << texto(u"mil quatrocentos e cinquenta e dois reais");
    // Decimal(135, 2) is 1.35.
    QTest::newRow("extenso 1,35 decimal") << "VALOREXTENSO" << QList<Value>{Value::fromDecimal(zv::Decimal(135, 2))}
                                          << texto(u"um real e trinta e cinco centavos");
    // 12.5 with 2 places is 1250, padded to width 8 gives "00001250".
    QTest::newRow("zeros 12,5") << "ZERAESQUERDA" << QList<Value>{Value::fromDouble(12.5), Value::fromInteger(8), Value::fromInteger(2)}
                                << texto(u"00001250");
    // Decimal(123456, 4) is 12.3456; rounded to 1 place it is 12.3, written as 123 and padded to
    // width 6.
    QTest::newRow("zeros rounds to Casas") << "ZERAESQUERDA" << QList<Value>{Value::fromDecimal(zv::Decimal(123456, 4)), Value::fromInteger(6), Value::fromInteger(1)}
                                           << texto(u"000123");
    // Accents are removed and the text is padded with spaces to 6 characters.
    QTest::newRow("espaços pads") << "QTDESPACOS" << QList<Value>{Value::fromText("Ação"), Value::fromInteger(6)} << texto(u"Acao  ");
    QTest::newRow("espaços cuts") << "QTDESPACOS" << QList<Value>{Value::fromText("Relatório mensal"), Value::fromInteger(5)} << texto(u"Relat");
    // Unknown names give the integer 0, and so does a name not in upper case, so callers must pass
    // the upper-case key.
    QTest::newRow("unknown name") << "OUTRA" << QList<Value>{Value::fromInteger(5)} << Value::fromInteger(0);
    QTest::newRow("name not upper case") << "ValorExtenso" << QList<Value>{Value::fromInteger(5)} << Value::fromInteger(0);
}

void tst_FuncoesRelatorio::results()
{
    QFETCH(QString, nome);
    QFETCH(QList<Value>, argumentos);
    QFETCH(Value, esperado);
    const Value v = uRelatorio::FuncaoUsuario(nome, argumentos);
    // On a mismatch both values are printed as text.
    QVERIFY2(v == esperado, qPrintable(v.toString() + QStringLiteral(" != ") + esperado.toString()));
}

void tst_FuncoesRelatorio::argumentThatIsNoNumberFails()
{
    const QList<Value> args{Value::fromText("treze")};
    // "treze" cannot be read as a number, so the call throws zv::Error instead of returning a
    // default.
    QVERIFY_THROWS_EXCEPTION(zv::Error, uRelatorio::FuncaoUsuario(QStringLiteral("YUXNOMEMESFR"), args));
}

// A layout's texts call the functions under their declared names, in any letter case.
void tst_FuncoesRelatorio::reportScriptsReachTheFunctions()
{
    TRelatorio r;
    uRelatorio::PrepararRelatorio(r);
    // The memo calls one function in all lower case and two in their declared case; fillReport
    // must resolve all of them.
    r.Carregar(R"(<?xml version="1.0" encoding="utf-8"?>
<TfrxReport Version="4.11.4">
  <TfrxReportPage Name="Page1" PaperWidth="210" PaperHeight="297" PaperSize="9">
    <TfrxMasterData Name="MasterData1" Height="20" Left="0" Top="20" Width="718" DataSet="Q1" DataSetName="Q1">
      <TfrxMemoView Name="mmA" Left="0" Top="0" Width="700" Height="18" Text="[yuxnomemesfr(&#60;Q1.&#34;MES&#34;&#62;)]|[ValorExtenso(&#60;Q1.&#34;VALOR&#34;&#62;)]|[ZeraEsquerda(3, 4, 0)]"/>
    </TfrxMasterData>
  </TfrxReportPage>
</TfrxReport>)");
    // Two rows: month 13 with 101.22, then month 12 with a Null amount.
    zv::report::MemoryRowSource q1({QStringLiteral("MES"), QStringLiteral("VALOR")},
                                   {{Value::fromInteger(13), Value::fromDecimal(zv::Decimal(10122, 2))},
                                    {Value::fromInteger(12), Value()}});
    zv::report::FillOptions o;
    o.sources.insert(QStringLiteral("Q1"), &q1);
    // The source key "Q1" matches the band's DataSet, and the functions must be passed in for the
    // memo calls to resolve.
    o.functions = &r.Funcoes;
    const zv::report::PreparedReport p = zv::report::fillReport(r.Layout, o);
    QStringList textos;
    for (const auto &item : p.page(0).items)
        if (item.kind == zv::report::PreparedItem::Kind::Text)
            textos << p.page(0).text(item);
    // One text per row: month 13, 101.22 in words and ZeraEsquerda(3, 4, 0) as "0003"; the second
    // row spells its Null amount as 0.0.
    QCOMPARE(textos, (QStringList{QStringLiteral("13º Salário|cento e um reais e vinte e dois centavos|0003"),
                                  QStringLiteral("Dezembro|") + zv::report::AmountInWords().text(0.0) + QStringLiteral("|0003")}));
}

void tst_FuncoesRelatorio::builtInLayoutsFill()
{
    // Each built-in layout is filled with no data sources and must still give exactly one page.
    for (const QByteArray &layout : {uLayoutsPadrao::frxPadraoLaser(), uLayoutsPadrao::frxPadraoMatricial()}) {
        TRelatorio r;
        uRelatorio::PrepararRelatorio(r);
        r.Carregar(layout);
        zv::report::FillOptions o;
        o.functions = &r.Funcoes;
        const zv::report::PreparedReport p = zv::report::fillReport(r.Layout, o);
        QCOMPARE(p.pageCount(), 1);
    }
    // Only the matrix layout is checked for the dotMatrix flag.
    QVERIFY(zv::report::readLayout(uLayoutsPadrao::frxPadraoMatricial()).dotMatrix);
}

QTEST_MAIN(tst_FuncoesRelatorio)
#include "tst_FuncoesRelatorio.moc"
