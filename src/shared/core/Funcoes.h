#pragma once

// The helper operations the report generator carries as plain functions; they forward to
// TFuncoes so that both programs share one set of rules (FormSize is in shared/ui/uTFuncoesJanela.h).

#include "shared/core/uTFuncoes.h"

inline QString QtdeEspaco(const QString &car, int tam, int nVer)
{
    return TFuncoes::QtdeEspaco(car, tam, nVer);
}

inline QString ZeraEsquerda(const zv::Decimal &vNumero, quint16 Tamanho, quint8 nCasas)
{
    return TFuncoes::ZeraEsquerda(vNumero, Tamanho, nCasas);
}

inline QString RetiraAcento(const QString &str)
{
    return TFuncoes::RetiraAcento(str);
}

inline QString RetiraEspacosDuplos(const QString &s)
{
    return TFuncoes::RetiraEspacosDuplos(s);
}

inline QString RetiraSimbolos(const QString &s)
{
    return TFuncoes::RetiraSimbolos(s);
}
