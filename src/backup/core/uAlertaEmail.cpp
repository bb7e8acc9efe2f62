/*
 * Sends the automatic backup's failure alert as one SMTP e-mail through libcurl. Enviar first
 * checks the configuration, refuses control characters in the header fields and addresses with
 * angle brackets or spaces, and only then connects. montar builds the whole MIME message in
 * memory, and ler hands it to libcurl piece by piece through the position kept in TLeitura. The
 * result is empty on success, else a reason with the password masked.
 */
#include "backup/core/uAlertaEmail.h"

#include "backup/core/uTBackupConfigAlerta.h"

#include <QDateTime>
#include <QLocale>
#include <QUrl>

#include <curl/curl.h>

#include <memory>
#include <mutex>

namespace {

// True for any C0 control character or DEL. A CR or LF in a field could otherwise add lines to the
// SMTP dialogue or to the message headers.
bool temControle(const QString &s)
{
    for (const QChar c : s)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return true;
    return false;
}

// A header text outside ASCII goes as an RFC 2047 encoded word.
QByteArray cabecalho(const QString &s)
{
    bool ascii = true;
    // The flag stays true only while every character is below 0x80, so one accented letter
    // switches the whole text to an encoded word.
    for (const QChar c : s)
        ascii = ascii && c.unicode() < 0x80;
    if (ascii)
        return s.toUtf8();
    return "=?UTF-8?B?" + s.toUtf8().toBase64() + "?=";
}

// The finished message and how many of its bytes libcurl has already taken.
struct TLeitura {
    QByteArray dados;
    qsizetype pos = 0;
};

// libcurl's read callback copies at most tamanho*itens bytes from pos and advances it. Once pos
// reaches the end it returns 0, which ends the upload.
size_t ler(char *buffer, size_t tamanho, size_t itens, void *usuario)
{
    auto *l = static_cast<TLeitura *>(usuario);
    const qsizetype n = qMin<qsizetype>(qsizetype(tamanho * itens), l->dados.size() - l->pos);
    memcpy(buffer, l->dados.constData() + l->pos, size_t(n));
    l->pos += n;
    return size_t(n);
}

// The whole message as SMTP carries it: headers, a text part and the log as an attachment.
QByteArray montar(const QString &de, const QString &para, const TAlertaEmail::TMensagem &m)
{
    // The boundary is built from the current milliseconds in base 36. Its "_" never occurs in
    // base64, so no body line can match it.
    const QByteArray fronteira = "=_zv_" + QByteArray::number(QDateTime::currentMSecsSinceEpoch(), 36);
    QByteArray texto = m.Texto.toUtf8();
    // Bare CR and CRLF first become LF, then every LF becomes CRLF. For example "a\r\nb\rc" ends
    // as "a\r\nb\r\nc", with no doubled breaks.
    texto.replace("\r\n", "\n");
    texto.replace('\r', '\n');
    texto.replace("\n", "\r\n");
    QByteArray r;
    // The C locale keeps the day and month names in English whatever the regional settings are.
    r += "Date: " + QLocale::c().toString(QDateTime::currentDateTime(), u"ddd, dd MMM yyyy HH:mm:ss t").toLatin1()
         + "\r\n";
    r += "From: <" + de.toUtf8() + ">\r\n";
    r += "To: <" + para.toUtf8() + ">\r\n";
    r += "Subject: " + cabecalho(m.Assunto) + "\r\n";
    r += "MIME-Version: 1.0\r\n";
    r += "Content-Type: multipart/mixed; boundary=\"" + fronteira + "\"\r\n\r\n";
    r += "--" + fronteira + "\r\n";
    r += "Content-Type: text/plain; charset=UTF-8\r\nContent-Transfer-Encoding: base64\r\n\r\n";
    const QByteArray b64Texto = texto.toBase64();
    // Base64 is cut into lines of at most 76 characters.
    for (qsizetype i = 0; i < b64Texto.size(); i += 76)
        r += b64Texto.mid(i, 76) + "\r\n";
    r += "--" + fronteira + "\r\n";
    r += "Content-Type: text/plain; charset=UTF-8; name=\"" + cabecalho(m.NomeAnexo) + "\"\r\n";
    r += "Content-Disposition: attachment; filename=\"" + cabecalho(m.NomeAnexo) + "\"\r\n";
    r += "Content-Transfer-Encoding: base64\r\n\r\n";
    const QByteArray b64 = m.Anexo.toBase64();
    for (qsizetype i = 0; i < b64.size(); i += 76)
        r += b64.mid(i, 76) + "\r\n";
    r += "--" + fronteira + "--\r\n";
    return r;
}

} // namespace

QString TAlertaEmail::Enviar(const TBackupConfigAlerta &config, const TMensagem &mensagem)
{
    if (!config.AlertaAtivo())
        return QStringLiteral("Alerta por e-mail não configurado.");
    // With no sender configured, the recipient's address is also used as the sender.
    const QString de = config.Remetente().isEmpty() ? config.Destino() : config.Remetente();
    for (const QString &campo : {config.Servidor(), config.Usuario(), config.Senha(), de, config.Destino(),
                                 mensagem.Assunto, mensagem.NomeAnexo})
        if (temControle(campo))
            return QStringLiteral("Alerta não enviado: caracteres de controle nos dados do e-mail.");
    for (const QString &endereco : {de, config.Destino()})
        if (endereco.contains(u'<') || endereco.contains(u'>') || endereco.contains(u' '))
            return QStringLiteral("Alerta não enviado: endereço de e-mail inválido.");

    // curl_global_init runs once per process, before the first easy handle is made.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), &curl_easy_cleanup);
    if (!curl)
        return QStringLiteral("Alerta não enviado: falha ao iniciar o envio.");

    // TLS 2 means implicit TLS over smtps; 1 demands STARTTLS on smtp. A port of 0 or less picks
    // the default: TLS 2 gives 465, anything else gives 25.
    const bool smtps = config.TLS() == 2;
    const int porta = config.Porta() > 0 ? config.Porta() : smtps ? 465 : 25;
    QUrl url;
    url.setScheme(smtps ? QStringLiteral("smtps") : QStringLiteral("smtp"));
    url.setHost(config.Servidor());
    url.setPort(porta);
    if (!url.isValid() || url.host().isEmpty())
        return QStringLiteral("Alerta não enviado: servidor de e-mail inválido.");
    const QByteArray urlTexto = url.toEncoded();
    const QByteArray usuario = config.Usuario().toUtf8();
    const QByteArray senha = config.Senha().toUtf8();
    const QByteArray remetente = '<' + de.toUtf8() + '>';
    const QByteArray destino = '<' + config.Destino().toUtf8() + '>';

    CURL *c = curl.get();
    curl_easy_setopt(c, CURLOPT_URL, urlTexto.constData());
    // The handle accepts only smtp and smtps URLs.
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, 30L);
    curl_easy_setopt(c, CURLOPT_TIMEOUT, 300L);
    if (config.TLS() == 1)
        curl_easy_setopt(c, CURLOPT_USE_SSL, long(CURLUSESSL_ALL));
    // Without a user name, no credentials are sent at all.
    if (!usuario.isEmpty()) {
        curl_easy_setopt(c, CURLOPT_USERNAME, usuario.constData());
        curl_easy_setopt(c, CURLOPT_PASSWORD, senha.constData());
    }
    curl_easy_setopt(c, CURLOPT_MAIL_FROM, remetente.constData());
    std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> rcpt(curl_slist_append(nullptr, destino.constData()),
                                                                     &curl_slist_free_all);
    curl_easy_setopt(c, CURLOPT_MAIL_RCPT, rcpt.get());
    // leitura, erro and rcpt stay in scope until curl_easy_perform returns, because libcurl uses
    // those pointers during the transfer.
    TLeitura leitura{montar(de, config.Destino(), mensagem)};
    curl_easy_setopt(c, CURLOPT_READFUNCTION, &ler);
    curl_easy_setopt(c, CURLOPT_READDATA, &leitura);
    curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);
    char erro[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, erro);

    const CURLcode rc = curl_easy_perform(c);
    if (rc == CURLE_OK)
        return {};
    // The response code stays 0 when no SMTP reply arrived, which selects the shorter message.
    long resposta = 0;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &resposta);
    QString motivo = QString::fromUtf8(erro[0] ? erro : curl_easy_strerror(rc));
    // The password is taken out of libcurl's text so that the returned reason never shows it.
    if (!senha.isEmpty())
        motivo.replace(config.Senha(), QStringLiteral("****"));
    return resposta > 0 ? QStringLiteral("Alerta não enviado: o servidor de e-mail respondeu %1 (%2).")
                              .arg(resposta)
                              .arg(motivo)
                        : QStringLiteral("Alerta não enviado: %1").arg(motivo);
}
