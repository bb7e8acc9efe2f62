/*
 * Holds the steps that follow a scheduled run: pruning old archives, e-mailing an alert, fitting a
 * note into the history message and testing for too many days without a good backup. All are
 * static. Each call reads the alert settings again from the configuration's file through
 * TBackupConfigAlerta.
 */
#include "backup/core/uPosExecucao.h"
#include "backup/core/uTZorvantiConexoes.h"

#include "backup/core/uAlertaEmail.h"
#include "backup/core/uEsperaTarefa.h"
#include "backup/core/uRetencao.h"
#include "backup/core/uRotinasBanco.h"
#include "backup/core/uTBackupConfig.h"
#include "backup/core/uTBackupConfigAlerta.h"

#include <QDir>

QStringList TPosExecucao::AplicarRetencao(const TBackupConfig &config, const QString &arquivo, QStringList *erros)
{
    const int manter = TBackupConfigAlerta(config.Arquivo()).Manter();
    // A count of zero or less turns retention off, and no folder is touched.
    if (manter <= 0)
        return {};
    QStringList removidos = TRetencao::Aplicar(config.PastaPadrao(), manter, arquivo, erros);
    // In the copy folder, the archive to keep is the one with the same file name as the run's
    // archive.
    if (!config.PastaCopia().isEmpty())
        removidos += TRetencao::Aplicar(config.PastaCopia(), manter,
                                        QDir(config.PastaCopia()).filePath(NomeCaminhoServidor(arquivo)), erros);
    return removidos;
}

QString TPosExecucao::EnviarAlerta(const TBackupConfig &config, const QString &sigla, const QDateTime &inicio,
                                   const QString &motivo, const QString &log)
{
    const TBackupConfigAlerta alerta(config.Arquivo());
    if (!alerta.AlertaAtivo())
        return {};
    TAlertaEmail::TMensagem m;
    // trimmed drops the trailing space left when sigla is empty.
    m.Assunto = QStringLiteral("Falha no backup agendado %1").arg(sigla).trimmed();
    if (inicio.isValid()) {
        m.Texto = QStringLiteral("O backup agendado iniciado em %1 não foi concluído.\n\n%2\n\nO log da execução está anexo.")
                      .arg(inicio.toString(QStringLiteral("dd/MM/yyyy HH:mm")), motivo);
        m.NomeAnexo = QStringLiteral("backup-%1.log").arg(inicio.toString(QStringLiteral("yyyyMMdd_HHmm")));
    } else {
        m.Texto = motivo;
        m.NomeAnexo = QStringLiteral("backup.log");
    }
    m.Anexo = log.toUtf8();
    // The SMTP exchange may take a while: the window and the icon keep answering meanwhile.
    QString resultado;
    // User input is held back until the send ends, so no other action can start meanwhile;
    // repaints and timers go on. Whatever Enviar throws is raised again here.
    ExecutarForaDaJanela([&] { resultado = TAlertaEmail::Enviar(alerta, m); }, QEventLoop::ExcludeUserInputEvents);
    // An empty result from Enviar means the mail went out.
    return resultado.isEmpty() ? QStringLiteral("Alerta enviado por e-mail.") : resultado;
}

QString TPosExecucao::ComNota(const QString &mensagem, const QString &nota)
{
    constexpr int kTamanho = 100;
    if (nota.isEmpty())
        return mensagem;
    if (mensagem.isEmpty())
        return nota.left(kTamanho);
    const QString separador = QStringLiteral(" | ");
    // The failure comes first; the note gets what is left, but at least its start.
    const int paraMensagem = qMax(kTamanho - int(nota.size()) - int(separador.size()), kTamanho / 2);
    return (mensagem.left(paraMensagem) + separador + nota).left(kTamanho);
}

bool TPosExecucao::SemBackupHaDias(int dias, const QDateTime &ultimoBom, const QDateTime &primeiroRegistro,
                                   const QDateTime &agora)
{
    if (dias <= 0)
        return false;
    // When neither date is valid the answer is false. With dias 7, a reference exactly seven days
    // before agora already counts, because the test uses <=.
    const QDateTime referencia = ultimoBom.isValid() ? ultimoBom : primeiroRegistro;
    return referencia.isValid() && referencia.addDays(dias) <= agora;
}
