/*
 * Tests the e-mail alert path. TBackupConfigAlerta settings are written to an INI file, read back,
 * and refused when invalid. They are then passed with a TMensagem to TAlertaEmail::Enviar, whose
 * returned text is empty on success and describes the failure otherwise. Each slot builds its own
 * config in a fresh QTemporaryDir, so the slots share no state. One test delivers to a real SMTP
 * server from the test support and reads the mailbox it writes; another runs a local refusing
 * server and expects its 554 reply code in the error.
 */
#include "backup/core/uAlertaEmail.h"
#include "platform/core/IniFile.h"
#include "backup/core/uTBackupConfigAlerta.h"

#include "support/TestFiles.h"
#include "support/TestServers.h"

#include "ServidorSmtpRecusa.h"

#include <QTemporaryDir>
#include <QtTest>


namespace {

// Builds the fixed alert used by several tests, in the order subject, multi-line body, attachment
// name and attachment bytes; the delivery test looks for this subject, this file name and the
// base64 of these bytes in the mailbox.
TAlertaEmail::TMensagem mensagem()
{
    return {QStringLiteral("Falha no backup agendado"), QStringLiteral("O backup das 07:30 falhou.\nVeja o log."),
            QStringLiteral("backup.log"), QByteArrayLiteral("linha 1 do log\nErro: disco cheio\n")};
}

} // namespace

class tst_AlertaEmail : public QObject {
    Q_OBJECT

private slots:
    // Every field goes through the file and back; the password is not stored in clear, and
    // nothing is written for empty values.
    void configuracaoIdaEVolta()
    {
        QTemporaryDir tmp;
        const QString arq = tmp.path() + QStringLiteral("/Backup.ini");
        // The file starts with an unrelated [Agenda] key, so the test can show that saving the
        // alert settings keeps keys it does not own.
        zvtest::writeFile(arq, "[Agenda]\r\nTODODIA=1\r\n");
        {
            // Scoped so the writer is gone before the raw bytes are read; every check after this
            // uses only what reached the disk.
            TBackupConfigAlerta c(arq);
            c.SetManter(7);
            c.SetServidor(QStringLiteral("smtp.exemplo"));
            c.SetPorta(587);
            c.SetTLS(1);
            c.SetUsuario(QStringLiteral("joão"));
            c.SetSenha(QStringLiteral("s3gr3d0"));
            c.SetDestino(QStringLiteral("ti@exemplo"));
            c.SetDiasSemBackup(3);
            c.Salvar();
        }
        const QByteArray bruto = zvtest::readFile(arq);
        // The password must not be on disk in clear, yet Senha() below must return it, so it is
        // stored in a form the reader can reverse.
        QVERIFY(!bruto.contains("s3gr3d0"));
        QVERIFY(bruto.contains("TODODIA=1"));
        QVERIFY(!bruto.contains("REMETENTE"));
        TBackupConfigAlerta l(arq);
        QCOMPARE(l.Manter(), 7);
        QCOMPARE(l.Servidor(), QStringLiteral("smtp.exemplo"));
        QCOMPARE(l.Porta(), 587);
        QCOMPARE(l.TLS(), 1);
        QCOMPARE(l.Usuario(), QStringLiteral("joão"));
        QCOMPARE(l.Senha(), QStringLiteral("s3gr3d0"));
        QCOMPARE(l.Destino(), QStringLiteral("ti@exemplo"));
        QCOMPARE(l.DiasSemBackup(), 3);

        // Setting everything back to zero or empty must drop both sections: Manter lives under
        // Retencao, the others under Alerta, and Agenda must stay.
        l.SetManter(0);
        l.SetServidor({});
        l.SetPorta(0);
        l.SetTLS(0);
        l.SetUsuario({});
        l.SetSenha({});
        l.SetDestino({});
        l.SetDiasSemBackup(0);
        l.Salvar();
        zv::IniFile ini(arq);
        QVERIFY(!ini.hasSection(QStringLiteral("Alerta")));
        QVERIFY(!ini.hasSection(QStringLiteral("Retencao")));
        QVERIFY(ini.hasKey(QStringLiteral("Agenda"), QStringLiteral("TODODIA")));
    }

    void recusaInvalidos_data()
    {
        // Each row breaks one rule: a port above 65535, an empty server, an empty address, or a
        // CR/LF inside the address or the server name that would start a new header line.
        QTest::addColumn<QString>("servidor");
        QTest::addColumn<int>("porta");
        QTest::addColumn<QString>("destino");
        QTest::newRow("porta") << "smtp.exemplo" << 70000 << "a@b";
        QTest::newRow("sem servidor") << "" << 25 << "a@b";
        QTest::newRow("sem endereco") << "smtp.exemplo" << 25 << "";
        QTest::newRow("quebra no endereco") << "smtp.exemplo" << 25 << "a@b\r\nBcc: c@d";
        QTest::newRow("quebra no servidor") << "smtp\n.exemplo" << 25 << "a@b";
    }
    void recusaInvalidos()
    {
        QFETCH(QString, servidor);
        QFETCH(int, porta);
        QFETCH(QString, destino);
        QTemporaryDir tmp;
        TBackupConfigAlerta c(tmp.path() + QStringLiteral("/Backup.ini"));
        c.SetServidor(servidor);
        c.SetPorta(porta);
        c.SetDestino(destino);
        // Validar reports the problem as text, and Salvar must throw instead of writing, so no
        // Backup.ini appears in the empty temporary folder.
        QVERIFY(!c.Validar().isEmpty());
        QVERIFY_THROWS_EXCEPTION(std::exception, c.Salvar());
        QVERIFY(!QFile::exists(tmp.path() + QStringLiteral("/Backup.ini")));
    }

    // A subject with a line break would add headers: refused before anything is sent.
    void cabecalhoComControleNaoEnvia()
    {
        QTemporaryDir tmp;
        TBackupConfigAlerta c(tmp.path() + QStringLiteral("/Backup.ini"));
        c.SetServidor(QStringLiteral("127.0.0.1"));
        // Nothing listens on port 1 of loopback, so the error must name the control characters; a
        // connection failure would mean the check came too late.
        c.SetPorta(1);
        c.SetDestino(QStringLiteral("a@b"));
        auto m = mensagem();
        m.Assunto += QStringLiteral("\r\nBcc: x@y");
        QVERIFY(TAlertaEmail::Enviar(c, m).contains(QStringLiteral("controle")));
    }

    void chegaAoServidorComLog()
    {
        // Test-support macro that provides smtp with the host, port and mailbox path used below.
        ZV_REQUIRE_SERVER(smtp, smtpServer);
        QTemporaryDir tmp;
        TBackupConfigAlerta c(tmp.path() + QStringLiteral("/Backup.ini"));
        c.SetServidor(smtp.host);
        c.SetPorta(smtp.port);
        // The process id makes the recipient unique, so this run's message can be told apart from
        // others in a shared mailbox.
        const QString destino = QStringLiteral("alerta-%1@exemplo.test").arg(QCoreApplication::applicationPid());
        c.SetDestino(destino);
        const auto m = mensagem();
        const QString erro = TAlertaEmail::Enviar(c, m);
        QVERIFY2(erro.isEmpty(), qPrintable(erro));

        const QByteArray mbox = zvtest::caixaPostal(smtp.mailbox);
        // Starting from the last matching To: line skips older messages; mid keeps this message
        // and whatever follows it.
        const qsizetype inicio = mbox.lastIndexOf("To: <" + destino.toUtf8() + '>');
        QVERIFY(inicio >= 0);
        const QByteArray msg = mbox.mid(inicio);
        QVERIFY(msg.contains("Subject: Falha no backup agendado"));
        QVERIFY(msg.contains("Content-Disposition: attachment; filename=\"backup.log\""));
        // The 33-byte log encodes to 44 base64 characters, under the 76-character MIME line
        // length, so the encoded text can appear unbroken.
        QVERIFY(msg.contains(m.Anexo.toBase64()));
    }

    void servidorQueRecusa()
    {
        zvtest::TServidorRecusa servidor;
        QTemporaryDir tmp;
        TBackupConfigAlerta c(tmp.path() + QStringLiteral("/Backup.ini"));
        c.SetServidor(QStringLiteral("127.0.0.1"));
        c.SetPorta(servidor.Porta());
        c.SetUsuario(QStringLiteral("u"));
        c.SetDestino(QStringLiteral("a@b"));
        // The error must carry the server's 554 reply, so the user can see why sending failed.
        const QString erro = TAlertaEmail::Enviar(c, mensagem());
        QVERIFY(erro.contains(QStringLiteral("554")));
    }
};

QTEST_GUILESS_MAIN(tst_AlertaEmail)
#include "tst_AlertaEmail.moc"
