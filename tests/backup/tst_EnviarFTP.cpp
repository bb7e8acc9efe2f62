/*
 * Tests TEnviarFTP, which uploads backups either to a support account, into the tree
 * <system>/CIDADES/<customer folder>, or, for scheduled runs, to a destination taken from the
 * options. A TContextoTeste is passed as each of the sender's first three arguments together with
 * its options. It records log lines, message boxes, progress and button visibility so the tests
 * can check them, and aoProcessar lets a test act while events are processed. apontarSuporte
 * writes the support account into BackupContas.ini in m_contas and points the account lookup
 * there, and cleanupTestCase clears that folder at the end. Tests that need a server use
 * ZV_REQUIRE_SERVER, and many run once for each server listed by addFtpServerRows.
 */
#include "backup/core/uContasInternas.h"
#include "support/ContextoExecucaoTeste.h"
#include "backup/core/uEnviarFTP.h"

#include "support/TestServers.h"

#include "support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSet>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

#include <functional>

namespace {

// Short aliases for the shared file helpers. escrever returns the path it wrote, which many tests
// then use as the file to send.
const auto escrever = zvtest::writeFile;
const auto ler = zvtest::readFile;

// The prefix plus the first 10 hex digits of a new UUID, in upper case. Each test therefore writes
// under its own folder on the shared server root.
QString unico(const QString &prefixo)
{
    return prefixo + QUuid::createUuid().toString(QUuid::Id128).left(10).toUpper();
}

// The names in a folder on the server's side, hidden ones included.
QStringList itens(const QString &pasta)
{
    // Hidden and system entries are listed too, so a leftover temporary or partial upload cannot
    // go unseen.
    return QDir(pasta).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// The fixed log lines from the start of a support upload up to entering the customer root folder.
// Several expectations share them.
const QStringList kPastasSuporte = {
    "FTP: Enviando Backup para FTP",        "FTP: Conectando...",
    "FTP: Conectado",                       "FTP: Criando Pasta do Sistema",
    "FTP: Acessando Pasta do Sistema",      "FTP: Criando Pasta Raiz de Clientes",
    "FTP: Acessando Pasta Raiz de Clientes"};

} // namespace

class tst_EnviarFTP : public QObject {
    Q_OBJECT

    QTemporaryDir m_contas; // holds BackupContas.ini naming the test server
    // Holds the local files to upload. It lives as long as the test object, so paths from earlier
    // tests remain valid.
    QTemporaryDir m_dir;

    // The password is passed separately so that a test can point at the real server with a wrong
    // password.
    void apontarSuporte(const zvtest::FtpServer &s, const QString &senha)
    {
        escrever(m_contas.filePath("BackupContas.ini"),
                 QStringLiteral("[FTP]\nServidor=%1\nPorta=%2\nUsuario=%3\nSenha=%4\n")
                     .arg(s.host).arg(s.port).arg(s.user, senha)
                     .toUtf8());
        TContasInternas::DefinirPasta(m_contas.path());
    }

private slots:
    // Clears the lookup folder so that nothing is left pointing at m_contas once it is removed.
    void cleanupTestCase() { TContasInternas::DefinirPasta(QString()); }

    // With an empty folder and no accounts file, the support account must use its built-in values:
    // port 21, active mode and a host that is not empty.
    void supportAccountDefaultsToTheBuiltInValues()
    {
        QTemporaryDir vazio;
        TContasInternas::DefinirPasta(vazio.path());
        const zv::ftp::Settings s = TEnviarFTP::ContaSuporte();
        QCOMPARE(s.port, 21);
        QCOMPARE(s.user, QString("zorvanti"));
        QCOMPARE(s.password, QString("brumtaxwel"));
        QVERIFY(!s.passive);
        QVERIFY(!s.host.isEmpty());
    }

    // Letters lose their accents, blanks and symbols are removed, and digits and underscores are
    // kept. The result can be empty.
    void customerFolderIsNormalised_data()
    {
        QTest::addColumn<QString>("digitado");
        QTest::addColumn<QString>("pasta");
        QTest::newRow("accents and blanks") << "  São  Paulo " << "SaoPaulo";
        QTest::newRow("symbols") << "Loja (Centro)/2-b" << "LojaCentro2b";
        QTest::newRow("underscore kept") << "Ação_1" << "Acao_1";
        QTest::newRow("nothing left") << " !?* " << "";
    }
    void customerFolderIsNormalised()
    {
        QFETCH(QString, digitado);
        QFETCH(QString, pasta);
        QCOMPARE(TEnviarFTP::NormalizarPasta(digitado), pasta);
    }

    // Both numbers are shown in whole Kb of 1024 bytes, with halves rounded to even. 512/1024 =
    // 0.5 gives 0, 2560/1024 = 2.5 gives 2, 1536/1024 = 1.5 gives 2, and 3584/1024 = 3.5 gives 4.
    // 1535 and 1537 fall just below and just above 1.5, giving 1 and 2.
    void progressTextRoundsHalvesToEven_data()
    {
        QTest::addColumn<qint64>("feito");
        QTest::addColumn<qint64>("total");
        QTest::addColumn<QString>("texto");
        QTest::newRow("half of 1,536,000") << qint64(768000) << qint64(1536000) << "Enviando: 750 / 1500 Kb";
        QTest::newRow("half a Kb down to even") << qint64(512) << qint64(2560) << "Enviando: 0 / 2 Kb";
        QTest::newRow("one and a half up to even") << qint64(1536) << qint64(3584) << "Enviando: 2 / 4 Kb";
        QTest::newRow("below and above half") << qint64(1535) << qint64(1537) << "Enviando: 1 / 2 Kb";
    }
    void progressTextRoundsHalvesToEven()
    {
        QFETCH(qint64, feito);
        QFETCH(qint64, total);
        QFETCH(QString, texto);
        QCOMPARE(TEnviarFTP::TextoProgresso(feito, total), texto);
    }

    void emptyCustomerFolderIsRefusedBeforeConnecting_data()
    {
        QTest::addColumn<QString>("digitado");
        QTest::newRow("blank") << "   ";
        QTest::newRow("symbols only") << "(*)";
    }
    // Both inputs normalise to an empty folder. The send must throw, log the same text once, and
    // never open a connection.
    void emptyCustomerFolderIsRefusedBeforeConnecting()
    {
        QFETCH(QString, digitado);
        TContextoTeste c;
        c.opcoes.sPastaFTP = digitado;
        c.opcoes.Tarefa = TTarefa::Backup;
        TEnviarFTP f(c, c, c, c.opcoes);
        try {
            f.EnviarFTP();
            QFAIL("sent without a folder");
        } catch (const zv::Error &e) {
            QCOMPARE(e.message(), QString("Pasta é de Preenchimento Obrigatório"));
        }
        QCOMPARE(c.linhas, QStringList{"Pasta é de Preenchimento Obrigatório"});
        QVERIFY(!f.IdFTP1().isConnected());
    }

    // Servers word the refusal to create an existing folder differently; none of it shows.
    void backupGoesIntoTheSupportTreeAndExistingFoldersAreQuiet_data() { zvtest::addFtpServerRows(); }
    // The backup is sent twice, so the second run finds the folders already there and must still
    // log exactly the same lines. It must overwrite the file, leaving one item. The options'
    // folder is rewritten in its normalised form. A Backup task's log starts with an empty line,
    // and at the end posicao reaches the file size.
    void backupGoesIntoTheSupportTreeAndExistingFoldersAreQuiet()
    {
        QFETCH(QString, servidor);
        ZV_REQUIRE_SERVER(server, ftpServer, servidor);
        apontarSuporte(server, server.password);
        const QString sistema = unico("S");
        // 9 bytes holding CRLF and a NUL, repeated 50000 times (450000 bytes), so any line-ending
        // or text conversion in transit would show in the byte comparison below.
        const QByteArray dados = QByteArray("backup\r\n\0", 9).repeated(50000);
        const QString arquivo = escrever(m_dir.filePath("BKP20240131_1530.FBK"), dados);

        for (int vez = 0; vez < 2; ++vez) {
            TContextoTeste c;
            c.opcoes.Tarefa = TTarefa::Backup;
            c.opcoes.sArquivo = arquivo;
            c.opcoes.sPastaFTP = " Loja São João ";
            c.opcoes.sSistema = sistema;
            TEnviarFTP f(c, c, c, c.opcoes);
            f.EnviarFTP();
            QCOMPARE(c.opcoes.sPastaFTP, QString("LojaSaoJoao"));
            const QStringList esperado =
                QStringList{""} + kPastasSuporte +
                QStringList{"FTP: Criando Pasta do Cliente \"LojaSaoJoao\"", "FTP: Acessando Pasta do Cliente",
                            "FTP: Pronto para Envio", "FTP: Desconectado", "FTP: Backup Enviado com Sucesso"};
            QCOMPARE(c.linhas, esperado);
            QCOMPARE(c.mensagens, QStringList({"FTP|Backup Enviado ao FTP da Zorvanti com Sucesso"}));
            QCOMPARE(c.posicao, qint64(dados.size()));
            QVERIFY(!c.cancelarVisivel && c.fecharVisivel && !c.progressoVisivel);
            QVERIFY(!f.IdFTP1().isConnected());
        }
        QCOMPARE(ler(server.root + "/" + sistema + "/CIDADES/LojaSaoJoao/BKP20240131_1530.FBK"), dados);
        QCOMPARE(itens(server.root + "/" + sistema + "/CIDADES/LojaSaoJoao"), QStringList{"BKP20240131_1530.FBK"});
    }

    // sArquivo names a .FBK that does not exist. With bZIP the sender must upload the .zip with
    // the same base name from the same folder.
    void backupWithZipTickedSendsTheArchive()
    {
        ZV_REQUIRE_SERVER(server, ftpServer);
        apontarSuporte(server, server.password);
        const QString sistema = unico("S");
        escrever(m_dir.filePath("z/BKP1.zip"), "the archive");
        TContextoTeste c;
        c.opcoes.Tarefa = TTarefa::Backup;
        c.opcoes.bZIP = true;
        c.opcoes.bDesligar = true;
        c.opcoes.sArquivo = m_dir.filePath("z/BKP1.FBK"); // packed and deleted already
        c.opcoes.sPastaFTP = "cliente";
        c.opcoes.sSistema = sistema;
        TEnviarFTP(c, c, c, c.opcoes).EnviarFTP();
        QCOMPARE(ler(server.root + "/" + sistema + "/CIDADES/cliente/BKP1.zip"), QByteArray("the archive"));
        // With bDesligar set, the run ends with no message box.
        QVERIFY(c.mensagens.isEmpty()); // shutdown follows: no box
    }

    // Each file logs its own "Enviando: {i/n} path" line and a per-file success line. After them
    // comes one final line, singular or plural, and there is one message box for the whole list.
    // Unlike a Backup task, this log has no leading empty line.
    void listOfFilesEndsWithTheRightSuccessLine_data()
    {
        QTest::addColumn<QString>("servidor");
        QTest::addColumn<int>("quantos");
        QTest::addColumn<QString>("linha");
        QTest::addColumn<QString>("mensagem");
        for (const QString &nome : zvtest::ftpServerNames()) {
            QTest::addRow("%s one file", qPrintable(nome))
                << nome << 1 << "FTP: Arquivo Enviado com Sucesso" << "FTP|Arquivo Enviado ao FTP da Zorvanti com Sucesso";
            QTest::addRow("%s two files", qPrintable(nome))
                << nome << 2 << "FTP: Arquivos Enviados com Sucesso" << "FTP|Arquivos Enviados ao FTP da Zorvanti com Sucesso";
        }
    }
    void listOfFilesEndsWithTheRightSuccessLine()
    {
        QFETCH(QString, servidor);
        QFETCH(int, quantos);
        QFETCH(QString, linha);
        QFETCH(QString, mensagem);
        ZV_REQUIRE_SERVER(server, ftpServer, servidor);
        apontarSuporte(server, server.password);
        const QString sistema = unico("S");
        TContextoTeste c;
        c.opcoes.Tarefa = TTarefa::EnviarFTP;
        c.opcoes.sPastaFTP = "cliente";
        c.opcoes.sSistema = sistema;
        for (int i = 1; i <= quantos; ++i)
            c.opcoes.lListaFTP << escrever(m_dir.filePath(QString("lista%1%2/arq%3.txt").arg(servidor).arg(quantos).arg(i)),
                                QByteArray::number(i));
        TEnviarFTP(c, c, c, c.opcoes).EnviarFTP();

        QStringList esperado = kPastasSuporte;
        esperado << "FTP: Criando Pasta do Cliente \"cliente\"" << "FTP: Acessando Pasta do Cliente"
                 << "FTP: Pronto para Envio";
        for (int i = 1; i <= quantos; ++i)
            esperado << QString("FTP: Enviando: {%1/%2} ").arg(i).arg(quantos) + c.opcoes.lListaFTP[i - 1]
                     << "FTP: Backup Enviado com Sucesso";
        esperado << linha << "FTP: Desconectado";
        QCOMPARE(c.linhas, esperado);
        QCOMPARE(c.mensagens, QStringList{mensagem}); // one box for the whole list
        for (int i = 1; i <= quantos; ++i)
            QCOMPARE(ler(server.root + "/" + sistema + QString("/CIDADES/cliente/arq%1.txt").arg(i)),
                     QByteArray::number(i));
        QVERIFY(!c.cancelarVisivel && c.fecharVisivel && !c.progressoVisivel);
    }

    // In a normal window, a path of 40 to 49 characters goes on its own line after "{1/1}", while
    // 39 and 50 stay on one line. A maximised window keeps even 45 on one line.
    void mediumPathsTakeTwoLinesInANormalWindow_data()
    {
        QTest::addColumn<int>("tamanho");
        QTest::addColumn<bool>("normal");
        QTest::addColumn<bool>("duasLinhas");
        QTest::newRow("39, normal") << 39 << true << false;
        QTest::newRow("40, normal") << 40 << true << true;
        QTest::newRow("49, normal") << 49 << true << true;
        QTest::newRow("50, normal") << 50 << true << false;
        QTest::newRow("45, maximised") << 45 << false << false;
    }
    void mediumPathsTakeTwoLinesInANormalWindow()
    {
        QFETCH(int, tamanho);
        QFETCH(bool, normal);
        QFETCH(bool, duasLinhas);
        ZV_REQUIRE_SERVER(server, ftpServer);
        apontarSuporte(server, server.password);
        // A short prefix in /tmp leaves room for a run of 'f' characters that makes the path
        // exactly tamanho long. With the prefix under 30 and tamanho at least 39, that run is at
        // least 10 characters.
        QTemporaryDir curto("/tmp/zvXXXXXX");
        const QString prefixo = curto.path() + "/";
        QVERIFY(prefixo.size() < 30);
        const QString caminho = escrever(prefixo + QString(tamanho - prefixo.size(), u'f'), "x");
        QCOMPARE(caminho.size(), tamanho);
        TContextoTeste c;
        c.normal = normal;
        c.opcoes.Tarefa = TTarefa::EnviarFTP;
        c.opcoes.bDesligar = true;
        c.opcoes.sPastaFTP = "cliente";
        c.opcoes.sSistema = unico("S");
        c.opcoes.lListaFTP << caminho;
        TEnviarFTP(c, c, c, c.opcoes).EnviarFTP();
        const qsizetype i = c.linhas.indexOf("FTP: Pronto para Envio") + 1;
        if (duasLinhas)
            QCOMPARE(c.linhas.mid(i, 2), QStringList({"FTP: Enviando: {1/1}", caminho}));
        else
            QCOMPARE(c.linhas.at(i), "FTP: Enviando: {1/1} " + caminho);
    }

    void cancelStopsTheUploadAndTheList_data() { zvtest::addFtpServerRows(); }
    // Two files are queued, and the operator cancels during the first. The send must throw, log
    // the cancellation, never try the second file, end with "Desconectado", show no box, and leave
    // the customer folder empty.
    void cancelStopsTheUploadAndTheList()
    {
        QFETCH(QString, servidor);
        ZV_REQUIRE_SERVER(server, ftpServer, servidor);
        apontarSuporte(server, server.password);
        const QString sistema = unico("S");
        // 48 << 20 = 50,331,648 bytes, filled with seeded random words (size / 4 quint32 values).
        // The data does not compress and the run can be repeated, and the upload takes long enough
        // to report progress between 0 and the maximum.
        QByteArray grande(48 << 20, Qt::Uninitialized);
        QRandomGenerator(3).fillRange(reinterpret_cast<quint32 *>(grande.data()), grande.size() / 4);
        TContextoTeste c;
        c.opcoes.Tarefa = TTarefa::EnviarFTP;
        c.opcoes.sPastaFTP = "cliente";
        c.opcoes.sSistema = sistema;
        c.opcoes.lListaFTP << escrever(m_dir.filePath("cancel/grande.FBK"), grande)
                << escrever(m_dir.filePath("cancel/depois.txt"), "never sent");
        TEnviarFTP f(c, c, c, c.opcoes);
        // The operator presses "Cancelar FTP" while the window processes its events mid-upload.
        c.aoProcessar = [&] {
            if (c.posicao > 0 && c.posicao < c.maximo)
                f.btnCancelarFTPClick();
        };
        // Nothing complete was sent: the caller hears of it and skips its later steps.
        QVERIFY_THROWS_EXCEPTION(zv::Error, f.EnviarFTP());

        QVERIFY(c.linhas.contains("FTP: Envio Cancelado pelo Usuário"));
        QVERIFY(!c.linhas.contains("FTP: Backup Enviado com Sucesso"));
        QVERIFY(!c.linhas.contains("FTP: Arquivos Enviados com Sucesso"));
        QCOMPARE(c.linhas.filter("FTP: Enviando: {").size(), 1); // the second file is not tried
        QCOMPARE(c.linhas.last(), QString("FTP: Desconectado"));
        QVERIFY(c.mensagens.isEmpty());
        // No cut-off file under the real name, and no partial one left behind.
        QCOMPARE(itens(server.root + "/" + sistema + "/CIDADES/cliente"), QStringList());
        QVERIFY(f.CancelarFTP);
        QVERIFY(!c.cancelarVisivel && c.fecharVisivel);
        QVERIFY(!f.IdFTP1().isConnected());
    }

    // A file where the customer folder should be: creating and entering it both fail.
    void unreachableCustomerFolderEndsTheSendAsAFailure_data() { zvtest::addFtpServerRows(); }
    // After the empty line and the seven shared lines, "Criando" sits at index 8. It is followed
    // by a server reply starting with "5" (a permanent FTP error), "ReplyError" and the failure
    // line. The access attempt at criando+4 repeats that pattern and then ends with the three
    // closing lines.
    void unreachableCustomerFolderEndsTheSendAsAFailure()
    {
        QFETCH(QString, servidor);
        ZV_REQUIRE_SERVER(server, ftpServer, servidor);
        apontarSuporte(server, server.password);
        const QString sistema = unico("S");
        QVERIFY(QDir().mkpath(server.root + "/" + sistema + "/CIDADES"));
        escrever(server.root + "/" + sistema + "/CIDADES/cliente", "a file");
        server.handOver(sistema);
        TContextoTeste c;
        c.opcoes.Tarefa = TTarefa::Backup;
        c.opcoes.sArquivo = escrever(m_dir.filePath("u/BKP.FBK"), "x");
        c.opcoes.sPastaFTP = "cliente";
        c.opcoes.sSistema = sistema;
        try {
            TEnviarFTP(c, c, c, c.opcoes).EnviarFTP();
            QFAIL("a send that could not enter the folder reported no failure");
        } catch (const zv::Error &e) {
            // The error message names the folder in quotes.
            QVERIFY2(e.message().contains("\"cliente\""), qPrintable(e.message()));
        }
        // Creating the existing system folders was quiet; the customer's failed both ways.
        QCOMPARE(c.linhas.mid(0, 8), QStringList{""} + kPastasSuporte);
        const qsizetype criando = c.linhas.indexOf("FTP: Criando Pasta do Cliente \"cliente\"");
        QCOMPARE(criando, 8);
        QVERIFY(c.linhas.at(criando + 1).startsWith("FTP: 5"));
        QCOMPARE(c.linhas.at(criando + 2), QString("FTP: ReplyError"));
        QCOMPARE(c.linhas.at(criando + 3), QString("FTP: Não foi possível criar Pasta do Cliente"));
        const qsizetype i = c.linhas.indexOf("FTP: Acessando Pasta do Cliente");
        QCOMPARE(i, criando + 4);
        QCOMPARE(c.linhas.mid(i + 3), QStringList({"FTP: Não foi Possível Acessar a pasta \"cliente\"",
                                                "     Envio Cancelado", "FTP: Desconectado"}));
        QVERIFY(c.linhas.at(i + 1).startsWith("FTP: 5"));
        QCOMPARE(c.linhas.at(i + 2), QString("FTP: ReplyError"));
        QVERIFY(c.mensagens.isEmpty());
    }

    // From the login folder, whether or not the account is locked into it.
    void scheduledSendGoesIntoTheConfiguredFolder_data()
    {
        QTest::addColumn<QString>("servidor");
        QTest::addColumn<QString>("pasta");
        QTest::addColumn<QString>("destino");
        for (const QString &nome : zvtest::ftpServerNames()) {
            QTest::addRow("%s backup", qPrintable(nome)) << nome << "backup" << "/backup/";
            QTest::addRow("%s empty", qPrintable(nome)) << nome << "" << "/";
            QTest::addRow("%s untidy", qPrintable(nome)) << nome << "//backup/./" << "/backup/";
        }
    }
    void scheduledSendGoesIntoTheConfiguredFolder()
    {
        QFETCH(QString, servidor);
        QFETCH(QString, pasta);
        QFETCH(QString, destino);
        ZV_REQUIRE_SERVER(server, ftpServer, servidor);
        QDir().mkpath(server.root + "/backup");
        server.handOver("backup");
        const QString nome = unico("AUTO") + ".zip";
        TContextoTeste c;
        c.opcoes.bAutomatica = true;
        c.opcoes.sArquivoAgendado = escrever(m_dir.filePath("agendado/" + nome), "scheduled");
        // The fields are given in the order server, user, password, port, folder, the same order
        // as the alvo array further down.
        c.opcoes.DestinoFTP = {server.host, server.user, server.password, QString::number(server.port), pasta};
        TEnviarFTP(c, c, c, c.opcoes).EnviarFTPAgendado();
        QCOMPARE(c.linhas, QStringList({"FTP: Enviando Backup para FTP", "FTP: Conectando...",
                                     "FTP: Conectado", "FTP: Acessando Pasta", "FTP: Pronto para Envio",
                                     "FTP: Desconectado", "FTP: Backup Enviado com Sucesso"}));
        QVERIFY(c.mensagens.isEmpty());
        QCOMPARE(ler(server.root + destino + nome), QByteArray("scheduled"));
        QVERIFY(itens(server.root + destino).filter(".part").isEmpty());
        QVERIFY2(!c.linhas.join('\n').contains(server.password), "password in the log");
    }

    void scheduledSendIntoAMissingFolderCreatesNothing_data() { zvtest::addFtpServerRows(); }
    // The folder is not created. The server's 550 reply is at index 4, and the failure line shows
    // the folder normalised with a leading and a trailing slash.
    void scheduledSendIntoAMissingFolderCreatesNothing()
    {
        QFETCH(QString, servidor);
        ZV_REQUIRE_SERVER(server, ftpServer, servidor);
        const QString pasta = unico("nada");
        TContextoTeste c;
        c.opcoes.bAutomatica = true;
        c.opcoes.sArquivoAgendado = escrever(m_dir.filePath("agendado/x.zip"), "x");
        c.opcoes.DestinoFTP = {server.host, server.user, server.password, QString(), pasta};
        c.opcoes.DestinoFTP.Porta = QString::number(server.port);
        // Recorded as a failure by the scheduler.
        QVERIFY_THROWS_EXCEPTION(zv::Error, TEnviarFTP(c, c, c, c.opcoes).EnviarFTPAgendado());
        QVERIFY2(c.linhas.value(4).startsWith("FTP: 550"), qPrintable(c.linhas.value(4)));
        QCOMPARE(c.linhas.value(5), QString("FTP: ReplyError"));
        QCOMPARE(c.linhas.mid(6), QStringList({"FTP: Não foi Possível Acessar a pasta \"/" + pasta + "/\"",
                                            "     Envio Cancelado", "FTP: Desconectado"}));
        QVERIFY(!QFileInfo::exists(server.root + "/" + pasta));
    }

    // Empty and "." parts are dropped, and the result always begins and ends with '/'. A ".."
    // anywhere, even one that stays inside, and any control character make the call throw
    // zv::Error.
    void scheduledFolderIsNormalised_data()
    {
        QTest::addColumn<QString>("pasta");
        QTest::addColumn<QString>("normal"); // empty: refused
        QTest::newRow("plain") << "backup" << "/backup/";
        QTest::newRow("empty") << "" << "/";
        QTest::newRow("empty parts") << "//a///b//" << "/a/b/";
        QTest::newRow("dots") << "./a/./b/." << "/a/b/";
        QTest::newRow("up") << "../etc" << "";
        QTest::newRow("up inside") << "a/../../b" << "";
        QTest::newRow("line break") << "a\r\nDELE x" << "";
    }
    void scheduledFolderIsNormalised()
    {
        QFETCH(QString, pasta);
        QFETCH(QString, normal);
        if (normal.isEmpty())
            QVERIFY_THROWS_EXCEPTION(zv::Error, TEnviarFTP::PastaAgendada(pasta));
        else
            QCOMPARE(TEnviarFTP::PastaAgendada(pasta), normal);
    }

    // A settings file can carry anything: no field reaches the server with a line break.
    void controlCharactersInScheduledFieldsAreRefused_data()
    {
        QTest::addColumn<int>("campo");
        QTest::addColumn<QString>("nome");
        const QStringList nomes{"Servidor", "Usuario", "Senha", "Porta", "Pasta"};
        for (int i = 0; i < nomes.size(); ++i)
            QTest::newRow(qPrintable(nomes[i])) << i << nomes[i];
    }
    // In turn, each field gets CRLF plus a DELE command for the victim file. The send must fail
    // before it connects, with "Conectando..." as the last log line. The error must name the field
    // in quotes and must not contain the password, and the victim file must still exist.
    void controlCharactersInScheduledFieldsAreRefused()
    {
        QFETCH(int, campo);
        QFETCH(QString, nome);
        ZV_REQUIRE_SERVER(server, ftpServer);
        const QString vitima = escrever(server.root + "/" + unico("vitima"), "kept");
        TContextoTeste c;
        c.opcoes.bAutomatica = true;
        c.opcoes.sArquivoAgendado = escrever(m_dir.filePath("agendado/ctl.zip"), "x");
        c.opcoes.DestinoFTP = {server.host, server.user, server.password, QString::number(server.port), "/"};
        // These pointers are indexed by the row's campo number, so their order must match nomes in
        // the data function.
        QString *alvo[] = {&c.opcoes.DestinoFTP.Servidor, &c.opcoes.DestinoFTP.Usuario, &c.opcoes.DestinoFTP.Senha, &c.opcoes.DestinoFTP.Porta, &c.opcoes.DestinoFTP.Pasta};
        *alvo[campo] += "\r\nDELE /" + QFileInfo(vitima).fileName();
        try {
            TEnviarFTP(c, c, c, c.opcoes).EnviarFTPAgendado();
            QFAIL("sent");
        } catch (const zv::Error &e) {
            QVERIFY2(e.message().contains(u'"' + nome + u'"'), qPrintable(e.message()));
            QVERIFY(!e.message().contains(server.password));
        }
        QCOMPARE(c.linhas.last(), QString("FTP: Conectando..."));
        QVERIFY(QFile::exists(vitima));
    }

    void controlCharactersInTheSupportAccountAreRefused()
    {
        ZV_REQUIRE_SERVER(server, ftpServer);
        zvtest::FtpServer conta = server;
        conta.user += "\x01x"; // a line break would end the line in the file itself
        apontarSuporte(conta, server.password);
        TContextoTeste c;
        c.opcoes.Tarefa = TTarefa::Backup;
        c.opcoes.sArquivo = escrever(m_dir.filePath("ctl/BKP.FBK"), "x");
        c.opcoes.sPastaFTP = "cliente";
        c.opcoes.sSistema = "YUX";
        try {
            TEnviarFTP(c, c, c, c.opcoes).EnviarFTP();
            QFAIL("sent");
        } catch (const zv::Error &e) {
            // The control character in the user name is caught before any command is sent, and the
            // error names the Usuario field.
            QVERIFY2(e.message().contains("\"Usuario\""), qPrintable(e.message()));
        }
    }

    // A port that is not a number is refused before anything is sent, and "Conectando..." is the
    // last log line.
    void scheduledPortMustBeANumber()
    {
        TContextoTeste c;
        c.opcoes.DestinoFTP = {"127.0.0.1", "u", "p", "vinte", "/"};
        QVERIFY_THROWS_EXCEPTION(zv::Error, TEnviarFTP(c, c, c, c.opcoes).EnviarFTPAgendado());
        QCOMPARE(c.linhas.last(), QString("FTP: Conectando..."));
    }

    void connectionFailuresReachTheCallerWithNothingLogged_data()
    {
        QTest::addColumn<bool>("portaFechada");
        QTest::newRow("refused login") << false;
        QTest::newRow("refused connection") << true;
    }
    // Two failures are tested: the right port with a wrong password, and a refused connection. For
    // the second, sonda takes a free local port and is destroyed at the end of the if block, so
    // nothing listens there any more. In both cases the error reaches the caller, the password
    // appears in neither the message nor the log, and the socket ends up disconnected.
    void connectionFailuresReachTheCallerWithNothingLogged()
    {
        QFETCH(bool, portaFechada);
        ZV_REQUIRE_SERVER(server, ftpServer);
        const QString senha = "Wrong-Secret-42";
        zvtest::FtpServer alvo = server;
        if (portaFechada) {
            QTcpServer sonda;
            QVERIFY(sonda.listen(QHostAddress::LocalHost));
            alvo.port = sonda.serverPort();
        }
        apontarSuporte(alvo, senha);
        TContextoTeste c;
        c.opcoes.Tarefa = TTarefa::Backup;
        c.opcoes.sArquivo = escrever(m_dir.filePath("r/BKP.FBK"), "x");
        c.opcoes.sPastaFTP = "cliente";
        c.opcoes.sSistema = "YUX";
        TEnviarFTP f(c, c, c, c.opcoes);
        try {
            f.EnviarFTP();
            QFAIL("sent");
        } catch (const zv::Error &e) {
            QVERIFY(!e.message().contains(senha));
        }
        QCOMPARE(c.linhas.last(), QString("FTP: Conectando..."));
        QVERIFY(!c.linhas.join('\n').contains(senha));
        QVERIFY(!f.IdFTP1().isConnected());
    }
};

// Runs without a GUI. The moc include is required because the Q_OBJECT class is declared in this
// .cpp.
QTEST_GUILESS_MAIN(tst_EnviarFTP)
#include "tst_EnviarFTP.moc"
