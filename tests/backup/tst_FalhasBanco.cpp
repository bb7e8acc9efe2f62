// Database runs under faults: the server killed in the middle of a backup, a validation and a
// restore, and names planted by another local account. Each case checks that the database (or its
// kept copy) is intact, that no incomplete file carries a backup's final name, that the failure is
// reported as one, and that this process goes on.
#include "backup/core/uRotinasBanco.h"
#include "platform/core/Error.h"
#include "platform/firebird/Attachment.h"
#include "platform/firebird/Client.h"
#include "platform/firebird/Statement.h"
#include "support/OtherAccount.h"
#include "support/TestServers.h"
#include "support/ContextoExecucaoTeste.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Each fault case runs against a Firebird server started only for this test. ServidorPrivado
// sources a shell library to pick a free port, prepare a folder and launch the server. It reads
// the server's pid back from a file, so Matar can SIGKILL it and Relancar can start it again on
// the same port. The kill is timed from inside a run: the context's aoAdicionar hook kills the
// server at the first reported line holding the case's trigger text. kLinhas is the row count
// every new database gets and every count check expects.
const QString kLinhas = QStringLiteral("30000");

// A Firebird server of this test alone, on a loopback port, that the test may kill.
class ServidorPrivado {
public:
    // Leaves no server running when the test object goes, including after a failed verification.
    ~ServidorPrivado() { Matar(); }

    // Starts the server once for the whole test. It must succeed before any other member is used,
    // since the port and pid are set only here.
    bool Iniciar()
    {
        // Without a temporary root there is nowhere to put the server's folder, password file or
        // pid file.
        if (!m_raiz.isValid())
            return false;
        // The server's account passes through this folder to its own; it lists nothing here.
        ::chmod(QFile::encodeName(m_raiz.path()).constData(), 0711);
        // The server's folder sits inside the root, so the 0711 mode above decides who may reach
        // it.
        m_pasta = m_raiz.filePath(QStringLiteral("fb"));
        // The password is built from the process id and the current time, so it differs from run
        // to run.
        m_senha = QStringLiteral("P") + QString::number(::getpid()) + QStringLiteral("x") + QString::number(qint64(QDateTime::currentMSecsSinceEpoch()));
        // bash -c makes the library path $0 and the arguments $1 to $3, so "source $0" loads the
        // helpers. Under set -e the port is echoed only if every step before it succeeded.
        const QString saida = Rodar(QStringLiteral("set -e; source \"$0\"; porta=$(fb_free_port); "
                                                   "fb_prepare \"$1\" \"$porta\" \"$2\"; fb_launch \"$1\" \"$porta\" \"$3\"; echo \"$porta\""),
                                    {m_pasta, m_senha, Pids()});
        // Only the last output line is taken, so other lines the helpers print do not matter. A
        // last line that is not a number gives 0, and the start fails.
        m_porta = saida.trimmed().section(u'\n', -1).toInt();
        return m_porta > 0 && LerPid();
    }

    // Reuses the folder, port and pid file from Iniciar, so the databases created earlier are
    // served again at the same address.
    bool Relancar()
    {
        Rodar(QStringLiteral("set -e; source \"$0\"; fb_launch \"$1\" \"$2\" \"$3\""),
              {m_pasta, QString::number(m_porta), Pids()});
        return LerPid();
    }

    // SIGKILL to this server's own process, then waits until it is gone.
    void Matar()
    {
        // A pid of -1 means the server was never launched or was already killed, so a second Matar
        // does nothing.
        if (m_pid <= 0)
            return;
        ::kill(m_pid, SIGKILL);
        // Waits at most 100 × 50 ms, about 5 seconds. It stops early when the /proc entry is gone
        // or shows a zombie, since a zombie no longer serves connections.
        for (int i = 0; i < 100; ++i) {
            QFile status(QStringLiteral("/proc/%1/status").arg(m_pid));
            if (!status.open(QIODevice::ReadOnly) || status.readAll().contains("State:\tZ"))
                break;
            QThread::msleep(50);
        }
        // Cleared even if the wait ran out, so Vivo reports false and garantirServidor relaunches
        // the server.
        m_pid = -1;
    }

    bool Vivo() const { return m_pid > 0; }
    // Uses the host/port form, so clients reach this server's port and not the default one.
    QString Servidor() const { return QStringLiteral("127.0.0.1/") + QString::number(m_porta); }
    QString Senha() const { return m_senha; }

    // A folder the server may write into.
    QString NovaPasta(const QString &nome) const
    {
        // Lives under the server's data folder, so tests create databases where the server may
        // write.
        const QString p = m_pasta + QStringLiteral("/data/") + nome;
        QDir().mkpath(p);
        // When the firebird account exists it gets the folder, so the server can create files in
        // it. A failed chown is ignored.
        if (const passwd *pw = ::getpwnam("firebird"))
            [[maybe_unused]] const int rc = ::chown(QFile::encodeName(p).constData(), pw->pw_uid, pw->pw_gid);
        return p;
    }

    // A folder everyone may enter and write (as the demo makes its backup folder), outside the
    // server's own folder.
    QString PastaPublica(const QString &nome) const
    {
        // Lies in the root and not in the server's folder, so it stands for a backup destination
        // that other accounts share.
        const QString p = m_raiz.filePath(nome);
        QDir().mkpath(p);
        ::chmod(QFile::encodeName(p).constData(), 0777);
        return p;
    }

private:
    QString Pids() const { return m_raiz.filePath(QStringLiteral("pids")); }

    // Waits up to 60 s for the script. stderr goes straight to the test's stderr, and only stdout
    // is returned for parsing.
    QString Rodar(const QString &script, const QStringList &args) const
    {
        // The library path is taken relative to the fixtures folder.
        const QString lib = QStringLiteral(ZV_FIXTURES_DIR "/../../scripts/lib/firebird.sh");
        QProcess p;
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p.start(QStringLiteral("bash"), QStringList{QStringLiteral("-c"), script, lib} + args);
        p.waitForFinished(60000);
        return QString::fromLocal8Bit(p.readAllStandardOutput());
    }

    // Reads the pid the launch helper wrote to the pids file.
    bool LerPid()
    {
        QFile f(Pids());
        if (!f.open(QIODevice::ReadOnly))
            return false;
        // The last line is used. An empty file splits into one empty line, which parses as 0, so
        // the pid is rejected.
        const QList<QByteArray> linhas = f.readAll().trimmed().split('\n');
        m_pid = linhas.isEmpty() ? -1 : linhas.last().trimmed().toInt();
        return m_pid > 0;
    }

    QTemporaryDir m_raiz;
    QString m_pasta;
    QString m_senha;
    int m_porta = 0;
    // Stays -1 until a launch succeeds and goes back to -1 after Matar; Vivo depends on this.
    pid_t m_pid = -1;
};

// Loads the client library named by ZV_FB_CLIENTLIB for every attachment the test opens.
zv::fb::Client &cliente()
{
    return zv::fb::Client::load(qEnvironmentVariable("ZV_FB_CLIENTLIB"));
}

// Opens its own attachment and transaction for one query and returns column 0 of the first row, or
// an empty string when there is no row. The counts are read through a connection separate from the
// object under test.
QString umTexto(const QString &servidor, const QString &senha, const QString &db, const QString &sql)
{
    zv::fb::Attachment a = zv::fb::Attachment::connect(cliente(), {servidor, db, QStringLiteral("SYSDBA"), senha, QStringLiteral("UTF8"), {}});
    zv::fb::Transaction tx = a.startTransaction();
    zv::fb::Statement st = a.prepare(tx, sql);
    st.execute(tx);
    return st.next() ? st.toText(0) : QString();
}

// Everything in `pasta` whose name starts with `nome` (the final name, private folders, copies).
QStringList comNome(const QString &pasta, const QString &nome)
{
    // Dirs and System are included, so leftover private folders and dangling links under the name
    // also count.
    return QDir(pasta).entryList({nome + u'*'}, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::System);
}

} // namespace

class tst_FalhasBanco : public QObject {
    Q_OBJECT

    ServidorPrivado m_srv;

    // Points the run's connection at the given folder. The DAT path is filled in but never created
    // by these tests.
    void preparar(TContextoTeste &c, const QString &pasta, const QString &servidor, const QString &senha)
    {
        c.opcoes.Conexao.sServidor = servidor;
        c.opcoes.Conexao.sCaminhoFDB = pasta + QStringLiteral("/YUX.FDB");
        c.opcoes.Conexao.sCaminhoDAT = pasta + QStringLiteral("/SYSTEM.DAT");
        c.opcoes.Conexao.sUsuario = QStringLiteral("SYSDBA");
        c.opcoes.Conexao.sSenha = senha;
    }

    // YUX.FDB with enough rows that its backup and restore take several service lines.
    QString novoBanco(const QString &pasta)
    {
        // With 30000 rows of 200-character names, the service prints enough progress lines for the
        // kill trigger to fall in the middle of the data.
        const QString db = pasta + QStringLiteral("/YUX.FDB");
        zv::fb::Attachment a = zv::fb::Attachment::create(
            cliente(), {m_srv.Servidor(), db, QStringLiteral("SYSDBA"), m_srv.Senha(), QStringLiteral("UTF8"), {}});
        a.executeAndCommit(QStringLiteral("create table clientes (id integer not null primary key, nome varchar(200))"));
        // The rows are inserted server-side in one execute block, so the setup costs a single
        // round trip.
        a.executeAndCommit(QStringLiteral("execute block as declare i integer = 0; begin while (i < %1) do begin "
                                          "insert into clientes values (:i, lpad('', 200, 'x')); i = i + 1; end end")
                               .arg(kLinhas));
        return db;
    }

    // A failed case can leave the server killed before its own relaunch runs, so each case starts
    // by bringing the server back.
    void garantirServidor()
    {
        if (!m_srv.Vivo())
            QVERIFY(m_srv.Relancar());
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(m_srv.Iniciar(), "the private Firebird server did not start");
    }

    // The validation row shares the restore trigger because validating a backup means restoring
    // it.
    void serverKilledMidRunLosesNothing_data()
    {
        QTest::addColumn<QString>("fase");
        QTest::addColumn<QString>("gatilho");
        QTest::newRow("mid-backup") << "backup" << "writing data for table CLIENTES";
        QTest::newRow("mid-validation") << "validacao" << "restoring data for table CLIENTES";
        QTest::newRow("mid-restore") << "restauracao" << "restoring data for table CLIENTES";
    }
    void serverKilledMidRunLosesNothing()
    {
        QFETCH(QString, fase);
        QFETCH(QString, gatilho);
        garantirServidor();
        const QString pasta = m_srv.NovaPasta(fase);
        const QString db = novoBanco(pasta);
        TContextoTeste c;
        preparar(c, pasta, m_srv.Servidor(), m_srv.Senha());
        // Verbose output makes the service's progress lines reach aoAdicionar, where the trigger
        // text is looked for.
        c.opcoes.bVerbose = true;
        // Task Backup makes ExecutarBackup follow the backup with a validation. The other phases
        // use Nenhuma, so their run ends at the backup or restore being tested.
        c.opcoes.Tarefa = (fase == u"validacao") ? TTarefa::Backup : TTarefa::Nenhuma;
        TRotinasBanco r(c, c, c, c.opcoes);
        const QString nome = QStringLiteral("BKP20240131_1530.FBK");
        const QString bkp = pasta + u'/' + nome;
        // Stays 30000 unless the restore case adds its extra row below.
        int esperadas = kLinhas.toInt();

        if (fase == u"restauracao") {
            // The restore case needs a finished backup to restore from, so it makes one first with
            // the server still alive.
            r.ExecutarBackup(db, bkp);
            // A change after the backup: only the live database holds it.
            zv::fb::Attachment(zv::fb::Attachment::connect(cliente(), {m_srv.Servidor(), db, QStringLiteral("SYSDBA"), m_srv.Senha(), {}, {}}))
                .executeAndCommit(QStringLiteral("insert into clientes values (-1, 'depois')"));
            // After the insert the live database has 30001 rows against 30000 in the backup. The
            // count after the relaunch then shows whether the failed restore replaced the live
            // database.
            ++esperadas;
        }

        bool morto = false;
        // The morto flag makes only the first matching line kill the server; later lines that also
        // match are ignored.
        c.aoAdicionar = [&](const QString &linha) {
            if (!morto && linha.contains(gatilho)) {
                morto = true;
                m_srv.Matar();
            }
        };
        // Cleared so the checks below see only the records of the run that fails, not those of the
        // restore case's earlier backup.
        c.registros.clear();
        QString mensagem;
        try {
            if (fase == u"restauracao")
                r.ExecutarRestauracao(bkp, db, false);
            else
                r.ExecutarBackup(db, bkp);
            QFAIL("the run reported success");
        } catch (const zv::Error &e) {
            mensagem = e.message();
        }
        // Cleared before the relaunch so later lines cannot kill the server again.
        c.aoAdicionar = nullptr;
        QVERIFY2(morto, qPrintable(c.linhas.join(u'\n')));
        // The object must not stay busy after the exception, or the second backup below could not
        // run.
        QVERIFY(!r.Ocupado());
        QVERIFY(!c.registros.isEmpty());
        QCOMPARE(c.perguntas.size(), 1);

        if (fase == u"backup") {
            QCOMPARE(mensagem, QStringLiteral("Não foi possível Realizar o Backup"));
            QVERIFY(c.linhas.contains(QStringLiteral("FBK: O arquivo de backup incompleto foi excluído.")));
            QCOMPARE(comNome(pasta, nome), QStringList{}); // neither the final name nor the private folder
        } else if (fase == u"validacao") {
            QVERIFY2(mensagem.startsWith(QStringLiteral("Falha ao Validar Backup")), qPrintable(mensagem));
            QCOMPARE(c.registros.first(), QStringLiteral("Falha ao Validar Backup"));
            // The backup service finished before the kill, so the file keeps its final name even
            // though validating it failed.
            QCOMPARE(comNome(pasta, nome), QStringList{nome}); // complete: the service ended without error
        } else {
            QCOMPARE(mensagem, QStringLiteral("Não foi possível Restaurar o Backup"));
            // The live database keeps its name and has no companion copy, so the interrupted
            // restore neither removed nor renamed it.
            QCOMPARE(comNome(pasta, QStringLiteral("YUX.FDB")), QStringList{QStringLiteral("YUX.FDB")});
            QVERIFY(QDir(pasta).entryList({QStringLiteral("2*_YUX.FDB")}, QDir::Files).isEmpty());
        }
        // Holds for every phase.
        QVERIFY(!QFile::exists(db + QStringLiteral(".validando")));

        // The server back: the database is whole, and the same runs object works again.
        QVERIFY(m_srv.Relancar());
        // Counts through a fresh connection: 30000 rows, or 30001 in the restore case.
        QCOMPARE(umTexto(m_srv.Servidor(), m_srv.Senha(), db, QStringLiteral("select count(*) from clientes")),
                 QString::number(esperadas));
        // Turned off so this backup runs without the progress lines used as triggers.
        c.opcoes.bVerbose = false;
        const QString segundo = pasta + QStringLiteral("/BKP20240131_1531.FBK");
        r.ExecutarBackup(db, segundo);
        QVERIFY(c.linhas.contains(QStringLiteral("FBK: Backup Finalizado")));
        // Proves the backup kept after the failed validation is whole, by restoring it into a
        // separate database and counting.
        if (fase == u"validacao") {
            // The kept backup restores in full.
            c.opcoes.Tarefa = TTarefa::Nenhuma;
            const QString conferida = pasta + QStringLiteral("/CONFERE.FDB");
            r.ExecutarRestauracao(bkp, conferida, false);
            QCOMPARE(umTexto(m_srv.Servidor(), m_srv.Senha(), conferida, QStringLiteral("select count(*) from clientes")),
                     QString::number(esperadas));
        }
    }

    // One row plants a symlink to another database under the backup's name; the other has a file
    // created by another account there.
    void plantedLinkUnderTheBackupNameIsRefused_data()
    {
        QTest::addColumn<bool>("link");
        QTest::newRow("link to another database") << true;
        QTest::newRow("another account's file") << false;
    }
    void plantedLinkUnderTheBackupNameIsRefused()
    {
        QFETCH(bool, link);
        garantirServidor();
        const QString pasta = m_srv.NovaPasta(link ? QStringLiteral("link") : QStringLiteral("alheio"));
        const QString db = novoBanco(pasta);
        // The copy is the file a backup would overwrite if it followed the planted name.
        const QString vitima = m_srv.NovaPasta(link ? QStringLiteral("vitima") : QStringLiteral("vitima2")) + QStringLiteral("/OUTRO.FDB");
        QVERIFY(QFile::copy(db, vitima));
        const passwd *fbConta = ::getpwnam("firebird");
        // Giving the copy to the firebird account means the server could write it, so only the
        // refusal keeps it intact.
        QVERIFY(fbConta && ::chown(QFile::encodeName(vitima).constData(), fbConta->pw_uid, fbConta->pw_gid) == 0);
        const qint64 tamanho = QFileInfo(vitima).size();
        const QString destino = m_srv.PastaPublica(link ? QStringLiteral("publica") : QStringLiteral("publica2"));
        const QString bkp = destino + QStringLiteral("/BKP20240131_1530.FBK");
        if (link) {
            QVERIFY(QFile::link(vitima, bkp));
        } else {
            // Created by another account, so the file exists under the final name with an owner
            // other than this process.
            QVERIFY(zvtest::runAsOther(QStringLiteral("/usr/bin/touch"), {bkp}).exitCode == 0);
        }

        TContextoTeste c;
        preparar(c, pasta, m_srv.Servidor(), m_srv.Senha());
        TRotinasBanco r(c, c, c, c.opcoes);
        try {
            r.ExecutarBackup(db, bkp);
            QFAIL("the planted name was used");
        } catch (const zv::Error &e) {
            QVERIFY2(e.message().contains(QStringLiteral("já existe como link ou arquivo de outro usuário")), qPrintable(e.message()));
        }
        // The refusal must come before any connection, so the server is never asked to write to
        // the planted name.
        QVERIFY(!c.linhas.contains(QStringLiteral("FBK: Conectando ao Servidor...")));
        QCOMPARE(c.registros.size(), 1);
        // The planted entry is left as found: the link stays a link and the other account's file
        // is not replaced by one.
        QCOMPARE(QFileInfo(bkp).isSymLink(), link);
        QCOMPARE(QFileInfo(vitima).size(), tamanho);
        // The copy still opens and holds all 30000 rows.
        QCOMPARE(umTexto(m_srv.Servidor(), m_srv.Senha(), vitima, QStringLiteral("select count(*) from clientes")), kLinhas);
    }

    void backupsAreNotReadableByOtherAccounts()
    {
        garantirServidor();
        const QString pasta = m_srv.NovaPasta(QStringLiteral("modos"));
        const QString db = novoBanco(pasta);
        const QString destino = m_srv.PastaPublica(QStringLiteral("publica-modos"));
        // Other accounts can write into the destination, so the check on read access below means
        // something.
        QVERIFY(zvtest::otherCanWriteInto(destino));
        // What a run killed earlier left there.
        const QString velha = destino + QStringLiteral("/BKP20240101_0000.FBK.parcial-Ab12Cd");
        QVERIFY(QDir().mkpath(velha));
        QFile resto(velha + QStringLiteral("/BKP20240101_0000.FBK"));
        QVERIFY(resto.open(QIODevice::WriteOnly));
        resto.close();

        TContextoTeste c;
        preparar(c, pasta, m_srv.Servidor(), m_srv.Senha());
        c.opcoes.Tarefa = TTarefa::Backup; // the server reads it back
        TRotinasBanco r(c, c, c, c.opcoes);
        const QString bkp = destino + QStringLiteral("/BKP20240131_1530.FBK");
        r.ExecutarBackup(db, bkp);
        QVERIFY(c.linhas.contains(QStringLiteral("FBK: Validação Finalizada")));
        QVERIFY(!zvtest::otherCanRead(bkp));
        struct stat st {};
        QCOMPARE(::stat(QFile::encodeName(bkp).constData(), &st), 0);
        // 0640 is read/write for the owner, read for the group and nothing for others. The 07777
        // mask also takes in the setuid, setgid and sticky bits, so any of those set would fail
        // the check.
        QCOMPARE(int(st.st_mode & 07777), 0640);
        // The group is firebird, so the server can read the file back for validation while other
        // accounts cannot.
        QCOMPARE(st.st_gid, ::getgrnam("firebird")->gr_gid);
        // The old partial folder is gone and only the new backup remains.
        QCOMPARE(QDir(destino).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot), QStringList{QStringLiteral("BKP20240131_1530.FBK")});
    }
};

QTEST_GUILESS_MAIN(tst_FalhasBanco)
#include "tst_FalhasBanco.moc"
