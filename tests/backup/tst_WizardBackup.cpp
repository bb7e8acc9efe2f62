/*
 * Tests the backup wizard window against live Firebird and FTP test servers. It drives the window
 * with real mouse clicks and dropped files, then checks the current page, the buttons, the run log
 * and the files left on disk. A shared UI services double records message boxes, notices and
 * errors. Its onMessage hook lets a test act at the exact moment a message is shown, which is how
 * a close and a drop are tried while a run is under way. For the backup tests, criarBanco builds
 * the database and abrirOpcoesDoBackup reaches the options page; both must come before the click
 * on btnAvancar that starts the run.
 */
#include "backup/core/uContasInternas.h"
#include "backup/ui/uBackup.h"
#include "ControlesJanela.h"
#include "platform/archive/ZipArchive.h"
#include "platform/firebird/Attachment.h"
#include "platform/firebird/Client.h"
#include "platform/firebird/Statement.h"
#include "platform/widgets/ErrorGuard.h"
#include "platform/widgets/MessageBox.h"
#include "support/UiServicesDouble.h"
#include "shared/ui/YUXCheckBox.h"
#include "support/TestServers.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <functional>

// The wizard's "Realizar Backup" from the start page to the run log, on the real server.
class tst_WizardBackup : public QObject {
    Q_OBJECT

    zvtest::UiServicesDouble ui;
    // These are references into the double, so clearing or reading mensagens and erros acts on the
    // double's own lists, and assigning aoMostrar installs or removes its hook.
    QList<zv::MessageRequest> &mensagens = ui->messages;
    QStringList &erros = ui->errors;
    std::function<void(const zv::MessageRequest &)> &aoMostrar = ui->onMessage;

    static void clicar(QWidget *w)
    {
        // Radio buttons and check boxes are clicked 6 px from the left, on their indicator, rather
        // than at the centre of a possibly wide widget; other widgets are clicked at their centre.
        const bool marca = qobject_cast<QRadioButton *>(w) || qobject_cast<QCheckBox *>(w);
        QTest::mouseClick(w, Qt::LeftButton, {}, marca ? QPoint(6, w->height() / 2) : w->rect().center());
    }

    // YUX.FDB in the folder, with table clientes (and Ana in it when asked).
    static QString criarBanco(const zvtest::FirebirdServer &fb, const QString &pasta, bool comAna)
    {
        const QString banco = pasta + QStringLiteral("/YUX.FDB");
        // Each statement is committed on its own. The returned path is the one the tests later
        // drop on the window and compare in the log.
        zv::fb::Client &cliente = zv::fb::Client::load(fb.clientLib);
        zv::fb::Attachment a = zv::fb::Attachment::create(
            cliente, {fb.serverText(), banco, fb.user, fb.password, QStringLiteral("UTF8"), {}});
        a.executeAndCommit(QStringLiteral("create table clientes (id integer, nome varchar(30))"));
        if (comAna)
            a.executeAndCommit(QStringLiteral("insert into clientes values (1, 'Ana')"));
        return banco;
    }

    // Shows the window on the product's connection (as the detection would have read it) and
    // goes through "Realizar Backup" and the folder page to the options page.
    void abrirOpcoesDoBackup(TfBackup &w, const zvtest::FirebirdServer &fb, const QString &pastaBanco,
                             const QString &pastaBackup)
    {
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // Starting from the window's current fields keeps any field not overridden here.
        // SYSTEM.DAT is only pointed at beside the database and is never created by the test.
        TCamposConexao campos = w.Conexao();
        campos.sServidor = fb.serverText();
        campos.sCaminhoFDB = pastaBanco + QStringLiteral("/YUX.FDB");
        campos.sCaminhoDAT = pastaBanco + QStringLiteral("/SYSTEM.DAT");
        campos.sUsuario = fb.user;
        campos.sSenha = fb.password;
        w.DefinirConexao(campos);
        // The order is the wizard's own: choose backup, advance to the folder page, fill the
        // destination, then advance to the options page.
        clicar(controle<QRadioButton>(w, "rbBackup"));
        clicar(controle<QPushButton>(w, "btnAvancar"));
        controle<QLineEdit>(w, "edtDestino")->setText(pastaBackup);
        clicar(controle<QPushButton>(w, "btnAvancar"));
    }

private slots:
    void initTestCase()
    {
        // Any question the window asks that a test does not answer is taken as No.
        ui->unansweredQuestion = zv::MessageResult::No;
    }

    void backupWithZipLeavesOnlyTheArchiveWhichThenRestores()
    {
        ZV_REQUIRE_SERVER(fb, firebirdServer);
        const QString pastaBanco = fb.makeFolder(QStringLiteral("wizard-banco"));
        const QString pastaBackup = fb.makeFolder(QStringLiteral("wizard-backup"));
        const QString banco = criarBanco(fb, pastaBanco, true);

        QTemporaryDir programa(QStringLiteral(ZV_BUILD_DIR "/tst_WizardBackup-XXXXXX"));
        QVERIFY(programa.isValid());
        TfBackup w({}, programa.path());
        abrirOpcoesDoBackup(w, fb, pastaBanco, pastaBackup);
        QCOMPARE(w.PaginaAtual(), controle<QWidget>(w, "tsBackup"));
        QVERIFY(controle<TYUXCheckBox>(w, "ckZIP")->isChecked());
        // The log option starts checked and the check below proves this click turned it off.
        clicar(controle<TYUXCheckBox>(w, "ckLog")); // no log database on this server
        QVERIFY(!controle<TYUXCheckBox>(w, "ckLog")->isChecked());
        const QString arquivoBackup = controle<QLineEdit>(w, "edtArquivo")->text();
        // The proposed file lands in the chosen destination and its name begins with BKP.
        QVERIFY(arquivoBackup.startsWith(pastaBackup + QStringLiteral("/BKP")));

        // A close asked for while the run is at work is refused.
        bool fechouDuranteExecucao = true;
        // The flags start at the failing value, so each assertion fails unless the hook really
        // reached that point.
        bool tentou = false;
        bool soltouDuranteExecucao = true;
        QString aviso;
        aoMostrar = [&](const zv::MessageRequest &r) {
            // The hook acts once, on the "Zip" success message, which is still shown from inside
            // the run.
            if (tentou || r.caption != QLatin1String("Zip"))
                return;
            tentou = true;
            // Files dropped meanwhile are ignored.
            w.ArquivosSoltos({banco});
            // The result is true, a failure, if the drop moved the page off the log or unset the
            // backup choice.
            soltouDuranteExecucao = w.PaginaAtual() != controle<QWidget>(w, "tsMsg") || !controle<QRadioButton>(w, "rbBackup")->isChecked();
            fechouDuranteExecucao = w.close();
            // The refused close must have raised a notice, and its text and caption are captured
            // here for the comparison below.
            aviso = ui->notices.last().text + u'|' + ui->notices.last().caption;
        };
        // The click returns only after the whole run and its messages, since every check below
        // reads the finished state.
        clicar(controle<QPushButton>(w, "btnAvancar"));
        // The hook is cleared so the restore's messages are not intercepted.
        aoMostrar = nullptr;
        QVERIFY(tentou);
        QVERIFY(!fechouDuranteExecucao);
        QVERIFY(!soltouDuranteExecucao);
        QCOMPARE(aviso, QStringLiteral("Backup em Andamento|Aguarde"));
        QVERIFY(w.isVisible());

        QCOMPARE(erros, QStringList{});
        QCOMPARE(w.PaginaAtual(), controle<QWidget>(w, "tsMsg"));
        QVERIFY(controle<QPushButton>(w, "btnSalvar")->isVisible());
        for (QPushButton *b : {controle<QPushButton>(w, "btnVoltar"), controle<QPushButton>(w, "btnAvancar"), controle<QPushButton>(w, "btnCancelar")})
            QVERIFY(b->isEnabled());
        QVERIFY(!w.Ocupado());

        // The zip name is the backup name with its extension swapped, e.g. "/b/BKP1.FBK" cut at
        // its last dot gives "/b/BKP1", which becomes "/b/BKP1.zip".
        const QString zip = arquivoBackup.left(arquivoBackup.lastIndexOf(u'.')) + QStringLiteral(".zip");
        QVERIFY2(QFileInfo(zip).size() > 0, qPrintable(zip));
        // After zipping, the raw backup is gone and no ".validando" file stays beside the
        // database.
        QVERIFY(!QFile::exists(arquivoBackup));
        QVERIFY(!QFile::exists(banco + QStringLiteral(".validando")));
        const QStringList entradas = zv::archive::ZipArchive::entryNames(zip);
        QCOMPARE(entradas.size(), 1);
        // The entry is matched by its ending because it may carry a folder prefix.
        QVERIFY2(entradas[0].endsWith(QFileInfo(arquivoBackup).fileName()), qPrintable(entradas[0]));

        const QStringList linhas = controle<QPlainTextEdit>(w, "Log")->toPlainText().split(u'\n');
        QCOMPARE(linhas.value(0), QStringLiteral("FBK: FDB = ") + banco);
        QCOMPARE(linhas.value(1), QStringLiteral("FBK: BKP = ") + arquivoBackup);
        QCOMPARE(linhas.value(2), QStringLiteral("FBK: Acompanhar = N"));
        // Each step is searched only after the previous match, so the steps must appear in this
        // order, with other lines allowed between them.
        qsizetype desde = 0;
        for (const char *passo : {"FBK: Conectado.", "FBK: Realizando Backup, Aguarde...", "FBK: Backup Finalizado",
                                  "ZIP: Aguarde... Incluindo arquivos"}) {
            const qsizetype i = linhas.indexOf(QString::fromUtf8(passo), desde);
            QVERIFY2(i >= 0, passo);
            desde = i + 1;
        }
        QCOMPARE(linhas.last(), QStringLiteral("ZIP: Backup Finalizado."));
        // The one notice is the refused close; the one message is the success box.
        QCOMPARE(mensagens.size(), 1);
        QCOMPARE(ui->notices.size(), 1);
        QCOMPARE(mensagens[0].text, QStringLiteral("Backup realizado com Sucesso !"));
        QCOMPARE(mensagens[0].caption, QStringLiteral("Zip"));

        // The archive dropped on the window restores the database, keeping the old one aside.
        {
            // Emptying clientes makes the restore observable: Ana can only come back from the
            // archive. The scope closes the attachment before the restore.
            zv::fb::Client &cliente = zv::fb::Client::load(fb.clientLib);
            zv::fb::Attachment a = zv::fb::Attachment::connect(
                cliente, {fb.serverText(), banco, fb.user, fb.password, QStringLiteral("UTF8"), {}});
            a.executeAndCommit(QStringLiteral("delete from clientes"));
        }
        mensagens.clear();
        ui->notices.clear();
        // Advancing from the log page comes before the drop; the drop must then show the options
        // page with the zip as the file.
        clicar(controle<QPushButton>(w, "btnAvancar"));
        w.ArquivosSoltos({zip});
        QCOMPARE(w.PaginaAtual(), controle<QWidget>(w, "tsBackup"));
        QCOMPARE(controle<QLineEdit>(w, "edtArquivo")->text(), zip);
        clicar(controle<QPushButton>(w, "btnAvancar"));
        QCOMPARE(erros, QStringList{});
        const QStringList restauracao = controle<QPlainTextEdit>(w, "Log")->toPlainText().split(u'\n');
        QVERIFY2(restauracao.contains(QStringLiteral("ZIP: Arquivos Extraidos com Sucesso")),
                 qPrintable(restauracao.join(u'|')));
        QVERIFY(restauracao.contains(QStringLiteral("FBK: Restauração Finalizada")));
        // The restore sets BKPDIR to a BKP folder beside the zip.
        QCOMPARE(w.BKPDIR(), QFileInfo(zip).path() + QStringLiteral("/BKP"));
        QCOMPARE(mensagens.last().text, QStringLiteral("Término da Restauração do Backup"));
        // The replaced database is kept aside under a name ending in _YUX.FDB, and exactly one
        // such file exists.
        const QStringList guardados = QDir(pastaBanco).entryList({QStringLiteral("*_YUX.FDB")}, QDir::Files);
        QCOMPARE(guardados.size(), 1);
        {
            zv::fb::Client &cliente = zv::fb::Client::load(fb.clientLib);
            zv::fb::Attachment a = zv::fb::Attachment::connect(
                cliente, {fb.serverText(), banco, fb.user, fb.password, QStringLiteral("UTF8"), {}});
            // A row reading Ana proves the data came from the archive.
            zv::fb::Transaction tx = a.startTransaction();
            zv::fb::Statement st = a.prepare(tx, QStringLiteral("select nome from clientes"));
            st.execute(tx);
            QVERIFY(st.next());
            QCOMPARE(st.toText(0), QStringLiteral("Ana"));
        }
    }

    void serviceWorksWhileTheWindowIsBusyWithAnEvent()
    {
        ZV_REQUIRE_SERVER(fb, firebirdServer);
        const QString pastaBanco = fb.makeFolder(QStringLiteral("wizard-vivo-banco"));
        const QString pastaBackup = fb.makeFolder(QStringLiteral("wizard-vivo-backup"));
        const QString banco = criarBanco(fb, pastaBanco, false);
        QTemporaryDir programa(QStringLiteral(ZV_BUILD_DIR "/tst_WizardBackup-XXXXXX"));
        QVERIFY(programa.isValid());
        TfBackup w({}, programa.path());
        abrirOpcoesDoBackup(w, fb, pastaBanco, pastaBackup);
        // Turns the log option off, as in the first test.
        clicar(controle<TYUXCheckBox>(w, "ckLog"));

        // The window takes the line "FBK: Conectado." and then stays busy without handling any
        // event: the service must go on meanwhile (the window froze while it ran on its thread).
        bool viuConectado = false;
        bool servicoTrabalhou = false;
        // The slot runs on the GUI thread inside textChanged and blocks it for up to 60 s. Files
        // can only appear in the backup folder meanwhile if the service runs elsewhere. The &w
        // context ties the connection to the window, and it is disconnected after the run.
        const auto conexao = connect(controle<QPlainTextEdit>(w, "Log"), &QPlainTextEdit::textChanged, &w, [&] {
            // The guard lets the blocking wait happen once, on the first text that holds the
            // connected line.
            if (viuConectado || !controle<QPlainTextEdit>(w, "Log")->toPlainText().contains(QStringLiteral("FBK: Conectado.")))
                return;
            viuConectado = true;
            QVERIFY(w.Ocupado());
            const QDeadlineTimer prazo(60000);
            while (!prazo.hasExpired() && !servicoTrabalhou) {
                // Any file in the backup folder counts as the service having worked.
                servicoTrabalhou = !QDir(pastaBackup).entryList(QDir::Files).isEmpty();
                QThread::msleep(20);
            }
        });
        clicar(controle<QPushButton>(w, "btnAvancar"));
        disconnect(conexao);

        QVERIFY(viuConectado);
        QVERIFY(servicoTrabalhou);
        QCOMPARE(erros, QStringList{});
        QVERIFY(controle<QPlainTextEdit>(w, "Log")->toPlainText().contains(QStringLiteral("FBK: Backup Finalizado")));
        for (QPushButton *b : {controle<QPushButton>(w, "btnVoltar"), controle<QPushButton>(w, "btnAvancar"), controle<QPushButton>(w, "btnCancelar")})
            QVERIFY(b->isEnabled());
    }

    void sendOnlyUploadsTheDroppedFilesIntoTheCustomerFolder()
    {
        ZV_REQUIRE_SERVER(ftp, ftpServer);
        QTemporaryDir programa(QStringLiteral(ZV_BUILD_DIR "/tst_WizardBackup-XXXXXX"));
        QVERIFY(programa.isValid());
        auto escrever = [&](const QString &nome, const QByteArray &conteudo) {
            QFile f(QDir(programa.path()).filePath(nome));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(conteudo);
        };
        // Minimal connection file placed in the program folder.
        escrever(QStringLiteral("yuxcon.ini"), "[YUX]\nCaminho=/dados/YUX.FDB\n");
        // The support server's account points at the test server.
        escrever(QStringLiteral("BackupContas.ini"), QStringLiteral("[FTP]\nServidor=%1\nPorta=%2\nUsuario=%3\nSenha=%4\n")
                                                         .arg(ftp.host)
                                                         .arg(ftp.port)
                                                         .arg(ftp.user, ftp.password)
                                                         .toUtf8());
        escrever(QStringLiteral("um.txt"), "primeiro");
        escrever(QStringLiteral("dois.txt"), "segundo");
        // Internal accounts are read from the program folder. The guard resets it to an empty path
        // on any exit, including an early return from a failed QVERIFY.
        TContasInternas::DefinirPasta(programa.path());
        const auto restaurar = qScopeGuard([] { TContasInternas::DefinirPasta(QString()); });

        TfBackup w({}, programa.path());
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // Dropping plain files with no backup choice leads straight to the FTP page.
        w.ArquivosSoltos({QDir(programa.path()).filePath(QStringLiteral("um.txt")),
                          QDir(programa.path()).filePath(QStringLiteral("dois.txt"))});
        QCOMPARE(w.PaginaAtual(), controle<QWidget>(w, "tsFTP"));
        // Spaces and an accented letter test the folder-name cleanup checked below.
        controle<QLineEdit>(w, "edtPastaFTPVarios")->setText(QStringLiteral(" Cliente São Paulo "));
        clicar(controle<QPushButton>(w, "btnAvancar"));

        QCOMPARE(erros, QStringList{});
        QCOMPARE(w.PaginaAtual(), controle<QWidget>(w, "tsMsg"));
        // " Cliente São Paulo " becomes "ClienteSaoPaulo": the spaces are removed and ã becomes a.
        QCOMPARE(controle<QLineEdit>(w, "edtPastaFTP")->text(), QStringLiteral("ClienteSaoPaulo"));
        // Uploads land under root/YUX/CIDADES/<cleaned folder>/, and the first file's content must
        // match byte for byte.
        const QString remota = ftp.root + QStringLiteral("/YUX/CIDADES/ClienteSaoPaulo/");
        QFile um(remota + QStringLiteral("um.txt"));
        QVERIFY2(um.open(QIODevice::ReadOnly), qPrintable(um.fileName()));
        QCOMPARE(um.readAll(), QByteArray("primeiro"));
        QVERIFY(QFile::exists(remota + QStringLiteral("dois.txt")));
        const QStringList linhas = controle<QPlainTextEdit>(w, "Log")->toPlainText().split(u'\n');
        QVERIFY2(linhas.contains(QStringLiteral("FTP: Arquivos Enviados com Sucesso")), qPrintable(linhas.join(u'|')));
        QCOMPARE(mensagens.last().text, QStringLiteral("Arquivos Enviados ao FTP da Zorvanti com Sucesso"));
        QCOMPARE(mensagens.last().caption, QStringLiteral("FTP"));
        // After the upload, Avançar is enabled, the normal cancel button is back and the FTP
        // cancel button is hidden.
        QVERIFY(controle<QPushButton>(w, "btnAvancar")->isEnabled());
        QVERIFY(controle<QPushButton>(w, "btnCancelar")->isVisible());
        QVERIFY(!controle<QPushButton>(w, "btnCancelarFTP")->isVisible());
        // The rules after "Avançar" hold for the upload too.
        QVERIFY(controle<QPushButton>(w, "btnSalvar")->isVisible());
        // ZIP stays unchecked for an upload-only run.
        QVERIFY(!controle<TYUXCheckBox>(w, "ckZIP")->isChecked());
    }
};

// Builds the application object the window tests need and runs every private slot in order.
QTEST_MAIN(tst_WizardBackup)
#include "tst_WizardBackup.moc"
