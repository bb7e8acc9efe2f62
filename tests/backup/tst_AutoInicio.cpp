/*
 * Tests TAutoInicio, which writes, updates and removes an XDG autostart .desktop entry in either
 * the user's config folder or a system folder, depending on the mode. Before each slot, init
 * redirects both places into one temporary tree: XDG_CONFIG_HOME moves the user entry there, and
 * DefinirPastaSistema replaces the system folder, so no real autostart entry is touched. Aplicar
 * returns a result with Ok and Mensagem, and Conteudo returns the entry's text.
 */
#include "backup/core/uAutoInicio.h"

#include "support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

class tst_AutoInicio : public QObject {
    Q_OBJECT

    QTemporaryDir FTmp;
    // Full paths where the user and system entries are expected; both are set by init.
    QString FUsuario, FSistema;

private slots:
    void init()
    {
        QVERIFY(FTmp.isValid());
        // Must be set before Aplicar runs, so the user entry lands in the temporary tree that
        // FUsuario points into.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(FTmp.path() + QStringLiteral("/config")));
        FUsuario = FTmp.path() + QStringLiteral("/config/autostart/zorvanti-backup.desktop");
        FSistema = FTmp.path() + QStringLiteral("/xdg/autostart");
        QDir().mkpath(FSistema);
        TAutoInicio::DefinirPastaSistema(FSistema);
        // FSistema holds the folder while it is handed to DefinirPastaSistema, and only then
        // becomes the entry's file path.
        FSistema += QStringLiteral("/zorvanti-backup.desktop");
        // FTmp lives as long as the test object, so entries from an earlier slot would remain;
        // removing both gives each slot a clean start.
        QFile::remove(FUsuario);
        QFile::remove(FSistema);
    }

    void usuarioGravaEAtualizaERemove()
    {
        // The space and the non-ASCII letter check that Exec is quoted and that Path is the
        // executable's folder.
        const QString exe = FTmp.path() + QStringLiteral("/pasta com espaço/Backup");
        QVERIFY(TAutoInicio::Aplicar(bkpAplicacao, bapUsuario, exe).Ok);
        QVERIFY(QFile::exists(FUsuario));
        QVERIFY(!QFile::exists(FSistema));
        {
            QSettings s(FUsuario, QSettings::IniFormat);
            s.beginGroup(QStringLiteral("Desktop Entry"));
            QCOMPARE(s.value(QStringLiteral("Type")).toString(), QStringLiteral("Application"));
            QCOMPARE(s.value(QStringLiteral("Path")).toString(), FTmp.path() + QStringLiteral("/pasta com espaço"));
        }
        QVERIFY(zvtest::readFile(FUsuario).contains(QStringLiteral("Exec=\"%1\"\n").arg(exe).toUtf8()));

        // Updated in place when the program moved.
        QVERIFY(TAutoInicio::Aplicar(bkpAplicacao, bapUsuario, QStringLiteral("/opt/novo/Backup")).Ok);
        QVERIFY(zvtest::readFile(FUsuario).contains("Exec=\"/opt/novo/Backup\"\n"));

        // Mode bkpNenhum with bapNenhum removes the entry written above.
        QVERIFY(TAutoInicio::Aplicar(bkpNenhum, bapNenhum, exe).Ok);
        QVERIFY(!QFile::exists(FUsuario));
    }

    // An entry of the same name that is not ours stays.
    void alheiaFica()
    {
        zvtest::writeFile(FUsuario, "[Desktop Entry]\nType=Application\nExec=outro\n");
        QVERIFY(TAutoInicio::Aplicar(bkpNenhum, bapNenhum, QStringLiteral("/opt/Backup")).Ok);
        QVERIFY(QFile::exists(FUsuario));
    }

    void todosUsuarios()
    {
        QVERIFY(TAutoInicio::Aplicar(bkpAplicacao, bapUsuario, QStringLiteral("/opt/Backup")).Ok);
        // Switching from user to all-users mode moves the entry: the system file is created and
        // the user file removed.
        QVERIFY(TAutoInicio::Aplicar(bkpAplicacao, bapTodos, QStringLiteral("/opt/Backup")).Ok);
        QVERIFY(QFile::exists(FSistema));
        QVERIFY(!QFile::exists(FUsuario));
        QVERIFY(TAutoInicio::Aplicar(bkpNenhum, bapNenhum, QStringLiteral("/opt/Backup")).Ok);
        QVERIFY(!QFile::exists(FSistema));
    }

    // Without rights to the system folder the answer says how to do it by hand.
    void sistemaSemPermissao()
    {
        // Root writes anywhere: a file where the folder should be stands in for a folder it may not use.
        const QString bloqueio = FTmp.path() + QStringLiteral("/bloqueio");
        zvtest::writeFile(bloqueio, "x");
        TAutoInicio::DefinirPastaSistema(bloqueio + QStringLiteral("/autostart"));
        const auto r = TAutoInicio::Aplicar(bkpAplicacao, bapTodos, QStringLiteral("/opt/Backup"));
        QVERIFY(!r.Ok);
        // The message must ask for an administrator and give the exact Exec line, so the entry can
        // be written by hand.
        QVERIFY(r.Mensagem.contains(QStringLiteral("administrador")));
        QVERIFY(r.Mensagem.contains(QStringLiteral("Exec=\"/opt/Backup\"")));
    }

    void execEscapado()
    {
        const QString c = TAutoInicio::Conteudo(QStringLiteral("/opt/a$b\"c\\d\nExec=x/Backup"));
        QVERIFY(c.contains(QStringLiteral("Exec=\"/opt/a\\\\$b\\\\\"c\\\\\\\\d Exec=x/Backup\"\n")));
        QCOMPARE(c.count(QStringLiteral("\nExec=")), 1);
    }
};

QTEST_GUILESS_MAIN(tst_AutoInicio)
#include "tst_AutoInicio.moc"
