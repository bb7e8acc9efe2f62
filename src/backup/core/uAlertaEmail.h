#pragma once

#include <QByteArray>
#include <QString>

class TBackupConfigAlerta;

// The failure alert of the automatic backup: one e-mail through SMTP with the run's log attached.
class TAlertaEmail {
public:
    struct TMensagem {
        QString Assunto;
        QString Texto;
        QString NomeAnexo; // the log's file name in the message
        QByteArray Anexo;  // the log itself
    };
    // Sends the message; returns empty when the server accepted it, else why it was not sent
    // (never the password). Header fields with control characters are refused unsent.
    static QString Enviar(const TBackupConfigAlerta &config, const TMensagem &mensagem);
};
