#pragma once

#include "platform/core/Decimal.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QTime>
#include <QUuid>
#include <QVariant>

class QObject;

// The helper library: small stateless operations shared by the programs, Qt Core only (the
// operations on windows, message boxes and images are TFuncoesJanela's). Every operation is a
// static member; an instance may still be created where a caller keeps one, it holds nothing.
// Currency values are zv::Decimal with four decimals; dates are QDate/QDateTime, durations are
// day numbers.
class TFuncoes {
public:
    using Currency = zv::Decimal;
    // A list of texts with an object attached to each item.
    using TObjectList = QList<QPair<QString, QObject *>>;

    // Command line (the program path excluded); the overloads take the parameters themselves.
    static bool HasParam(const QString &param);
    static bool HasParam(const QString &param, const QStringList &parametros);
    static int HasParamParte(const QString &paramParte);
    static int HasParamParte(const QString &paramParte, const QStringList &parametros);

    // SQL literals and conditions.
    static QString DataToSQL(const QString &Dt);
    static QString DataToSQL(const QDate &Dt);
    static QString DataHoraToSQL(const QDateTime &dh);
    static QString SQLToData(const QString &sqldt);
    static QString ValorSQL(const Currency &Vlr);
    static QString FloatSQL(double v);
    static QString SQLBrancoNulo(const QString &campo, const QString &dado);
    static QString DefineBetween(const QString &ini, const QString &fim);
    static QString WhereAnd(const QString &sql);
    static QString TabelaSQL(const QString &sql);
    static QString ConverteBoolean(bool b);
    // `campo` is the field's value; a null QVariant stands for a null field.
    static QString Coalesce(const QVariant &campo, const QVariant &padrao);

    // Fixed-width text.
    static QString QtdeEspaco(const QString &car, int tam, int nVer);
    static QString ZeraEsquerda(int iNumero, quint16 Tamanho);
    static QString ZeraEsquerda(const QString &sNumero, quint16 Tamanho);
    static QString ZeraEsquerda(const Currency &vNumero, quint16 Tamanho);
    static QString ZeraEsquerda(const Currency &vNumero, quint16 Tamanho, quint8 nCasas);
    static QString nTotcomZero(const QString &sValor, quint8 nTamanho);
    static QString nTotcomZero(const Currency &nValor, quint8 nTamanho);
    static QString RemoveZeroEsquerda(const QString &s);
    static QString RetiraZeroEsquerda(const QString &s);
    static QString SubstituiLetraPorZero(const QString &s);

    // Numbers.
    static QString peganumero(const QString &x);
    static bool EhNumero(const QString &s);
    static Currency GetDecimal(const Currency &valor);
    static Currency Truncar2(const Currency &x);
    static QChar StrToChar(const QString &s);
    static int PosDireita(const QString &SubStr, const QString &s);

    // Text cleaning.
    static QString RetiraAcento(const QString &str);
    static QString RetiraSimbolos(const QString &s);
    static QString RetiraNaoCaracter(const QString &s, bool SubstituirComEspaco);
    static QString RetiraEspacosDuplos(const QString &s);
    static QString RetiraEnter(const QString &s);

    // Dates and hours.
    static QDate Ultimo_dia_do_mes_30(const QDate &Dt);
    static QDateTime UltimoDiaMes(const QDateTime &mDt);
    static Currency DecimalToHoras(const QString &horas);
    // `dh` is a duration in days (day number).
    static QString DateTimeToHoras(double dh);
    static QString NomeMes(quint16 iMes);
    static QString NomeMes(const QString &sMes);
    static QString Saudacao();
    static QString Saudacao(const QTime &agora);

    // Codes.
    static QString ConverteEvento6(const QString &yux6);
    static QString ConverteEvento7(const QString &yux7);
    static QString ROT128(const QString &s);
    static QString ROT128Desfaz(const QString &s);
    static QString GeraGUID16();
    static QString GeraGUID16(const QUuid &guid);

    // Files and folders.
    static bool YUXCopyFile(const QString &Fonte, const QString &Destino);
    static QString DirAlias(const QString &Alias);
    static QString DirMeusDocumentos();
    static QString DirDownloads();
    static void AbreModulo(const QString &exe, const QString &params);

    // Window names and objects attached to list items.
    static QString FormNomeOriginal(const QString &nome);
    static void FreeObjects(TObjectList &strings);
};
