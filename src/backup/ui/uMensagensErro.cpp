/*
 * Turns error texts from the platform layers into Portuguese sentences for the user. The text
 * overload tries, in order: a table of whole-message patterns; in-place replacement of known
 * English pieces inside otherwise Portuguese messages; a generic sentence for anything that still
 * looks English. Otherwise it returns the text unchanged. The exception overload chooses by
 * exception type and either uses the table, wraps the text in a sentence of its own or defers to
 * the text overload. Wherever a sentence replaces the text, comDetalhe can keep the original after
 * it for support.
 */
#include "backup/ui/uMensagensErro.h"

#include "platform/core/Error.h"
#include "platform/firebird/Error.h"
#include "platform/ftp/FtpSession.h"

#include <QRegularExpression>

namespace {

QString comDetalhe(const QString &frase, const QString &original)
{
    // A blank line separates the sentence from the original text.
    return frase + QStringLiteral("\n\nDetalhe: ") + original;
}

// Known texts of the platform layers, with the sentence the user reads instead.
struct TTraducao {
    QRegularExpression padrao;
    QString frase; // %1.. take the pattern's captures
    // When set, the original text follows the sentence under "Detalhe".
    bool detalhe;
};

const QList<TTraducao> &traducoes()
{
    // Built once on the first call; the first matching entry wins, so order decides between
    // overlapping patterns.
    static const QList<TTraducao> lista{
        {QRegularExpression(QStringLiteral("^Cannot perform this operation on an empty dataset$")),
         QStringLiteral("A lista está vazia: não há item para esta operação."), false},
        {QRegularExpression(QStringLiteral("^Cannot perform this operation on a closed dataset$")),
         QStringLiteral("A lista não está aberta."), false},
        {QRegularExpression(QStringLiteral("^(.*): No such file$")), QStringLiteral("Arquivo não encontrado: %1"),
         false},
        {QRegularExpression(QStringLiteral("^Cannot load the Firebird client library")),
         QStringLiteral("Não foi possível carregar a biblioteca cliente do Firebird. Verifique se o Firebird está "
                        "instalado neste computador."),
         true},
        {QRegularExpression(QStringLiteral("is not a Firebird 3 client library")),
         QStringLiteral("A biblioteca cliente do Firebird instalada não é compatível."), true},
        {QRegularExpression(QStringLiteral("^Cannot open file \"([^\"]*)\"")),
         QStringLiteral("Não foi possível abrir o arquivo \"%1\"."), true},
        {QRegularExpression(QStringLiteral("^Cannot read file \"([^\"]*)\"")),
         QStringLiteral("Não foi possível ler o arquivo \"%1\"."), true},
        {QRegularExpression(QStringLiteral("^Cannot create file \"([^\"]*)\"")),
         QStringLiteral("Não foi possível gravar o arquivo \"%1\"."), true},
        {QRegularExpression(QStringLiteral("^Cannot create folder (.*)$")),
         QStringLiteral("Não foi possível criar a pasta %1."), false},
        {QRegularExpression(QStringLiteral("^The file is not a valid data packet")),
         QStringLiteral("O arquivo não está no formato esperado."), true},
        {QRegularExpression(QStringLiteral("^Operation cancelled$")), QStringLiteral("Operação cancelada."), false},
    };
    return lista;
}

// Words that only English texts of the platform layers carry.
bool pareceIngles(const QString &texto)
{
    // Word boundaries with case ignored: any text containing the word "the", "must" or "error"
    // counts as English.
    static const QRegularExpression ingles(
        QStringLiteral("\\b(cannot|can't|not found|invalid|failed|error|unable|no such|not a|out of range|"
                       "must|the|is not|permission denied|denied|refused|timeout|timed out)\\b"),
        QRegularExpression::CaseInsensitiveOption);
    return ingles.match(texto).hasMatch();
}

// The Portuguese wording of a known text; empty when the text is not known.
QString traducaoConhecida(const QString &texto)
{
    for (const TTraducao &t : traducoes()) {
        const QRegularExpressionMatch m = t.padrao.match(texto);
        if (!m.hasMatch())
            continue;
        QString frase = t.frase;
        // Each capture fills the lowest remaining marker in turn: "x.fdb: No such file" gives
        // capture 1 "x.fdb" and so "Arquivo não encontrado: x.fdb".
        for (int i = 1; i <= m.lastCapturedIndex(); ++i)
            frase = frase.arg(m.captured(i));
        return t.detalhe ? comDetalhe(frase, texto) : frase;
    }
    return {};
}

// Known English pieces inside the system's own Portuguese messages (a run quotes the failure
// it met), replaced in place.
QString traduzTrechos(QString texto)
{
    // Parentheses and line breaks end the quoted name: "Falha no backup (x.fdb: No such file)"
    // becomes "Falha no backup (Arquivo não encontrado: x.fdb)", since \1 in the replacement takes
    // capture 1.
    static const QList<std::pair<QRegularExpression, QString>> trechos{
        {QRegularExpression(QStringLiteral("([^()\\r\\n]+): No such file")), QStringLiteral("Arquivo não encontrado: \\1")},
        {QRegularExpression(QStringLiteral("Cannot perform this operation on an empty dataset")),
         QStringLiteral("A lista está vazia")},
        {QRegularExpression(QStringLiteral("Operation cancelled")), QStringLiteral("Operação cancelada")},
    };
    for (const auto &[padrao, troca] : trechos)
        texto.replace(padrao, troca);
    return texto;
}

} // namespace

QString TextoErroUsuario(const QString &texto)
{
    if (const QString conhecida = traducaoConhecida(texto); !conhecida.isEmpty())
        return conhecida;
    // The replaced text is used only if something changed and no English word is left in it.
    if (const QString trocado = traduzTrechos(texto); trocado != texto && !pareceIngles(trocado))
        return trocado;
    // For example "Connection refused" becomes the generic sentence, followed by the original
    // under "Detalhe".
    if (pareceIngles(texto))
        return comDetalhe(QStringLiteral("Não foi possível concluir a operação."), texto);
    return texto;
}

QString TextoErroUsuario(const std::exception_ptr &erro)
{
    // The message is read before the rethrow so that every handler can quote it.
    const QString texto = zv::errorMessage(erro);
    try {
        // Rethrowing serves only to choose by type; the handlers are tried in order, so an
        // exception caught by an earlier one never reaches a later one.
        std::rethrow_exception(erro);
    } catch (const zv::fb::Error &) {
        if (const QString conhecida = traducaoConhecida(texto); !conhecida.isEmpty())
            return conhecida;
        // The server's own message follows for support.
        return comDetalhe(QStringLiteral("O servidor de banco de dados recusou a operação."), texto);
    } catch (const zv::ftp::Error &) {
        return comDetalhe(QStringLiteral("Falha na comunicação com o servidor FTP."), texto);
    } catch (const zv::Error &) {
        // Other platform errors go through the same steps as a plain text.
        return TextoErroUsuario(texto);
    } catch (...) {
        return comDetalhe(QStringLiteral("Erro inesperado."), texto);
    }
}
