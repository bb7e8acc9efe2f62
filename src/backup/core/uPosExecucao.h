#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

class TBackupConfig;

// What follows a scheduled run: retention of older archives after a good run, and the e-mail
// alert after a failed one (or after too many days without a good one).
class TPosExecucao {
public:
    // Applies the retention setting to the default folder (keeping `arquivo`) and to the copy
    // folder (keeping its copy). Returns the removed paths; failures go to `erros`.
    static QStringList AplicarRetencao(const TBackupConfig &config, const QString &arquivo,
                                       QStringList *erros = nullptr);
    // Sends the alert when one is configured, off the caller's thread while events go on.
    // Returns the note for the history record ("Alerta enviado..." or why not); empty when no
    // alert is configured. Without `inicio` the text is `motivo` alone (no run to speak of).
    static QString EnviarAlerta(const TBackupConfig &config, const QString &sigla, const QDateTime &inicio,
                                const QString &motivo, const QString &log);
    // The record's message with the note after it, within the field's 100 characters.
    static QString ComNota(const QString &mensagem, const QString &nota);
    // Days since the newest good run is over the setting: the date of that run (or of the oldest
    // record when there was none good) is older than `dias` days before `agora`.
    static bool SemBackupHaDias(int dias, const QDateTime &ultimoBom, const QDateTime &primeiroRegistro,
                                const QDateTime &agora);
};
