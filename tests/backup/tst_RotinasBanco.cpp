/*
 * Exercises the database routines of TRotinasBanco (backup, validation, restore, the
 * backup/restore cycle, the full backup with packing and upload, and restoring a selected file)
 * against a live Firebird server, judging each run only by what it leaves behind. A TContextoTeste
 * fills every interface parameter of the routines and collects the log lines, questions, records,
 * messages and shutdown count that the checks read afterwards. initTestCase writes the accounts
 * file and creates the fixed account on the server; it stops early when no server is found, and
 * tests that need one begin with ZV_REQUIRE_SERVER, which supplies `fb`. Helpers build product
 * folders and archives, and small subclasses make chosen file operations fail so the fallback
 * paths run. A fixed clock makes every generated file name and timestamp predictable.
 */
#include "backup/core/uContasInternas.h"
#include "backup/core/uContextoExecucao.h"
#include "backup/core/uRotinasBanco.h"
#include "backup/core/uTZorvantiConexoes.h"
#include "platform/core/Error.h"
#include "platform/firebird/Attachment.h"
#include "platform/firebird/Client.h"
#include "platform/firebird/Statement.h"
#include "support/TestServers.h"
#include "support/ContextoExecucaoTeste.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>
#include <QTest>

#include <list>

namespace {

// The fixed instant installed as the clock through DefinirRelogio. Backup names then carry
// 20240131_1530 and kept copies the prefix 202401311530_. Start and end lines both read 31/01/2024
// 15:30:00, so the duration line is always 00:00:00.
const QDateTime kAgora(QDate(2024, 1, 31), QTime(15, 30, 0));

// Runs whose moves fail, as when the server holds the database file open.
class RotinasSemMover : public TRotinasBanco {
public:
    using TRotinasBanco::TRotinasBanco;

protected:
    // Each rename or move reports failure, so a restore cannot rename the current database aside
    // and has to take its copy path instead.
    bool MoverArquivo(const QString &, const QString &) override { return false; }
};

// Runs whose user may neither rename nor copy in the database folder.
class RotinasSemDireitos : public RotinasSemMover {
public:
    using RotinasSemMover::RotinasSemMover;

protected:
    // Together with the inherited failing move, neither copying nor renaming works either, so the
    // only way left to keep the current database is through the server.
    bool CopiarArquivo(const QString &, const QString &) override { return false; }
    // Replacing a file fails too, so no file-level step in the database folder succeeds.
    bool SubstituirArquivo(const QString &, const QString &) override { return false; }
};

// Runs that may not delete the server's scratch files.
class RotinasSemExcluir : public TRotinasBanco {
public:
    using TRotinasBanco::TRotinasBanco;

protected:
    // Local deletes report failure. A stale scratch database can then disappear only if the server
    // drops it.
    bool ExcluirArquivo(const QString &) override { return false; }
};

// Loads the client library named by the server description. Every helper that connects goes
// through here, so all of them use the same library as the server under test.
zv::fb::Client &cliente(const zvtest::FirebirdServer &fb)
{
    return zv::fb::Client::load(fb.clientLib);
}

// Builds connection parameters in UTF8 for a database on this server. An empty user or password
// falls back to the server's own credentials, so como(fb, db) logs in as fb.user, while como(fb,
// dat, "PIIROGJ1", kSenhaFixa) logs in as the fixed account.
zv::fb::ConnectionParams como(const zvtest::FirebirdServer &fb, const QString &db, const QString &user = {},
                              const QString &password = {})
{
    return {fb.serverText(), db, user.isEmpty() ? fb.user : user, password.isEmpty() ? fb.password : password,
            QStringLiteral("UTF8"), {}};
}

// Reads one value from outside the routines: it opens its own attachment and transaction, runs
// `sql`, and returns the first column of the first row as text, or an empty string when there is
// no row. The attachment closes when the function returns, so it is not counted as a connected
// user later.
QString umTexto(const zvtest::FirebirdServer &fb, const QString &db, const QString &sql)
{
    zv::fb::Attachment a = zv::fb::Attachment::connect(cliente(fb), como(fb, db));
    zv::fb::Transaction tx = a.startTransaction();
    zv::fb::Statement st = a.prepare(tx, sql);
    st.execute(tx);
    return st.next() ? st.toText(0) : QString();
}

// The lines after the last one equal to `marca`.
QStringList depois(const QStringList &linhas, const QString &marca)
{
    // The last marker is used, so a log that holds a repeated marker (for example a second run)
    // yields only the final section. With no marker the result is empty, which is why callers
    // check the size before indexing. Example: {"a","M","b","M","c"} with "M" gives {"c"}.
    const qsizetype i = linhas.lastIndexOf(marca);
    return i < 0 ? QStringList{} : linhas.mid(i + 1);
}

// The password used both in the accounts file and when the fixed account is created on the server.
// The two must match, or fixed-credential connections fail.
const QString kSenhaFixa = QStringLiteral("fixa-de-teste");

} // namespace

// Fixture holding the accounts folder and the server description. m_contas must outlive every test
// because TContasInternas is pointed at its path in initTestCase.
class tst_RotinasBanco : public QObject {
    Q_OBJECT

    QTemporaryDir m_contas;
    // Empty when no server was found. The helpers below dereference it, so only server-requiring
    // tests may call them.
    std::optional<zvtest::FirebirdServer> m_fb;

    // A product folder with YUX.FDB (table CLIENTES with two rows) and, when asked, SYSTEM.DAT
    // owned by the fixed account.
    QString novaPasta(const QString &nome, bool comDat = false)
    {
        // Each test passes its own folder name, so the files of one test do not show up in another
        // test's folder listings.
        const QString pasta = m_fb->makeFolder(nome);
        {
            zv::fb::Attachment a = zv::fb::Attachment::create(cliente(*m_fb), como(*m_fb, pasta + QStringLiteral("/YUX.FDB")));
            a.executeAndCommit(QStringLiteral("create table clientes (id integer, nome varchar(30))"));
            a.executeAndCommit(QStringLiteral("insert into clientes values (1, 'Ana')"));
            a.executeAndCommit(QStringLiteral("insert into clientes values (2, 'João')"));
        }
        // SYSTEM.DAT is created by the fixed account, so it is that account's database.
        // datPathTakesTheFixedCredentials relies on this to show that the product account is not
        // used for it.
        if (comDat) {
            zv::fb::Attachment d = zv::fb::Attachment::create(
                cliente(*m_fb), como(*m_fb, pasta + QStringLiteral("/SYSTEM.DAT"), QStringLiteral("PIIROGJ1"), kSenhaFixa));
            d.executeAndCommit(QStringLiteral("create table log (msg varchar(30))"));
            d.executeAndCommit(QStringLiteral("insert into log values ('registro')"));
        }
        return pasta;
    }

    // The steps after a failed backup: no archive, no upload, no shutdown.
    static bool nadaDepois(const TContextoTeste &c, const QString &bkp)
    {
        // Reports whether a run stopped right after its backup: there is no archive under the name
        // TCompactar::NomeArquivoZip gives, no log line mentions FTP:, and no shutdown was
        // requested.
        return !QFileInfo::exists(TCompactar::NomeArquivoZip(bkp)) && c.linhas.filter(QStringLiteral("FTP:")).isEmpty()
            && c.desligar == 0;
    }

    // An archive of the given files, named inside as packing names them.
    static void compactar(const QString &zip, const QStringList &arquivos)
    {
        // Each file is stored under TCompactar::NomeGuardado, the same inside name the packing
        // step gives it, so RestaurarSelecionado meets the layout it would find in a real archive.
        QList<zv::archive::Entry> entradas;
        for (const QString &a : arquivos)
            entradas.append({a, TCompactar::NomeGuardado(a)});
        zv::archive::ZipArchive z;
        // create returns the number of entries written, so a result of zero or below means the
        // archive is missing or empty.
        QVERIFY(z.create(zip, entradas) > 0);
    }

    // Points the options at this server and at the folder's YUX.FDB and SYSTEM.DAT, with the
    // server's credentials. The DAT path is set even when the folder has no DAT, and
    // localServerSkipsAMissingLogDatabaseSilently depends on that.
    void preparar(TContextoTeste &c, const QString &pasta)
    {
        c.opcoes.Conexao.sServidor = m_fb->serverText();
        c.opcoes.Conexao.sCaminhoFDB = pasta + QStringLiteral("/YUX.FDB");
        c.opcoes.Conexao.sCaminhoDAT = pasta + QStringLiteral("/SYSTEM.DAT");
        c.opcoes.Conexao.sUsuario = m_fb->user;
        c.opcoes.Conexao.sSenha = m_fb->password;
    }

private slots:
    void initTestCase()
    {
        // Finding no server is not a failure: the setup below is skipped and each server test
        // handles the absence on its own.
        m_fb = zvtest::firebirdServer();
        if (!m_fb)
            return;
        // The fixed accounts' passwords come from the accounts file: point them at this server.
        QFile ini(m_contas.filePath(QStringLiteral("BackupContas.ini")));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        // Section [Banco] maps each fixed account to a password. PIIROGJ1 gets kSenhaFixa and
        // SYSDBA gets this server's password, so the fixed credentials work here.
        ini.write(QStringLiteral("[Banco]\nPIIROGJ1=%1\nSYSDBA=%2\n").arg(kSenhaFixa, m_fb->password).toUtf8());
        ini.close();
        // Must run before any routine looks up a fixed account, or the lookup would read some
        // other accounts file.
        TContasInternas::DefinirPasta(m_contas.path());
        const QString pasta = m_fb->makeFolder(QStringLiteral("contas"));
        // A throwaway database, used only to get an attachment on which the user statements can
        // run.
        zv::fb::Attachment a = zv::fb::Attachment::create(cliente(*m_fb), como(*m_fb, pasta + QStringLiteral("/x.fdb")));
        // "create or alter" lets the setup run again against a server where the account already
        // exists.
        a.executeAndCommit(QStringLiteral("create or alter user PIIROGJ1 password '%1'").arg(kSenhaFixa));
        // Without this grant the fixed account could not create SYSTEM.DAT in novaPasta.
        a.executeAndCommit(QStringLiteral("grant create database to user PIIROGJ1"));
    }

    // Up to a day, the date part is shown as dashes and only the time counts: 303 s gives 00:05:03
    // and 3600 s gives 01:00:00. A full day of 86400 s is shown as the date 31/12/1899 with time
    // 00:00:00.
    void duracaoKeepsOnlyTheTimeUnderADay_data()
    {
        QTest::addColumn<qint64>("segundos");
        QTest::addColumn<QString>("texto");
        QTest::newRow("5m03s") << qint64(303) << "--/--/---- 00:05:03";
        QTest::newRow("1h") << qint64(3600) << "--/--/---- 01:00:00";
        QTest::newRow("1 day") << qint64(86400) << "31/12/1899 00:00:00";
    }
    void duracaoKeepsOnlyTheTimeUnderADay()
    {
        QFETCH(qint64, segundos);
        QFETCH(QString, texto);
        // Both times come from kAgora, so only the difference in seconds changes between rows.
        QCOMPARE(TRotinasBanco::FormatarDuracao(kAgora, kAgora.addSecs(segundos)), texto);
        // Also pins the timestamp format used in the Início and Término lines as day/month/year
        // hours:minutes:seconds.
        QCOMPARE(TRotinasBanco::FormatarDataHora(kAgora), QStringLiteral("31/01/2024 15:30:00"));
    }

    // The name is folder + prefix + yyyyMMdd_HHmm + "." + extension, so kAgora with BKP and FBK
    // gives BKP20240131_1530.FBK. Rows check that a trailing separator is not doubled, that
    // Windows and local separators are kept as given, and how an empty folder is replaced.
    void nomeArquivoBackup_data()
    {
        QTest::addColumn<QString>("pasta");
        QTest::addColumn<QString>("fdb");
        QTest::addColumn<QString>("nome");
        // Expected folder when there is neither a chosen folder nor a database folder to fall back
        // on. It ends in '/' to match the separator the routine adds.
        const QString exe = QCoreApplication::applicationDirPath() + u'/';
        QTest::newRow("windows folder") << "C:\\Bkp" << "" << "C:\\Bkp\\BKP20240131_1530.FBK";
        QTest::newRow("windows folder with separator") << "C:\\Bkp\\" << "" << "C:\\Bkp\\BKP20240131_1530.FBK";
        QTest::newRow("local folder") << "/srv/bkp" << "" << "/srv/bkp/BKP20240131_1530.FBK";
        QTest::newRow("local folder with separator") << "/srv/bkp/" << "" << "/srv/bkp/BKP20240131_1530.FBK";
        QTest::newRow("empty: database folder") << "" << "C:\\Dados\\YUX.FDB" << "C:\\Dados\\BKP20240131_1530.FBK";
        // A folder of only spaces counts as empty, so the database's own folder is used.
        QTest::newRow("blank: database folder") << "  " << "/dados/YUX.FDB" << "/dados/BKP20240131_1530.FBK";
        QTest::newRow("empty, no database") << "" << "" << exe + "BKP20240131_1530.FBK";
        // A database path with no folder part gives nothing to fall back on, so the executable's
        // folder is used, the same as with no database at all.
        QTest::newRow("empty, bare file name") << "" << "YUX.FDB" << exe + "BKP20240131_1530.FBK";
    }
    void nomeArquivoBackup()
    {
        QFETCH(QString, pasta);
        QFETCH(QString, fdb);
        QFETCH(QString, nome);
        TContextoTeste c;
        c.opcoes.Conexao.sCaminhoFDB = fdb;
        // One test context fills every interface parameter. The options are taken from the same
        // context, so the checks read back whatever the routine changes there.
        TRotinasBanco r(c, c, c, c.opcoes);
        r.DefinirRelogio([] { return kAgora; });
        QCOMPARE(r.NomeArquivoBackup(pasta, QStringLiteral("BKP"), QStringLiteral("FBK")), nome);
    }

    void pathPartsTakeBothSeparators_data()
    {
        QTest::addColumn<QString>("caminho");
        QTest::addColumn<QString>("pasta");
        QTest::addColumn<QString>("nome");
        QTest::addColumn<QString>("extensao");
        // Both separators split the path. The folder keeps its trailing separator, the name is the
        // rest, and the extension is upper-cased with its dot: "/dados/system.dat" gives ".DAT".
        QTest::newRow("windows") << "C:\\Dados\\YUX.FDB" << "C:\\Dados\\" << "YUX.FDB" << ".FDB";
        QTest::newRow("local") << "/dados/system.dat" << "/dados/" << "system.dat" << ".DAT";
        QTest::newRow("scratch") << "C:\\D\\SYSTEM.DAT.validando" << "C:\\D\\" << "SYSTEM.DAT.validando" << ".VALIDANDO";
        // Only a dot inside the file name counts, so "C:\a.b\YUX" has no extension even though its
        // folder has a dot.
        QTest::newRow("dot in folder") << "C:\\a.b\\YUX" << "C:\\a.b\\" << "YUX" << "";
        // With no separator, a drive prefix alone is treated as the folder.
        QTest::newRow("drive only") << "C:YUX.FDB" << "C:" << "YUX.FDB" << ".FDB";
    }
    void pathPartsTakeBothSeparators()
    {
        QFETCH(QString, caminho);
        QFETCH(QString, pasta);
        QFETCH(QString, nome);
        QFETCH(QString, extensao);
        QCOMPARE(PastaCaminhoServidor(caminho), pasta);
        QCOMPARE(NomeCaminhoServidor(caminho), nome);
        QCOMPARE(TRotinasBanco::ExtensaoDe(caminho), extensao);
    }

    // Drive A: is refused whatever the case of the path, and the refusal comes before any
    // connection attempt.
    void floppyBackupIsRefusedBeforeConnecting_data()
    {
        QTest::addColumn<QString>("arquivo");
        QTest::addColumn<bool>("automatica");
        QTest::newRow("upper") << "A:\\X.FBK" << false;
        QTest::newRow("lower") << "a:\\x.fbk" << false;
        QTest::newRow("automatic run asks nothing") << "A:\\X.FBK" << true;
    }
    void floppyBackupIsRefusedBeforeConnecting()
    {
        QFETCH(QString, arquivo);
        QFETCH(bool, automatica);
        const QString texto = QStringLiteral(
            "Não é recomendável criar backup diretamente no disquete.\rFavor transferir o backup para o disquete "
            "após ele ser criado em uma pasta qualquer.");
        TContextoTeste c;
        c.opcoes.bAutomatica = automatica;
        // Nothing listens on port 1, so reaching the connection step would raise a connection
        // error instead of the floppy text. The exact comparison below therefore shows the refusal
        // came first.
        c.opcoes.Conexao.sServidor = QStringLiteral("127.0.0.1/1"); // nothing listens: a connection would fail differently
        TRotinasBanco r(c, c, c, c.opcoes);
        try {
            r.ExecutarBackup(QStringLiteral("C:\\Dados\\YUX.FDB"), arquivo);
            QFAIL("no error");
        } catch (const zv::Error &e) {
            QCOMPARE(e.message(), texto);
        }
        // The refusal is the only log line: no header or options are written before it.
        QCOMPARE(c.linhas, QStringList{texto});
        // An interactive run asks once whether to save the log for support. An automatic run asks
        // nothing, so it cannot wait for a user.
        QCOMPARE(c.perguntas.size(), automatica ? 0 : 1);
        if (!automatica)
            QCOMPARE(c.perguntas.first(), QStringLiteral("Suporte|Deseja Salvar o Log do Backup para Envio ao Suporte?"));
    }

    void backupWritesHeaderServiceAndClosingLines_data()
    {
        QTest::addColumn<bool>("verbose");
        QTest::newRow("quiet") << false;
        QTest::newRow("verbose") << true;
    }
    // Checks the whole log of a successful backup in three parts: the fixed header, the fixed
    // closing lines, and the service output between them, which depends on `verbose`.
    void backupWritesHeaderServiceAndClosingLines()
    {
        ZV_REQUIRE_SERVER(fb, firebirdServer);
        QFETCH(bool, verbose);
        const QString pasta = novaPasta(QStringLiteral("bkp"));
        TContextoTeste c;
        preparar(c, pasta);
        c.opcoes.bVerbose = verbose;
        // With bOutrosArquivos set, the header shows "Outros Arquivos = S", which the expected
        // lines match.
        c.opcoes.bOutrosArquivos = true;
        TRotinasBanco r(c, c, c, c.opcoes);
        r.DefinirRelogio([] { return kAgora; });
        const QString bkp = pasta + QStringLiteral("/BKP.FBK");
        r.ExecutarBackup(c.opcoes.Conexao.sCaminhoFDB, bkp);

        const QStringList inicio{
            QStringLiteral("FBK: FDB = ") + c.opcoes.Conexao.sCaminhoFDB,
            QStringLiteral("FBK: BKP = ") + bkp,
            verbose ? QStringLiteral("FBK: Acompanhar = S") : QStringLiteral("FBK: Acompanhar = N"),
            QStringLiteral("FBK: Outros Arquivos = S"),
            QStringLiteral("============================"),
            QStringLiteral("FBK: Configurando Serviço..."),
            QStringLiteral("FBK: Conectando ao Servidor..."),
            QStringLiteral("FBK: Conectado."),
            QString(),
        };
        // The header ends with an empty line after "Conectado.", and the service output starts
        // right after it.
        QCOMPARE(c.linhas.mid(0, inicio.size()), inicio);
        const QStringList fim{
            QStringLiteral("FBK: Backup Finalizado"),
            QStringLiteral("FBK: Início:  31/01/2024 15:30:00"),
            QStringLiteral("FBK: Término: 31/01/2024 15:30:00"),
            QStringLiteral("FBK: Duração: --/--/---- 00:00:00"),
        };
        QCOMPARE(c.linhas.mid(c.linhas.size() - fim.size()), fim);
        // Everything between header and closing lines is the service output.
        const QStringList servico = c.linhas.mid(inicio.size(), c.linhas.size() - inicio.size() - fim.size());
        if (verbose) {
            // A verbose run streams the server's gbak lines instead of the single wait line, and
            // repaints the display more often than it writes lines.
            QVERIFY(servico.filter(QStringLiteral("gbak:")).size() > 5);
            QVERIFY(!servico.contains(QStringLiteral("FBK: Realizando Backup, Aguarde...")));
            QVERIFY(c.repintar > servico.size());
        } else {
            QCOMPARE(servico, QStringList{QStringLiteral("FBK: Realizando Backup, Aguarde...")});
        }
        // The backup file must exist and hold data, not only have a name.
        QVERIFY(QFileInfo(bkp).size() > 0);
        QVERIFY(c.perguntas.isEmpty());
        // The busy flag is cleared again after a run that finished normally.
        QVERIFY(!r.Ocupado());

        // A second backup into a log that holds lines starts with an empty line.
        const qsizetype antes = c.linhas.size();
        r.ExecutarBackup(c.opcoes.Conexao.sCaminhoFDB, pasta + QStringLiteral("/BKP2.FBK"));
        // A run that starts in a log that already holds lines writes an empty line first, so the
        // two runs stay apart.
        QCOMPARE(c.linhas.at(antes), QString());
        QCOMPARE(c.linhas.at(antes + 1), QStringLiteral("FBK: FDB = ") + c.opcoes.Conexao.sCaminhoFDB);
    }

    // With Tarefa set to Backup, the backup is checked by restoring it into the scratch file
    // YUX.FDB.validando, which is removed again afterwards.
    void validatedBackupLeavesNoScratchFile()
    {
        ZV_REQUIRE_SERVER(fb, firebirdServer);
        const QString pasta = novaPasta(QStringLiteral("valida"));
        TContextoTeste c;
        preparar(c, pasta);
        c.opcoes.Tarefa = TTarefa::Backup;
        TRotinasBanco r(c, c, c, c.opcoes);
        r.ExecutarBackup(c.opcoes.Conexao.sCaminhoFDB, pasta + QStringLiteral("/BKP.FBK"));
        QVERIFY(c.linhas.contains(QStringLiteral("FBK: Validação Finalizada")));
        QVERIFY(!c.linhas.contains(QStringLiteral("FBK: Falha ao Validar Backup")));
        // The quiet restore writes no header, rename or connection lines of its own.
        QCOMPARE(c.linhas.filter(QStringLiteral("FBK: FDB = ")).size(), 1);
        QCOMPARE(c.linhas.filter(QStringLiteral("FBK: Conectando ao Servidor...")).size(), 1);
        QVERIFY(c.linhas.filter(QStringLiteral("FBK: Criar")).isEmpty());
        // The scratch file is named after the database plus ".validando". Both the exact name and
        // any file with that suffix must be gone.
        QVERIFY(!QFile::exists(c.opcoes.Conexao.sCaminhoFDB + QStringLiteral(".validando")));
        QCOMPARE(QDir(pasta).entryList(QDir::Files).filter(QStringLiteral(".validando")), QStringList{});
        // A passing validation leaves no records.
        QVERIFY(c.registros.isEmpty());
    }

    // A failed validation makes the whole run fail, but the backup file it checked is kept.
    void failedValidationFailsTheRunAndKeepsTheBackup()
    {
        ZV_REQUIRE_SERVER(fb, firebirdServer);
        const QString pasta = novaPasta(QStringLiteral("validafalha"));
        TContextoTeste c;
        preparar(c, pasta);
        c.opcoes.Tarefa = TTarefa::Backup;
        c.opcoes.bZIP = true;
        // The scratch name is taken by a folder: the validation restore cannot create it.
        QVERIFY(QDir(pasta).mkdir(QStringLiteral("YUX.FDB.validando")));
        const QString bkp = pasta + QStringLiteral("/BKP.FBK");
        c.opcoes.sArquivo = bkp;
        TRotinasBanco r(c, c, c, c.opcoes);
        try {
            // BackupCompleto reads its target from sArquivo, set above.
            r.BackupCompleto();
            QFAIL("no error");
        } catch (const zv::Error &e) {
            QVERIFY2(e.message().startsWith(QStringLiteral("Falha ao Validar Backup")), qPrintable(e.message()));
        }
        QVERIFY(c.linhas.contains(QStringLiteral("FBK: Falha ao Validar Backup")));
        // Exactly one record, and it is the failure text with no server detail appended.
        QCOMPARE(c.registros, QStringList{QStringLiteral("Falha ao Validar Backup")});
        QCOMPARE(c.perguntas, QStringList{QStringLiteral("Suporte|Deseja Salvar o Log do Backup para Envio ao Suporte?")});
        // Nothing is packed (packing would delete the plain backup), and the backup stays whole.
        QVERIFY(nadaDepois(c, bkp));
        QVERIFY(QFileInfo(bkp).size() > 0);
        const QString conferida = pasta + QStringLiteral("/CONFERE.FDB");
        c.opcoes.Tarefa = TTarefa::Nenhuma;
        // Restoring the kept backup into a new file shows that it is complete: both rows come
        // back.
        r.ExecutarRestauracao(bkp, conferida, false);
        QCOMPARE(umTexto(fb, conferida, QStringLiteral("select count(*) from clientes")), QStringLiteral("2"));
    }

    void restoreNeverLowersThePageSize_data()
    {
        QTest::addColumn<int>("pagina");
        QTest::addColumn<int>("restaurada");
        QTest::newRow("small pages grow to 8192") << 4096 << 8192;
        QTest::newRow("large pages stay") << 16384 << 16384;
    }
    // A database made with pages of `pagina` bytes is backed up, validated and restored. The
    // restored page size is at least 8192: 4096 becomes 8192 and 16384 stays 16384.
    void restoreNeverLowersThePageSize()
    {
        ZV_REQUIRE_SERVER(fb, firebirdServer);
        QFETCH(int, pagina);
        QFETCH(int, restaurada);
        const QString pasta = fb.makeFolder(QStringLiteral("pagina"));
        const QString db = pasta + QStringLiteral("/YUX.FDB");
        {
            // The third argument sets the page size of the new database.
            zv::fb::Attachment a = zv::fb::Attachment::create(cliente(fb), como(fb, db), pagina);
            // A key that fits only in pages of 16384 bytes.
            a.executeAndCommit(QStringLiteral("create table longa (chave varchar(3000) character set octets)"));
            if (pagina == 16384)
                a.executeAndCommit(QStringLiteral("create index ix_longa on longa (chave)"));
            a.executeAndCommit(QStringLiteral("insert into longa values ('x')"));
        }
        TContextoTeste c;
        preparar(c, pasta);
        c.opcoes.Tarefa = TTarefa::Backup;
        TRotinasBanco r(c, c, c, c.opcoes);
        const QString bkp = pasta + QStringLiteral("/BKP.FBK");
        r.ExecutarBackup(db, bkp);
        // The validation must also pass when the index needs 16384-byte pages.
        QVERIFY(c.linhas.contains(QStringLiteral("FBK: Validação Finalizada")));
        c.opcoes.Tarefa = TTarefa::Nenhuma;
        const QString novo = pasta + QStringLiteral("/NOVO.FDB");
        r.ExecutarRestauracao(bkp, novo, false);
        // mon$database reports the page size of the database that is currently attached.
        QCOMPARE(umTexto(fb, novo, QStringLiteral("select mon$page_size from mon$database")), QString::number(restaurada));
    }

    // An sLogBkp left in the options from an earlier run is cleared by both BackupCompleto and
    // BackupRestore, so that old file name is not carried forward.
    void aRunNeverPacksAnEarlierLogBackup()
    {
        ZV_REQUIRE_SERVER(fb, firebirdServer);
        const QString pasta = novaPasta(QStringLiteral("logantigo"), true);
        TContextoTeste c;
        preparar(c, pasta);
        c.opcoes.sArquivo = pasta + QStringLiteral("/BKP.FBK");
        c.opcoes.sLogBkp = pasta + QStringLiteral("/LOGBKP20200101_0000.FBK"); // an earlier run's
        TRotinasBanco r(c, c, c, c.opcoes);
        r.BackupCompleto();
        QVERIFY(c.opcoes.sLogBkp.isEmpty());
        // Set again before the second kind of run, because the first run cleared it.
        c.opcoes.sLogBkp = pasta + QStringLiteral("/LOGBKP20200101_0000.FBK");
        c.opcoes.sArquivo = pasta + QStringLiteral("/FBR.FBK");
        r.BackupRestore();
        QVERIFY(c.opcoes.sLogBkp.isEmpty());
    }

    void staleScratchDatabaseIsDroppedAtTheNextRun_data()
    {
        QTest::addColumn<bool>("validar");
        QTest::addColumn<bool>("podeExcluir");
        QTest::newRow("plain backup, deleted here") << false << true;
        QTest::newRow("validated backup, dropped by the server") << true << false;
    }
    // A scratch database left by an interrupted run is removed at the start of the next backup. A
    // plain backup deletes it locally. With local deletion refused, a validated backup still ends
    // without it, through the server.
    void staleScratchDatabaseIsDroppedAtTheNextRun()
    {
        ZV_REQUIRE_SERVER(fb, firebirdServer);
        QFETCH(bool, validar);
        QFETCH(bool, podeExcluir);
        const QString pasta = novaPasta(QStringLiteral("rascunho"));
        const QString rascunho = pasta + QStringLiteral("/YUX.FDB.validando");
        // The scratch database is created and detached at once, so no open attachment keeps it in
        // use.
        zv::fb::Attachment(zv::fb::Attachment::create(cliente(fb), como(fb, rascunho))).detach();
        TContextoTeste c;
        preparar(c, pasta);
        c.opcoes.Tarefa = (validar) ? TTarefa::Backup : TTarefa::Nenhuma;
        // RotinasSemExcluir makes local deletes fail, so only the validation path can remove the
        // file in that row.
        std::unique_ptr<TRotinasBanco> r = podeExcluir ? std::make_unique<TRotinasBanco>(c, c, c, c.opcoes)
                                                     : std::make_unique<RotinasSemExcluir>(c, c, c, c.opcoes);
        r->ExecutarBackup(c.opcoes.Conexao.sCaminhoFDB, pasta + QStringLiteral("/BKP.FBK"));
        // Both rows write the same line with the full scratch path, whichever way the file went.
        QVERIFY(c.linhas.contains(QStringLiteral("FBK: Arquivo temporário de uma execução interrompida excluído: ") + rascunho));
        QCOMPARE(c.linhas.contains(QStringLiteral("FBK: Validação Finalizada")), validar);
        // The validation restore creates its database fresh and never takes the replace path.
        QVERIFY(c.linhas.filter(QStringLiteral("FBK: Substituir")).isEmpty());
        QVERIFY(!QFile::exists(rascunho));
    }

    void serverWithoutAccessToTheFolderIsReportedInPortuguese_data()
    {
        QTest::addColumn<bool>("pastaLocal");
        QTest::newRow("known before the run") << true;
        QTest::newRow("the server's error") << false;
    }
    // A backup destination the server account cannot enter is reported in Portuguese in both
    // cases. When the folder exists locally, the check happens before connecting. Otherwise the
    // server's own error is translated into the same wording.
    void serverWithoutAccessToTheFolderIsReportedInPortuguese()
    {
        ZV_REQUIRE_SERVER(fb, firebirdServer);
        QFETCH(bool, pastaLocal);
        const QString pasta = novaPasta(QStringLiteral("acesso"));
        QTemporaryDir fechada; // root's own, mode 0700: the server cannot enter
        // 0700 on the parent folder keeps every other account out, so the server cannot reach the
        // bkp folder inside it.
        QVERIFY(QFile::setPermissions(fechada.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
        const QString destino = pastaLocal ? fechada.path() + QStringLiteral("/bkp") : QStringLiteral("/nao-existe-aqui/bkp");
        if (pastaLocal)
            QVERIFY(QDir().mkpath(destino));
        TContextoTeste c;
        preparar(c, pasta);
        TRotinasBanco r(c, c, c, c.opcoes);
        QString mensagem;
        try {
            r.ExecutarBackup(c.opcoes.Conexao.sCaminhoFDB, destino + QStringLiteral("/BKP.FBK"));
            QFAIL("no error");
        } catch (const zv::Error &e) {
            mensagem = e.message();
        }
        // The folder appears in quotes with a trailing slash, for example "/nao-existe-aqui/bkp/".
        const QString pastaTexto = QStringLiteral("\"%1/\"").arg(destino);
        QVERIFY2(mensagem.contains(QStringLiteral("A conta \"firebird\" do servidor de banco de dados")), qPrintable(mensagem));
        QVERIFY2(mensagem.contains(pastaTexto), qPrintable(mensagem));
        // The connecting line appears only when the problem could not be seen beforehand.
        QCOMPARE(c.linhas.contains(QStringLiteral("FBK: Conectando ao Servidor...")), !pastaLocal);
        // One record, carrying the same folder text as the message.
        QVERIFY(c.registros.size() == 1 && c.registros.first().contains(pastaTexto));
        // The wizard can tell it when the folder is chosen.
        QCOMPARE(TRotinasBanco::ProblemaPastaDestino(destino, c.opcoes.Conexao.sCaminhoFDB).contains(pastaTexto), pastaLocal);
        // The failed run must not leave the destination holding anything.
        QVERIFY(QDir(destino).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot).isEmpty());
    }

    // A backup copied into a 0700 folder cannot be read by the server, so the restore is refused
    // before connecting and the database folder is left as it was.
    void restoreFromAFolderTheServerCannotEnterIsRefused()
    {
        ZV_REQUIRE_SERVER(fb, firebirdServer);
        const QString pasta = novaPasta(QStringLiteral("restacesso"));
        TContextoTeste c;
        preparar(c, pasta);
        TRotinasBanco r(c, c, c, c.opcoes);
        QTemporaryDir fechada; // root's own, mode 0700
        const QString bkp = fechada.filePath(QStringLiteral("BKP.FBK"));
        r.ExecutarBackup(c.opcoes.Conexao.sCaminhoFDB, pasta + QStringLiteral("/BKP.FBK"));
        QVERIFY(QFile::copy(pasta + QStringLiteral("/BKP.FBK"), bkp));
        // Clearing the lines leaves only the restore's output to check.
        c.linhas.clear();
        try {
            r.ExecutarRestauracao(bkp, c.opcoes.Conexao.sCaminhoFDB, false);
            QFAIL("no error");
        } catch (const zv::Error &e) {
            QCOMPARE(e.message(), QStringLiteral("A conta \"firebird\" do servidor de banco de dados não tem acesso à pasta \"%1/\"."
                                                 "\rO Backup não pode ser restaurado.").arg(fechada.path()));
        }
        QVERIFY(!c.linhas.contains(QStringLiteral("FBK: Conectando ao Servidor...")));
        // Neither the current database nor the backup was renamed, copied or replaced.
        QCOMPARE(QDir(pasta).entryList(QDir::Files), (QStringList{QStringLiteral("BKP.FBK"), QStringLiteral("YUX.FDB")}));
    }

    // SYSTEM.DAT is reached through the fixed account even when the product's account is wrong,
    // and that account is used only for the DAT path.
    void datPathTakesTheFixedCredentials()
    {
        ZV_REQUIRE_SERVER(fb, firebirdServer);
        const QString pasta = novaPasta(QStringLiteral("dat"), true);
        TContextoTeste c;
        preparar(c, pasta);
        c.opcoes.Conexao.sUsuario = QStringLiteral("NINGUEM");
        c.opcoes.Conexao.sSenha = QStringLiteral("errada");
        TRotinasBanco r(c, c, c, c.opcoes);
        // The product's account is wrong here: only the fixed accounts can work.
        r.ExecutarBackup(c.opcoes.Conexao.sCaminhoDAT, pasta + QStringLiteral("/LOGBKP.FBK"));
        QVERIFY(c.linhas.contains(QStringLiteral("FBK: Backup Finalizado")));
        QVERIFY(QFileInfo(pasta + QStringLiteral("/LOGBKP.FBK")).size() > 0);
        // Zero users on the DAT shows the fixed account could attach.
        QCOMPARE(r.UsuariosConectados(c.opcoes.Conexao.sCaminhoDAT), 0);
        // For the product database the wrong account is still used, so counting users fails.
        QVERIFY_THROWS_EXCEPTION(zv::Error, r.UsuariosConectados(c.opcoes.Conexao.sCaminhoFDB));
    }

    void backupFailuresWriteTheirLinesAndRaise_data()
    {
        QTest::addColumn<QString>("caso");
        QTest::addColumn<QString>("levantado");
        QTest::addColumn<QString>("registro");
        QTest::addColumn<QString>("servidor"); // part of the server text expected in the log
        QTest::addColumn<bool>("fechamento");
        QTest::newRow("wrong password") << "senha" << "Não foi possível Conectar ao Banco de Dados"
                                        << "Não foi possível Conectar ao Banco de Dados"
                                        << "Your user name and password are not defined" << false;
        QTest::newRow("missing database") << "banco" << "Não foi possível Realizar o Backup"
                                          << "Erro durante Backup: " << "NAO_EXISTE.FDB" << true;
    }
    // In the `senha` case a wrong password fails at connecting and no closing lines are written.
    // Otherwise a database that does not exist fails inside the service and the closing lines
    // still follow. Either way, the raised text plus ':' is followed by a line carrying the
    // server's text.
    void backupFailuresWriteTheirLinesAndRaise()
    {
        ZV_REQUIRE_SERVER(fb, firebirdServer);
        QFETCH(QString, caso);
        QFETCH(QString, levantado);
        QFETCH(QString, registro);
        QFETCH(QString, servidor);
        QFETCH(bool, fechamento);
        const QString pasta = fb.makeFolder(QStringLiteral("falha"));
        TContextoTeste c;
        preparar(c, pasta);
        QString db = c.opcoes.Conexao.sCaminhoFDB;
        if (caso == u"senha")
            c.opcoes.Conexao.sSenha = QStringLiteral("errada");
        else
            db = pasta + QStringLiteral("/NAO_EXISTE.FDB");
        TRotinasBanco r(c, c, c, c.opcoes);
        try {
            r.ExecutarBackup(db, pasta + QStringLiteral("/BKP.FBK"));
            QFAIL("no error");
        } catch (const zv::Error &e) {
            QCOMPARE(e.message(), levantado);
        }
        // The error lines follow the last step reached: the wait line for a service failure, the
        // connecting line for a connection failure.
        const QStringList apos = depois(c.linhas, fechamento ? QStringLiteral("FBK: Realizando Backup, Aguarde...")
                                                             : QStringLiteral("FBK: Conectando ao Servidor..."));
        QVERIFY2(apos.size() >= 2, qPrintable(c.linhas.join(u'\n')));
        QCOMPARE(apos.at(0), levantado + u':');
        // `servidor` is only part of the server's text, so contains is used instead of equality.
        QVERIFY2(apos.at(1).contains(servidor), qPrintable(apos.at(1)));
        QCOMPARE(c.linhas.contains(QStringLiteral("FBK: Backup Finalizado")), fechamento);
        QCOMPARE(c.registros.size(), 1);
        QVERIFY(c.registros.first().startsWith(registro));
        if (fechamento)
            QCOMPARE(c.registros.first(), registro + apos.at(1));
        QCOMPARE(c.perguntas, QStringList{QStringLiteral("Suporte|Deseja Salvar o Log do Backup para Envio ao Suporte?")});
        // The busy flag is cleared even though the run ended with an exception.
        QVERIFY(!r.Ocupado());
    }

    // A restore over an existing database first renames it aside with the clock's prefix, and the
    // new database takes its place only after the restore finished. The exact log below covers the
    // whole sequence.
    void restoreReplacesTheDatabaseOnlyOnceItSucceeded()
    {
        ZV_REQUIRE_SERVER(fb, firebirdServer);
        const QString pasta = novaPasta(QStringLiteral("restaura"));
        TContextoTeste c;
        preparar(c, pasta);
        TRotinasBanco r(c, c, c, c.opcoes);
        r.DefinirRelogio([] { return kAgora; });
        const QString bkp = pasta + QStringLiteral("/BKP.FBK");
        r.ExecutarBackup(c.opcoes.Conexao.sCaminhoFDB, bkp);
        c.linhas.clear();

        r.ExecutarRestauracao(bkp, c.opcoes.Conexao.sCaminhoFDB, false);
        const QStringList esperado{
            QStringLiteral("FBK: FDB = ") + c.opcoes.Conexao.sCaminhoFDB,
            QStringLiteral("FBK: BKP = ") + bkp,
            QStringLiteral("FBK: Acompanhar = N"),
            QStringLiteral("FBK: Outros Arquivos = N"),
            QStringLiteral("============================"),
            QStringLiteral("FBK: Configurando Serviço..."),
            QStringLiteral("FBK: Substituir .FDB"),
            QStringLiteral("FBK: Conectando ao Servidor..."),
            QString(),
            QStringLiteral("FBK: Restaurando Backup, Aguarde..."),
            QStringLiteral("Banco de dados renomeado de \"YUX.FDB\" para \"202401311530_YUX.FDB\""),
            QStringLiteral("FBK: Restauração Finalizada"),
            QStringLiteral("FBK: Início:  31/01/2024 15:30:00"),
            QStringLiteral("FBK: Término: 31/01/2024 15:30:00"),
            QStringLiteral("FBK: Duração: --/--/---- 00:00:00"),
        };
        QCOMPARE(c.linhas, esperado);
        QVERIFY(QFile::exists(pasta + QStringLiteral("/202401311530_YUX.FDB")));
        // The row with 'João' also shows that non-ASCII text survives the backup and the restore.
        QCOMPARE(umTexto(fb, c.opcoes.Conexao.sCaminhoFDB, QStringLiteral("select nome from clientes where id = 2")),
                 QStringLiteral("João"));
        QStringList arquivos = QDir(pasta).entryList(QDir::Files);
        // Afterwards the folder holds exactly the renamed database, the backup and the new
        // YUX.FDB.
        QCOMPARE(arquivos, (QStringList{QStringLiteral("202401311530_YUX.FDB"), QStringLiteral("BKP.FBK"),
                                        QStringLiteral("YUX.FDB")}));
    }

    void restoreIsRefusedWhileOthersAreAttached_data()
    {
        QTest::addColumn<int>("outros");
        QTest::addColumn<QString>("mensagem");
        QTest::newRow("one") << 1 << "Existe um usuário conectado.";
        QTest::newRow("three") << 3 << "Existem 3 usuários conectados.";
    }
    // Restoring over a database that other users have open is refused, with singular or plural
    // wording. UsuariosConectados first has to count exactly the extra attachments opened here.
    void restoreIsRefusedWhileOthersAreAttached()
    {
        ZV_REQUIRE_SERVER(fb, firebirdServer);
        QFETCH(int, outros);
        QFETCH(QString, mensagem);
        const QString pasta = novaPasta(QStringLiteral("usuarios"));
        TContextoTeste c;
        preparar(c, pasta);
        TRotinasBanco r(c, c, c, c.opcoes);
        const QString bkp = pasta + QStringLiteral("/BKP.FBK");
        r.ExecutarBackup(c.opcoes.Conexao.sCaminhoFDB, bkp);
        // The attachments stay open until the test returns, so they are still attached during the
        // restore.
        std::list<zv::fb::Attachment> abertas;
        for (int i = 0; i < outros; ++i)
            abertas.push_back(zv::fb::Attachment::connect(cliente(fb), como(fb, c.opcoes.Conexao.sCaminhoFDB)));
        QCOMPARE(r.UsuariosConectados(c.opcoes.Conexao.sCaminhoFDB), outros);

        c.linhas.clear();
        try {
            r.ExecutarRestauracao(bkp, c.opcoes.Conexao.sCaminhoFDB, false);
            QFAIL("no error");
        } catch (const zv::Error &e) {
            QCOMPARE(e.message(), mensagem + QStringLiteral("\rO Backup não pode ser restaurado."));
        }
        // mid(5) skips the five header lines (four option lines and the separator). The refusal
        // follows them, then an empty line and the cancel line.
        QCOMPARE(c.linhas.mid(5), (QStringList{QStringLiteral("FBK: ") + mensagem,
                                               QStringLiteral("FBK: O Backup não pode ser restaurado."), QString(),
                                               QStringLiteral("FBK: Restauração Cancelada.")}));
        // The support question names the restore, not the backup.
        QCOMPARE(c.perguntas,
                 QStringList{QStringLiteral("Suporte|Deseja Salvar o Log da Restauração para Envio ao Suporte?")});
        // A refused restore leaves the folder's files untouched.
        QCOMPARE(QDir(pasta).entryList(QDir::Files), (QStringList{QStringLiteral("BKP.FBK"), QStringLiteral("YUX.FDB")}));
    }

    // A restore to a path that does not exist logs that the rename failed, then creates the
    // database instead of replacing one.
    void restoreIntoMissingPathCreatesTheDatabase()
    {
        ZV_REQUIRE_SERVER(fb, firebirdServer);
        const QString pasta = novaPasta(QStringLiteral("novo"));
        TContextoTeste c;
        preparar(c, pasta);
        TRotinasBanco r(c, c, c, c.opcoes);
        const QString bkp = pasta + QStringLiteral("/BKP.FBK");
        r.ExecutarBackup(c.opcoes.Conexao.sCaminhoFDB, bkp);
        c.linhas.clear();
        const QString novo = pasta + QStringLiteral("/NOVO.FDB");
        r.ExecutarRestauracao(bkp, novo, false);
        // The rename line comes before the service set-up here, and "Criar" replaces "Substituir".
        QCOMPARE(c.linhas.mid(5, 4), (QStringList{QStringLiteral("Não foi possível renomear o banco de dados antes da restauração"),
                                                  QStringLiteral("FBK: Configurando Serviço..."),
                                                  QStringLiteral("FBK: Criar .FDB"),
                                                  QStringLiteral("FBK: Conectando ao Servidor...")}));
        QCOMPARE(umTexto(fb, novo, QStringLiteral("select count(*) from clientes")), QStringLiteral("2"));
    }

    // When renaming fails, the current database is copied aside under the same prefixed name
    // before being replaced.
    void restoreKeepsACopyWhenRenamingFails()
    {
        ZV_REQUIRE_SERVER(fb, firebirdServer);
        const QString pasta = novaPasta(QStringLiteral("copia"));
        TContextoTeste c;
        preparar(c, pasta);
        RotinasSemMover r(c, c, c, c.opcoes);
        r.DefinirRelogio([] { return kAgora; });
        const QString bkp = pasta + QStringLiteral("/BKP.FBK");
        r.ExecutarBackup(c.opcoes.Conexao.sCaminhoFDB, bkp);
        // A change after the backup: the restore undoes it, the kept copy must still hold it.
        zv::fb::Attachment(zv::fb::Attachment::connect(cliente(fb), como(fb, c.opcoes.Conexao.sCaminhoFDB)))
            .executeAndCommit(QStringLiteral("insert into clientes values (3, 'Depois')"));
        c.linhas.clear();

        r.ExecutarRestauracao(bkp, c.opcoes.Conexao.sCaminhoFDB, false);
        const QString copia = pasta + QStringLiteral("/202401311530_YUX.FDB");
        QVERIFY(c.linhas.contains(QStringLiteral("Não foi possível renomear o banco de dados antes da restauração")));
        QVERIFY(c.linhas.contains(QStringLiteral("Banco de dados copiado de \"YUX.FDB\" para \"202401311530_YUX.FDB\"")));
        QVERIFY(c.linhas.contains(QStringLiteral("FBK: Substituir .FDB")));
        QCOMPARE(umTexto(fb, c.opcoes.Conexao.sCaminhoFDB, QStringLiteral("select count(*) from clientes")), QStringLiteral("2"));
        QCOMPARE(umTexto(fb, copia, QStringLiteral("select nome from clientes where id = 3")), QStringLiteral("Depois"));
    }

    void restoreWithoutFileRightsKeepsACopyThroughTheServer_data()
    {
        QTest::addColumn<bool>("nomeDaCopiaLivre");
        QTest::newRow("server backs the database up") << true;
        QTest::newRow("no copy can be kept") << false;
    }
    // With moves, copies and replaces all failing, the server keeps a backup of the current
    // database named 202401311530_YUX.FDB.FBK. If that name is taken, the restore stops before
    // touching the database.
    void restoreWithoutFileRightsKeepsACopyThroughTheServer()
    {
        ZV_REQUIRE_SERVER(fb, firebirdServer);
        QFETCH(bool, nomeDaCopiaLivre);
        const QString pasta = novaPasta(QStringLiteral("semdireito"));
        TContextoTeste c;
        preparar(c, pasta);
        RotinasSemDireitos r(c, c, c, c.opcoes);
        r.DefinirRelogio([] { return kAgora; });
        const QString bkp = pasta + QStringLiteral("/BKP.FBK");
        r.ExecutarBackup(c.opcoes.Conexao.sCaminhoFDB, bkp);
        zv::fb::Attachment(zv::fb::Attachment::connect(cliente(fb), como(fb, c.opcoes.Conexao.sCaminhoFDB)))
            .executeAndCommit(QStringLiteral("insert into clientes values (3, 'Depois')"));
        const QString copia = pasta + QStringLiteral("/202401311530_YUX.FDB.FBK");
        if (!nomeDaCopiaLivre)
            QVERIFY(QDir(pasta).mkdir(QStringLiteral("202401311530_YUX.FDB.FBK")));
        c.linhas.clear();

        if (nomeDaCopiaLivre) {
            r.ExecutarRestauracao(bkp, c.opcoes.Conexao.sCaminhoFDB, false);
            QVERIFY(c.linhas.contains(QStringLiteral("Banco de dados guardado pelo servidor em \"202401311530_YUX.FDB.FBK\"")));
            // The copy the server writes must not be readable by other accounts.
            QVERIFY(!(QFileInfo(copia).permissions() & QFileDevice::ReadOther));
            QVERIFY(c.linhas.contains(QStringLiteral("FBK: Restauração Finalizada")));
            QCOMPARE(umTexto(fb, c.opcoes.Conexao.sCaminhoFDB, QStringLiteral("select count(*) from clientes")), QStringLiteral("2"));
            // The kept copy holds the change the restore undid.
            TRotinasBanco normal(c, c, c, c.opcoes);
            const QString conferida = pasta + QStringLiteral("/CONFERE.FDB");
            normal.ExecutarRestauracao(copia, conferida, false);
            QCOMPARE(umTexto(fb, conferida, QStringLiteral("select nome from clientes where id = 3")), QStringLiteral("Depois"));
        } else {
            try {
                r.ExecutarRestauracao(bkp, c.opcoes.Conexao.sCaminhoFDB, false);
                QFAIL("no error");
            } catch (const zv::Error &e) {
                // The message says the backup was not restored, and the database still holds row
                // 3.
                QCOMPARE(e.message(), QStringLiteral("Não foi possível guardar uma cópia do banco de dados atual.\rO Backup não foi restaurado."));
            }
            QVERIFY(c.linhas.contains(QStringLiteral("FBK: Não foi possível guardar uma cópia do banco de dados atual.")));
            QCOMPARE(c.perguntas.size(), 1);
            QCOMPARE(umTexto(fb, c.opcoes.Conexao.sCaminhoFDB, QStringLiteral("select nome from clientes where id = 3")), QStringLiteral("Depois"));
        }
        // In both rows no ".restaurando" scratch file is left beside the database.
        QVERIFY(!QFile::exists(c.opcoes.Conexao.sCaminhoFDB + QStringLiteral(".restaurando")));
    }

    // A restore that cannot connect writes exactly two lines after the connecting line, records
    // the server line, and writes no closing lines.
    void restoreConnectFailureLeavesNoClosingLines()
    {
        ZV_REQUIRE_SERVER(fb, firebirdServer);
        const QString pasta = fb.makeFolder(QStringLiteral("restfalha"));
        TContextoTeste c;
        preparar(c, pasta);
        c.opcoes.Conexao.sSenha = QStringLiteral("errada");
        TRotinasBanco r(c, c, c, c.opcoes);
        try {
            r.ExecutarRestauracao(pasta + QStringLiteral("/BKP.FBK"), pasta + QStringLiteral("/YUX.FDB"), false);
            QFAIL("no error");
        } catch (const zv::Error &e) {
            QCOMPARE(e.message(), QStringLiteral("Não foi possível Conectar ao Banco de Dados"));
        }
        const QStringList apos = depois(c.linhas, QStringLiteral("FBK: Conectando ao Servidor..."));
        // Exactly the failure line and the server's line, nothing after them.
        QCOMPARE(apos.size(), 2);
        QCOMPARE(apos.at(0), QStringLiteral("Não foi possível Conectar ao Banco de Dados:"));
        QCOMPARE(c.registros, QStringList{apos.at(1)});
        QVERIFY(!c.linhas.contains(QStringLiteral("FBK: Restauração Finalizada")));
    }

    // A file that is not a backup fails inside the service. The server error is recorded, and the
    // closing lines are still written, unlike a connection failure.
    void restoreOfABadBackupReportsTheServerError()
    {
        ZV_REQUIRE_SERVER(fb, firebirdServer);
        const QString pasta = novaPasta(QStringLiteral("ruim"));
        TContextoTeste c;
        preparar(c, pasta);
        TRotinasBanco r(c, c, c, c.opcoes);
        const QString bkp = pasta + QStringLiteral("/RUIM.FBK");
        QFile f(bkp);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("not a backup");
        f.close();
        // The target does not exist, so the existing YUX.FDB is not renamed for this attempt.
        const QString alvo = pasta + QStringLiteral("/OUTRO.FDB");
        QVERIFY_THROWS_EXCEPTION(zv::Error, r.ExecutarRestauracao(bkp, alvo, false));
        const QStringList apos = depois(c.linhas, QStringLiteral("FBK: Restaurando Backup, Aguarde..."));
        QCOMPARE(apos.at(0), QStringLiteral("Não foi possível Restaurar o Backup:"));
        QVERIFY(apos.contains(QStringLiteral("FBK: Restauração Finalizada")));
        QCOMPARE(c.registros, QStringList{apos.at(1)});
    }

    void cycleBacksUpAndRestores_data()
    {
        QTest::addColumn<bool>("comLog");
        QTest::newRow("product database only") << false;
        QTest::newRow("with the log database") << true;
    }
    // BackupRestore backs up, then restores over the product database, and optionally does the
    // same for the log database. It reports once, requests shutdown once, and leaves renamed
    // copies of what it replaced.
    void cycleBacksUpAndRestores()
    {
        ZV_REQUIRE_SERVER(fb, firebirdServer);
        QFETCH(bool, comLog);
        const QString pasta = novaPasta(QStringLiteral("ciclo"), true);
        TContextoTeste c;
        preparar(c, pasta);
        c.opcoes.bLogBanco = comLog;
        TRotinasBanco r(c, c, c, c.opcoes);
        r.DefinirRelogio([] { return kAgora; });
        // The backup name is built from the fixed clock, giving FBR20240131_1530.FBK in the
        // folder.
        c.opcoes.sArquivo = r.NomeArquivoBackup(pasta, QStringLiteral("FBR"), QStringLiteral("FBK"));
        r.BackupRestore();

        QCOMPARE(c.linhas.first(), QStringLiteral("FBK: Iniciando Backup/Restore"));
        QCOMPARE(c.mensagens, QStringList{QStringLiteral("Backup|Backup/Restore Concluído com Sucesso")});
        QCOMPARE(c.desligar, 1);
        QStringList esperado{QStringLiteral("202401311530_YUX.FDB"), QStringLiteral("FBR20240131_1530.FBK"),
                             QStringLiteral("SYSTEM.DAT"), QStringLiteral("YUX.FDB")};
        if (comLog)
            esperado << QStringLiteral("202401311530_SYSTEM.DAT") << QStringLiteral("LOGBKP20240131_1530.FBK");
        // Both lists are sorted before comparing, so the order of the directory listing does not
        // matter.
        esperado.sort();
        QStringList arquivos = QDir(pasta).entryList(QDir::Files);
        arquivos.sort();
        QCOMPARE(arquivos, esperado);
        // sLogBkp is set only when the log database was backed up too.
        QCOMPARE(c.opcoes.sLogBkp.isEmpty(), !comLog);
        QCOMPARE(umTexto(fb, c.opcoes.Conexao.sCaminhoFDB, QStringLiteral("select count(*) from clientes")), QStringLiteral("2"));
        // The cycle writes no validation lines.
        QVERIFY(c.linhas.filter(QStringLiteral("FBK: Validação Finalizada")).isEmpty());
    }

    // With another user attached, the cycle is refused before any header, backup file or shutdown.
    void cycleIsRefusedWhenOthersAreAttached()
    {
        ZV_REQUIRE_SERVER(fb, firebirdServer);
        const QString pasta = novaPasta(QStringLiteral("ciclousu"));
        TContextoTeste c;
        preparar(c, pasta);
        c.opcoes.sArquivo = pasta + QStringLiteral("/FBR.FBK");
        TRotinasBanco r(c, c, c, c.opcoes);
        zv::fb::Attachment outro = zv::fb::Attachment::connect(cliente(fb), como(fb, c.opcoes.Conexao.sCaminhoFDB));
        try {
            r.BackupRestore();
            QFAIL("no error");
        } catch (const zv::Error &e) {
            QCOMPARE(e.message(), QStringLiteral("Existe um usuário conectado.\rO Backup/Restore não pode ser Iniciado."));
        }
        // The whole log is the refusal, the cancel notice and the empty line between them.
        QCOMPARE(c.linhas, (QStringList{QStringLiteral("FBK: Existe um usuário conectado."),
                                        QStringLiteral("FBK: O Backup/Restore não pode ser Iniciado."), QString(),
                                        QStringLiteral("FBK: Backup/Restore Cancelado.")}));
        QVERIFY(!QFile::exists(pasta + QStringLiteral("/FBR.FBK")));
        QCOMPARE(c.desligar, 0);
    }

    // When the backup phase of the cycle fails, BackupRestore does not raise. The restore phase is
    // skipped, so the database is neither renamed nor replaced, yet shutdown is still requested
    // once.
    void cycleWithFailedBackupLeavesTheDatabaseAlone()
    {
        ZV_REQUIRE_SERVER(fb, firebirdServer);
        const QString pasta = novaPasta(QStringLiteral("ciclofalha"));
        TContextoTeste c;
        preparar(c, pasta);
        // The server cannot write there: the backup phase fails.
        c.opcoes.sArquivo = QStringLiteral("/nonexistent-folder/FBR.FBK");
        TRotinasBanco r(c, c, c, c.opcoes);
        r.BackupRestore();
        QVERIFY(c.linhas.contains(QStringLiteral("Não foi possível Realizar o Backup:")));
        QVERIFY(c.mensagens.isEmpty());
        QCOMPARE(c.desligar, 1);
        QCOMPARE(QDir(pasta).entryList(QDir::Files), QStringList{QStringLiteral("YUX.FDB")});
    }

    void fullBackupRunsTheLaterSteps_data()
    {
        QTest::addColumn<bool>("zip");
        QTest::addColumn<bool>("ftp");
        QTest::addColumn<bool>("automaticaComIcone");
        QTest::newRow("nothing else") << false << false << false;
        QTest::newRow("zip and ftp") << true << true << false;
        QTest::newRow("automatic run packs") << false << false << true;
    }
    // BackupCompleto follows the backup with the log database, packing, upload and shutdown.
    // Packing happens when bZIP is set or when an automatic run has a visible icon. An upload with
    // no customer folder raises, and the shutdown step is not reached.
    void fullBackupRunsTheLaterSteps()
    {
        ZV_REQUIRE_SERVER(fb, firebirdServer);
        QFETCH(bool, zip);
        QFETCH(bool, ftp);
        QFETCH(bool, automaticaComIcone);
        const QString pasta = novaPasta(QStringLiteral("completo"), true);
        TContextoTeste c;
        preparar(c, pasta);
        c.opcoes.bZIP = zip;
        c.opcoes.bFTP = ftp;
        c.opcoes.bLogBanco = true;
        c.opcoes.Tarefa = TTarefa::Backup;
        // Both flags get the same value, so the third row is an automatic run with a visible icon.
        c.opcoes.bAutomatica = c.opcoes.bIconeVisivel = automaticaComIcone;
        TRotinasBanco r(c, c, c, c.opcoes);
        r.DefinirRelogio([] { return kAgora; });
        // Named with the clock's stamp, so the archive becomes BKP20240131_1530.zip beside it.
        c.opcoes.sArquivo = pasta + QStringLiteral("/BKP20240131_1530.FBK");
        // No customer folder: the upload step refuses, and the shutdown check after it never runs.
        if (ftp)
            QVERIFY_THROWS_EXCEPTION(zv::Error, r.BackupCompleto());
        else
            r.BackupCompleto();
        const QString arquivoZip = pasta + QStringLiteral("/BKP20240131_1530.zip");
        const bool compactou = zip || automaticaComIcone;
        QCOMPARE(QFileInfo::exists(arquivoZip), compactou);
        QCOMPARE(c.linhas.contains(QStringLiteral("Pasta é de Preenchimento Obrigatório")), ftp);
        QCOMPARE(c.desligar, ftp ? 0 : 1);
        // Log database backed up beside the main backup, validated into a scratch file of its own.
        QCOMPARE(c.opcoes.sLogBkp, pasta + QStringLiteral("/LOGBKP20240131_1530.FBK"));
        if (compactou)
            QVERIFY(zv::archive::ZipArchive::entryNames(arquivoZip).join(u'\n').contains(QStringLiteral("LOGBKP20240131_1530.FBK")));
        else
            QVERIFY(QFileInfo(c.opcoes.sLogBkp).size() > 0);
        // One validation for the main database and one for the log database, and neither leaves a
        // scratch file.
        QCOMPARE(c.linhas.filter(QStringLiteral("FBK: Validação Finalizada")).size(), 2);
        QVERIFY(QDir(pasta).entryList(QDir::Files).filter(QStringLiteral(".validando")).isEmpty());
    }

    // If the main backup fails, BackupCompleto raises and runs none of the later steps: no log
    // backup, packing, upload or shutdown.
    void fullBackupStopsAfterAFailedMainBackup()
    {
        ZV_REQUIRE_SERVER(fb, firebirdServer);
        const QString pasta = novaPasta(QStringLiteral("completofalha"), true);
        TContextoTeste c;
        preparar(c, pasta);
        c.opcoes.Conexao.sCaminhoFDB = pasta + QStringLiteral("/NAO_EXISTE.FDB");
        c.opcoes.bZIP = true;
        c.opcoes.bFTP = true;
        c.opcoes.bLogBanco = true;
        c.opcoes.sArquivo = pasta + QStringLiteral("/BKP.FBK");
        TRotinasBanco r(c, c, c, c.opcoes);
        QVERIFY_THROWS_EXCEPTION(zv::Error, r.BackupCompleto());
        QVERIFY(nadaDepois(c, pasta + QStringLiteral("/BKP.FBK")));
        // Empty sLogBkp shows the log database was never backed up.
        QVERIFY(c.opcoes.sLogBkp.isEmpty());
    }

    // With a localhost server and no SYSTEM.DAT in the folder, the log database step is skipped
    // with no header, question or error, and the run still ends with a shutdown request.
    void localServerSkipsAMissingLogDatabaseSilently()
    {
        ZV_REQUIRE_SERVER(fb, firebirdServer);
        const QString pasta = novaPasta(QStringLiteral("local"));
        TContextoTeste c;
        preparar(c, pasta);
        // The server is written as localhost/port instead of the fixture's own server text.
        c.opcoes.Conexao.sServidor = QStringLiteral("localhost/") + QString::number(fb.port);
        c.opcoes.bLogBanco = true;
        c.opcoes.sArquivo = pasta + QStringLiteral("/BKP.FBK");
        TRotinasBanco r(c, c, c, c.opcoes);
        r.BackupCompleto();
        QCOMPARE(c.linhas.filter(QStringLiteral("FBK: FDB = ")).size(), 1);
        QVERIFY(c.opcoes.sLogBkp.isEmpty());
        QVERIFY(c.perguntas.isEmpty());
        QCOMPARE(c.desligar, 1);
    }

    // An archive that carries the log database replaces it only when the user asked for it.
    void restoreFromArchiveReplacesTheLogDatabaseOnlyWhenAsked_data()
    {
        QTest::addColumn<bool>("comLog");
        QTest::newRow("not asked") << false;
        QTest::newRow("asked") << true;
    }
    // An archive holding only a log database backup is restored by RestaurarSelecionado only when
    // bLogBanco asks for the log database. Otherwise that entry is left alone.
    void restoreFromArchiveReplacesTheLogDatabaseOnlyWhenAsked()
    {
        ZV_REQUIRE_SERVER(fb, firebirdServer);
        QFETCH(bool, comLog);
        const QString pasta = novaPasta(QStringLiteral("restlog"), true);
        TContextoTeste c;
        preparar(c, pasta);
        c.opcoes.bLogBanco = comLog;
        TRotinasBanco r(c, c, c, c.opcoes);
        const QString logBkp = pasta + QStringLiteral("/LOGBKP.FBK");
        // Backed up through the DAT path, which uses the fixed credentials.
        r.ExecutarBackup(c.opcoes.Conexao.sCaminhoDAT, logBkp);
        c.linhas.clear();
        c.opcoes.sArquivo = pasta + QStringLiteral("/BKP.Zip");
        compactar(c.opcoes.sArquivo, {logBkp});
        r.RestaurarSelecionado();
        QCOMPARE(c.linhas.contains(QStringLiteral("FBK: Restauração Finalizada")), comLog);
    }

    void restoreSelectedFromFileOrEmptyArchive_data()
    {
        QTest::addColumn<bool>("arquivoZip");
        QTest::newRow("backup file") << false;
        QTest::newRow("archive without backup") << true;
    }
    // RestaurarSelecionado restores a plain backup file directly. From an archive with no backup
    // entry it ends with the "FKP: Arquivo FBK não Encontrado" line and an empty line. Either way
    // it shows one closing message and requests shutdown once.
    void restoreSelectedFromFileOrEmptyArchive()
    {
        ZV_REQUIRE_SERVER(fb, firebirdServer);
        QFETCH(bool, arquivoZip);
        const QString pasta = novaPasta(QStringLiteral("selecionado"));
        TContextoTeste c;
        preparar(c, pasta);
        TRotinasBanco r(c, c, c, c.opcoes);
        const QString bkp = pasta + QStringLiteral("/BKP.FBK");
        r.ExecutarBackup(c.opcoes.Conexao.sCaminhoFDB, bkp);
        c.linhas.clear();
        if (arquivoZip) {
            c.opcoes.sArquivo = pasta + QStringLiteral("/BKP.Zip");
            const QString nota = pasta + QStringLiteral("/nota.txt");
            QFile f(nota);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("nota");
            f.close();
            // The archive holds only a text file, so there is no backup entry to restore.
            compactar(c.opcoes.sArquivo, {nota});
        } else {
            c.opcoes.sArquivo = bkp;
        }
        r.RestaurarSelecionado();
        if (arquivoZip) {
            QCOMPARE(c.linhas.mid(c.linhas.size() - 2),
                     (QStringList{QStringLiteral("FKP: Arquivo FBK não Encontrado"), QString()}));
        } else {
            QVERIFY(c.linhas.contains(QStringLiteral("FBK: Restauração Finalizada")));
        }
        QCOMPARE(c.mensagens, QStringList{QStringLiteral("Restaurar|Término da Restauração do Backup")});
        QCOMPARE(c.desligar, 1);
    }
};

// A main function without a GUI. It still creates the core application that
// QCoreApplication::applicationDirPath in nomeArquivoBackup relies on.
QTEST_GUILESS_MAIN(tst_RotinasBanco)
#include "tst_RotinasBanco.moc"
