#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

// The command line the product's main module starts the report generator with: positions 1 to
// ParametrosFixos are fixed, then pairs of report parameter name and value.
class TLinhaComando {
public:
    static constexpr int ParametrosFixos = 7;

    TLinhaComando() = default;
    // The arguments without the program name (position 1 is the first element).
    explicit TLinhaComando(const QStringList &argumentos);

    bool Vazia() const { return FArgumentos.isEmpty(); }
    int Quantidade() const { return int(FArgumentos.size()); }
    // Position counted from 1; a missing position reads as the empty text.
    QString Posicao(int posicao) const;

    QString Banco() const { return Posicao(1); }
    QString Usuario() const { return Posicao(2); }
    QString Senha() const { return Posicao(3); }
    QString BibliotecaCliente() const { return Posicao(4); }
    QString ModoAcesso() const { return Posicao(5); }
    QString PastaInicial() const { return Posicao(6); }
    QString RelatorioInicial() const { return Posicao(7); }

    // Edit mode: position 5 exactly "S" or "X".
    bool ModoEdicao() const;
    // Templates made in this mode are system templates: position 5 exactly "X".
    bool ModoSistema() const;
    // Positions 6 and 7 both name something (neither is "<>").
    bool ExecucaoInicial() const;

    // The name/value pairs from position ParametrosFixos + 1; a trailing name without a value is
    // left out.
    QList<QPair<QString, QString>> Parametros() const;
    // Exact (case-sensitive) comparison, as the parameter dialog needs.
    bool ContemParametro(const QString &nome) const;
    QString ValorParametro(const QString &nome) const;

private:
    QStringList FArgumentos;
};
