/*
 * Tests helpers for files the Firebird server writes locally: reading a backup's page size,
 * classifying a destination path against the server's account, and the `PendingBackup` cycle of
 * private folder, commit to the final name and removal of stale folders. They also cover whether
 * an account can enter every folder on a path. Only the page-size test needs a running server. The
 * others set up owners and modes with temporary folders and POSIX calls. `escrever` writes a whole
 * buffer, `modo` returns a path's own permission bits, and `contaFirebird` looks up the local
 * server account.
 */
#include "platform/firebird/ServerFiles.h"

#include "platform/firebird/Attachment.h"
#include "platform/firebird/Client.h"
#include "platform/firebird/Service.h"
#include "support/OtherAccount.h"
#include "support/TestServers.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace zv::fb;

namespace {

bool escrever(const QString &caminho, const QByteArray &dados)
{
    QFile f(caminho);
    // Returns true only if the file opened and every byte was written.
    return f.open(QIODevice::WriteOnly) && f.write(dados) == dados.size();
}

int modo(const QString &caminho)
{
    struct stat st {};
    // `lstat` reports a link's own mode rather than its target's. Masking with 07777 keeps the
    // permission and special bits, and a failed call gives -1.
    return ::lstat(QFile::encodeName(caminho).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

ServerAccount contaFirebird()
{
    return localServerAccount(QString());
}

} // namespace

class tst_ServerFiles : public QObject {
    Q_OBJECT

private slots:
    void pageSizeIsReadFromARealBackup_data()
    {
        QTest::addColumn<int>("pagina");
        QTest::newRow("4096") << 4096;
        QTest::newRow("16384") << 16384;
    }
    void pageSizeIsReadFromARealBackup()
    {
        ZV_REQUIRE_SERVER(fb, firebirdServer);
        QFETCH(int, pagina);
        const QString pasta = fb.makeFolder(QStringLiteral("pagina"));
        Client &c = Client::load(fb.clientLib);
        const QString db = pasta + QStringLiteral("/P.FDB");
        // The third argument sets the page size of the new database. Its backup must report the
        // same value.
        Attachment::create(c, {fb.serverText(), db, fb.user, fb.password, {}, {}}, pagina).detach();
        const QString bkp = pasta + QStringLiteral("/P.FBK");
        Service s = Service::attach(c, {fb.serverText(), fb.user, fb.password});
        s.startBackup(db, bkp, false);
        s.readAll([](const QString &) {});
        s.detach();
        QCOMPARE(backupPageSize(bkp), pagina);
    }

    void pageSizeOfAnythingElseIsUnknown_data()
    {
        QTest::addColumn<QByteArray>("dados");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("text") << QByteArray("not a backup at all");
        // Every row is a fixed byte sequence that must yield 0.
        QTest::newRow("cut after the program record") << QByteArray::fromHex("0002040a000000");
        QTest::newRow("odd page size") << QByteArray::fromHex("0002040a000000000e0504e8030000");
    }
    void pageSizeOfAnythingElseIsUnknown()
    {
        QFETCH(QByteArray, dados);
        QTemporaryDir d;
        const QString f = d.filePath(QStringLiteral("x.fbk"));
        QVERIFY(escrever(f, dados));
        QCOMPARE(backupPageSize(f), 0);
        // A file that does not exist also yields 0 instead of an error.
        QCOMPARE(backupPageSize(d.filePath(QStringLiteral("missing.fbk"))), 0);
    }

    void destinationsAreTold()
    {
        QTemporaryDir d;
        const ServerAccount conta = contaFirebird();
        // A path that does not exist is Free, and a file this process wrote is OwnFile.
        QCOMPARE(checkDestination(d.filePath(QStringLiteral("livre")), conta), Destination::Free);
        QVERIFY(escrever(d.filePath(QStringLiteral("meu")), "x"));
        QCOMPARE(checkDestination(d.filePath(QStringLiteral("meu")), conta), Destination::OwnFile);
        QVERIFY(QFile::link(d.filePath(QStringLiteral("meu")), d.filePath(QStringLiteral("link"))));
        QCOMPARE(checkDestination(d.filePath(QStringLiteral("link")), conta), Destination::Link);
        QVERIFY(QFile::link(d.filePath(QStringLiteral("nada")), d.filePath(QStringLiteral("solto"))));
        // A link counts as Link even when its target is missing, as with "solto" pointing at
        // "nada".
        QCOMPARE(checkDestination(d.filePath(QStringLiteral("solto")), conta), Destination::Link);
        QVERIFY(QDir(d.path()).mkdir(QStringLiteral("pasta")));
        QCOMPARE(checkDestination(d.filePath(QStringLiteral("pasta")), conta), Destination::NotAFile);
        QVERIFY(escrever(d.filePath(QStringLiteral("alheio")), "x"));
        const passwd *outro = ::getpwnam(zvtest::otherAccount().toLocal8Bit().constData());
        // Changing the owner to the other account needs rights to do so, and the check fails
        // otherwise.
        QVERIFY(outro && ::chown(QFile::encodeName(d.filePath(QStringLiteral("alheio"))).constData(), outro->pw_uid, outro->pw_gid) == 0);
        QCOMPARE(checkDestination(d.filePath(QStringLiteral("alheio")), conta), Destination::Foreign);
    }

    void pendingBackupGetsItsNameOnlyOnCommit()
    {
        QTemporaryDir d;
        // The parent folder is opened to everyone, so only the private folder's own mode keeps
        // other accounts out.
        QVERIFY(::chmod(QFile::encodeName(d.path()).constData(), 0777) == 0);
        const QString final = d.filePath(QStringLiteral("BKP.FBK"));
        const ServerAccount conta = contaFirebird();
        QVERIFY(conta.known);
        {
            QString erro;
            PendingBackup p = PendingBackup::create(final, conta, &erro);
            QVERIFY2(p.isValid(), qPrintable(erro));
            QVERIFY(p.privateToServer());
            QVERIFY(!QFile::exists(final));
            // Nobody but the server's account may pass the private folder.
            QVERIFY(!zvtest::otherCanWriteInto(QFileInfo(p.path()).path()));
            // The private folder is 0710 and the pending file is 0660.
            QCOMPARE(modo(QFileInfo(p.path()).path()), 0710);
            QCOMPARE(modo(p.path()), 0660);
            QVERIFY(escrever(p.path(), "dados"));
        }
        // Not committed: nothing is left.
        QCOMPARE(QDir(d.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System), QStringList{});

        QString erro;
        PendingBackup p = PendingBackup::create(final, conta, &erro);
        QVERIFY(escrever(p.path(), "dados"));
        QVERIFY2(p.commit(&erro), qPrintable(erro));
        QCOMPARE(QDir(d.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{QStringLiteral("BKP.FBK")});
        // The committed file is 0640 and the other account cannot read it.
        QCOMPARE(modo(final), 0640);
        QVERIFY(!zvtest::otherCanRead(final));
    }

    void commitNeverWritesThroughALinkPlantedMeanwhile()
    {
        QTemporaryDir d;
        const QString final = d.filePath(QStringLiteral("BKP.FBK"));
        const QString alvo = d.filePath(QStringLiteral("alvo"));
        QVERIFY(escrever(alvo, "original"));
        QString erro;
        PendingBackup p = PendingBackup::create(final, contaFirebird(), &erro);
        QVERIFY(escrever(p.path(), "backup"));
        // A link planted at the final name after `create` makes `commit` fail. The link is left in
        // place, and the file it points to keeps its content.
        QVERIFY(QFile::link(alvo, final));
        QVERIFY(!p.commit(&erro));
        QVERIFY(QFileInfo(final).isSymLink());
        QFile f(alvo);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("original"));
    }

    void staleFoldersAreRemovedUnlessInUse()
    {
        QTemporaryDir d;
        QString erro;
        PendingBackup emUso = PendingBackup::create(d.filePath(QStringLiteral("A.FBK")), contaFirebird(), &erro);
        QVERIFY(emUso.isValid());
        const QString velha = d.filePath(QStringLiteral("B.FBK.parcial-Xy12Zw"));
        QVERIFY(QDir().mkpath(velha));
        QVERIFY(escrever(velha + QStringLiteral("/B.FBK"), "cortado"));
        QVERIFY(QDir().mkpath(d.filePath(QStringLiteral("C.FBK.parcial-curto"))));

        // Only the stale "B" folder is removed. The folder still held by `emUso` and the folder
        // with a different suffix both stay.
        QCOMPARE(PendingBackup::removeStale(d.path()), 1);
        QVERIFY(!QFile::exists(velha));
        QVERIFY(QFile::exists(emUso.path()));
        QVERIFY(QFile::exists(d.filePath(QStringLiteral("C.FBK.parcial-curto")))); // not one of ours
    }

    void serverAccountMustEnterEveryFolderAbove()
    {
        const ServerAccount conta = contaFirebird();
        QVERIFY(conta.known);
        QTemporaryDir d;
        const QString dentro = d.filePath(QStringLiteral("a/b"));
        QVERIFY(QDir().mkpath(dentro));
        QVERIFY(::chmod(QFile::encodeName(d.path()).constData(), 0700) == 0);
        // At 0700, the server account cannot pass the top folder, so it cannot reach "a/b". At
        // 0711 it can, and 0700 on "a/b" itself blocks it again. Every folder on the path must
        // therefore be enterable.
        QVERIFY(!accountCanEnter(conta, dentro));
        QVERIFY(::chmod(QFile::encodeName(d.path()).constData(), 0711) == 0);
        QVERIFY(accountCanEnter(conta, dentro));
        QVERIFY(::chmod(QFile::encodeName(dentro).constData(), 0700) == 0);
        QVERIFY(!accountCanEnter(conta, dentro));
    }
};

QTEST_GUILESS_MAIN(tst_ServerFiles)
#include "tst_ServerFiles.moc"
