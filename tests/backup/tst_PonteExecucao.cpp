/*
 * Tests TPonteExecucao, which runs a task on another thread while the calling thread keeps
 * handling events and passes the task's log, question, message, save and shutdown calls on to a
 * context. Janela records each forwarded call and flags any that arrives off the application
 * thread. PonteComPasso hooks ProcessarMensagens so a test can act on the run's own thread in the
 * middle of a run. The cases cover call order, errors thrown from a task, answers flowing back,
 * and interruption that silences later calls. They also check that an interrupted compression
 * leaves the FBK intact and that CancelarFTP reaches the upload.
 */
#include "backup/core/uCompactar.h"
#include "backup/core/uEnviarFTP.h"
#include "backup/core/uRotinasBanco.h"
#include "backup/ui/uPonteExecucao.h"
#include "platform/core/Error.h"
#include "support/ContextoExecucaoTeste.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <functional>

namespace {

// The window's side: every call notes whether it came on the window's thread.
class Janela : public TContextoTeste {
public:
    QStringList chamadas;
    bool foraDaJanela = false;

    // Seeds the base context's respostas with one true value; the questions test expects both
    // Pergunta and Mensagem to come back true.
    Janela() { respostas = {true}; }
    void nota(const QString &chamada)
    {
        chamadas << chamada;
        // qApp->thread() is the GUI thread; the tests assert this flag stays false, so every
        // forwarded call must have been marshalled there.
        if (QThread::currentThread() != qApp->thread())
            foraDaJanela = true;
    }
    void AdicionarLog(const QString &linha) override { nota(QStringLiteral("log ") + linha); }
    void ProcessarMensagens() override { nota(QStringLiteral("eventos")); }
    bool Mensagem(const QString &texto, const QString &titulo, TIcone icone, bool okCancelar) override
    {
        nota(QStringLiteral("mensagem ") + texto);
        return TContextoTeste::Mensagem(texto, titulo, icone, okCancelar);
    }
    bool Pergunta(const QString &texto, const QString &titulo) override
    {
        nota(QStringLiteral("pergunta ") + texto);
        return TContextoTeste::Pergunta(texto, titulo);
    }
    void SalvarLog() override { nota(QStringLiteral("salvar")); }
};

// The bridge with a look at each step of the run, on the run's thread.
class PonteComPasso : public TPonteExecucao {
public:
    using TPonteExecucao::TPonteExecucao;
    std::function<void()> aoPasso;

    void ProcessarMensagens() override
    {
        // Runs on the run's thread before the base bridge handles its step, so the test can fire a
        // request mid-task.
        if (aoPasso)
            aoPasso();
        TPonteExecucao::ProcessarMensagens();
    }
};

} // namespace

// The bridge that lets a run work on its own thread while the window answers its calls.
class tst_PonteExecucao : public QObject {
    Q_OBJECT

private slots:
    void runWorksElsewhereAndItsCallsReachTheWindowInOrder()
    {
        Janela janela;
        TPonteExecucao ponte(janela);
        Qt::HANDLE fioDaTarefa = nullptr;
        int ticksDuranteEspera = 0;
        QTimer relogio;
        connect(&relogio, &QTimer::timeout, [&] { ++ticksDuranteEspera; });
        // A 1 ms timer whose ticks can only advance if the caller's thread keeps running its event
        // loop while Executar waits.
        relogio.start(1);

        ponte.Executar([&] {
            fioDaTarefa = QThread::currentThreadId();
            for (int i = 0; i < 50; ++i)
                ponte.AdicionarLog(QString::number(i));
            // The window handles its events meanwhile.
            while (ticksDuranteEspera < 3)
                QThread::msleep(5);
            ponte.AdicionarLog(QStringLiteral("fim"));
        });

        // The task ran on a different thread from the test.
        QVERIFY(fioDaTarefa != QThread::currentThreadId());
        QVERIFY(!janela.foraDaJanela);
        // Every line is in, in its order, when the run returns.
        QStringList linhas;
        for (const QString &c : janela.chamadas)
            if (c.startsWith(QLatin1String("log ")))
                linhas << c.mid(4);
        // Fifty numbered lines plus "fim" make 51, with "49" at index 49.
        QCOMPARE(linhas.size(), 51);
        QCOMPARE(linhas.first(), QStringLiteral("0"));
        QCOMPARE(linhas.at(49), QStringLiteral("49"));
        QCOMPARE(linhas.last(), QStringLiteral("fim"));
        QVERIFY(!ponte.EmExecucao());
    }

    void failureOfTheRunReachesTheCaller()
    {
        Janela janela;
        TPonteExecucao ponte(janela);
        try {
            ponte.Executar([&] {
                // A log line sent just before the throw must still be delivered.
                ponte.AdicionarLog(QStringLiteral("FBK: Não foi possível Realizar o Backup:"));
                throw zv::Error(QStringLiteral("Não foi possível Realizar o Backup"));
            });
            QFAIL("no failure");
        } catch (const zv::Error &e) {
            // The task's exception is rethrown out of Executar on the caller's thread with its
            // message intact.
            QCOMPARE(e.message(), QStringLiteral("Não foi possível Realizar o Backup"));
        }
        QCOMPARE(janela.chamadas, QStringList{QStringLiteral("log FBK: Não foi possível Realizar o Backup:")});
        // The next run may start.
        ponte.Executar([] {});
    }

    void questionsAreAnsweredByTheWindow()
    {
        Janela janela;
        TPonteExecucao ponte(janela);
        bool sim = false, ok = false;
        ponte.Executar([&] {
            sim = ponte.Pergunta(QStringLiteral("Deseja Salvar o Log do Backup para Envio ao Suporte?"),
                                 QStringLiteral("Suporte"));
            ok = ponte.Mensagem(QStringLiteral("Backup realizado com Sucesso !"), QStringLiteral("Zip"),
                                TContextoExecucao::TIcone::Informacao);
            // The shutdown check reaches the window once, which shows as janela.desligar == 1.
            ponte.ChecaDesligar();
        });
        QVERIFY(sim);
        QVERIFY(ok);
        QCOMPARE(janela.desligar, 1);
        QVERIFY(!janela.foraDaJanela);
    }

    void interruptedRunStopsAtItsNextStepAndAsksNothing()
    {
        Janela janela;
        TPonteExecucao ponte(janela);
        std::atomic<bool> interrompido{false};
        bool pergunta = true, mensagem = true;
        QString falha;
        // A zero-delay timer fires only once the caller's event loop runs, that is while Executar
        // waits; the interruption therefore comes from the window thread, and the flag then lets
        // the task go on.
        QTimer::singleShot(0, [&] {
            ponte.Interromper();
            interrompido = true;
        });
        try {
            ponte.Executar([&] {
                while (!interrompido)
                    QThread::msleep(5);
                // After the interruption, Pergunta and Mensagem come back false and none of these
                // calls reaches Janela; Executar ends with the error whose message is
                // MensagemInterrompido().
                pergunta = ponte.Pergunta(QStringLiteral("Deseja Salvar o Log?"), QStringLiteral("Suporte"));
                mensagem = ponte.Mensagem(QStringLiteral("Falha"), QStringLiteral("Zip"), TContextoExecucao::TIcone::Erro);
                ponte.SalvarLog();
                ponte.ChecaDesligar();
                ponte.ProcessarMensagens();
                ponte.AdicionarLog(QStringLiteral("nunca"));
            });
        } catch (const zv::Error &e) {
            falha = e.message();
        }
        QCOMPARE(falha, TPonteExecucao::MensagemInterrompido());
        QVERIFY(!pergunta);
        QVERIFY(!mensagem);
        QCOMPARE(janela.desligar, 0);
        QVERIFY(janela.chamadas.isEmpty());
        // Nothing more runs once the program ends.
        QVERIFY_THROWS_EXCEPTION(zv::Error, ponte.Executar([] {}));
    }

    void interruptedPackingKeepsThePlainBackup()
    {
        QTemporaryDir dir;
        const QString fbk = dir.filePath(QStringLiteral("BKP20261214_0730.FBK"));
        QByteArray dados(256 * 1024, '\0');
        for (int i = 0; i < dados.size(); ++i)
            dados[i] = char((i * 7919) >> 3);
        {
            QFile f(fbk);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(dados);
        }
        Janela janela;
        janela.opcoes.sArquivo = fbk;
        PonteComPasso ponte(janela);
        // The bridge stands in for all three contexts that TRotinasBanco takes; DefinirRotinas
        // lets the bridge reach the routines.
        TRotinasBanco rotinas(ponte, ponte, ponte, janela.opcoes);
        TCompactar &compactar = rotinas.Compactar();
        ponte.DefinirRotinas(&rotinas);
        // The end request comes while the archive component is at work (at its progress steps).
        ponte.aoPasso = [&] {
            // The interruption fires only while the compressor reports itself busy, so it lands
            // inside CompactarBackup.
            if (compactar.Ocupado())
                ponte.Interromper();
        };
        bool falhou = false;
        try {
            ponte.Executar([&] { compactar.CompactarBackup(); });
        } catch (const zv::Error &) {
            falhou = true;
        }
        QVERIFY(falhou);
        // No archive that could pass for the backup; the backup itself whole.
        QVERIFY(!QFile::exists(TCompactar::NomeArquivoZip(fbk)));
        QFile f(fbk);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), dados);
        QVERIFY(!compactar.Ocupado());
    }

    void cancelFtpReachesTheUploadOnItsThread()
    {
        Janela janela;
        TPonteExecucao ponte(janela);
        TRotinasBanco rotinas(ponte, ponte, ponte, janela.opcoes);
        TEnviarFTP &ftp = rotinas.FTP();
        ponte.DefinirRotinas(&rotinas);
        std::atomic<bool> pedido{false};
        bool cancelado = false;
        QTimer::singleShot(0, [&] {
            // CancelarFTP is called on the window thread while the run is going; the task's next
            // ProcessarMensagens lets the request in, after which the upload's CancelarFTP field
            // must read true.
            ponte.CancelarFTP();
            pedido = true;
        });
        ponte.Executar([&] {
            while (!pedido)
                QThread::msleep(5);
            // The upload's progress step: it lets the window's requests in, then looks.
            ponte.ProcessarMensagens();
            cancelado = ftp.CancelarFTP;
        });
        QVERIFY(cancelado);
    }
};

QTEST_MAIN(tst_PonteExecucao)
#include "tst_PonteExecucao.moc"
