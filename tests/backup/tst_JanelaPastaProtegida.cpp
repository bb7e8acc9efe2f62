/*
 * Drives the backup window against a program folder it cannot write and against an accounts file
 * that other users can read. A UiServicesDouble takes the place of message boxes and file dialogs,
 * and init empties everything it records before each test so counts start at zero. The first test
 * mounts a tmpfs folder, seeds two ini files and makes the folder read-only. It then walks the
 * wizard by clicking named controls, expects exactly one write error, and after the window is
 * destroyed checks that nothing on disk changed. The second test expects a single warning carrying
 * the chmod fix, with the stored value kept out of the log.
 */
#include "backup/core/uContasInternas.h"
#include "backup/ui/uBackup.h"
#include "ControlesJanela.h"
#include "platform/widgets/ErrorGuard.h"
#include "platform/widgets/MessageBox.h"
#include "support/UiServicesDouble.h"

#include "support/TestFiles.h"
#include "support/TmpfsMount.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <sys/stat.h>

// The window in a program folder it may not write (read-only or full), and with settings files
// other users can reach: it works, says what failed, and never dies on the way out.
class tst_JanelaPastaProtegida : public QObject {
    Q_OBJECT

    zvtest::UiServicesDouble ui;
    // These references point into the double's recorded lists, so the tests read calls straight
    // from the double for as long as ui lives.
    QList<zv::MessageRequest> &mensagens = ui->messages;
    QStringList &erros = ui->errors;

    void clicar(QWidget *w)
    {
        // A radio button is clicked 6 pixels from its left edge at mid-height, near its indicator;
        // any other widget is clicked at the centre of its rectangle.
        const bool marca = qobject_cast<QRadioButton *>(w) != nullptr;
        QTest::mouseClick(w, Qt::LeftButton, {}, marca ? QPoint(6, w->height() / 2) : w->rect().center());
    }

private slots:
    void initTestCase()
    {
        // Any question the double has no set answer for comes back No, for every test in this
        // class.
        ui->unansweredQuestion = zv::MessageResult::No;
    }

    void init()
    {
        // Cleared before each test so that checks such as erros.size() == 1 count only that test's
        // calls.
        mensagens.clear();
        ui->notices.clear();
        erros.clear();
        ui->files.clear();
    }

    void pastaSomenteLeituraChegaAoBackupEFechaSemMorrer()
    {
        zvtest::TmpfsMount pasta;
        QVERIFY(pasta.ok());
        // Both settings files are written before the folder turns read-only, and Backup.ini is
        // snapshotted so its bytes can be compared after the window is gone.
        zvtest::writeFile(pasta.file(QStringLiteral("yuxcon.ini")), "[YUX]\nCaminho=/dados/yux/YUX.FDB\n");
        zvtest::writeFile(pasta.file(QStringLiteral("Backup.ini")), "[Agenda]\nSEGUNDA=1\nHORARIOS=08:00\n");
        const QByteArray ini = zvtest::readFile(pasta.file(QStringLiteral("Backup.ini")));
        QVERIFY(pasta.setReadOnly(true));
        {
            // The inner scope destroys the window before the checks below, so reaching them at all
            // shows that closing with an unsaved change did not crash.
            TfBackup w({}, pasta.path());
            w.show();
            QVERIFY(QTest::qWaitForWindowExposed(&w));
            // The backup page is reached: counting the other files writes nothing.
            clicar(controle<QRadioButton>(w, "rbBackup"));
            clicar(controle<QPushButton>(w, "btnAvancar"));
            controle<QLineEdit>(w, "edtDestino")->setText(QStringLiteral("/bkp/destino"));
            // The first Avançar with rbBackup chosen leads to the destination field; the second,
            // with a destination filled in, must land on tsBackup.
            clicar(controle<QPushButton>(w, "btnAvancar"));
            QCOMPARE(w.PaginaAtual(), controle<QWidget>(w, "tsBackup"));
            QCOMPARE(erros, QStringList());

            // A change to the other-files list cannot be written: said, not fatal.
            clicar(controle<QPushButton>(w, "btnVoltar"));
            clicar(controle<QPushButton>(w, "btnVoltar"));
            clicar(controle<QRadioButton>(w, "rbArquivos"));
            clicar(controle<QPushButton>(w, "btnAvancar"));
            QCOMPARE(w.PaginaAtual(), controle<QWidget>(w, "tsArquivos"));
            // Queues the answer the file dialog will give when btnAdArq asks for files to add.
            ui->files = {{QStringLiteral("/srv/docs/a.pdf")}};
            clicar(controle<QPushButton>(w, "btnAdArq"));
            // Exactly one error: only the attempt to write the other-files list fails.
            QCOMPARE(erros.size(), 1);
            QVERIFY2(erros.constFirst().startsWith(QStringLiteral("Não foi possível gravar o arquivo")),
                     qPrintable(erros.constFirst()));
            // Closing the window with that change unsaved ends quietly.
        }
        // After the window is closed, Backup.ini is byte-identical and BKPARQ.XML was never
        // created.
        QCOMPARE(zvtest::readFile(pasta.file(QStringLiteral("Backup.ini"))), ini);
        QVERIFY(!QFile::exists(pasta.file(QStringLiteral("BKPARQ.XML"))));
    }

    void contasAbertasAOutrosSaoAvisadasAoIniciar()
    {
        QTemporaryDir pasta;
        zvtest::writeFile(pasta.filePath(QStringLiteral("yuxcon.ini")), "[YUX]\nCaminho=/dados/yux/YUX.FDB\n");
        const QString contas = pasta.filePath(QStringLiteral("BackupContas.ini"));
        zvtest::writeFile(contas, "[Banco]\nSYSDBA=segredo\n");
        // Mode 0644 leaves the file readable by group and others, which the window must warn
        // about; chmod returns 0 on success.
        QCOMPARE(::chmod(QFile::encodeName(contas).constData(), 0644), 0);
        TContasInternas::DefinirPasta(pasta.path());
        // Puts the accounts folder back when the test ends, even after a failed check, so the
        // temporary folder does not leak into later tests.
        const auto volta = qScopeGuard([] { TContasInternas::DefinirPasta(QString()); });
        TfBackup w({}, pasta.path());
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // The expected fix wraps the path in double quotes, and both the warning and the log must
        // carry it word for word.
        const QString correcao = QStringLiteral("chmod 600 \"") + contas + u'"';
        QCOMPARE(mensagens.size(), 1);
        QCOMPARE(mensagens.constFirst().icon, zv::MessageIcon::Warning);
        QVERIFY2(mensagens.constFirst().text.contains(correcao), qPrintable(mensagens.constFirst().text));
        QVERIFY(controle<QPlainTextEdit>(w, "Log")->toPlainText().contains(correcao));
        QVERIFY(!controle<QPlainTextEdit>(w, "Log")->toPlainText().contains(QStringLiteral("segredo")));
    }
};

QTEST_MAIN(tst_JanelaPastaProtegida)
#include "tst_JanelaPastaProtegida.moc"
