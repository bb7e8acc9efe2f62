/*
 * Tests TEdicaoAgenda, the editable set of schedule, FTP, retention and alert settings, as it
 * writes to and reads from TBackupConfig, which keeps them in Backup.ini in a folder. completa
 * builds a form with every field filled in. gravaERele writes that form, reads it back through
 * TBackupConfig and through TEdicaoAgenda::De, checks that the passwords never appear as plain
 * text, and checks that an empty form removes its sections. arquivoWindowsMantido edits an
 * existing Windows-1252 file. recusaInvalidos checks that Validar flags bad input and that Gravar
 * throws without changing the file.
 */
#include "platform/core/IniFile.h"
#include "backup/core/uEdicaoAgenda.h"
#include "backup/core/uTBackupConfigAlerta.h"

#include "support/TestFiles.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {

// Collects "[SECTION]KEY" in upper case from every line containing '='. For example,
// "[Agenda]\r\nSexta=1" gives "[AGENDA]SEXTA". Comparing these sets checks which keys exist while
// ignoring values, order and case.
QSet<QString> chaves(const QByteArray &dados)
{
    QSet<QString> r;
    QString secao;
    for (const QString &l : zv::IniFile::decode(dados).split(QRegularExpression(QStringLiteral("\r?\n")))) {
        if (l.startsWith(u'['))
            secao = l.toUpper();
        else if (l.contains(u'='))
            r.insert(secao + l.left(l.indexOf(u'=')).toUpper());
    }
    return r;
}

// The times are deliberately out of order, and Dias indexes 1 and 5 are read back below as Segunda
// and Sexta.
TEdicaoAgenda completa()
{
    TEdicaoAgenda e;
    e.Inicializacao = bkpAplicacao;
    e.Aplicacao = bapUsuario;
    e.Dias[1] = e.Dias[5] = true;
    e.Horarios = {QStringLiteral("23:30"), QStringLiteral("07:30")};
    e.PastaPadrao = QStringLiteral("/srv/cópias");
    e.PastaCopia = QStringLiteral("/mnt/externo");
    e.EnviarFTP = true;
    e.FTPServidor = QStringLiteral("ftp.exemplo");
    e.FTPPorta = QStringLiteral("2121");
    e.FTPUsuario = QStringLiteral("backup");
    e.FTPSenha = QStringLiteral("s3nh@");
    e.FTPPasta = QStringLiteral("/bkp");
    e.Manter = 5;
    e.AlertaServidor = QStringLiteral("smtp.exemplo");
    e.AlertaPorta = 587;
    e.AlertaTLS = 1;
    e.AlertaUsuario = QStringLiteral("avisos");
    e.AlertaSenha = QStringLiteral("c0rr3i0");
    e.AlertaDestino = QStringLiteral("ti@exemplo");
    e.AlertaDias = 3;
    return e;
}

} // namespace

class tst_EdicaoAgenda : public QObject {
    Q_OBJECT

private slots:
    void gravaERele()
    {
        QTemporaryDir tmp;
        {
            // This first config lives only inside the block, so the one built below starts from
            // what is on disk.
            TBackupConfig c(tmp.path());
            completa().Gravar(c);
        }
        const TBackupConfig c(tmp.path());
        // The times are stored sorted and joined with ';': {"23:30","07:30"} becomes
        // "07:30;23:30".
        QCOMPARE(c.Horarios(), QStringLiteral("07:30;23:30"));
        QVERIFY(c.Segunda() && c.Sexta() && !c.Domingo() && !c.TodoDia());
        QCOMPARE(c.Inicializacao(), bkpAplicacao);
        QCOMPARE(c.Aplicacao(), bapUsuario);
        QCOMPARE(c.FTP().Senha(), QStringLiteral("s3nh@"));
        // The password reads back through FTP().Senha(), but its plain text must not appear
        // anywhere in the file's bytes. The alert password is checked the same way below.
        QVERIFY(!zvtest::readFile(c.Arquivo()).contains("s3nh@"));

        const TEdicaoAgenda e = TEdicaoAgenda::De(c);
        const TEdicaoAgenda esperado = completa();
        QCOMPARE(e.Horarios, (QStringList{"07:30", "23:30"}));
        QVERIFY(std::equal(std::begin(e.Dias), std::end(e.Dias), std::begin(esperado.Dias)));
        QCOMPARE(e.PastaPadrao, esperado.PastaPadrao);
        QCOMPARE(e.PastaCopia, esperado.PastaCopia);
        QCOMPARE(e.EnviarFTP, true);
        QCOMPARE(e.FTPServidor, esperado.FTPServidor);
        QCOMPARE(e.FTPPorta, esperado.FTPPorta);
        QCOMPARE(e.FTPUsuario, esperado.FTPUsuario);
        QCOMPARE(e.FTPPasta, esperado.FTPPasta);
        QCOMPARE(e.Manter, 5);
        QCOMPARE(e.AlertaServidor, esperado.AlertaServidor);
        QCOMPARE(e.AlertaPorta, 587);
        QCOMPARE(e.AlertaTLS, 1);
        QCOMPARE(e.AlertaUsuario, esperado.AlertaUsuario);
        QCOMPARE(e.AlertaSenha, esperado.AlertaSenha);
        QCOMPARE(e.AlertaDestino, esperado.AlertaDestino);
        QCOMPARE(e.AlertaDias, 3);
        QVERIFY(!zvtest::readFile(c.Arquivo()).contains("c0rr3i0"));

        // Switching everything off leaves no keys behind.
        TBackupConfig d(tmp.path());
        TEdicaoAgenda vazia;
        vazia.Gravar(d);
        zv::IniFile ini(d.Arquivo());
        QVERIFY(!ini.hasSection(QStringLiteral("Agenda")));
        QVERIFY(!ini.hasSection(QStringLiteral("Retencao")));
    }

    // A file the Windows editor wrote stays in its encoding with its keys, readable there.
    void arquivoWindowsMantido()
    {
        QTemporaryDir tmp;
        const QByteArray original =
            zvtest::readFile(QStringLiteral(ZV_FIXTURES_DIR "/config-backup-windows1252/Backup.ini"));
        QVERIFY(!original.isEmpty());
        zvtest::writeFile(tmp.path() + QStringLiteral("/Backup.ini"), original);
        TBackupConfig c(tmp.path());
        TEdicaoAgenda e = TEdicaoAgenda::De(c);
        QCOMPARE(e.PastaPadrao, QStringLiteral("C:\\Cópias\\"));
        e.Dias[5] = true;
        e.Gravar(c);

        const QByteArray gravado = zvtest::readFile(c.Arquivo());
        zv::IniFile::Encoding cod;
        zv::IniFile::decode(gravado, &cod);
        QCOMPARE(cod, zv::IniFile::Encoding::Windows1252);
        QVERIFY(gravado.contains("PASTAPADRAO=C:\\C\xF3pias\\"));
        QSet<QString> esperadas = chaves(original);
        esperadas.insert(QStringLiteral("[AGENDA]SEXTA"));
        QCOMPARE(chaves(gravado), esperadas);
        const TBackupConfig relida(tmp.path());
        QVERIFY(relida.Sexta() && relida.Domingo() && relida.Quarta());
        QCOMPARE(relida.FTP().Senha(), QStringLiteral("s3nh@"));
        QCOMPARE(relida.Aplicacao(), bapTodos);
    }

    // Each row spoils one field of the filled-in form. The cases are: no time; a time off the grid
    // (07:15, while 07:30 and 23:30 pass); a port that is 0, above 65535 or not a number; FTP
    // switched on with no server; a blank folder; and line breaks that could inject a section or a
    // header line.
    void recusaInvalidos_data()
    {
        QTest::addColumn<QString>("campo");
        QTest::addColumn<QString>("valor");
        QTest::newRow("sem horario") << "horarios" << "";
        QTest::newRow("horario fora da grade") << "horarios" << "07:15";
        QTest::newRow("porta zero") << "porta" << "0";
        QTest::newRow("porta grande") << "porta" << "70000";
        QTest::newRow("porta texto") << "porta" << "21a";
        QTest::newRow("ftp sem servidor") << "servidor" << "";
        QTest::newRow("sem pasta padrao") << "pasta" << " ";
        QTest::newRow("quebra de linha") << "pasta" << "/a\n[FTP]";
        QTest::newRow("alerta sem servidor") << "alerta" << "";
        QTest::newRow("alerta com quebra") << "alerta" << "smtp\r\nX: y";
    }
    // Any other campo falls through to PastaPadrao. A rejected form must make Gravar throw and
    // leave Backup.ini byte-identical to antes, so a failed edit writes nothing.
    void recusaInvalidos()
    {
        QFETCH(QString, campo);
        QFETCH(QString, valor);
        TEdicaoAgenda e = completa();
        if (campo == u"horarios")
            e.Horarios = valor.isEmpty() ? QStringList() : QStringList{valor};
        else if (campo == u"porta")
            e.FTPPorta = valor;
        else if (campo == u"servidor")
            e.FTPServidor = valor;
        else if (campo == u"alerta")
            e.AlertaServidor = valor;
        else
            e.PastaPadrao = valor;
        QVERIFY(!e.Validar().isEmpty());

        QTemporaryDir tmp;
        const QByteArray antes = "[Agenda]\r\nTODODIA=1\r\nHORARIOS=08:00\r\n";
        zvtest::writeFile(tmp.path() + QStringLiteral("/Backup.ini"), antes);
        TBackupConfig c(tmp.path());
        QVERIFY_THROWS_EXCEPTION(std::exception, e.Gravar(c));
        QCOMPARE(zvtest::readFile(c.Arquivo()), antes);
    }
};

QTEST_GUILESS_MAIN(tst_EdicaoAgenda)
#include "tst_EdicaoAgenda.moc"
