/*
 * Text, number, date, SQL, file and process helpers for TFuncoes, written as static operations
 * that keep no mutable state. Most read only their arguments. Number and date text follow the
 * current regional settings, the parameter helpers read the running program's arguments, and
 * Saudacao reads the clock. SQL fragments are built as literals, quoted with doubled single
 * quotes. Failed conversions throw zv::Error through strToInt and strToCurr, so callers of
 * NomeMes, ConverteEvento6/7, GetDecimal, Truncar2 and DecimalToHoras must expect exceptions.
 */
#include "shared/core/uTFuncoes.h"

#include "platform/core/DayNumber.h"
#include "platform/core/Error.h"
#include "platform/core/NumberFormat.h"
#include "platform/core/RegionalSettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QTimeZone>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <cmath>

namespace {

// Wraps text in single quotes and doubles each quote inside it, so a'b becomes 'a''b'; callers
// splice the result straight into SQL text.
QString quoted(const QString &s)
{
    QString q = s;
    q.replace(u'\'', QStringLiteral("''"));
    return u'\'' + q + u'\'';
}

// The platform's conversion errors, raised where an operation does not guard its conversion.
qint32 strToInt(const QString &s)
{
    // Parsing failure throws instead of returning a fallback, so text like 12a aborts the calling
    // operation.
    if (const auto v = zv::parseInt32(s))
        return *v;
    throw zv::Error(QStringLiteral("'%1' não é um valor inteiro válido").arg(s));
}

zv::Decimal strToCurr(const QString &s)
{
    // The text is parsed with the current regional separators and kept to four decimals; failure
    // throws.
    if (const auto v = zv::parseDecimal(s, zv::RegionalSettings::current(), 4))
        return *v;
    throw zv::Error(QStringLiteral("'%1' não é um valor de ponto flutuante válido").arg(s));
}

// Leaves the number with four decimals, as Currency holds it.
zv::Decimal toCurrency(const zv::Decimal &v)
{
    return v.withScale(4);
}

const char *const kMeses[12] = {"Janeiro", "Fevereiro", "Março",    "Abril",   "Maio",     "Junho",
                                "Julho",   "Agosto",    "Setembro", "Outubro", "Novembro", "Dezembro"};

QString nomeDoMes(int mes)
{
    // Precondition: mes is 1 to 12. Both NomeMes overloads check the range before calling, since
    // the array is indexed with no check here.
    return QString::fromUtf8(kMeses[mes - 1]);
}

QString sufixoSalario()
{
    return QStringLiteral("º Salário");
}

// Version-6 event code → version-7 event code.
const int kEventos[][2] = {
    {10, 902},  {11, 903},  {12, 904},  {13, 905},  {14, 906},  {15, 907},  {16, 909},  {17, 908},
    {18, 910},  {25, 911},  {26, 912},  {27, 913},  {28, 938},  {29, 941},  {30, 915},  {31, 945},
    {33, 916},  {34, 917},  {99, 918},  {100, 919}, {101, 920}, {102, 921}, {103, 922}, {104, 923},
    {121, 924}, {122, 925}, {125, 926}, {126, 927}, {141, 928},
};

// Formats by runtime type with the regional settings: Decimal and floating values in general
// format, dates as short dates, times on the zero day, booleans as True/False, anything else
// through QVariant's own text. A null value gives empty text.
QString variantText(const QVariant &v)
{
    if (v.isNull())
        return QString();
    const auto &rs = zv::RegionalSettings::current();
    if (v.metaType() == QMetaType::fromType<zv::Decimal>())
        return zv::formatGeneral(v.value<zv::Decimal>(), rs);
    switch (v.metaType().id()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return zv::formatGeneral(v.toDouble(), rs);
    case QMetaType::QDate:
        return zv::formatShortDate(v.toDate(), rs);
    case QMetaType::QTime:
        return zv::formatDateTime(u"hh:nn:ss", QDateTime(zv::dayZero(), v.toTime()), rs);
    case QMetaType::QDateTime: {
        // Date-times show the time only when there is one.
        const QDateTime dt = v.toDateTime();
        QString s = zv::formatShortDate(dt.date(), rs);
        if (dt.time() != QTime(0, 0))
            s += u' ' + zv::formatDateTime(u"hh:nn:ss", dt, rs);
        return s;
    }
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    default:
        return v.toString();
    }
}

} // namespace

// ---- command line ----

bool TFuncoes::HasParam(const QString &param)
{
    // The first argument is the program itself, so only the real parameters are searched.
    return HasParam(param, QCoreApplication::arguments().mid(1));
}

bool TFuncoes::HasParam(const QString &param, const QStringList &parametros)
{
    // The whole argument must match, case included, so -X matches neither -x nor -X1.
    return parametros.contains(param, Qt::CaseSensitive);
}

int TFuncoes::HasParamParte(const QString &paramParte)
{
    return HasParamParte(paramParte, QCoreApplication::arguments().mid(1));
}

int TFuncoes::HasParamParte(const QString &paramParte, const QStringList &parametros)
{
    for (int i = 0; i < parametros.size(); ++i) {
        // The result is the 1-based position of the first argument containing the part, which
        // leaves 0 for none; part log= in (-a, log=x) gives 2.
        if (parametros[i].contains(paramParte, Qt::CaseSensitive))
            return i + 1;
    }
    return 0;
}

// ---- SQL ----

QString TFuncoes::DataToSQL(const QString &Dt)
{
    const QString t = Dt.trimmed();
    // Blank text or the word NULL in any case becomes an unquoted SQL NULL; otherwise the
    // untrimmed text is used.
    if (t.isEmpty() || t.compare(QLatin1String("NULL"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("NULL");
    QString s = Dt;
    // Slashes become dots, so dd/mm/yyyy is sent as 'dd.mm.yyyy'.
    s.replace(u'/', u'.');
    return quoted(s);
}

QString TFuncoes::DataToSQL(const QDate &Dt)
{
    // Invalid dates, and dates whose day number is zero or below, become NULL instead of a
    // literal.
    if (!Dt.isValid() || zv::toDayNumber(Dt) <= 0)
        return QStringLiteral("NULL");
    return quoted(Dt.toString(QStringLiteral("dd.MM.yyyy")));
}

QString TFuncoes::DataHoraToSQL(const QDateTime &dh)
{
    if (!dh.isValid() || zv::toDayNumber(dh) <= 0)
        return QStringLiteral("NULL");
    return quoted(dh.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")));
}

QString TFuncoes::SQLToData(const QString &sqldt)
{
    QString r;
    // Undoes the date literal: digits are kept, dots turn into slashes, and quotes and anything
    // else are dropped, so 'dd.mm.yyyy' gives dd/mm/yyyy.
    for (QChar c : sqldt) {
        if (c.unicode() >= '0' && c.unicode() <= '9')
            r += c;
        else if (c == u'.')
            r += u'/';
    }
    return r;
}

QString TFuncoes::ValorSQL(const Currency &Vlr)
{
    QString s = zv::formatGeneral(Vlr);
    s.remove(u'.');
    // With ',' as decimal and '.' as thousands separator, 1.234,5 first loses its dots and then
    // has its comma turned into a dot, giving 1234.5.
    s.replace(u',', u'.');
    return s;
}

QString TFuncoes::FloatSQL(double v)
{
    QString s = zv::formatGeneral(v);
    s.remove(u'.');
    s.replace(u',', u'.');
    return s;
}

QString TFuncoes::SQLBrancoNulo(const QString &campo, const QString &dado)
{
    // Non-empty data is compared for equality; empty data matches both blank and NULL columns.
    if (!dado.isEmpty())
        return campo + QStringLiteral(" = ") + quoted(dado);
    return QStringLiteral("((") + campo + QStringLiteral(" = '') OR (") + campo + QStringLiteral(" IS NULL))");
}

QString TFuncoes::DefineBetween(const QString &ini, const QString &fim)
{
    // Equal bounds collapse to an equality test. The result starts with a blank so it can follow a
    // field name directly.
    if (ini == fim)
        return QStringLiteral(" = ") + quoted(ini);
    return QStringLiteral(" BETWEEN ") + quoted(ini) + QStringLiteral(" AND ") + quoted(fim);
}

QString TFuncoes::WhereAnd(const QString &sql)
{
    // Any "where" in the text, in any case, counts as an existing clause, so the next condition is
    // joined with and.
    if (sql.toLower().contains(QLatin1String("where")))
        return QStringLiteral("  and ");
    return QStringLiteral(" Where ");
}

QString TFuncoes::TabelaSQL(const QString &sql)
{
    QString s = sql.toLower();
    // Control characters become blanks first, so a line break after FROM separates words the way a
    // space does.
    for (QChar &c : s) {
        if (c.unicode() < 32)
            c = u' ';
    }
    s = RetiraEspacosDuplos(s);
    // The search runs on lowered text, so FROM in any case is found, and the first occurrence
    // wins.
    const qsizetype p = s.indexOf(QLatin1String("from"));
    // After "from" and one blank; without "from" the text is cut at its fifth character.
    QString resto = s.mid(p >= 0 ? p + 5 : 4);
    // The name ends at the next blank: select * from clientes where x gives CLIENTES.
    const qsizetype b = resto.indexOf(u' ');
    if (b >= 0)
        resto.truncate(b);
    return resto.trimmed().toUpper();
}

QString TFuncoes::ConverteBoolean(bool b)
{
    return b ? QStringLiteral("S") : QStringLiteral("N");
}

QString TFuncoes::Coalesce(const QVariant &campo, const QVariant &padrao)
{
    // A null field falls back to the default, which is formatted the same way the field would be.
    if (campo.isNull())
        return variantText(padrao);
    return variantText(campo);
}

// ---- fixed width ----

QString TFuncoes::QtdeEspaco(const QString &car, int tam, int nVer)
{
    QString s = car;
    if (!s.isEmpty()) {
        // nVer 2 strips accents and then symbols, while nVer 1 strips only symbols. Because
        // RetiraSimbolos keeps only printable ASCII, accented letters survive as plain letters
        // under 2 but vanish under 1.
        if (nVer == 2)
            s = RetiraSimbolos(RetiraAcento(s));
        else if (nVer == 1)
            s = RetiraSimbolos(s);
    }
    // Every mode but 3 collapses double blanks; mode 3 keeps the spacing and right-aligns instead.
    if (nVer != 3)
        s = RetiraEspacosDuplos(s);
    // A zero or negative width gives empty text, whatever the input.
    if (tam <= 0)
        return QString();
    s.truncate(tam);
    // The text is cut to the width and then padded with blanks: Ab at width 4 gives "Ab  ", or "
    // Ab" under nVer 3.
    return nVer == 3 ? s.rightJustified(tam, u' ') : s.leftJustified(tam, u' ');
}

QString TFuncoes::ZeraEsquerda(int iNumero, quint16 Tamanho)
{
    // A number's own text has no blanks, so only the padding becomes zeros: 42 at width 5 gives
    // 00042. Longer numbers are not cut.
    return QString::number(iNumero).rightJustified(Tamanho, u' ').replace(u' ', u'0');
}

QString TFuncoes::ZeraEsquerda(const QString &sNumero, quint16 Tamanho)
{
    // Every blank becomes '0', including blanks inside sNumero and not only the padding.
    return sNumero.rightJustified(Tamanho, u' ').replace(u' ', u'0');
}

QString TFuncoes::ZeraEsquerda(const Currency &vNumero, quint16 Tamanho)
{
    return ZeraEsquerda(vNumero, Tamanho, 2);
}

QString TFuncoes::ZeraEsquerda(const Currency &vNumero, quint16 Tamanho, quint8 nCasas)
{
    // nCasas 2 gives the pattern ,0.00. Both separators are then stripped so the decimals become
    // implied: 12.5 at width 7 gives 1250, padded to 0001250.
    const QString padrao = QStringLiteral(",0.") + QString(nCasas, u'0');
    QString s = zv::formatNumber(vNumero, padrao);
    s.remove(u'.');
    s.remove(u',');
    return ZeraEsquerda(s, Tamanho);
}

QString TFuncoes::nTotcomZero(const QString &sValor, quint8 nTamanho)
{
    QString s = sValor.trimmed().isEmpty() ? QStringLiteral("0") : sValor;
    s.remove(u'.');
    // Only the thousands dots are removed before parsing, so the comma is still read as the
    // decimal separator.
    const auto valor = zv::parseDecimal(s);
    // Zero or unparseable text gives nTamanho zeros, so width 4 gives 0000.
    if (!valor || valor->isZero())
        return QString(nTamanho, u'0');
    // Dropping the comma makes the decimals implied: 1.234,50 becomes 123450 before padding.
    s.remove(u',');
    return s.rightJustified(nTamanho, u'0');
}

QString TFuncoes::nTotcomZero(const Currency &nValor, quint8 nTamanho)
{
    if (nValor.isZero())
        return QString(nTamanho, u'0');
    QString s = zv::formatGeneral(nValor);
    s.remove(u',');
    s.remove(u'.');
    return s.rightJustified(nTamanho, u'0');
}

QString TFuncoes::RemoveZeroEsquerda(const QString &s)
{
    qsizetype i = 0;
    // Zeros and blanks are skipped from the left, then every remaining blank is removed: "0 012 3"
    // gives 123.
    while (i < s.size() && (s[i] == u'0' || s[i] == u' '))
        ++i;
    return s.mid(i).remove(u' ');
}

QString TFuncoes::RetiraZeroEsquerda(const QString &s)
{
    qsizetype i = 0;
    // Only zeros are skipped, so a leading blank stops the scan; text of nothing but zeros gives
    // empty text.
    while (i < s.size() && s[i] == u'0')
        ++i;
    return s.mid(i);
}

QString TFuncoes::SubstituiLetraPorZero(const QString &s)
{
    QString r = s;
    for (QChar &c : r) {
        const char16_t u = c.unicode();
        // Only ASCII letters are replaced; accented letters and all other characters are kept.
        if ((u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z'))
            c = u'0';
    }
    return r;
}

// ---- numbers ----

QString TFuncoes::peganumero(const QString &x)
{
    QString r;
    for (QChar c : x) {
        if (c.unicode() >= '0' && c.unicode() <= '9')
            r += c;
    }
    // Every ASCII digit is kept wherever it sits, so 1.234,5 gives 12345; text with no digit gives
    // 0.
    return r.isEmpty() ? QStringLiteral("0") : r;
}

bool TFuncoes::EhNumero(const QString &s)
{
    return zv::parseInt32(s).has_value();
}

TFuncoes::Currency TFuncoes::GetDecimal(const Currency &valor)
{
    // Formats with two decimals and the regional separators, so 1.234,56 leaves 56 for the next
    // step.
    const QString s = zv::formatNumber(valor, u",0.00");
    // Two characters after the first ","; without one the text's first two.
    const QString casas = s.mid(s.indexOf(u',') + 1, 2);
    // The two digits come back as a whole number: 56 cents give 56, not 0.56.
    return toCurrency(Currency::fromInteger(strToInt(casas)));
}

TFuncoes::Currency TFuncoes::Truncar2(const Currency &x)
{
    const QString s = zv::formatGeneral(x);
    // The general-format text is cut two characters after the comma instead of being rounded:
    // 12,3456 becomes 12,34 and 12,5 stays 12,5. Text without a comma returns x unchanged.
    const qsizetype p = s.indexOf(u',');
    if (p < 0)
        return x;
    return strToCurr(s.left(p + 3));
}

QChar TFuncoes::StrToChar(const QString &s)
{
    // Empty text gives the null character instead of failing.
    return s.isEmpty() ? QChar(0) : s.at(0);
}

int TFuncoes::PosDireita(const QString &SubStr, const QString &s)
{
    for (qsizetype i = s.size() - 1; i >= 0; --i) {
        // The scan runs from the end and compares one-character slices, so only a one-character
        // SubStr can match. The result is 1-based, so / in a/b/c gives 4, and 0 means not found.
        if (QStringView(s).mid(i, 1) == SubStr)
            return int(i + 1);
    }
    return 0;
}

// ---- cleaning ----

QString TFuncoes::RetiraAcento(const QString &str)
{
    QString r = str;
    for (QChar &c : r) {
        const char16_t u = c.unicode();
        // A character in one of the listed code ranges becomes the plain letter of its branch;
        // every other character, ASCII included, is copied unchanged.
        char16_t n = u;
        if (u == 170)
            n = 'a';
        else if (u == 176)
            n = 'o';
        else if (u >= 192 && u <= 196)
            n = 'A';
        else if (u == 199)
            n = 'C';
        else if (u >= 200 && u <= 203)
            n = 'E';
        else if (u >= 204 && u <= 207)
            n = 'I';
        else if (u == 209)
            n = 'N';
        else if (u >= 210 && u <= 214)
            n = 'O';
        else if (u >= 217 && u <= 220)
            n = 'U';
        else if (u >= 224 && u <= 228)
            n = 'a';
        else if (u == 231)
            n = 'c';
        else if (u >= 232 && u <= 235)
            n = 'e';
        else if (u >= 236 && u <= 239)
            n = 'i';
        else if (u == 241)
            n = 'n';
        else if (u >= 242 && u <= 246)
            n = 'o';
        else if (u >= 249 && u <= 252)
            n = 'u';
        c = QChar(n);
    }
    return r;
}

QString TFuncoes::RetiraSimbolos(const QString &s)
{
    static const QString simbolos = QStringLiteral(",.:/*-\"()[]{}|\\'");
    QString r;
    for (QChar c : s) {
        // Keeps printable ASCII from blank to tilde, minus the listed punctuation, so tabs, line
        // breaks and every non-ASCII character are dropped.
        if (c.unicode() >= 32 && c.unicode() <= 126 && !simbolos.contains(c))
            r += c;
    }
    return r;
}

QString TFuncoes::RetiraNaoCaracter(const QString &s, bool SubstituirComEspaco)
{
    static const QString aceitos = QStringLiteral(",.:/*-\"()[]{}|_");
    QString r;
    for (QChar c : s) {
        const char16_t u = c.unicode();
        const bool letraOuDigito = (u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z');
        // ASCII letters, digits and the listed punctuation are kept. Anything else, blanks
        // included, becomes a blank when SubstituirComEspaco is set and is dropped otherwise.
        if (letraOuDigito || aceitos.contains(c))
            r += c;
        else if (SubstituirComEspaco)
            r += u' ';
    }
    return r;
}

QString TFuncoes::RetiraEspacosDuplos(const QString &s)
{
    QString r = s;
    // The loop repeats until no pair remains, since one pass turns four blanks into two; "a    b"
    // ends as "a b".
    while (r.contains(QLatin1String("  ")))
        r.replace(QLatin1String("  "), QLatin1String(" "));
    return r;
}

QString TFuncoes::RetiraEnter(const QString &s)
{
    QString r = s;
    for (QChar &c : r) {
        // NUL, line feed and carriage return each become one blank, so a CR LF pair leaves two
        // blanks.
        if (c.unicode() == 0 || c.unicode() == 10 || c.unicode() == 13)
            c = u' ';
    }
    return r;
}

// ---- dates and hours ----

QDate TFuncoes::Ultimo_dia_do_mes_30(const QDate &Dt)
{
    const auto &rs = zv::RegionalSettings::current();
    // The first of the month comes from the short date text (month and year behind "01/").
    const QString texto = QStringLiteral("01/") + zv::formatShortDate(Dt, rs).mid(3, 7);
    const auto primeiro = zv::parseShortDate(texto, rs);
    // A text that does not parse back as a date throws instead of giving an invalid date.
    if (!primeiro)
        throw zv::Error(QStringLiteral("'%1' não é uma data válida").arg(texto));
    QDate ultimo = primeiro->addMonths(1).addDays(-1);
    // Months with 31 days end on the 30th instead: any day of March gives March 30. Shorter months
    // keep their last day.
    if (ultimo.day() == 31)
        ultimo = ultimo.addDays(-1);
    return ultimo;
}

QDateTime TFuncoes::UltimoDiaMes(const QDateTime &mDt)
{
    const QDate d = mDt.date();
    // The day before the 1st is the last day of the previous month. Adding 33 days always lands in
    // the following month, and stepping back by that day number gives this month's last day.
    // Mid-March goes to the end of February, then early April, then March 31.
    const QDate proximo = d.addDays(-d.day()).addDays(33);
    const QDate ultimo = proximo.addDays(-proximo.day());
    QDateTime r = mDt;
    r.setDate(ultimo);
    // The time of day is kept. The fallback below runs only when that time is invalid on the new
    // date while the input itself was valid.
    if (r.isValid() || !mDt.isValid())
        return r;
    // That time of day does not exist on that day (clocks skip it when daylight-saving time
    // starts): read it with the offset in force the day before, which lands just after the gap,
    // as a clock that was not put forward would show it.
    QDateTime vespera = mDt;
    vespera.setDate(ultimo.addDays(-1));
    const QDateTime utc = QDateTime(ultimo, mDt.time(), Qt::UTC).addSecs(-vespera.offsetFromUtc());
    // The result returns to the input's zone for zone-based times, and to local time for any other
    // time spec.
    return mDt.timeSpec() == Qt::TimeZone ? utc.toTimeZone(mDt.timeZone()) : utc.toLocalTime();
}

TFuncoes::Currency TFuncoes::DecimalToHoras(const QString &horas)
{
    const qsizetype p = horas.indexOf(u',');
    if (p >= 0) {
        // The comma and the two characters after it, such as ,30 from 8,30, are read as the
        // minutes part with the regional separators.
        const auto minutos = zv::parseDecimal(horas.mid(p, 3), zv::RegionalSettings::current(), 4);
        // Zero or unreadable minutes skip the conversion, and the whole text is read as a plain
        // number, so 8,00 gives 8.
        if (minutos && minutos->sign() > 0) {
            const Currency hora = strToCurr(horas.left(p));
            // minutes / 0.60 kept to four decimals, then to two, halves to even each time.
            // The text has at most two decimals, so the numbers stay small.
            const qint64 num = minutos->unscaled() * 100000;
            const qint64 den = 60000;
            qint64 q = num / den;
            const qint64 twice = (num % den) * 2;
            if (twice > den || (twice == den && q % 2 != 0))
                ++q;
            const Currency fracao = Currency(q, 4).withScale(2, Currency::Rounding::HalfEven);
            return toCurrency(hora + fracao);
        }
    }
    return strToCurr(horas);
}

QString TFuncoes::DateTimeToHoras(double dh)
{
    const double inteiro = std::trunc(dh);
    // dh counts days. Its fraction becomes rounded milliseconds of a day, and a fraction that
    // rounds to a full day moves one day into the integer part.
    qint64 ms = qint64(std::llround(std::fabs(dh - inteiro) * 86400000.0));
    qint64 dias = qint64(inteiro);
    if (ms >= 86400000) {
        ms -= 86400000;
        dias += dh >= 0 ? 1 : -1;
    }
    // Hours are not wrapped at 24, so 1.5 days gives 36:00.
    const qint64 horas = dias * 24 + ms / 3600000;
    const int minutos = int((ms / 60000) % 60);
    return QString::number(horas) + u':' + QString::number(minutos).rightJustified(2, u'0');
}

QString TFuncoes::NomeMes(quint16 iMes)
{
    if (iMes >= 1 && iMes <= 12)
        return nomeDoMes(iMes);
    // A number outside 1 to 12 gets the ordinal salary suffix, so 13 gives 13º Salário.
    return QString::number(iMes) + sufixoSalario();
}

QString TFuncoes::NomeMes(const QString &sMes)
{
    // Non-numeric text throws; an out-of-range number keeps sMes as typed, leading zeros included.
    const int mes = strToInt(sMes);
    if (mes >= 1 && mes <= 12)
        return nomeDoMes(mes);
    return sMes + sufixoSalario();
}

QString TFuncoes::Saudacao()
{
    return Saudacao(QTime::currentTime());
}

QString TFuncoes::Saudacao(const QTime &agora)
{
    // Noon starts the afternoon and 18:00 starts the evening.
    if (agora.hour() < 12)
        return QStringLiteral("Bom dia");
    if (agora.hour() < 18)
        return QStringLiteral("Boa tarde");
    return QStringLiteral("Boa noite");
}

// ---- codes ----

QString TFuncoes::ConverteEvento6(const QString &yux6)
{
    const int codigo = strToInt(yux6);
    // A linear lookup in the first column. Codes not in the table come back as given, and
    // non-integer text throws.
    for (const auto &e : kEventos) {
        if (e[0] == codigo)
            return QString::number(e[1]);
    }
    return yux6;
}

QString TFuncoes::ConverteEvento7(const QString &yux7)
{
    const int codigo = strToInt(yux7);
    for (const auto &e : kEventos) {
        if (e[1] == codigo)
            return QString::number(e[0]).rightJustified(3, u'0');
    }
    return yux7;
}

QString TFuncoes::ROT128(const QString &s)
{
    QString r = s;
    // Adds 128 to each UTF-16 unit. The char16_t cast wraps past 65535, so ROT128Desfaz, which
    // subtracts 128 the same way, restores any text.
    for (QChar &c : r)
        c = QChar(char16_t(c.unicode() + 128));
    return r;
}

QString TFuncoes::ROT128Desfaz(const QString &s)
{
    QString r = s;
    for (QChar &c : r)
        c = QChar(char16_t(c.unicode() - 128));
    return r;
}

QString TFuncoes::GeraGUID16()
{
    return GeraGUID16(QUuid::createUuid());
}

QString TFuncoes::GeraGUID16(const QUuid &guid)
{
    // Each part is written in uppercase hex with at least two digits.
    auto hex = [](qulonglong v, int minimo) { return QString::number(v, 16).toUpper().rightJustified(minimo, u'0'); };
    QString texto = hex(guid.data1, 2) + hex(guid.data2, 2) + hex(guid.data3, 2);
    for (uchar b : guid.data4)
        texto += hex(b, 2);
    QString r;
    // Keeps the characters at the second, fourth and later even positions, which halves the text:
    // A1B2 keeps 12.
    for (qsizetype i = 1; i < texto.size(); i += 2)
        r += texto[i];
    return r;
}

// ---- files and folders ----

bool TFuncoes::YUXCopyFile(const QString &Fonte, const QString &Destino)
{
    const QFileInfo info(Fonte);
    // A missing source or a folder throws before the destination is created or truncated.
    if (!info.exists() || info.isDir())
        throw zv::Error(QStringLiteral("Arquivo Fonte Inválido"));
    QFile origem(Fonte);
    if (!origem.open(QIODevice::ReadOnly))
        throw zv::Error(QStringLiteral("Não foi possível abrir o arquivo \"%1\": %2").arg(Fonte, origem.errorString()));
    QFile destino(Destino);
    if (!destino.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw zv::Error(QStringLiteral("Não foi possível criar o arquivo \"%1\": %2").arg(Destino, destino.errorString()));
    const qint64 tamanho = origem.size();
    qint64 copiados = 0;
    QByteArray bloco;
    while (true) {
        // Copies in 64 KiB blocks. An empty read ends the loop, either at end of file or, when the
        // device reports an error, by throwing.
        bloco = origem.read(1 << 16);
        if (bloco.isEmpty()) {
            if (origem.error() != QFileDevice::NoError)
                throw zv::Error(QStringLiteral("Erro ao ler o arquivo \"%1\": %2").arg(Fonte, origem.errorString()));
            break;
        }
        // A short write throws, so copiados counts only blocks that were fully written.
        if (destino.write(bloco) != bloco.size())
            throw zv::Error(QStringLiteral("Erro ao gravar o arquivo \"%1\": %2").arg(Destino, destino.errorString()));
        copiados += bloco.size();
    }
    if (!destino.flush())
        throw zv::Error(QStringLiteral("Erro ao gravar o arquivo \"%1\": %2").arg(Destino, destino.errorString()));
    destino.close();
    if (destino.error() != QFileDevice::NoError)
        throw zv::Error(QStringLiteral("Erro ao gravar o arquivo \"%1\": %2").arg(Destino, destino.errorString()));
    // Compares the bytes copied with the size taken when the source was opened, so a file that
    // changed size during the copy gives false.
    return copiados == tamanho;
}

QString TFuncoes::DirAlias(const QString &Alias)
{
    // No database engine with named aliases exists here.
    Q_UNUSED(Alias);
    return QString();
}

QString TFuncoes::DirMeusDocumentos()
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

QString TFuncoes::DirDownloads()
{
    return QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
}

void TFuncoes::AbreModulo(const QString &exe, const QString &params)
{
    // The program's folder is used both to find a bare name and as the working folder of the
    // started process.
    const QString pasta = QCoreApplication::applicationDirPath();
    QString programa = exe;
    // A bare name is first looked for beside the running program.
    if (QFileInfo(exe).isRelative()) {
        // A relative name is tried in the program's folder and used only if a file exists there;
        // otherwise it is passed on unchanged for the system to find.
        const QString aoLado = QDir(pasta).absoluteFilePath(exe);
        if (QFileInfo(aoLado).isFile())
            programa = aoLado;
    }
    // The parameters are split like a command line and handed over directly, with no shell.
    QProcess::startDetached(programa, QProcess::splitCommand(params), pasta);
}

// ---- window names and owned objects ----

QString TFuncoes::FormNomeOriginal(const QString &nome)
{
    // Cuts at the first _1, else _2, else _3, found anywhere in the name; a name containing none
    // of them is returned whole.
    for (const char *sufixo : {"_1", "_2", "_3"}) {
        const qsizetype p = nome.indexOf(QLatin1String(sufixo));
        if (p >= 0)
            return nome.left(p);
    }
    return nome;
}

void TFuncoes::FreeObjects(TObjectList &strings)
{
    for (auto &item : strings) {
        // The list owns what is attached to it.
        delete item.second;
        item.second = nullptr;
    }
    // Clearing after the deletes leaves the list empty, so no deleted pointer can still be reached
    // through it.
    strings.clear();
}
