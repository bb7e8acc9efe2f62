/*
 * Reads the report generator's positional arguments. Fixed fields are taken by 1-based position,
 * and the access-mode and initial-run tests are built on them. The trailing name and value pairs
 * are rebuilt from the argument list on every lookup.
 */
#include "reports/core/uLinhaComando.h"

namespace {
// The marker meaning no folder or report at positions 6 and 7.
const QString SemNome = QStringLiteral("<>");
}

TLinhaComando::TLinhaComando(const QStringList &argumentos) : FArgumentos(argumentos) {}

QString TLinhaComando::Posicao(int posicao) const
{
    // value() gives an empty string for an index out of range, so position 0 and any position past
    // the end read as empty.
    return FArgumentos.value(posicao - 1);
}

bool TLinhaComando::ModoEdicao() const
{
    const QString modo = ModoAcesso();
    return modo == QLatin1String("S") || modo == QLatin1String("X");
}

bool TLinhaComando::ModoSistema() const
{
    return ModoAcesso() == QLatin1String("X");
}

bool TLinhaComando::ExecucaoInicial() const
{
    return PastaInicial() != SemNome && RelatorioInicial() != SemNome;
}

QList<QPair<QString, QString>> TLinhaComando::Parametros() const
{
    QList<QPair<QString, QString>> pares;
    // A name sits at an even position and never at the last one.
    for (int posicao = ParametrosFixos + 1; posicao < Quantidade(); posicao += 2)
        pares.append({Posicao(posicao), Posicao(posicao + 1)});
    return pares;
}

bool TLinhaComando::ContemParametro(const QString &nome) const
{
    for (const auto &par : Parametros()) {
        if (par.first == nome)
            return true;
    }
    return false;
}

QString TLinhaComando::ValorParametro(const QString &nome) const
{
    // The first pair with the name wins when a name repeats. An absent name and an empty value
    // both give empty text.
    for (const auto &par : Parametros()) {
        if (par.first == nome)
            return par.second;
    }
    return {};
}
