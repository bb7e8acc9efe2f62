#pragma once

#include "CamposConexao.h"
#include "uTZorvantiInterno.h"

#include <QDate>
#include <QString>

// The detected product's database connection, read from its settings file by the product's rules.
// Never fails: a missing file, section or key gives the defaults.
class TZorvantiConexoes {
public:
    // `pastaExe` stands in for the executable's folder and `hoje` for today's date (tests); the
    // defaults are the real ones.
    explicit TZorvantiConexoes(const QString &pastaExe = QString(), const QDate &hoje = QDate::currentDate());

    const QString &SiglaSistema() const { return sSiglaSistema; }
    TSistema Sistema() const { return sisZorvanti; }
    const QString &Servidor() const { return sServidor; }
    const QString &Porta() const { return sPorta; }
    const QString &CaminhoFDB() const { return sCaminhoFDB; }
    const QString &Usuario() const { return sUsuario; }
    const QString &Senha() const { return sSenha; }

private:
    QString sSiglaSistema;
    TSistema sisZorvanti = vaqPLAX;
    QString sServidor;
    QString sCaminhoFDB;
    QString sUsuario;
    QString sSenha;
    QString sPorta;
};

// What the main window takes from the connection when it is created: its connection fields and
// the texts it shows.
struct TConexaoCarregada {
    TCamposConexao campos;
    QString sSiglaSistema;
    QString sCaption;     // the window caption
    QString sLbSis;       // the system label, also the system folder on the FTP server
    QString sTituloBalao; // the notification-area icon's balloon title
    QString sHint;        // the notification-area icon's hint
};

TConexaoCarregada CarregarConexao(const QString &pastaExe = QString(), const QDate &hoje = QDate::currentDate());

// Paths as the database server sees them may be Windows paths while this tool runs on Linux:
// "\" and "/" both separate folders here, and a leading "X:" ends a drive.
// The folder part with its trailing separator ("C:\Dados\" of "C:\Dados\YUX.FDB"); empty if none.
QString PastaCaminhoServidor(const QString &caminho);
// The file name part ("YUX.FDB" of "C:\Dados\YUX.FDB").
QString NomeCaminhoServidor(const QString &caminho);
// The product's log database "SYSTEM.DAT" beside the database, in the database path's style.
QString CaminhoDAT(const QString &caminhoFDB);
