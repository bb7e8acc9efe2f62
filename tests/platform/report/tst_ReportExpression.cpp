/*
 * Checks the report expression language from source text to value. Each source is compiled against
 * the fixture's shared symbol table and function registry, then evaluated against a RowEnvironment
 * that answers fields, variables, system variables and aggregates from fixed data. Data-driven
 * slots pair a source either with its expected display text and value type, or with a fragment of
 * the error message that compiling or evaluating must raise. initTestCase runs before the other
 * slots: it sets Brazilian regional settings, which every expected number and date text assumes
 * (comma decimals, dot thousands), declares Minimo and registers the user functions with a
 * callback that records each call.
 */
#include "platform/core/DayNumber.h"
#include "platform/core/Error.h"
#include "platform/report/expr/DisplayFormat.h"
#include "platform/report/expr/Expression.h"
#include "platform/report/expr/Functions.h"
#include "platform/report/expr/TextTemplate.h"

#include <QHash>
#include <QTest>

using namespace zv::report;

// Lets Value be a QTest data column, which displayFormats_data needs for its first column.
Q_DECLARE_METATYPE(zv::report::Value)

namespace {

// One row of made-up data, answered through the symbol numbers the compiler gave out.
class RowEnvironment : public Environment {
public:
    // Only a reference to the table is kept, so the table must outlive the environment, and symbol
    // numbers must come from compiling against that same table.
    explicit RowEnvironment(const SymbolTable &symbols) : m_symbols(symbols) {}

    QHash<QString, Value> row; // "Q1.NOME" in upper case
    // Keyed by upper-case variable name, because variable() upper-cases the declared name before
    // the lookup.
    QHash<QString, Value> variables;
    // Every aggregate gets this one value, whatever its index; tests change it to check how
    // aggregate results combine with the rest of an expression or template.
    Value aggregateValue = Value::fromInteger(99);
    // The index of each aggregate requested, in order, so a test can show the value came from the
    // environment rather than being computed by the expression.
    QList<int> aggregatesAsked;

    Value field(int symbol) override
    {
        // The symbol indexes the table's fields list; data set and field are joined with a dot and
        // upper-cased, so q1."nome" reads key "Q1.NOME". A key absent from row gives a default
        // Value, which the "missing field is null" row expects to equal Null.
        const auto &f = m_symbols.fields()[symbol];
        return row.value((f.dataSet + u'.' + f.field).toUpper());
    }
    Value variable(int symbol) override { return variables.value(m_symbols.variables()[symbol].toUpper()); }
    Value systemVariable(SystemVariable v) override
    {
        switch (v) {
        case SystemVariable::Page: case SystemVariable::PageNumber: return Value::fromInteger(3);
        case SystemVariable::TotalPages: case SystemVariable::TotalPagesNumber: return Value::fromInteger(10);
        case SystemVariable::Line: case SystemVariable::LineNumber: return Value::fromInteger(7);
        case SystemVariable::Date: return Value::fromDateTime(zv::toDayNumber(QDate(2021, 3, 5)));
        default: return Environment::systemVariable(v);
        }
    }
    // The expression is ignored; only the index is recorded, and the same value is returned for
    // every aggregate.
    Value aggregate(const Expression &, int index) override
    {
        aggregatesAsked.append(index);
        return aggregateValue;
    }

private:
    const SymbolTable &m_symbols;
};

// Object name sent in every compile context; every error message must name it as "de Memo7".
const QString kObject = QStringLiteral("Memo7");

} // namespace

class tst_ReportExpression : public QObject {
    Q_OBJECT

    SymbolTable m_symbols;
    // Shared by every slot: functions added in initTestCase keep their insertion order, which
    // userFunctionsReceiveUpperCaseNames reads by index.
    FunctionRegistry m_functions;
    // Each user call the callback sees, as "NAME(arg;arg)" with argument texts joined by
    // semicolons.
    QStringList m_userCalls;

    // A fresh context on each call, but always pointing at the same symbol table and registry, so
    // symbols found by one compile remain for later ones.
    CompileContext context() { return {&m_symbols, &m_functions, kObject}; }

    // A new environment per call, so a test that edits rows or aggregateValue leaves later tests
    // unaffected.
    RowEnvironment environment()
    {
        RowEnvironment env(m_symbols);
        env.row.insert("Q1.NOME", Value::fromText("Maria"));
        env.row.insert("Q1.CODIGO", Value::fromInteger(7));
        // Decimal(1050, 2) is 1050 with two decimal places, 10.50; alone it displays as "10,5".
        env.row.insert("Q1.VALOR", Value::fromDecimal(zv::Decimal(1050, 2)));
        // A zero used by the short-circuit rows and by the division-by-zero errors.
        env.row.insert("Q1.ZERO", Value::fromInteger(0));
        env.row.insert("Q1.ATIVO", Value::fromBool(true));
        env.row.insert("Q1.DATA", Value::fromDateTime(zv::toDayNumber(QDate(2021, 3, 5))));
        env.variables.insert("TITULO", Value::fromText("Relatório"));
        env.variables.insert("MINIMO", Value::fromInteger(100));
        return env;
    }

    // Compiles and evaluates in one step and keeps only the display text; the value type is lost.
    QString evaluate(const QString &source)
    {
        auto env = environment();
        return Expression::compile(source, context()).evaluate(env).toString();
    }

private slots:
    void initTestCase()
    {
        // Everything after depends on this: "1.5" must display as "1,5" and dates as dd/mm/yyyy.
        zv::RegionalSettings::setCurrent(zv::RegionalSettings::brazilian());
        // Declared so the bare name Minimo, written without brackets, compiles as a variable; the
        // environment holds it under "MINIMO".
        m_symbols.declareVariable("Minimo");
        // Each declaration is parsed for its name and parameter count; compiling a call to one
        // checks the argument count against it.
        m_functions.add("function ValorExtenso(Valor:Extended):string", "Yux",
                        "Retorna o valor extenso do parâmetro de entrada.");
        m_functions.add("function YUXNomeMesFR(Mes:Smallint):string", "Yux", "Nome do mês");
        m_functions.add("function ZeraEsquerda(Numero:Currency; Tamanho:Integer; Casas:Integer):string", "Yux",
                        "Retorna o valor com Zeros à Esquerda");
        // The trailing semicolon after the return type still parses; the count of 2 is checked
        // later.
        m_functions.add("function QtdEspacos(Texto:string; Tamanho:integer):string;", "Yux",
                        "Retorna o Texto com Espaços em Branco à Direita");
        // The name arrives upper-cased whatever the source spelling; each call is recorded before
        // answering. Only YUXNOMEMESFR gets a real answer, the others get 0.
        m_functions.setCallback([this](const QString &name, std::span<const Value> args) {
            QStringList shown;
            for (const auto &a : args)
                shown.append(a.toString());
            m_userCalls.append(name + u'(' + shown.join(u';') + u')');
            if (name == u"YUXNOMEMESFR")
                return Value::fromText(QStringLiteral("mês %1").arg(args[0].toInteger()));
            return Value::fromInteger(0);
        });
    }

    // Each row: source, expected toString() text, and expected Value::Type cast to int.
    void evaluates_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("type");
        using T = Value::Type;
        // literals
        QTest::newRow("integer") << "42" << "42" << int(T::Integer);
        // A literal with a point stays an exact Decimal rather than a Double, and displays with
        // the regional comma.
        QTest::newRow("decimal literal stays exact") << "1.5" << "1,5" << int(T::Decimal);
        QTest::newRow("exponent") << "1e3" << "1000" << int(T::Double);
        // A "$" prefix reads hexadecimal: $FF is 255.
        QTest::newRow("hexadecimal") << "$FF" << "255" << int(T::Integer);
        QTest::newRow("text") << "'abc'" << "abc" << int(T::Text);
        QTest::newRow("doubled apostrophe") << "'it''s'" << "it's" << int(T::Text);
        // "#" followed by a number adds that character code, joined to the neighbouring texts
        // without an operator.
        QTest::newRow("character codes") << "'a'#13#10'b'" << "a\r\nb" << int(T::Text);
        QTest::newRow("true") << "True" << "True" << int(T::Bool);
        QTest::newRow("null") << "Null" << "" << int(T::Null);
        // precedence and operators
        QTest::newRow("product before sum") << "1 + 2 * 3" << "7" << int(T::Integer);
        QTest::newRow("parentheses") << "(1 + 2) * 3" << "9" << int(T::Integer);
        QTest::newRow("unary minus") << "-2 * 3" << "-6" << int(T::Integer);
        QTest::newRow("div") << "7 div 2" << "3" << int(T::Integer);
        QTest::newRow("mod") << "7 mod 2" << "1" << int(T::Integer);
        QTest::newRow("slash gives a fraction") << "7 / 2" << "3,5" << int(T::Double);
        // True only because both literals are exact decimals; binary doubles would not sum to
        // exactly 0.3.
        QTest::newRow("exact decimal sum") << "0.1 + 0.2 = 0.3" << "True" << int(T::Bool);
        QTest::newRow("integer times decimal") << "2 * 1.25" << "2,5" << int(T::Decimal);
        // The largest 64-bit integer times 2 overflows, so the result turns into a Double and
        // displays with 15 significant digits.
        QTest::newRow("integer overflow turns to double") << "9223372036854775807 * 2" << "1,84467440737096E19" << int(T::Double);
        QTest::newRow("text comparison") << "'a' < 'b'" << "True" << int(T::Bool);
        QTest::newRow("not equal") << "3 <> 3" << "False" << int(T::Bool);
        QTest::newRow("not") << "not (1 > 2)" << "True" << int(T::Bool);
        QTest::newRow("and of comparisons") << "(1 < 2) and (2 < 3)" << "True" << int(T::Bool);
        // The right side would divide by the ZERO field; a True result with no error shows it is
        // never evaluated. The next row checks the same for "and".
        QTest::newRow("or short-circuits") << "(1 = 1) or (1 div <Q1.\"ZERO\"> = 1)" << "True" << int(T::Bool);
        QTest::newRow("and short-circuits") << "(1 = 2) and (1 div <Q1.\"ZERO\"> = 1)" << "False" << int(T::Bool);
        // Between integers "and" works bit by bit: 6 (110) and 3 (011) give 2 (010).
        QTest::newRow("bitwise and of integers") << "6 and 3" << "2" << int(T::Integer);
        QTest::newRow("concatenation") << "'Total: ' + 10" << "Total: 10" << int(T::Text);
        // Null joins text as empty, while in arithmetic it makes the whole result Null.
        QTest::newRow("concatenation with null") << "'x' + Null" << "x" << int(T::Text);
        QTest::newRow("null in arithmetic") << "Null + 1" << "" << int(T::Null);
        // Null sorts below any number, even 0.
        QTest::newRow("null is less") << "Null < 0" << "True" << int(T::Bool);
        // functions
        QTest::newRow("IntToStr") << "IntToStr(42)" << "42" << int(T::Text);
        QTest::newRow("FloatToStr") << "FloatToStr(2.5)" << "2,5" << int(T::Text);
        // The picture groups thousands and keeps two decimals; the separators come from the
        // regional settings: 1234.5 gives "1.234,50".
        QTest::newRow("FormatFloat") << "FormatFloat('#,##0.00', 1234.5)" << "1.234,50" << int(T::Text);
        QTest::newRow("FormatDateTime") << "FormatDateTime('dd/mm/yyyy', EncodeDate(2024, 2, 29))" << "29/02/2024" << int(T::Text);
        QTest::newRow("DateToStr") << "DateToStr(EncodeDate(2020, 12, 25))" << "25/12/2020" << int(T::Text);
        QTest::newRow("Copy") << "Copy('Relatório', 1, 5)" << "Relat" << int(T::Text);
        QTest::newRow("Copy past the end") << "Copy('abc', 5, 2)" << "" << int(T::Text);
        // Positions count from 1: "t" is the fifth character of "Relatório"; 0 means not found.
        QTest::newRow("Pos") << "Pos('t', 'Relatório')" << "5" << int(T::Integer);
        QTest::newRow("Pos not found") << "Pos('z', 'abc')" << "0" << int(T::Integer);
        // Counts characters, not encoded bytes: "ação" is 4.
        QTest::newRow("Length") << "Length('ação')" << "4" << int(T::Integer);
        QTest::newRow("UpperCase") << "UpperCase('ação')" << "AÇÃO" << int(T::Text);
        QTest::newRow("LowerCase") << "lowercase('ABC')" << "abc" << int(T::Text);
        QTest::newRow("Trim") << "Trim('  x  ') + '|'" << "x|" << int(T::Text);
        QTest::newRow("IIF") << "IIF(1 > 2, 'sim', 'não')" << "não" << int(T::Text);
        // Only the chosen branch runs: the ZERO field is 0, so the division in the false branch
        // never happens.
        QTest::newRow("IIF evaluates one branch") << "IIF(<Q1.\"ZERO\"> = 0, 1, 1 div <Q1.\"ZERO\">)" << "1" << int(T::Integer);
        // Halves round to the even neighbour: 2.5 gives 2 while 3.5 gives 4.
        QTest::newRow("Round half to even") << "Round(2.5)" << "2" << int(T::Integer);
        QTest::newRow("Round up") << "Round(3.5)" << "4" << int(T::Integer);
        // Trunc drops the fraction toward zero, so -2.7 gives -2, not -3.
        QTest::newRow("Trunc") << "Trunc(-2.7)" << "-2" << int(T::Integer);
        QTest::newRow("StrToInt") << "StrToInt('12') + 1" << "13" << int(T::Integer);
        // The comma is read as the decimal separator under the regional settings; 1,5 * 2 gives a
        // Double 3.
        QTest::newRow("StrToFloat regional") << "StrToFloat('1,5') * 2" << "3" << int(T::Double);
        // Page# gives 3 and TotalPages# 10; %2.2n groups thousands (1.234,50); %-4s pads "ab" on
        // the right to four; %5.1f gives 2.25 as "  2,3", five wide; %.3d pads 7 with zeros to
        // "007"; %% is a literal percent.
        QTest::newRow("Format") << "Format('%d de %d: %2.2n %s|%-4s|%5.1f|%.3d %%', [Page#, TotalPages#, 1234.5, 'x', 'ab', 2.25, 7])"
                                << "3 de 10: 1.234,50 x|ab  |  2,3|007 %" << int(T::Text);
        QTest::newRow("Format without values") << "Format('só texto', [])" << "só texto" << int(T::Text);
        QTest::newRow("YearOf") << "YearOf(EncodeDate(2021, 3, 4))" << "2021" << int(T::Integer);
        // Adding 1 to a date moves one day; 2020 is a leap year, so 28 February is followed by the
        // 29th.
        QTest::newRow("date arithmetic") << "DateToStr(EncodeDate(2020, 2, 28) + 1)" << "29/02/2020" << int(T::Text);
        // fields, variables, system variables
        QTest::newRow("bare field") << "Q1.\"NOME\"" << "Maria" << int(T::Text);
        QTest::newRow("bracketed field") << "<Q1.\"NOME\">" << "Maria" << int(T::Text);
        QTest::newRow("field names ignore case") << "<q1.\"nome\">" << "Maria" << int(T::Text);
        // 10.50 * 2 stays Decimal and displays as "21".
        QTest::newRow("decimal field") << "<Q1.\"VALOR\"> * 2" << "21" << int(T::Decimal);
        QTest::newRow("fields in functions") << "UpperCase(<Q1.\"NOME\">) + ' - ' + IntToStr(<Q1.\"CODIGO\">)" << "MARIA - 7" << int(T::Text);
        QTest::newRow("missing field is null") << "<Q1.\"NADA\"> = Null" << "True" << int(T::Bool);
        QTest::newRow("boolean field") << "not <Q1.\"ATIVO\">" << "False" << int(T::Bool);
        QTest::newRow("variable in brackets") << "<Titulo>" << "Relatório" << int(T::Text);
        // Minimo reads the variable MINIMO, 100, so the result is 200.
        QTest::newRow("declared variable by name") << "Minimo * 2" << "200" << int(T::Integer);
        QTest::newRow("Page#") << "<Page#>" << "3" << int(T::Integer);
        // 10 - 3 = 7; Page without "#" also reads the page system variable.
        QTest::newRow("TotalPages# bare") << "TotalPages# - Page" << "7" << int(T::Integer);
        QTest::newRow("Line#") << "Line#" << "7" << int(T::Integer);
        QTest::newRow("Date") << "DateToStr(Date)" << "05/03/2021" << int(T::Text);
        // 13 reaches the callback as given; the text comes from the callback, not from the
        // registry.
        QTest::newRow("user function") << "YUXNomeMesFR(13)" << "mês 13" << int(T::Text);
    }
    void evaluates()
    {
        QFETCH(QString, source);
        QFETCH(QString, text);
        QFETCH(int, type);
        auto env = environment();
        // Every row compiles anew against the shared context and evaluates against a fresh
        // environment.
        const Value v = Expression::compile(source, context()).evaluate(env);
        QCOMPARE(v.toString(), text);
        QCOMPARE(int(v.type()), type);
    }

    // One compiled expression is evaluated against three successive rows; row i has CODIGO i and a
    // NOME of i letters, so i*10 + i gives 11, 22 and 33.
    void compiledOnceEvaluatesEveryRow()
    {
        const Expression e = Expression::compile(u"<Q1.\"CODIGO\"> * 10 + Length(<Q1.\"NOME\">)", context());
        // Same field as in e, written bare and in lower case.
        const Expression other = Expression::compile(u"Q1.\"codigo\"", context());
        QVERIFY(!e.isConstant());
        auto env = environment();
        QList<qint64> results;
        for (int i = 1; i <= 3; ++i) {
            env.row["Q1.CODIGO"] = Value::fromInteger(i);
            env.row["Q1.NOME"] = Value::fromText(QString(i, u'x'));
            results.append(e.evaluate(env).toInteger());
            QCOMPARE(other.evaluate(env).toInteger(), qint64(i));
        }
        QCOMPARE(results, (QList<qint64>{11, 22, 33}));
        // Both expressions name the same field by the same number.
        int codigo = 0;
        // Counts CODIGO entries in the shared table; exactly one shows both spellings, and earlier
        // slots' compiles, reused one symbol.
        for (const auto &f : m_symbols.fields())
            codigo += f.field.compare(u"CODIGO", Qt::CaseInsensitive) == 0;
        QCOMPARE(codigo, 1);
    }

    void foldsConstantParts()
    {
        // Contains no field, variable or system variable, so it is folded to a constant at compile
        // time.
        QVERIFY(Expression::compile(u"FormatFloat('0.0', 2 * 3) + 'x'", context()).isConstant());
        // Date is a system variable, read at evaluation time, so it is never constant.
        QVERIFY(!Expression::compile(u"Date", context()).isConstant());
        // A constant that fails is reported when the value is needed, with its context.
        const Expression e = Expression::compile(u"1 div 0", context());
        QVERIFY(!e.isConstant());
        auto env = environment();
        QVERIFY_THROWS_EXCEPTION(zv::Error, e.evaluate(env));
    }

    void parsesAggregates_data()
    {
        // Each row: source, expected aggregate function, band name, flags, and the argument's text
        // for the current row.
        QTest::addColumn<QString>("source");
        QTest::addColumn<int>("function");
        QTest::addColumn<QString>("band");
        QTest::addColumn<int>("flags");
        QTest::addColumn<QString>("argument");
        using F = Aggregate::Function;
        // The argument is evaluated for the current row: VALOR 10.50 gives "10,5", and 10.50 * 2
        // gives "21".
        QTest::newRow("sum") << "SUM(<Q1.\"VALOR\">, MasterData1)" << int(F::Sum) << "MasterData1" << 0 << "10,5";
        // A third argument gives the flags; without it they are 0.
        QTest::newRow("sum with flags") << "Sum(<Q1.\"VALOR\"> * 2, MasterData1, 3)" << int(F::Sum) << "MasterData1" << 3 << "21";
        // Without a band argument the band name is empty.
        QTest::newRow("avg without band") << "AVG(<Q1.\"CODIGO\">)" << int(F::Avg) << "" << 0 << "7";
        QTest::newRow("min") << "MIN(<Q1.\"NOME\">, DetailData1)" << int(F::Min) << "DetailData1" << 0 << "Maria";
        QTest::newRow("max") << "MAX(<Q1.\"CODIGO\">, MasterData1)" << int(F::Max) << "MasterData1" << 0 << "7";
        // COUNT takes only the band; its argument evaluates to 1 for each row.
        QTest::newRow("count") << "COUNT(MasterData1)" << int(F::Count) << "MasterData1" << 0 << "1";
    }
    void parsesAggregates()
    {
        QFETCH(QString, source);
        QFETCH(int, function);
        QFETCH(QString, band);
        QFETCH(int, flags);
        QFETCH(QString, argument);
        const Expression e = Expression::compile(source, context());
        // One aggregate in the source gives exactly one entry, at index 0.
        QCOMPARE(e.aggregates().size(), size_t(1));
        const Aggregate &a = e.aggregates()[0];
        QCOMPARE(int(a.function), function);
        QCOMPARE(a.band, band);
        QCOMPARE(a.flags, flags);
        auto env = environment();
        QCOMPARE(e.evaluateAggregateArgument(0, env).toString(), argument);
        // The value itself comes from the fill.
        QCOMPARE(e.evaluate(env).toInteger(), qint64(99));
        QCOMPARE(env.aggregatesAsked, QList<int>{0});
    }

    void aggregatesInsideLargerExpressions()
    {
        // Two aggregates, each answered 4 by the environment: 4 / 4 + 1 = 2.
        const Expression e = Expression::compile(
            u"SUM(<Q1.\"VALOR\">, MasterData1) / COUNT(MasterData1) + 1", context());
        QCOMPARE(e.aggregates().size(), size_t(2));
        auto env = environment();
        env.aggregateValue = Value::fromInteger(4);
        QCOMPARE(e.evaluate(env).toString(), QStringLiteral("2"));
    }

    // Names reach the callback upper-cased whatever their source spelling; arguments are joined by
    // semicolons and the decimal 10.50 is shown as "10,5".
    void userFunctionsReceiveUpperCaseNames()
    {
        m_userCalls.clear();
        QCOMPARE(evaluate("ValorExtenso(<Q1.\"VALOR\">)"), QStringLiteral("0"));
        QCOMPARE(evaluate("zeraesquerda(5, 3, 0) + QTDESPACOS('a', 2)"), QStringLiteral("0"));
        QCOMPARE(m_userCalls, (QStringList{"VALOREXTENSO(10,5)", "ZERAESQUERDA(5;3;0)", "QTDESPACOS(a;2)"}));

        // The registry keeps the four functions from initTestCase in insertion order, with each
        // declaration and category unchanged.
        const auto &list = m_functions.functions();
        QCOMPARE(list.size(), 4);
        QCOMPARE(list[0].declaration, QStringLiteral("function ValorExtenso(Valor:Extended):string"));
        QCOMPARE(list[0].category, QStringLiteral("Yux"));
        QCOMPARE(list[2].parameterCount, 3);
        QCOMPARE(list[3].parameterCount, 2);
        QCOMPARE(list[3].upperName, QStringLiteral("QTDESPACOS"));
    }

    void functionRegistryRefusesMalformedDeclarations()
    {
        FunctionRegistry r;
        // A bare name with no "function" keyword and no parameter list is refused.
        QVERIFY_THROWS_EXCEPTION(zv::Error, r.add("ValorExtenso", "Yux", ""));
        // A parameter list "A, B: Integer" counts two parameters.
        r.add("function Dobro(A, B: Integer): Integer", "Outros", "");
        QCOMPARE(r.functions()[0].parameterCount, 2);
        // Without a callback a call answers 0, as an unknown name does.
        QCOMPARE(r.call(0, {}).toInteger(), qint64(0));
    }

    // Each row pairs a bad source with a fragment of the compile error; the first shows the full
    // form, with the 1-based position: the end of "1 +" is position 4.
    void malformedExpressionsNameObjectAndExpression_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("message");
        QTest::newRow("missing operand") << "1 +"
            << "Erro na expressão \"1 +\" de Memo7: esperado um valor e encontrado o fim (posição 4)";
        QTest::newRow("open parenthesis") << "(1 + 2" << "esperado \")\" e encontrado o fim";
        QTest::newRow("unknown function") << "Foo(1)" << "função desconhecida \"Foo\" (posição 1)";
        QTest::newRow("unknown name") << "Desconhecido + 1" << "nome desconhecido \"Desconhecido\"";
        QTest::newRow("open text") << "'abc" << "texto sem o apóstrofo final";
        QTest::newRow("two values") << "1 2" << "texto inesperado \"2\"";
        QTest::newRow("argument count") << "IntToStr(1, 2)" << "IntToStr pede 1 argumento(s) e recebeu 2";
        QTest::newRow("user function argument count") << "ValorExtenso()" << "ValorExtenso pede 1 argumento(s) e recebeu 0";
        QTest::newRow("open reference") << "<Q1.\"NOME\"" << "falta o \">\" que fecha a referência";
        QTest::newRow("count without band") << "COUNT()" << "COUNT pede o nome de uma banda de dados";
        QTest::newRow("empty") << "  " << "expressão vazia";
        QTest::newRow("stray character") << "1 + @" << "caractere inesperado '@'";
        QTest::newRow("field without name") << "Q1." << "esperado o nome de um campo";
        QTest::newRow("bad number") << "12abc" << "número inválido";
        QTest::newRow("format without array") << "Format('%d', 1)" << "esperado \"[\"";
        // Both the 100000 nested parentheses and the chain of 20001 fields must be refused with
        // the same message, one for depth of nesting, one for length.
        QTest::newRow("deep nesting") << QString(100000, u'(') + u'1' << "expressão complexa demais";
        QString longSum = QStringLiteral("<Q1.\"CODIGO\">");
        for (int i = 0; i < 20000; ++i)
            longSum += QStringLiteral(" + <Q1.\"CODIGO\">");
        QTest::newRow("very long chain") << longSum << "expressão complexa demais";
    }
    void malformedExpressionsNameObjectAndExpression()
    {
        QFETCH(QString, source);
        QFETCH(QString, message);
        // compile() must throw; reaching QFAIL means the source was wrongly accepted.
        try {
            Expression::compile(source, context());
            QFAIL("no error");
        } catch (const zv::Error &e) {
            QVERIFY2(e.message().contains(message), qPrintable(e.message()));
            // Besides the fragment, every message must name the object from the context.
            QVERIFY2(e.message().contains(u"de Memo7"), qPrintable(e.message()));
        }
    }

    void evaluationErrorsNameObjectAndExpression_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("message");
        // These sources compile cleanly; each fails only when evaluated against the row.
        QTest::newRow("text to integer") << "StrToInt('abc')" << "'abc' não é um valor inteiro válido";
        QTest::newRow("division by zero") << "1 div <Q1.\"ZERO\">" << "Divisão por zero";
        QTest::newRow("format short of values") << "Format('%d %d', [<Q1.\"CODIGO\">])" << "Faltam valores para o formato";
        QTest::newRow("format width out of bounds") << "Format('%99999d', [1])" << "Formato inválido";
        QTest::newRow("slash by zero") << "1 / <Q1.\"ZERO\">" << "Divisão por zero";
        QTest::newRow("text in arithmetic") << "<Q1.\"NOME\"> * 2" << "'Maria' não é um valor numérico válido";
    }
    void evaluationErrorsNameObjectAndExpression()
    {
        QFETCH(QString, source);
        QFETCH(QString, message);
        const Expression e = Expression::compile(source, context());
        auto env = environment();
        try {
            e.evaluate(env);
            QFAIL("no error");
        } catch (const zv::Error &err) {
            // The message starts with the expression's source text and the object name, followed
            // by the cause.
            QVERIFY2(err.message().startsWith(QStringLiteral("Erro na expressão \"%1\" de Memo7: ").arg(source)),
                     qPrintable(err.message()));
            QVERIFY2(err.message().contains(message), qPrintable(err.message()));
        }
    }

    // Each row: template text with bracketed expressions, an optional numeric format for the
    // object, and the expected output.
    void textTemplates_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("formatString");
        QTest::addColumn<QString>("expected");
        QTest::newRow("no expressions") << "Sem expressões" << "" << "Sem expressões";
        // The object's format %2.2n applies to the aggregate, which the environment answers
        // 1234.5.
        QTest::newRow("aggregate with object format") << "Total: [SUM(<Q1.\"VALOR\">, MasterData1)]" << "%2.2n" << "Total: 1.234,50";
        QTest::newRow("page of pages") << "Página [Page#] de [TotalPages#]" << "" << "Página 3 de 10";
        // "#n" after an expression gives it its own numeric format, used instead of the object's.
        QTest::newRow("inline numeric format") << "[<Q1.\"VALOR\"> #n%2,2f]" << "" << "10,50";
        QTest::newRow("inline picture") << "[<Q1.\"VALOR\"> * 1000 #n#,##0.00]" << "" << "10.500,00";
        // "#d" gives a date format: the DATA field shows as 05/03/2021.
        QTest::newRow("inline date format") << "Em [<Q1.\"DATA\"> #ddd/mm/yyyy]." << "" << "Em 05/03/2021.";
        // "#b" lists the false text then the true text; ATIVO is true, so "Sim".
        QTest::newRow("inline boolean format") << "[<Q1.\"ATIVO\"> #bNão,Sim]" << "" << "Sim";
        // A "]" inside a quoted literal does not end the bracketed expression.
        QTest::newRow("bracket inside text literal") << "['[x]']" << "" << "[x]";
        // A "[" with no closing "]" stays plain text.
        QTest::newRow("unmatched bracket is text") << "Nota [1" << "" << "Nota [1";
        // "#33" after an operator is a character code, not a format, so "!" is joined to the name.
        QTest::newRow("character code is not a format") << "[<Q1.\"NOME\"> + #33]" << "" << "Maria!";
        // The brackets of the array belong to the expression; Line# 7 through %.2d gives "07".
        QTest::newRow("array inside a bracket") << "Linha [Format('%.2d', [Line#])]" << "" << "Linha 07";
        QTest::newRow("several lines") << "[Q1.\"NOME\"]\r\n[IIF(<Q1.\"ATIVO\">, 'S', 'N')]" << "" << "Maria\r\nS";
    }
    void textTemplates()
    {
        QFETCH(QString, text);
        QFETCH(QString, formatString);
        QFETCH(QString, expected);
        const TextTemplate t = TextTemplate::compile(text, context());
        DisplayFormat format;
        if (!formatString.isEmpty())
            format = {DisplayFormat::Kind::Numeric, formatString, {}};
        auto env = environment();
        // A Double, so the %2.2n object format has thousands to group: "1.234,50".
        env.aggregateValue = Value::fromDouble(1234.5);
        QCOMPARE(t.evaluate(env, format), expected);
        // For these rows, templates with a closing "]" have expressions and the others do not.
        QCOMPARE(t.hasExpressions(), text.contains(u']'));
    }

    void textTemplateReportsTheFaultyExpression()
    {
        try {
            // The first bracket compiles; the second does not, and the message quotes only that
            // expression, not the whole text.
            TextTemplate::compile("Valor: [<Q1.\"VALOR\">] e [1 +]", context());
            QFAIL("no error");
        } catch (const zv::Error &e) {
            QVERIFY2(e.message().startsWith(u"Erro na expressão \"1 +\" de Memo7"), qPrintable(e.message()));
        }
    }

    // Day numbers count days from 30/12/1899 as day zero, with the fraction as time of day: 0.75
    // is 18:00, 0.5 is 12:00.
    void dateTimesReadAsTheirParts_data()
    {
        QTest::addColumn<double>("dayNumber");
        QTest::addColumn<QString>("text");
        QTest::newRow("date") << zv::toDayNumber(QDate(2021, 3, 5)) << "05/03/2021";
        QTest::newRow("date and time") << zv::toDayNumber(QDate(2021, 3, 5)) + 0.75 << "05/03/2021 18:00:00";
        // With no day part the value shows only the time; with no fraction, only the date.
        QTest::newRow("time alone") << 0.5 << "12:00:00";
        QTest::newRow("day zero") << 0.0 << "30/12/1899";
    }
    void dateTimesReadAsTheirParts()
    {
        QFETCH(double, dayNumber);
        QFETCH(QString, text);
        QCOMPARE(Value::fromDateTime(dayNumber).toString(), text);
    }

    void displayFormats_data()
    {
        // Each row: value, display kind, format string, decimal separator override, and expected
        // text.
        QTest::addColumn<Value>("value");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("formatString");
        QTest::addColumn<QString>("separator");
        QTest::addColumn<QString>("expected");
        using K = DisplayFormat::Kind;
        const Value amount = Value::fromDouble(1234.5);
        QTest::newRow("%n groups thousands") << amount << int(K::Numeric) << "%2.2n" << "" << "1.234,50";
        // %f keeps the same two decimals but does not group thousands.
        QTest::newRow("%f does not group") << amount << int(K::Numeric) << "%2.2f" << "" << "1234,50";
        // %d rounds to a whole number: 3.7 gives 4.
        QTest::newRow("%d") << Value::fromDouble(3.7) << int(K::Numeric) << "%d" << "" << "4";
        // Decimal(12345, 1) is 1234.5, shaped by the picture into "1.234,50".
        QTest::newRow("picture") << Value::fromDecimal(zv::Decimal(12345, 1)) << int(K::Numeric) << "#,##0.00" << "" << "1.234,50";
        // A separator given in the format replaces the regional comma.
        QTest::newRow("own decimal separator") << amount << int(K::Numeric) << "%2.2f" << "." << "1234.50";
        QTest::newRow("negative") << Value::fromInteger(-5) << int(K::Numeric) << "%2.2n" << "" << "-5,00";
        // Text that cannot be read as a number passes through unchanged.
        QTest::newRow("text under numeric") << Value::fromText("abc") << int(K::Numeric) << "%2.2n" << "" << "abc";
        // Text that reads as a number under the regional settings is converted and formatted.
        QTest::newRow("numeric text") << Value::fromText("2,5") << int(K::Numeric) << "%2.2n" << "" << "2,50";
        // "nn" stands for minutes in this format.
        QTest::newRow("date") << Value::fromDateTime(zv::toDayNumber(QDateTime(QDate(2020, 1, 2), QTime(13, 45))))
                              << int(K::DateTime) << "dd/mm/yyyy hh:nn" << "" << "02/01/2020 13:45";
        // The boolean format lists the false text first, so false gives "Não".
        QTest::newRow("boolean") << Value::fromBool(false) << int(K::Boolean) << "Não,Sim" << "" << "Não";
        // Null gives an empty text whatever the format.
        QTest::newRow("null") << Value() << int(K::Numeric) << "%2.2n" << "" << "";
        // The text kind ignores the format string and shows the value's plain display: Decimal 1.5
        // as "1,5".
        QTest::newRow("text kind") << Value::fromDecimal(zv::Decimal(15, 1)) << int(K::Text) << "" << "" << "1,5";
    }
    void displayFormats()
    {
        QFETCH(Value, value);
        QFETCH(int, kind);
        QFETCH(QString, formatString);
        QFETCH(QString, separator);
        QFETCH(QString, expected);
        QCOMPARE(formatValue(value, {DisplayFormat::Kind(kind), formatString, separator}), expected);
    }
};

// Runs the slots without creating a GUI application.
QTEST_GUILESS_MAIN(tst_ReportExpression)
#include "tst_ReportExpression.moc"
