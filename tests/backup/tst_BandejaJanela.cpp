/*
 * Drives the backup window inside the test process, with a UiServicesDouble recording messages,
 * notices and errors instead of showing boxes. Each test gets a fresh temporary program folder
 * holding yuxcon.ini and writes a Backup.ini to choose the start mode. It then builds TfBackup
 * windows and works them through named child controls, the tray icon's actions and the scheduler.
 * The tests cover a second instance of a folder, what "Fechar" does in each mode, the icon menu,
 * ending the program, scheduled runs that fail against a refusing server, saves that fail on
 * destruction, and timer ticks.
 */
#include "backup/core/uAgendador.h"
#include "backup/core/uHistoricoBackup.h"
#include "backup/core/uTBackupConfig.h"
#include "backup/ui/uBackup.h"
#include "ControlesJanela.h"
#include "backup/ui/uIconeBandeja.h"
#include "platform/widgets/RadioGroup.h"
#include "platform/dataset/DataSet.h"
#include "platform/widgets/ErrorGuard.h"
#include "platform/widgets/MessageBox.h"
#include "support/UiServicesDouble.h"

#include <QAction>
#include <QDate>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QListWidget>
#include <QMessageBox>
#include <QScopeGuard>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QAbstractItemView>

#include <functional>
#include <memory>

// The backup window joined to its scheduler, tray icon and single-instance guard, in process.
class tst_BandejaJanela : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> programa;
    // Declared before the two references below, which are bound to members of this double and so
    // need it constructed first.
    zvtest::UiServicesDouble ui;
    QList<zv::MessageRequest> &mensagens = ui->messages;
    QStringList &erros = ui->errors;

    // A failing QVERIFY here only returns from this helper; the calling test goes on.
    void escrever(const QString &nome, const QByteArray &conteudo)
    {
        QFile f(QDir(programa->path()).filePath(nome));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(conteudo);
    }
    // "Backup.ini" set to start as an application.
    void agendaAplicacao(const QByteArray &dias = "TODODIA=1\n")
    {
        escrever(QStringLiteral("Backup.ini"),
                 "[Agenda]\n" + dias + "HORARIOS=07:30\nINICIALIZACAO=2\nAPLICACAO=2\nPASTAPADRAO=/bkp/\n");
    }

private slots:
    void initTestCase()
    {
        // A question the double is not told how to answer gets No.
        ui->unansweredQuestion = zv::MessageResult::No;
    }

    void init()
    {
        // A new folder for every test, so one test's Backup.ini and history never reach the next.
        programa = std::make_unique<QTemporaryDir>(QStringLiteral(ZV_BUILD_DIR "/tst_BandejaJanela-XXXXXX"));
        QVERIFY(programa->isValid());
        // The product "YUX" is installed here.
        escrever(QStringLiteral("yuxcon.ini"), "[YUX]\nCaminho=/dados/YUX.FDB\n");
        // Clearing through the references empties the double's own lists.
        mensagens.clear();
        ui->notices.clear();
        erros.clear();
    }

    void secondInstanceShowsNoIconKeepsItsTimerOffAndFecharClosesIt()
    {
        agendaAplicacao();
        // Held by pointer so it can be destroyed partway through, freeing the folder for a later
        // window.
        auto primeira = std::make_unique<TfBackup>(QStringList(), programa->path());
        QVERIFY(!primeira->JahNaBandeja());
        QVERIFY(primeira->DeveMostrarIconeBandeja());
        QVERIFY(controle<QTimer>(*primeira, "Timer1")->isActive());
        QCOMPARE(primeira->IconeBandeja()->Titulo(), QStringLiteral("YUX Backup - Zorvanti"));

        // Same folder while the first is alive: this one sees that the first is already in the
        // notification area.
        TfBackup segunda({}, programa->path());
        QVERIFY(segunda.JahNaBandeja());
        QVERIFY(!segunda.DeveMostrarIconeBandeja());
        QVERIFY(!segunda.IconeBandejaVisivel());
        // It shows the schedule but leaves running it to the first instance.
        QCOMPARE(controle<QListWidget>(segunda, "clbSemana")->item(7)->checkState(), Qt::Checked);
        QCOMPARE(controle<zv::RadioGroup>(segunda, "rgInicializacao")->currentIndex(), 2);
        QVERIFY(!controle<QTimer>(segunda, "Timer1")->isActive());
        segunda.MostraAgenda();
        // Even an explicit MostraAgenda leaves the timer of a second instance off.
        QVERIFY(!controle<QTimer>(segunda, "Timer1")->isActive());

        segunda.show();
        QVERIFY(QTest::qWaitForWindowExposed(&segunda));
        QSignalSpy fechada(&segunda, &TfBackup::Fechada);
        // In a second instance "Fechar" really closes the window: Fechada is emitted once and no
        // icon appears.
        controle<QPushButton>(segunda, "btnCancelar")->click();
        QVERIFY(!segunda.isVisible());
        QCOMPARE(fechada.count(), 1);
        QVERIFY(!segunda.IconeBandejaVisivel());

        // Once the first instance has gone, the next window of the folder is the first again.
        primeira.reset();
        // Built after the first window is destroyed.
        TfBackup terceira({}, programa->path());
        QVERIFY(!terceira.JahNaBandeja());
        QVERIFY(controle<QTimer>(terceira, "Timer1")->isActive());
        QVERIFY(ui.texts().isEmpty());
        QVERIFY(erros.isEmpty());
    }

    void fecharHidesOrCloses_data()
    {
        QTest::addColumn<QByteArray>("ini");
        // The last row has no Backup.ini but switches on application start before the click, so
        // the live setting decides and not the file.
        QTest::addColumn<bool>("agendadoDepois"); // the schedule editor switched it on meanwhile
        QTest::addColumn<bool>("fica");
        QTest::newRow("application start") << QByteArray("[Agenda]\nTODODIA=1\nINICIALIZACAO=2\n") << false << true;
        QTest::newRow("no automatic backup") << QByteArray() << false << false;
        QTest::newRow("as a service") << QByteArray("[Agenda]\nTODODIA=1\nINICIALIZACAO=1\n") << false << false;
        QTest::newRow("schedule made while running") << QByteArray() << true << true;
    }
    void fecharHidesOrCloses()
    {
        QFETCH(QByteArray, ini);
        QFETCH(bool, agendadoDepois);
        QFETCH(bool, fica);
        if (!ini.isEmpty())
            escrever(QStringLiteral("Backup.ini"), ini);
        TfBackup w({}, programa->path());
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // Changed in memory only, after the window is already shown.
        if (agendadoDepois)
            w.Configuracao().SetInicializacao(bkpAplicacao);
        QSignalSpy fechada(&w, &TfBackup::Fechada);

        controle<QPushButton>(w, "btnCancelar")->click();

        // Staying means no Fechada; closing emits it exactly once.
        QCOMPARE(fechada.count(), fica ? 0 : 1);
        if (!fica) {
            QVERIFY(!w.isVisible());
            QVERIFY(!w.IconeBandejaVisivel());
        } else if (TIconeBandeja::BandejaDisponivel()) {
            // Into the notification area.
            QVERIFY(!w.isVisible());
            QVERIFY(w.IconeBandejaVisivel());
        } else {
            // No notification area: the window stays reachable, minimised.
            QVERIFY(w.isVisible());
            QVERIFY(w.isMinimized());
            QVERIFY(!w.IconeBandejaVisivel());
        }
        QVERIFY(ui.texts().isEmpty());
    }

    void iconMenuOpensTheWindowAndTheHistory()
    {
        agendaAplicacao();
        {
            // One earlier automatic backup in the history.
            THistoricoBackup historico(programa->path());
            // The record is written, closed and the file released before the window opens, so the
            // window loads it from disk.
            historico.AbreLogBkp();
            historico.IniciarRegistro(QDateTime(QDate(2026, 12, 12), QTime(7, 30, 2)));
            historico.DefinirArquivo(QStringLiteral("/bkp/BKP20261212_0730.zip"));
            historico.ConcluirRegistro(QDateTime(QDate(2026, 12, 12), QTime(7, 31)));
            historico.Fechar();
        }
        // In application start mode the window starts hidden.
        TfBackup w({}, programa->path());
        TIconeBandeja *icone = w.IconeBandeja();
        QVERIFY(!w.isVisible());

        icone->mnAbrir->trigger();
        QVERIFY(w.isVisible());
        QVERIFY(!w.isMinimized());
        QVERIFY(QTest::qWaitForWindowExposed(&w));

        // Minimised (as without a notification area), a double click brings it back.
        w.showMinimized();
        // The handler is called directly instead of through a desktop event.
        icone->TrayIcon1DblClick();
        QVERIFY(!w.isMinimized());

        w.hide();
        // "Log" shows a hidden window on the history page, with the single record loaded, focus in
        // the grid and Salvar hidden.
        icone->mnLog->trigger();
        QVERIFY(w.isVisible());
        QCOMPARE(w.PaginaAtual(), controle<QWidget>(w, "tsYuxLogBkp"));
        QVERIFY(w.Historico().cdsYuxLogBkp()->isActive());
        QCOMPARE(controle<QAbstractItemView>(w, "YUXDBGrid1")->model()->rowCount(), 1);
        QCOMPARE(w.focusWidget(), controle<QAbstractItemView>(w, "YUXDBGrid1"));
        QVERIFY(!controle<QPushButton>(w, "btnSalvar")->isVisible());
        QVERIFY(ui.texts().isEmpty());
        QVERIFY(erros.isEmpty());
    }

    void encerrarEndsTheProgramAtOnceWithoutAsking()
    {
        agendaAplicacao();
        TfBackup w({}, programa->path());
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // A return of 0 rather than 9 shows the program ended the loop, not the 10 s watchdog.
        QEventLoop laco;
        // Posted so the action fires only once the loop is running.
        QTimer::singleShot(0, &w, [&w] { w.IconeBandeja()->mnFechar->trigger(); });
        QTimer::singleShot(10000, &laco, [&laco] { laco.exit(9); });
        QCOMPARE(laco.exec(), 0);
        QVERIFY(ui.texts().isEmpty());
    }

    // A scheduled run of the window at 07:30 against a server that refuses at once; `durante`
    // runs at the run's first log line, while the run works.
    void agendadoComFalha(TfBackup &w, const std::function<void()> &durante)
    {
        // The run is pointed at the refusing server, so it fails fast.
        TCamposConexao campos = w.Conexao();
        campos.sServidor = QStringLiteral("127.0.0.1/1");
        w.DefinirConexao(campos);
        // A fixed clock just after the 07:30 run time, so the next tick starts a run.
        w.Agendador().DefinirRelogio([] { return QDateTime(QDate(2026, 12, 14), QTime(7, 30, 5)); });
        bool chamado = false;
        const auto conexao = connect(controle<QPlainTextEdit>(w, "Log"), &QPlainTextEdit::textChanged, &w, [&] {
            // The flag lets `durante` run once, at the first non-empty log, even if it changes the
            // log itself.
            if (chamado || controle<QPlainTextEdit>(w, "Log")->document()->isEmpty())
                return;
            chamado = true;
            durante();
        });
        // Called directly; the run has already ended when the call returns, which the callers'
        // checks after it rely on.
        w.Agendador().Timer1Timer();
        // Later log changes must not call a `durante` whose captured references are gone.
        disconnect(conexao);
        QVERIFY(chamado);
    }
    QList<QVariantMap> historicoNoArquivo() const
    {
        zv::data::DataSet ds;
        // Reads the history the window saved to LOGBKP.XML, one map of DTINI, DTFIM and MENSAGEM
        // per record.
        ds.loadFromFile(QDir(programa->path()).filePath(QStringLiteral("LOGBKP.XML")));
        QList<QVariantMap> linhas;
        for (ds.first(); !ds.eof(); ds.next()) {
            QVariantMap m;
            for (const char *f : {"DTINI", "DTFIM", "MENSAGEM"})
                m[QLatin1String(f)] = ds.value(QLatin1String(f));
            linhas << m;
        }
        return linhas;
    }

    void windowShowsTheAutomaticRunAndStartsNoOther()
    {
        agendaAplicacao();
        TfBackup w({}, programa->path());
        QVERIFY(!w.isVisible());
        TIconeBandeja *icone = w.IconeBandeja();
        agendadoComFalha(w, [&] {
            QVERIFY(w.Ocupado());
            QVERIFY(icone->mnEmAndamento->isVisible());
            // "Abrir" shows the run: its page, its buttons off.
            icone->mnAbrir->trigger();
            QVERIFY(w.isVisible());
            QCOMPARE(w.PaginaAtual(), controle<QWidget>(w, "tsMsg"));
            QVERIFY(controle<QPushButton>(w, "btnSalvar")->isVisible());
            for (QPushButton *b : {controle<QPushButton>(w, "btnVoltar"), controle<QPushButton>(w, "btnAvancar"), controle<QPushButton>(w, "btnCancelar")})
                QVERIFY(!b->isEnabled());
            // "Log" too, and the history of the running record cannot be touched.
            icone->mnLog->trigger();
            QCOMPARE(w.PaginaAtual(), controle<QWidget>(w, "tsMsg"));
            // Deleting during the run only gets an Ok-only "Excluir" message.
            controle<QPushButton>(w, "btnExcluirItemLog")->click();
            QCOMPARE(mensagens.last().caption, QStringLiteral("Excluir"));
            QCOMPARE(mensagens.last().buttons, zv::MessageButtons::Ok);
            // A drop cannot start a second run; a close is refused without waiting.
            w.ArquivosSoltos({QDir(programa->path()).filePath(QStringLiteral("outro.fbk"))});
            QCOMPARE(w.PaginaAtual(), controle<QWidget>(w, "tsMsg"));
            QVERIFY(!w.close());
            QCOMPARE(ui->notices.last().text, QStringLiteral("Backup em Andamento"));
            QCOMPARE(ui->notices.last().caption, QStringLiteral("Aguarde"));
        });
        QVERIFY(!w.Ocupado());
        QVERIFY(!icone->mnEmAndamento->isVisible());
        for (QPushButton *b : {controle<QPushButton>(w, "btnVoltar"), controle<QPushButton>(w, "btnAvancar"), controle<QPushButton>(w, "btnCancelar")})
            QVERIFY(b->isEnabled());
        // The run failed: recorded and shown.
        const auto linhas = historicoNoArquivo();
        QCOMPARE(linhas.size(), 1);
        QVERIFY(linhas[0]["DTFIM"].toDateTime().isValid());
        QVERIFY(!linhas[0]["MENSAGEM"].toString().isEmpty());
        QCOMPARE(erros.size(), 1);
    }

    void endRequestDuringAnAutomaticRunEndsAfterItWithoutAsking()
    {
        agendaAplicacao();
        TfBackup w({}, programa->path());
        bool terminou = false;
        // The run starts from inside the application's own loop, as a timer tick would start it,
        // and asks to end halfway through.
        QTimer::singleShot(0, &w, [&] {
            agendadoComFalha(w, [&] { w.EncerrarPrograma(); });
            terminou = true;
        });
        // Watchdog: 9 means the program never ended by itself.
        QTimer::singleShot(20000, &w, [] { QCoreApplication::exit(9); });
        // The application's own loop, as the program runs it.
        QCOMPARE(QCoreApplication::exec(), 0);
        // It ended once the run had closed its record.
        QVERIFY(terminou);
        QVERIFY(!w.Ocupado());
        // Ending did not cut the run short: the record is closed, the scheduler's Tag is back to
        // 0, and no box was shown.
        QCOMPARE(w.Agendador().Tag(), 0);
        const auto linhas = historicoNoArquivo();
        QCOMPARE(linhas.size(), 1);
        QVERIFY(linhas[0]["DTFIM"].toDateTime().isValid());
        QVERIFY(!linhas[0]["MENSAGEM"].toString().isEmpty());
        // No box: nobody is there to answer it.
        QVERIFY(erros.isEmpty());
        QVERIFY(ui.texts().isEmpty());
    }

    void refusalNoticeDoesNotWait()
    {
        // The real box, not the test's handler: it shows and the caller goes on at once.
        auto anterior = zv::setUiServices(nullptr);
        const auto volta = qScopeGuard([&] { zv::setUiServices(std::move(anterior)); });
        QWidget janela;
        zv::showNotice(&janela, {QStringLiteral("Backup em Andamento"), QStringLiteral("Aguarde"),
                                 zv::MessageIcon::Warning});
        QMessageBox *aviso = janela.findChild<QMessageBox *>();
        QVERIFY(aviso);
        QVERIFY(aviso->isVisible());
        QCOMPARE(aviso->text(), QStringLiteral("Backup em Andamento"));
        // No modal widget is active, so the notice does not block the caller.
        QCOMPARE(QApplication::activeModalWidget(), nullptr);
        aviso->close();
    }

    void failedSavesAtTheEndAreReportedNotFatal()
    {
        escrever(QStringLiteral("Backup.ini"), "[Agenda]\nPASTAPADRAO=/bkp/\n");
        {
            TfBackup w({}, programa->path());
            // A changed folder gives the window settings to save when it is destroyed.
            w.Configuracao().SetPastaPadrao(QStringLiteral("/outra/"));
            w.IconeBandeja()->mnLog->trigger();
            w.Historico().IniciarRegistro(QDateTime(QDate(2026, 12, 14), QTime(7, 30)));
            // Posts a new history record so the history also has something left to save.
            w.Historico().cdsYuxLogBkp()->post();
            // Neither file can be written any more.
            for (const char *nome : {"Backup.ini", "LOGBKP.XML"}) {
                const QString arquivo = QDir(programa->path()).filePath(QLatin1String(nome));
                QFile::remove(arquivo);
                // A directory now has the file's name, so any later write of that file fails.
                QVERIFY(QDir().mkpath(arquivo + QStringLiteral("/bloqueio")));
            }
        }
        // Reported, and the program was still there to report it.
        QVERIFY2(!erros.isEmpty(), "no failure reported");
    }

    void windowTimerTicksTheScheduler()
    {
        // Scheduled only on a day that is not today: every tick says so in the balloon.
        const int hoje = QDate::currentDate().dayOfWeek(); // Monday 1 .. Sunday 7
        // Wednesday is day 3: on a Wednesday Thursday is scheduled, on any other day Wednesday.
        const QByteArray outroDia = hoje == 3 ? "QUINTA=1\n" : "QUARTA=1\n";
        agendaAplicacao(outroDia);
        TfBackup w({}, programa->path());
        QVERIFY(controle<QTimer>(w, "Timer1")->isActive());
        QCOMPARE(controle<QTimer>(w, "Timer1")->interval(), 30000);
        // The 30 s production interval is cut to 5 ms so ticks come quickly.
        controle<QTimer>(w, "Timer1")->setInterval(5);
        // Waits until a tick has set the balloon text; the icon's hint shows the same text.
        QTRY_COMPARE(w.IconeBandeja()->TextoBalao(), QStringLiteral("Zorvanti Backup\rHoje não"));
        QCOMPARE(w.IconeBandeja()->Dica(), QStringLiteral("Zorvanti Backup\rHoje não"));
        QVERIFY(controle<QTimer>(w, "Timer1")->isActive());
        // A Tag of 0 and no errors show the ticks started no run.
        QCOMPARE(w.Agendador().Tag(), 0);
        QVERIFY(erros.isEmpty());
    }
};

QTEST_MAIN(tst_BandejaJanela)
#include "tst_BandejaJanela.moc"
