/*
 * Drives the backup wizard window through its public accessors and its named child controls, the
 * way a user would, under Qt Test. Each test builds a fresh window over a new temporary program
 * folder that holds a settings file. It then clicks radio buttons and Avançar or Voltar, and
 * checks the current page, field texts and enabled states. Message boxes, error boxes and file
 * choosers go through the UiServicesDouble held in ui: a test queues answers and chosen files
 * beforehand and reads the recorded requests afterwards through the reference members. init clears
 * that shared state before each test and cleanup destroys the window after it, so no window or
 * queued answer carries over.
 */
#include "backup/ui/uBackup.h"
#include "ControlesJanela.h"
#include "backup/core/uAutoInicio.h"
#include "backup/ui/uAgendamento.h"
#include "backup/core/uTBackupConfig.h"
#include "backup/ui/uAplicacao.h"
#include "backup/ui/uMensagensErro.h"
#include "platform/core/Error.h"
#include "platform/firebird/Error.h"
#include "backup/core/uHistoricoBackup.h"
#include "platform/widgets/ErrorGuard.h"
#include "platform/widgets/MessageBox.h"
#include "support/UiServicesDouble.h"
#include "platform/widgets/SpinEdit.h"
#include "shared/ui/YUXCheckBox.h"

#include "backup/core/uOutrosArquivos.h"
#include "platform/dataset/DataSet.h"
#include "platform/widgets/RadioGroup.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTableView>
#include <QHeaderView>
#include <QScopeGuard>
#include <QScrollBar>
#include <QToolButton>
#include <QUrl>

#include <memory>

using Tarefa = TfBackup::Tarefa;
// Registering the task enum lets it serve as a column type in QTest::addColumn and be read back
// with QFETCH in the data-driven tests.
Q_DECLARE_METATYPE(Tarefa)

// The wizard window driven as a user would, with every message box, error box and chooser
// answered by the test.
class tst_Wizard : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> programa; // the program and product folder, new for each test
    // The window under test. Assigning a new one in criar destroys any previous window only after
    // the new one is built, and cleanup resets it so each test ends with no window.
    std::unique_ptr<TfBackup> janela;
    // UI service double; the references below are bound once, at construction, to the lists
    // reached through it, so tests use short names to queue answers and read requests.
    zvtest::UiServicesDouble ui;
    // Message boxes the window asked for, in order; tests check their caption, text, icon and
    // buttons.
    QList<zv::MessageRequest> &mensagens = ui->messages;
    // Answers handed to questions in queue order; a question with none queued gets the default set
    // in initTestCase.
    QList<zv::MessageResult> &respostas = ui->answers;
    // Texts of error boxes; tests compare their count and their leading Portuguese words.
    QStringList &erros = ui->errors;
    // Chooser requests with their kind, title, prompt, filter, start folder and suggested name,
    // one per chooser opened.
    QList<zv::FileRequest> &dialogos = ui->fileRequests;
    // Paths returned by the next choosers, one list per chooser; a chooser with nothing queued
    // acts as cancelled, as the schedule chooser test relies on.
    QList<QStringList> &escolhas = ui->files;

    // Builds a window with the given command-line arguments over the temporary program folder,
    // shows it and waits until it is exposed, so clicks and focus work on real geometry. A window
    // that never gets exposed only logs a warning; the test goes on and may fail later on focus or
    // visibility checks.
    TfBackup &criar(const QStringList &argumentos = {})
    {
        janela = std::make_unique<TfBackup>(argumentos, programa->path());
        janela->show();
        if (!QTest::qWaitForWindowExposed(janela.get()))
            qWarning("window not exposed");
        return *janela;
    }

    // Points the window at a port where no database server listens.
    static void semServidor(TfBackup &w)
    {
        // Copies the current connection fields and changes only the server before handing them
        // back, so the database path and the other fields stay as read from the settings file.
        TCamposConexao campos = w.Conexao();
        campos.sServidor = QStringLiteral("127.0.0.1/1");
        w.DefinirConexao(campos);
    }

    // Writes a file under the program folder and returns its full path. A failed open is ignored,
    // so callers still get a path whose file may not exist. The default content is a single byte.
    QString arquivo(const QString &nome, const QByteArray &conteudo = "x")
    {
        const QString caminho = QDir(programa->path()).filePath(nome);
        QFile f(caminho);
        if (f.open(QIODevice::WriteOnly))
            f.write(conteudo);
        return caminho;
    }

    // Maps each task to its radio button by object name. Nenhuma has no button and yields nullptr,
    // so data rows must not pass it to clicar.
    QRadioButton *opcao(Tarefa t)
    {
        switch (t) {
        case Tarefa::Backup: return controle<QRadioButton>(*janela, "rbBackup");
        case Tarefa::Restaurar: return controle<QRadioButton>(*janela, "rbRestaurar");
        case Tarefa::Agendar: return controle<QRadioButton>(*janela, "rbAgendar");
        case Tarefa::YuxLogBkp: return controle<QRadioButton>(*janela, "rbYuxLogBkp");
        case Tarefa::Arquivos: return controle<QRadioButton>(*janela, "rbArquivos");
        case Tarefa::BkpRes: return controle<QRadioButton>(*janela, "rbBkpRes");
        case Tarefa::EnviarFTP: return controle<QRadioButton>(*janela, "rbEnviarFTP");
        case Tarefa::Nenhuma: break;
        }
        return nullptr;
    }

    // Simulates a drag and drop of local files at the centre of a widget: a drag-enter, then the
    // drop, each of which must be accepted. QVERIFY inside a void helper returns only from the
    // helper; the failure is recorded, but the calling test carries on.
    void soltar(QWidget *alvo, const QStringList &caminhos)
    {
        QList<QUrl> urls;
        for (const QString &c : caminhos)
            urls << QUrl::fromLocalFile(c);
        QMimeData dados;
        dados.setUrls(urls);
        const QPoint ponto = alvo->rect().center();
        // The drag-enter is checked on its own, because a widget that refuses it would never
        // receive a drop from a real drag.
        QDragEnterEvent entrada(ponto, Qt::CopyAction, &dados, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(alvo, &entrada);
        QVERIFY(entrada.isAccepted());
        QDropEvent soltura(QPointF(ponto), Qt::CopyAction, &dados, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(alvo, &soltura);
        QVERIFY(soltura.isAccepted());
    }

    // Check boxes and radio buttons answer on their mark and text only: click near the mark.
    void clicar(QWidget *w)
    {
        // The click lands near the left edge, where the indicator sits: a box 24 pixels high is
        // clicked at (6, 12). Push buttons, labels and other widgets are clicked at their centre.
        const bool marca = qobject_cast<QRadioButton *>(w) || qobject_cast<QCheckBox *>(w);
        QTest::mouseClick(w, Qt::LeftButton, {}, marca ? QPoint(6, w->height() / 2) : w->rect().center());
    }

private slots:
    // Runs once before all tests. The default answer set here holds for every test, because init
    // does not reset it.
    void initTestCase()
    {
        // As the program starts: Portuguese dialogs, visible focus, Portuguese errors.
        QVERIFY(PrepararAplicacao(*qApp));
        // With No as the default, a confirmation the test did not foresee declines rather than
        // blocking on a modal box.
        ui->unansweredQuestion = zv::MessageResult::No;
    }

    // Runs before each test: a new program folder, a fresh settings file and empty request and
    // answer lists, so queued answers from one test never reach the next.
    void init()
    {
        // In the build folder: temporary folders may forbid running the schedule editor.
        programa = std::make_unique<QTemporaryDir>(QStringLiteral(ZV_BUILD_DIR "/tst_Wizard-XXXXXX"));
        // Every later path depends on this folder, so the test stops here when it cannot be made.
        QVERIFY(programa->isValid());
        // The product: a database on a local server, read from the product's settings file.
        arquivo(QStringLiteral("yuxcon.ini"), "[YUX]\nCaminho=/dados/yux/YUX.FDB\n[SERVIDOR]\nPROTOCOLO=1\n");
        mensagens.clear();
        // Notices are cleared too; they have no short alias above.
        ui->notices.clear();
        respostas.clear();
        erros.clear();
        dialogos.clear();
        escolhas.clear();
    }

    // Destroys the window after each test, before the next init replaces the temporary folder.
    void cleanup() { janela.reset(); }

    // Qt's own texts (file and folder dialogs, standard buttons) come in Brazilian Portuguese.
    void qtDialogsSpeakPortuguese_data()
    {
        // Each row pairs a translation context with an English source text from Qt's own
        // catalogues.
        QTest::addColumn<QByteArray>("contexto");
        QTest::addColumn<QByteArray>("texto");
        QTest::newRow("cancel") << QByteArray("QPlatformTheme") << QByteArray("Cancel");
        QTest::newRow("file dialog folder") << QByteArray("QFileDialog") << QByteArray("Directory:");
        QTest::newRow("file dialog file type") << QByteArray("QFileDialog") << QByteArray("Files of type:");
    }

    void qtDialogsSpeakPortuguese()
    {
        QFETCH(QByteArray, contexto);
        QFETCH(QByteArray, texto);
        // A missing translation returns the source text unchanged, so a result that differs from
        // the English proves a Portuguese catalogue is loaded after PrepararAplicacao.
        const QString traduzido = QCoreApplication::translate(contexto.constData(), texto.constData());
        QVERIFY2(traduzido != QString::fromLatin1(texto), qPrintable(traduzido));
    }

    // What the platform layers say in English reaches the user in Portuguese, the original after it.
    void errorsReachTheUserInPortuguese_data()
    {
        // Columns: the English text thrown, the expected start of what the user sees, and whether
        // the English original is kept in the result.
        QTest::addColumn<QString>("original");
        QTest::addColumn<QString>("inicio");
        QTest::addColumn<bool>("comOriginal");
        QTest::newRow("empty list") << "Cannot perform this operation on an empty dataset"
                                    << "A lista está vazia" << false;
        QTest::newRow("missing file") << "/bkp/a.doc: No such file" << "Arquivo não encontrado: /bkp/a.doc" << false;
        QTest::newRow("client library") << "Cannot load the Firebird client library libfbclient.so.2: not found"
                                        << "Não foi possível carregar a biblioteca cliente do Firebird" << true;
        QTest::newRow("file") << "Cannot create file \"/x/y.XML\". Permission denied"
                              << "Não foi possível gravar o arquivo \"/x/y.XML\"" << true;
        QTest::newRow("unknown English") << "Index 'idxA' not found" << "Não foi possível concluir a operação" << true;
        // A Portuguese sentence that quotes an English message has only the quoted part
        // translated; the surrounding text and its carriage returns stay as they are.
        QTest::newRow("quoted by a run") << "O Erro Abaixo foi Enviado pela DLL de Compressão:\r\r(/bkp/a.doc: No such "
                                            "file)\rBackup não foi realizado com Sucesso!"
                                         << "O Erro Abaixo foi Enviado pela DLL de Compressão:\r\r(Arquivo não encontrado: "
                                            "/bkp/a.doc)\rBackup não foi realizado com Sucesso!"
                                         << false;
        // Text that is already Portuguese passes through unchanged.
        QTest::newRow("own Portuguese") << "Arquivo Fonte é de Preenchimento Obrigatório"
                                        << "Arquivo Fonte é de Preenchimento Obrigatório" << false;
    }

    void errorsReachTheUserInPortuguese()
    {
        QFETCH(QString, original);
        QFETCH(QString, inicio);
        QFETCH(bool, comOriginal);
        // TextoErroUsuario takes an exception_ptr, so the text is wrapped in zv::Error and stored
        // in one.
        const QString texto = TextoErroUsuario(std::make_exception_ptr(zv::Error(original)));
        QVERIFY2(texto.startsWith(inicio), qPrintable(texto));
        // The original must appear exactly when the row asks for it. The second term covers rows
        // whose output equals their input, such as the Portuguese one, since such a text contains
        // itself.
        QCOMPARE(texto.contains(original), comOriginal || texto == original);
    }

    void serverMessagesFollowAPortugueseSentence()
    {
        // A server error goes through the Firebird error type. It gets its own Portuguese lead
        // sentence, and the server's text is kept whole at the end.
        const QString servidor = QStringLiteral("I/O error during \"open\" operation for file \"/x.fdb\"");
        const QString texto = TextoErroUsuario(std::make_exception_ptr(zv::fb::Error(servidor)));
        QVERIFY2(texto.startsWith(QStringLiteral("O servidor de banco de dados recusou a operação.")), qPrintable(texto));
        QVERIFY(texto.endsWith(servidor));
    }

    // A short message must not make a box so narrow that its title bar cuts the caption.
    void messageBoxLeavesRoomForItsCaption()
    {
        const QString titulo = QStringLiteral("Dados do Agendamento Automático");
        int largura = 0;
        // Removes the test double so the real message box is built; the previous services are put
        // back right after the call.
        auto anterior = zv::setUiServices(nullptr);
        // Queued before the modal call, this timer fires inside the box's own event loop, measures
        // the active modal widget and closes it, so showMessage can return.
        QTimer::singleShot(0, this, [&] {
            if (QWidget *caixa = QApplication::activeModalWidget()) {
                largura = caixa->width();
                caixa->close();
            }
        });
        zv::showMessage(nullptr, QStringLiteral("Ok."), titulo);
        // Restored before the assertion, so a failing check does not leave the real services in
        // place for later tests.
        zv::setUiServices(std::move(anterior));
        QFont negrito = QApplication::font();
        negrito.setBold(true);
        // The box must be at least as wide as the caption in bold plus 100 pixels: a caption 250
        // pixels wide needs a box of 350 or more.
        QVERIFY2(largura >= QFontMetrics(negrito).horizontalAdvance(titulo) + 100, qPrintable(QString::number(largura)));
    }

    void emptyListErrorIsShownInPortuguese()
    {
        TfBackup &w = criar();
        clicar(controle<QRadioButton>(w, "rbYuxLogBkp"));
        clicar(controle<QPushButton>(w, "btnAvancar"));
        // A Yes queued for the delete confirmation lets the delete go ahead on an empty history,
        // which raises the empty-list error.
        respostas.push_back(zv::MessageResult::Yes);
        clicar(controle<QPushButton>(w, "btnExcluirItemLog"));
        QCOMPARE(erros.size(), 1);
        QVERIFY2(erros[0].startsWith(QStringLiteral("A lista está vazia")), qPrintable(erros[0]));
    }

    void creationShowsTheProductAndTheStartPage()
    {
        TfBackup &w = criar();
        // Title and label both carry the product name read from the settings file.
        QCOMPARE(w.windowTitle(), QStringLiteral("Zorvanti S/C Ltda. - Software [YUX]"));
        QCOMPARE(controle<QLabel>(w, "lbSis")->text(), QStringLiteral("YUX"));
        QCOMPARE(controle<QLineEdit>(w, "edtBanco")->text(), QStringLiteral("localhost:/dados/yux/YUX.FDB"));
        // The data file is derived from the database's folder: /dados/yux/YUX.FDB gives
        // /dados/yux/SYSTEM.DAT.
        QCOMPARE(w.Conexao().sCaminhoDAT, QStringLiteral("/dados/yux/SYSTEM.DAT"));
        QCOMPARE(w.PaginaAtual(), controle<QWidget>(w, "tsOpcoes"));
        QCOMPARE(w.TarefaSelecionada(), Tarefa::Nenhuma);
        QVERIFY(!controle<QPushButton>(w, "btnSalvar")->isVisible());
        QVERIFY(!controle<QPushButton>(w, "btnCancelarFTP")->isVisible());
        // The destination starts in the database's folder while no default folder is set.
        QVERIFY2(controle<QLineEdit>(w, "edtArquivo")->text().startsWith(QStringLiteral("/dados/yux/BKP")), qPrintable(controle<QLineEdit>(w, "edtArquivo")->text()));
        QVERIFY(controle<QLineEdit>(w, "edtArquivo")->text().endsWith(QStringLiteral(".FBK")));
        // The history file and the other-files list both live in the program folder passed to the
        // window.
        QCOMPARE(w.ArqLog(), QDir(programa->path()).filePath(QStringLiteral("LOGBKP.XML")));
        QCOMPARE(w.ArqOutros(), QDir(programa->path()).filePath(QStringLiteral("BKPARQ.XML")));
    }

    void advanceWithoutAnOptionChangesNothing()
    {
        TfBackup &w = criar();
        clicar(controle<QPushButton>(w, "btnAvancar"));
        QCOMPARE(w.PaginaAtual(), controle<QWidget>(w, "tsOpcoes"));
        // Nothing is asked or shown: the click is ignored without a word.
        QVERIFY(ui.texts().isEmpty());
        QVERIFY(erros.isEmpty());
    }

    void advanceFromTheStartPage_data()
    {
        // lbBackup is the folder page's caption, which tells a backup from a restore; rows for
        // other pages leave it empty and skip that check.
        QTest::addColumn<Tarefa>("tarefa");
        QTest::addColumn<QString>("pagina");
        QTest::addColumn<QString>("lbBackup");
        QTest::newRow("backup") << Tarefa::Backup << "tsPastas" << "Selecione a Pasta Destino do Backup";
        QTest::newRow("restore") << Tarefa::Restaurar << "tsPastas" << "Selecione o Arquivo Fonte de Backup";
        QTest::newRow("history") << Tarefa::YuxLogBkp << "tsYuxLogBkp" << "";
        QTest::newRow("other files") << Tarefa::Arquivos << "tsArquivos" << "";
        QTest::newRow("ftp") << Tarefa::EnviarFTP << "tsFTP" << "";
    }

    void advanceFromTheStartPage()
    {
        QFETCH(Tarefa, tarefa);
        QFETCH(QString, pagina);
        QFETCH(QString, lbBackup);
        TfBackup &w = criar();
        clicar(opcao(tarefa));
        QCOMPARE(w.TarefaSelecionada(), tarefa);
        clicar(controle<QPushButton>(w, "btnAvancar"));
        QCOMPARE(w.PaginaAtual()->objectName(), pagina);
        if (!lbBackup.isEmpty())
            QCOMPARE(controle<QLabel>(w, "lbBackup")->text(), lbBackup);
        QVERIFY(erros.isEmpty());
        // Back to the start from every first page.
        clicar(controle<QPushButton>(w, "btnVoltar"));
        QCOMPARE(w.PaginaAtual(), controle<QWidget>(w, "tsOpcoes"));
    }

    // The rules applied after every "Avançar", by task.
    void afterAdvanceRules_data()
    {
        // Per task: whether the new-database button shows, the ZIP state after advancing, whether
        // the packing, extra-files and FTP options are enabled, whether the default-folder buttons
        // show, and whether the Label12 hint shows.
        QTest::addColumn<Tarefa>("tarefa");
        QTest::addColumn<bool>("novoBanco");
        QTest::addColumn<bool>("zip");
        QTest::addColumn<bool>("opcoesHabilitadas");
        QTest::addColumn<bool>("botoesPasta");
        QTest::addColumn<bool>("dica");
        QTest::newRow("backup") << Tarefa::Backup << false << true << true << true << false;
        QTest::newRow("restore") << Tarefa::Restaurar << true << false << false << false << true;
        QTest::newRow("cycle") << Tarefa::BkpRes << false << false << false << false << false;
        QTest::newRow("ftp") << Tarefa::EnviarFTP << false << false << true << false << false;
    }

    void afterAdvanceRules()
    {
        QFETCH(Tarefa, tarefa);
        QFETCH(bool, novoBanco);
        QFETCH(bool, zip);
        QFETCH(bool, opcoesHabilitadas);
        QFETCH(bool, botoesPasta);
        QFETCH(bool, dica);
        TfBackup &w = criar();
        // Each option starts opposite to what the rule must produce, so a rule that left the boxes
        // alone would fail: ZIP starts unchecked where it must end checked, and the other two
        // start checked.
        controle<TYUXCheckBox>(w, "ckZIP")->setChecked(!zip);
        controle<TYUXCheckBox>(w, "ckArquivos")->setChecked(true);
        controle<TYUXCheckBox>(w, "ckFTP")->setChecked(true);
        clicar(opcao(tarefa));
        clicar(controle<QPushButton>(w, "btnAvancar"));
        // isHidden is used rather than isVisible, because the button may sit on a page that is not
        // on screen yet.
        QCOMPARE(!controle<QToolButton>(w, "btnNovoBanco")->isHidden(), novoBanco);
        QCOMPARE(controle<TYUXCheckBox>(w, "ckZIP")->isChecked(), zip);
        QCOMPARE(controle<TYUXCheckBox>(w, "ckZIP")->text(), zip ? QStringLiteral("Sim") : QStringLiteral("Não"));
        for (QWidget *c : std::initializer_list<QWidget *>{controle<QLabel>(w, "lbZipCheck"), controle<TYUXCheckBox>(w, "ckZIP"), controle<QLabel>(w, "lbArquivosCheck"), controle<TYUXCheckBox>(w, "ckArquivos"),
                                                           controle<QLabel>(w, "Label6"), controle<TYUXCheckBox>(w, "ckFTP")})
            QVERIFY2(c->isEnabled() == opcoesHabilitadas, qPrintable(c->objectName()));
        QCOMPARE(!controle<QPushButton>(w, "btnRestaurarPastaPadrao")->isHidden(), botoesPasta);
        QCOMPARE(!controle<QPushButton>(w, "btnSalvarPastaPadrao")->isHidden(), botoesPasta);
        QCOMPARE(!controle<QLabel>(w, "Label12")->isHidden(), dica);
        QVERIFY(!controle<QPushButton>(w, "btnSalvar")->isVisible());
        // A disabled option shows what the run will do: these runs neither pack nor send.
        if (!opcoesHabilitadas) {
            QVERIFY(!controle<TYUXCheckBox>(w, "ckArquivos")->isChecked());
            QVERIFY(!controle<TYUXCheckBox>(w, "ckFTP")->isChecked());
            QVERIFY(!controle<QLineEdit>(w, "edtPastaFTP")->isEnabled());
            QVERIFY(!controle<QLabel>(w, "lbPastaFTP")->isEnabled());
        }
        if (novoBanco) {
            // The database field and its button end in line with the destination field.
            if (w.PaginaAtual() != controle<QWidget>(w, "tsBackup")) {
                controle<QLineEdit>(w, "edtDestino")->setText(arquivo(QStringLiteral("linha.fbk")));
                clicar(controle<QPushButton>(w, "btnAvancar"));
            }
            // QTRY waits for the layout to settle after the page change before any geometry is
            // compared.
            QTRY_VERIFY(controle<QToolButton>(w, "btnNovoBanco")->isVisible());
            const QRect banco = controle<QLineEdit>(w, "edtBanco")->geometry(), botao = controle<QToolButton>(w, "btnNovoBanco")->geometry(),
                        destino = controle<QLineEdit>(w, "edtArquivo")->geometry();
            // The database field starts where the destination starts, the button ends where the
            // destination ends, and the field ends before the button begins.
            QCOMPARE(banco.left(), destino.left());
            QCOMPARE(botao.right(), destino.right());
            QVERIFY(banco.right() < botao.left());
        }
    }

    void backupNamesTheFileInTheChosenFolder_data()
    {
        // The log box follows the arguments: an argument exactly equal to Projeto, in any
        // position, leaves it unchecked, while lower case projeto does not count.
        QTest::addColumn<QStringList>("argumentos");
        QTest::addColumn<bool>("log");
        QTest::newRow("plain") << QStringList{} << true;
        QTest::newRow("Projeto anywhere") << QStringList{QStringLiteral("x"), QStringLiteral("Projeto")} << false;
        QTest::newRow("projeto is case-sensitive") << QStringList{QStringLiteral("projeto")} << true;
    }

    void backupNamesTheFileInTheChosenFolder()
    {
        QFETCH(QStringList, argumentos);
        QFETCH(bool, log);
        TfBackup &w = criar(argumentos);
        clicar(controle<QRadioButton>(w, "rbBackup"));
        clicar(controle<QPushButton>(w, "btnAvancar"));
        QCOMPARE(controle<QLineEdit>(w, "edtDestino")->text(), QString()); // no default folder configured
        QVERIFY(controle<TYUXCheckBox>(w, "ckLog")->isEnabled());
        controle<QLineEdit>(w, "edtDestino")->setText(QStringLiteral("/bkp/destino"));
        clicar(controle<QPushButton>(w, "btnAvancar"));
        QCOMPARE(w.PaginaAtual(), controle<QWidget>(w, "tsBackup"));
        QCOMPARE(controle<QLabel>(w, "lbArquivo")->text(), QStringLiteral("Arquivo Destino"));
        const QString nome = controle<QLineEdit>(w, "edtArquivo")->text();
        // The name is BKP, eight digits, an underscore, four digits and .FBK inside the typed
        // folder, for example /bkp/destino/BKP12345678_1234.FBK. Only the shape of the digits is
        // checked.
        QVERIFY2(QRegularExpression(QStringLiteral("^/bkp/destino/BKP\\d{8}_\\d{4}\\.FBK$")).match(nome).hasMatch(),
                 qPrintable(nome));
        QCOMPARE(controle<TYUXCheckBox>(w, "ckLog")->isChecked(), log);
        // "Voltar" on the options page returns to the folder page.
        clicar(controle<QPushButton>(w, "btnVoltar"));
        QCOMPARE(w.PaginaAtual(), controle<QWidget>(w, "tsPastas"));
    }

    void cycleNamesTheFileBesideTheDatabase()
    {
        TfBackup &w = criar();
        clicar(controle<QRadioButton>(w, "rbBkpRes"));
        clicar(controle<QPushButton>(w, "btnAvancar"));
        QCOMPARE(controle<QLabel>(w, "lbArquivo")->text(), QStringLiteral("Arquivo Destino"));
        // For the cycle the file goes into the database's own folder with the FBR prefix instead
        // of BKP, and the folder page is skipped.
        QVERIFY2(QRegularExpression(QStringLiteral("^/dados/yux/FBR\\d{8}_\\d{4}\\.FBK$")).match(controle<QLineEdit>(w, "edtArquivo")->text()).hasMatch(),
                 qPrintable(controle<QLineEdit>(w, "edtArquivo")->text()));
        QVERIFY(controle<TYUXCheckBox>(w, "ckLog")->isEnabled());
        // "Voltar" leads straight back to the start: the folder page has nothing for the cycle.
        clicar(controle<QPushButton>(w, "btnVoltar"));
        QCOMPARE(w.PaginaAtual(), controle<QWidget>(w, "tsOpcoes"));
    }

    void restoreRequiresASourceFile()
    {
        TfBackup &w = criar();
        controle<TYUXCheckBox>(w, "ckLog")->setChecked(true); // left over from a backup
        clicar(controle<QRadioButton>(w, "rbRestaurar"));
        clicar(controle<QPushButton>(w, "btnAvancar"));
        // The log database is restored only when asked for: the box is offered, at "Não".
        QVERIFY(controle<TYUXCheckBox>(w, "ckLog")->isEnabled());
        QVERIFY(controle<QLabel>(w, "Label8")->isEnabled());
        QVERIFY(!controle<TYUXCheckBox>(w, "ckLog")->isChecked());
        QCOMPARE(controle<TYUXCheckBox>(w, "ckLog")->text(), QStringLiteral("Não"));
        // Blanks count as empty: a source of three spaces is refused with a single error box and
        // the page stays.
        controle<QLineEdit>(w, "edtDestino")->setText(QStringLiteral("   "));
        clicar(controle<QPushButton>(w, "btnAvancar"));
        QCOMPARE(erros, QStringList{QStringLiteral("Arquivo Fonte é de Preenchimento Obrigatório")});
        QCOMPARE(w.PaginaAtual(), controle<QWidget>(w, "tsPastas"));

        // A missing file is refused here, not by the run.
        const QString falta = QDir(programa->path()).filePath(QStringLiteral("falta.FBK"));
        // A path with no file behind it yields a validation message rather than an error box, and
        // focus returns to the field so the user can correct it.
        controle<QLineEdit>(w, "edtDestino")->setText(falta);
        clicar(controle<QPushButton>(w, "btnAvancar"));
        QCOMPARE(w.PaginaAtual(), controle<QWidget>(w, "tsPastas"));
        QCOMPARE(mensagens.size(), 1);
        QCOMPARE(mensagens[0].caption, QStringLiteral("Validação"));
        QVERIFY(mensagens[0].text.contains(falta));
        QVERIFY(controle<QLineEdit>(w, "edtDestino")->hasFocus());

        // An existing file passes, and its path reaches the options page unchanged as the source.
        const QString fonte = arquivo(QStringLiteral("YUX.FBK"));
        controle<QLineEdit>(w, "edtDestino")->setText(fonte);
        clicar(controle<QPushButton>(w, "btnAvancar"));
        QCOMPARE(w.PaginaAtual(), controle<QWidget>(w, "tsBackup"));
        QCOMPARE(controle<QLabel>(w, "lbArquivo")->text(), QStringLiteral("Arquivo Fonte"));
        QCOMPARE(controle<QLineEdit>(w, "edtArquivo")->text(), fonte);
    }

    void restoreChooserOpensInTheDefaultBackupFolder_data()
    {
        // When no default folder is set, the second row expects the database's folder, with a
        // trailing slash.
        QTest::addColumn<QString>("padrao");
        QTest::addColumn<QString>("pasta");
        QTest::newRow("default folder") << "/bkp/padrao" << "/bkp/padrao";
        QTest::newRow("none: the database's folder") << "" << "/dados/yux/";
    }

    void restoreChooserOpensInTheDefaultBackupFolder()
    {
        QFETCH(QString, padrao);
        QFETCH(QString, pasta);
        TfBackup &w = criar();
        // The default folder is set on the configuration object rather than in a settings file, so
        // the chooser has to read it when it opens.
        w.Configuracao().SetPastaPadrao(padrao);
        clicar(controle<QRadioButton>(w, "rbRestaurar"));
        clicar(controle<QPushButton>(w, "btnAvancar"));
        clicar(controle<QToolButton>(w, "SpeedButton1"));
        QCOMPARE(dialogos.size(), 1);
        QCOMPARE(dialogos[0].folder, pasta);
    }

    // Files sent to the support team are mostly backups: "Adicionar" opens where they are made.
    void ftpChooserOpensInTheDefaultBackupFolder_data() { restoreChooserOpensInTheDefaultBackupFolder_data(); }

    void ftpChooserOpensInTheDefaultBackupFolder()
    {
        QFETCH(QString, padrao);
        QFETCH(QString, pasta);
        TfBackup &w = criar();
        clicar(controle<QRadioButton>(w, "rbEnviarFTP"));
        clicar(controle<QPushButton>(w, "btnAvancar"));
        // A default folder saved while the program runs counts at once.
        w.Configuracao().SetPastaPadrao(padrao);
        clicar(controle<QPushButton>(w, "btnAddFTP"));
        QCOMPARE(dialogos.size(), 1);
        // The FTP chooser accepts several files at once.
        QCOMPARE(dialogos[0].kind, zv::FileRequest::OpenMany);
        QCOMPARE(dialogos[0].folder, pasta);
    }

    void optionDefaults()
    {
        TfBackup &w = criar();
        QVERIFY(!controle<TYUXCheckBox>(w, "ckVerbose")->isChecked());
        QVERIFY(controle<TYUXCheckBox>(w, "ckZIP")->isChecked());
        QVERIFY(!controle<TYUXCheckBox>(w, "ckArquivos")->isChecked());
        QVERIFY(!controle<TYUXCheckBox>(w, "ckDesligar")->isChecked());
        // The wait before shutdown starts at 10 and stays disabled until Desligar is checked.
        QCOMPARE(controle<zv::SpinEdit>(w, "edtEsperar")->value(), 10);
        QVERIFY(!controle<zv::SpinEdit>(w, "edtEsperar")->isEnabled());
        QVERIFY(!controle<TYUXCheckBox>(w, "ckLog")->isChecked());
        QVERIFY(!controle<TYUXCheckBox>(w, "ckFTP")->isChecked());
        QVERIFY(controle<QLineEdit>(w, "edtPastaFTP")->text().isEmpty());
        QVERIFY(!controle<QLineEdit>(w, "edtPastaFTP")->isEnabled());
        QCOMPARE(controle<QLineEdit>(w, "edtPastaFTP")->toolTip(), QStringLiteral("Essa Informação é Fornecida pelo Supote da Zorvanti"));
        // No bounds on the wait.
        controle<zv::SpinEdit>(w, "edtEsperar")->setValue(-5);
        QCOMPARE(controle<zv::SpinEdit>(w, "edtEsperar")->value(), -5);
        controle<zv::SpinEdit>(w, "edtEsperar")->setValue(100000);
        QCOMPARE(controle<zv::SpinEdit>(w, "edtEsperar")->value(), 100000);
    }

    void shutdownBoxEnablesTheWait()
    {
        TfBackup &w = criar();
        clicar(controle<QRadioButton>(w, "rbBkpRes"));
        clicar(controle<QPushButton>(w, "btnAvancar"));
        clicar(controle<TYUXCheckBox>(w, "ckDesligar"));
        QVERIFY(controle<TYUXCheckBox>(w, "ckDesligar")->isChecked());
        for (QWidget *c : std::initializer_list<QWidget *>{controle<QLabel>(w, "lbEsperar"), controle<zv::SpinEdit>(w, "edtEsperar"), controle<QLabel>(w, "lbMinutos")})
            QVERIFY(c->isEnabled());
        // Focus may land on the spin box's inner editor, so a descendant holding focus counts as
        // well.
        QVERIFY(controle<zv::SpinEdit>(w, "edtEsperar")->hasFocus() || controle<zv::SpinEdit>(w, "edtEsperar")->isAncestorOf(QApplication::focusWidget()));
        // The log box shares the handler: it leaves the wait as "Desligar" says.
        clicar(controle<TYUXCheckBox>(w, "ckLog"));
        // Toggling the log box runs the shared handler again, which keeps the wait enabled while
        // Desligar is still checked.
        QVERIFY(controle<zv::SpinEdit>(w, "edtEsperar")->isEnabled());
        clicar(controle<TYUXCheckBox>(w, "ckDesligar"));
        QVERIFY(!controle<zv::SpinEdit>(w, "edtEsperar")->isEnabled());
        QVERIFY(!controle<QLabel>(w, "lbMinutos")->isEnabled());
    }

    void ftpBoxEnablesTheFolderAndDropsTheLog()
    {
        TfBackup &w = criar();
        clicar(controle<QRadioButton>(w, "rbBackup"));
        clicar(controle<QPushButton>(w, "btnAvancar"));
        // The second Avançar passes the folder page as it stands; on the options page the log box
        // starts checked for a plain backup.
        clicar(controle<QPushButton>(w, "btnAvancar"));
        QVERIFY(controle<TYUXCheckBox>(w, "ckLog")->isChecked());
        clicar(controle<TYUXCheckBox>(w, "ckFTP"));
        QVERIFY(controle<QLineEdit>(w, "edtPastaFTP")->isEnabled());
        QVERIFY(controle<QLineEdit>(w, "edtPastaFTP")->hasFocus());
        // Turning FTP on clears the log box and moves focus to the FTP folder field.
        QVERIFY(!controle<TYUXCheckBox>(w, "ckLog")->isChecked());
        clicar(controle<TYUXCheckBox>(w, "ckFTP"));
        QVERIFY(!controle<QLineEdit>(w, "edtPastaFTP")->isEnabled());
    }

    void markersFollowTheOptionAndSelectIt()
    {
        TfBackup &w = criar();
        // The checked and unchecked marker images come from two reference labels and are compared
        // as QImage.
        const QImage sim = controle<QLabel>(w, "imgSim")->pixmap().toImage();
        const QImage nao = controle<QLabel>(w, "imgNao")->pixmap().toImage();
        QVERIFY(sim != nao);
        QCOMPARE(controle<QLabel>(w, "imgRestaurar")->pixmap().toImage(), nao);
        // Clicking a marker image selects its radio button and swaps the images of the old and the
        // new choice.
        clicar(controle<QLabel>(w, "imgRestaurar"));
        QVERIFY(controle<QRadioButton>(w, "rbRestaurar")->isChecked());
        QCOMPARE(controle<QLabel>(w, "imgRestaurar")->pixmap().toImage(), sim);
        QCOMPARE(controle<QLabel>(w, "imgBackup")->pixmap().toImage(), nao);
        clicar(controle<QRadioButton>(w, "rbEnviarFTP"));
        QCOMPARE(controle<QLabel>(w, "imgRestaurar")->pixmap().toImage(), nao);
        QCOMPARE(controle<QLabel>(w, "imgEnviarFTP")->pixmap().toImage(), sim);
    }

    void ftpPageRefusesAnEmptyListThenABlankFolder()
    {
        TfBackup &w = criar();
        clicar(controle<QRadioButton>(w, "rbEnviarFTP"));
        clicar(controle<QPushButton>(w, "btnAvancar"));
        QCOMPARE(w.PaginaAtual(), controle<QWidget>(w, "tsFTP"));

        // Advancing with an empty list gives a warning and then opens the add chooser, which finds
        // nothing queued and adds nothing.
        clicar(controle<QPushButton>(w, "btnAvancar"));
        QCOMPARE(mensagens.size(), 1);
        QCOMPARE(mensagens[0].text, QStringLiteral("Indique pelo menos um arquivo para ser enviado ao FTP.\rPara Adicionar "
                                                   "Arquivos clique em \"Adicionar\"."));
        QCOMPARE(mensagens[0].caption, QStringLiteral("Validação"));
        QCOMPARE(mensagens[0].icon, zv::MessageIcon::Warning);
        // ... and "Adicionar" opens its chooser.
        QCOMPARE(dialogos.size(), 1);
        QCOMPARE(dialogos[0].kind, zv::FileRequest::OpenMany);
        QCOMPARE(dialogos[0].filter, QStringLiteral("Todos (*.*)|*.*"));
        QCOMPARE(w.PaginaAtual(), controle<QWidget>(w, "tsFTP"));

        // One file is queued so the list is no longer empty and the second check, the blank
        // folder, is reached.
        escolhas.push_back({QStringLiteral("/a/um.txt")});
        clicar(controle<QPushButton>(w, "btnAddFTP"));
        // A folder of blanks counts as empty; afterwards edtPastaFTP on the options page is still
        // empty.
        controle<QLineEdit>(w, "edtPastaFTPVarios")->setText(QStringLiteral("  "));
        clicar(controle<QPushButton>(w, "btnAvancar"));
        QCOMPARE(mensagens.size(), 2);
        QCOMPARE(mensagens[1].text, QStringLiteral("Pasta é de Preenchimento Obrigatório"));
        QCOMPARE(mensagens[1].caption, QStringLiteral("Validação"));
        QCOMPARE(w.PaginaAtual(), controle<QWidget>(w, "tsFTP"));
        QVERIFY(controle<QLineEdit>(w, "edtPastaFTPVarios")->hasFocus());
        QVERIFY(controle<QLineEdit>(w, "edtPastaFTP")->text().isEmpty());
    }

    void ftpListButtons()
    {
        TfBackup &w = criar();
        clicar(controle<QRadioButton>(w, "rbEnviarFTP"));
        clicar(controle<QPushButton>(w, "btnAvancar"));
        // Remove needs a selected row and Clear needs a non-empty list, so both start disabled.
        QVERIFY(!controle<QPushButton>(w, "btnRemoverFTP")->isEnabled());
        QVERIFY(!controle<QPushButton>(w, "btnLimparFTP")->isEnabled());
        // Three paths with one repeated: the list keeps all three.
        escolhas.push_back({QStringLiteral("/a/1"), QStringLiteral("/a/2"), QStringLiteral("/a/2")});
        clicar(controle<QPushButton>(w, "btnAddFTP"));
        QCOMPARE(controle<QListWidget>(w, "lbxFTP")->count(), 3); // duplicates allowed
        QVERIFY(controle<QPushButton>(w, "btnLimparFTP")->isEnabled());
        QVERIFY(!controle<QPushButton>(w, "btnRemoverFTP")->isEnabled());

        // Removing the last entry selects the new last one.
        const QRect r = controle<QListWidget>(w, "lbxFTP")->visualItemRect(controle<QListWidget>(w, "lbxFTP")->item(2));
        // The click goes to the viewport at the item's rectangle, as a user would select it, and
        // the selection enables Remove.
        QTest::mouseClick(controle<QListWidget>(w, "lbxFTP")->viewport(), Qt::LeftButton, {}, r.center());
        QVERIFY(controle<QPushButton>(w, "btnRemoverFTP")->isEnabled());
        clicar(controle<QPushButton>(w, "btnRemoverFTP"));
        QCOMPARE(controle<QListWidget>(w, "lbxFTP")->count(), 2);
        QCOMPARE(controle<QListWidget>(w, "lbxFTP")->currentRow(), 1);
        QVERIFY(controle<QPushButton>(w, "btnRemoverFTP")->isEnabled());
        // Removing the first selects the one that took its place.
        controle<QListWidget>(w, "lbxFTP")->setCurrentRow(0);
        clicar(controle<QPushButton>(w, "btnRemoverFTP"));
        QCOMPARE(controle<QListWidget>(w, "lbxFTP")->count(), 1);
        QCOMPARE(controle<QListWidget>(w, "lbxFTP")->item(0)->text(), QStringLiteral("/a/2"));
        QCOMPARE(controle<QListWidget>(w, "lbxFTP")->currentRow(), 0);

        // Clearing empties the list and disables both buttons again.
        clicar(controle<QPushButton>(w, "btnLimparFTP"));
        QCOMPARE(controle<QListWidget>(w, "lbxFTP")->count(), 0);
        QVERIFY(!controle<QPushButton>(w, "btnRemoverFTP")->isEnabled());
        QVERIFY(!controle<QPushButton>(w, "btnLimparFTP")->isEnabled());
    }

    void dropOfOneBackupFileOpensItsRestore_data()
    {
        // Extensions zip, fbk, gbk and sbk count as backups in either letter case, as the lower-
        // and upper-case rows show.
        QTest::addColumn<QString>("nome");
        QTest::newRow("fbk") << "YUX.fbk";
        QTest::newRow("upper-case zip") << "BKP20240131_1530.ZIP";
        QTest::newRow("gbk") << "antigo.gbk";
        QTest::newRow("sbk") << "antigo.sbk";
    }

    void dropOfOneBackupFileOpensItsRestore()
    {
        QFETCH(QString, nome);
        TfBackup &w = criar();
        const QString caminho = arquivo(nome);
        // Dropped onto a child: the window takes it all the same.
        soltar(controle<QRadioButton>(w, "rbBackup"), {caminho});
        // A single backup file selects the restore, fills in the source and skips the folder page,
        // straight to the options page.
        QCOMPARE(w.TarefaSelecionada(), Tarefa::Restaurar);
        QCOMPARE(w.PaginaAtual(), controle<QWidget>(w, "tsBackup"));
        QCOMPARE(controle<QLineEdit>(w, "edtDestino")->text(), caminho);
        QCOMPARE(controle<QLineEdit>(w, "edtArquivo")->text(), caminho);
        QCOMPARE(controle<QLabel>(w, "lbArquivo")->text(), QStringLiteral("Arquivo Fonte"));
        QVERIFY(controle<QToolButton>(w, "btnNovoBanco")->isVisible());
        QVERIFY(ui.texts().isEmpty());
    }

    void dropOfAnotherFileIsRefusedAndOpensTheChooser()
    {
        TfBackup &w = criar();
        // Dropped on the database field of the start page, a single non-backup file still selects
        // the restore but stops on the folder page with the source left empty.
        soltar(controle<QLineEdit>(w, "edtBanco"), {arquivo(QStringLiteral("notas.txt"))});
        QCOMPARE(w.PaginaAtual(), controle<QWidget>(w, "tsPastas"));
        QCOMPARE(w.TarefaSelecionada(), Tarefa::Restaurar);
        QVERIFY(controle<QLineEdit>(w, "edtDestino")->text().isEmpty());
        QCOMPARE(mensagens.size(), 1);
        QCOMPARE(mensagens[0].text, QStringLiteral("Apenas Arquivos com extensão zip, sbk, fbk e gbk podem ser "
                                                   "informados como fonte de backup"));
        QCOMPARE(mensagens[0].caption, QStringLiteral("Validação"));
        QCOMPARE(mensagens[0].icon, zv::MessageIcon::Information);
        // After the information box the restore's single-file chooser opens, filtered to the
        // backup extensions.
        QCOMPARE(dialogos.size(), 1);
        QCOMPARE(dialogos[0].kind, zv::FileRequest::Open);
        QCOMPARE(dialogos[0].filter, QStringLiteral("Todos (.zip.sbk.fbk.gbk)|*.zip;*.sbk;*.fbk;*.gbk|Zip (*.zip)|*.zip|"
                                                    "YUX Backup (*.sbk)|*.sbk|Firebird Backup (*.fbk)|*.fbk|"
                                                    "Interbase Backup (*.gbk)|*.gbk"));
    }

    void dropOfSeveralFilesFillsTheSendList()
    {
        TfBackup &w = criar();
        const QStringList dois{arquivo(QStringLiteral("a.pdf")), arquivo(QStringLiteral("b.FBK"))};
        // Two files of any kind select FTP and fill its list in drop order.
        soltar(controle<QWidget>(w, "tsOpcoes"), dois);
        QCOMPARE(w.PaginaAtual(), controle<QWidget>(w, "tsFTP"));
        QCOMPARE(w.TarefaSelecionada(), Tarefa::EnviarFTP);
        QCOMPARE(controle<QListWidget>(w, "lbxFTP")->count(), 2);
        QCOMPARE(controle<QListWidget>(w, "lbxFTP")->item(0)->text(), dois[0]);
        QCOMPARE(controle<QListWidget>(w, "lbxFTP")->item(1)->text(), dois[1]);
        QVERIFY(controle<QPushButton>(w, "btnLimparFTP")->isEnabled());
        // On the FTP page even a single file goes to the list.
        soltar(controle<QListWidget>(w, "lbxFTP"), {dois[1]});
        QCOMPARE(controle<QListWidget>(w, "lbxFTP")->count(), 3);
        QCOMPARE(w.PaginaAtual(), controle<QWidget>(w, "tsFTP"));
    }

    void firstArgument_data()
    {
        // Per row: the file name, whether the file is created, the page the window opens on, and
        // how many message boxes appear. A missing file is ignored: the start page with nothing
        // shown.
        QTest::addColumn<QString>("nome");
        QTest::addColumn<bool>("criarArquivo");
        QTest::addColumn<QString>("pagina");
        QTest::addColumn<int>("mensagensEsperadas");
        QTest::newRow("backup file") << "arg.fbk" << true << "tsBackup" << 0;
        QTest::newRow("other file") << "arg.txt" << true << "tsPastas" << 1;
        QTest::newRow("missing file") << "falta.fbk" << false << "tsOpcoes" << 0;
    }

    void firstArgument()
    {
        QFETCH(QString, nome);
        QFETCH(bool, criarArquivo);
        QFETCH(QString, pagina);
        QFETCH(int, mensagensEsperadas);
        // For the missing-file row only the path is built and no file is written.
        const QString caminho = criarArquivo ? arquivo(nome) : QDir(programa->path()).filePath(nome);
        TfBackup &w = criar({caminho});
        QCOMPARE(w.PaginaAtual()->objectName(), pagina);
        QCOMPARE(mensagens.size(), mensagensEsperadas);
        if (pagina == QLatin1String("tsBackup")) {
            QCOMPARE(w.TarefaSelecionada(), Tarefa::Restaurar);
            QCOMPARE(controle<QLineEdit>(w, "edtArquivo")->text(), caminho);
            QCOMPARE(controle<QLabel>(w, "lbArquivo")->text(), QStringLiteral("Arquivo Fonte"));
            // Focus rests on Avançar, so Enter presses it.
            QVERIFY(controle<QPushButton>(w, "btnAvancar")->hasFocus());
        }
        if (pagina == QLatin1String("tsPastas")) {
            // The chooser that follows the message is the restore's.
            QCOMPARE(w.TarefaSelecionada(), Tarefa::Restaurar);
            QCOMPARE(dialogos.size(), 1);
            QCOMPARE(dialogos[0].kind, zv::FileRequest::Open);
        }
    }

    void restoreChooserRefusesANetworkFile_data()
    {
        // A backslash UNC path and a path starting with two slashes both count as remote; a plain
        // absolute path is taken.
        QTest::addColumn<QString>("escolhido");
        QTest::addColumn<bool>("aceito");
        QTest::newRow("local") << "/bkp/YUX.FBK" << true;
        QTest::newRow("unc") << "\\\\servidor\\bkp\\YUX.FBK" << false;
        QTest::newRow("network mount name") << "//servidor/bkp/YUX.FBK" << false;
    }

    void restoreChooserRefusesANetworkFile()
    {
        QFETCH(QString, escolhido);
        QFETCH(bool, aceito);
        TfBackup &w = criar();
        clicar(controle<QRadioButton>(w, "rbRestaurar"));
        clicar(controle<QPushButton>(w, "btnAvancar"));
        escolhas.push_back({escolhido});
        clicar(controle<QToolButton>(w, "SpeedButton1"));
        // A refused path leaves the source empty.
        QCOMPARE(controle<QLineEdit>(w, "edtDestino")->text(), aceito ? escolhido : QString());
        if (aceito) {
            QCOMPARE(controle<QLineEdit>(w, "edtArquivo")->text(), escolhido);
            QVERIFY(ui.texts().isEmpty());
        } else {
            QCOMPARE(mensagens.size(), 1);
            QCOMPARE(mensagens[0].text, QStringLiteral("O arquivo de Backup não pode ser Remoto"));
            QCOMPARE(mensagens[0].caption, QStringLiteral("Validação"));
        }
    }

    void folderChooserWarnsAboutTheFloppyButTakesIt_data()
    {
        // A path starting with A: draws a warning box captioned Backup but is taken all the same.
        QTest::addColumn<QString>("escolhida");
        QTest::addColumn<bool>("aviso");
        QTest::newRow("plain") << "/bkp" << false;
        QTest::newRow("floppy") << "A:\\Backup" << true;
    }

    void folderChooserWarnsAboutTheFloppyButTakesIt()
    {
        QFETCH(QString, escolhida);
        QFETCH(bool, aviso);
        TfBackup &w = criar();
        clicar(controle<QRadioButton>(w, "rbBackup"));
        clicar(controle<QPushButton>(w, "btnAvancar"));
        escolhas.push_back({escolhida});
        clicar(controle<QToolButton>(w, "SpeedButton1"));
        QCOMPARE(dialogos.size(), 1);
        // For a backup the chooser asks for a folder, not a file.
        QCOMPARE(dialogos[0].kind, zv::FileRequest::Folder);
        QCOMPARE(dialogos[0].title, QStringLiteral("Zorvanti Backup"));
        QCOMPARE(dialogos[0].prompt, QStringLiteral("Selecione uma Pasta"));
        QCOMPARE(controle<QLineEdit>(w, "edtDestino")->text(), escolhida);
        QCOMPARE(mensagens.size(), aviso ? 1 : 0);
        if (aviso) {
            QCOMPARE(mensagens[0].caption, QStringLiteral("Backup"));
            QCOMPARE(mensagens[0].icon, zv::MessageIcon::Warning);
        }
    }

    void backupFolderChooserOpensInTheShownFolderElseTheBackupFolder_data()
    {
        // The start folder falls back in order: the typed folder, then the default backup folder,
        // then the database's folder. A destination of blanks counts as empty, as the second row
        // shows.
        QTest::addColumn<QString>("destino");
        QTest::addColumn<QString>("padrao");
        QTest::addColumn<QString>("pasta");
        QTest::newRow("shown folder") << "/bkp/outra" << "/bkp/padrao" << "/bkp/outra";
        QTest::newRow("blank: default folder") << "  " << "/bkp/padrao" << "/bkp/padrao";
        QTest::newRow("blank, no default: the database's folder") << "" << "" << "/dados/yux/";
    }

    void backupFolderChooserOpensInTheShownFolderElseTheBackupFolder()
    {
        QFETCH(QString, destino);
        QFETCH(QString, padrao);
        QFETCH(QString, pasta);
        TfBackup &w = criar();
        clicar(controle<QRadioButton>(w, "rbBackup"));
        clicar(controle<QPushButton>(w, "btnAvancar"));
        w.Configuracao().SetPastaPadrao(padrao);
        controle<QLineEdit>(w, "edtDestino")->setText(destino);
        clicar(controle<QToolButton>(w, "SpeedButton1"));
        QCOMPARE(dialogos.size(), 1);
        QCOMPARE(dialogos[0].folder, pasta);
    }

    // The other files are the department's documents, not the program's: the chooser opens in
    // the user's documents, and once files are listed where the last one came from.
    void otherFilesChooserOpensInTheDocumentsElseWhereTheLastFileCame_data()
    {
        // Whether a Documents folder exists under the temporary home.
        QTest::addColumn<bool>("documentos");
        QTest::newRow("documents folder") << true;
        QTest::newRow("no documents folder: home") << false;
    }

    void otherFilesChooserOpensInTheDocumentsElseWhereTheLastFileCame()
    {
        QFETCH(bool, documentos);
        // A temporary home, so the documents folder is present or absent as the row asks, whatever
        // the real user has.
        QTemporaryDir casa;
        const QByteArray home = qgetenv("HOME"), config = qgetenv("XDG_CONFIG_HOME");
        // The guard puts HOME and XDG_CONFIG_HOME back at scope exit, even when a QVERIFY returns
        // early, and destroys the window before the temporary home goes away.
        const auto repor = qScopeGuard([&] {
            janela.reset(); // its lock file lies in this home
            qputenv("HOME", home);
            qputenv("XDG_CONFIG_HOME", config);
        });
        qputenv("HOME", QFile::encodeName(casa.path()));
        // The config home moves too, so standard locations resolve inside the temporary home.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(casa.filePath(QStringLiteral(".config"))));
        if (documentos)
            QVERIFY(QDir(casa.path()).mkdir(QStringLiteral("Documents")));
        TfBackup &w = criar();
        clicar(controle<QRadioButton>(w, "rbArquivos"));
        clicar(controle<QPushButton>(w, "btnAvancar"));
        QDir outra(programa->path());
        QVERIFY(outra.mkpath(QStringLiteral("dep")));
        // Two files from different folders; the later chooser must open in the folder of the last
        // one, dep.
        escolhas.push_back({arquivo(QStringLiteral("a.doc")), arquivo(QStringLiteral("dep/b.pdf"))});
        clicar(controle<QPushButton>(w, "btnAdArq"));
        QCOMPARE(dialogos.size(), 1);
        QCOMPARE(dialogos[0].folder, documentos ? casa.filePath(QStringLiteral("Documents")) : casa.path());
        clicar(controle<QPushButton>(w, "btnAdArq"));
        QCOMPARE(dialogos.size(), 2);
        // The second chooser opens where b.pdf, the last file listed, lies.
        QCOMPARE(dialogos[1].folder, outra.filePath(QStringLiteral("dep")));
    }

    // The schedule editor's "..." buttons open in the field's folder, else where backups go.
    void scheduleFolderChoosersOpenInTheFieldElseTheBackupFolder_data()
    {
        // Per row: the button pressed, the two field texts, the expected start folder, and the
        // field that receives the choice. A field holding one blank counts as empty, and a blank
        // copy field falls back to the default-folder field before the database's folder.
        QTest::addColumn<QString>("botao");
        QTest::addColumn<QString>("padrao");
        QTest::addColumn<QString>("copia");
        QTest::addColumn<QString>("pasta");
        QTest::addColumn<QString>("campo");
        QTest::newRow("default: its field") << "btnPastaPadrao" << "/bkp/p/" << "/copia/" << "/bkp/p/" << "edtPastaPadrao";
        QTest::newRow("default blank: the database's folder") << "btnPastaPadrao" << " " << "/copia/" << "/dados/yux/" << "edtPastaPadrao";
        QTest::newRow("copy: its field") << "btnPastaCopia" << "/bkp/p/" << "/copia/" << "/copia/" << "edtPastaCopia";
        QTest::newRow("copy blank: the default folder") << "btnPastaCopia" << "/bkp/p/" << "" << "/bkp/p/" << "edtPastaCopia";
        QTest::newRow("both blank: the database's folder") << "btnPastaCopia" << "" << "" << "/dados/yux/" << "edtPastaCopia";
    }

    void scheduleFolderChoosersOpenInTheFieldElseTheBackupFolder()
    {
        QFETCH(QString, botao);
        QFETCH(QString, padrao);
        QFETCH(QString, copia);
        QFETCH(QString, pasta);
        QFETCH(QString, campo);
        TfBackup &w = criar();
        // The stored default folder is cleared, so only the editor's fields decide where the
        // chooser starts.
        w.Configuracao().SetPastaPadrao(QString());
        clicar(controle<QRadioButton>(w, "rbAgendar"));
        clicar(controle<QPushButton>(w, "btnAvancar"));
        // The editor is a child of the window, found by type; its fields are set directly.
        auto *editor = w.findChild<TfAgendamento *>();
        QVERIFY(editor);
        editor->edtPastaPadrao->setText(padrao);
        editor->edtPastaCopia->setText(copia);
        // Answered here: a modal chooser would block.
        escolhas.push_back({QStringLiteral("/escolhida")});
        clicar(controle<QPushButton>(*editor, qPrintable(botao)));
        QCOMPARE(dialogos.size(), 1);
        QCOMPARE(dialogos[0].kind, zv::FileRequest::Folder);
        QCOMPARE(dialogos[0].folder, pasta);
        // The chosen folder is stored with a trailing slash: /escolhida becomes /escolhida/.
        QCOMPARE(controle<QLineEdit>(*editor, qPrintable(campo))->text(), QStringLiteral("/escolhida/"));
        // Cancelled: the field keeps its folder.
        clicar(controle<QPushButton>(*editor, qPrintable(botao)));
        QCOMPARE(controle<QLineEdit>(*editor, qPrintable(campo))->text(), QStringLiteral("/escolhida/"));
    }

    void restoreDefaultFolderIsTheDatabaseFolder()
    {
        TfBackup &w = criar();
        clicar(controle<QRadioButton>(w, "rbBackup"));
        clicar(controle<QPushButton>(w, "btnAvancar"));
        clicar(controle<QPushButton>(w, "btnRestaurarPastaPadrao"));
        // The button puts the database's folder, with its trailing slash, into the destination
        // field.
        QCOMPARE(controle<QLineEdit>(w, "edtDestino")->text(), QStringLiteral("/dados/yux/"));
    }

    void newDatabaseTakesTheChosenName_data()
    {
        // Per row: the domain, the server, the chosen file, the answer to the server question,
        // whether that question is asked, and the expected database field. .FDB is added only when
        // the name lacks that extension in any case. Only the in-house domain asks to switch to
        // Localhost, and it does not ask when the server is already localhost in any letter case.
        QTest::addColumn<QString>("dominio");
        QTest::addColumn<QString>("servidor");
        QTest::addColumn<QString>("escolhido");
        QTest::addColumn<zv::MessageResult>("resposta");
        QTest::addColumn<bool>("pergunta");
        QTest::addColumn<QString>("banco");
        QTest::newRow("extension added") << "CLIENTE" << "srv01" << "/novo/TESTE" << zv::MessageResult::Yes << false
                                         << "srv01:/novo/TESTE.FDB";
        QTest::newRow("extension kept") << "CLIENTE" << "srv01" << "/novo/TESTE.fdb" << zv::MessageResult::Yes << false
                                        << "srv01:/novo/TESTE.fdb";
        QTest::newRow("in-house, yes") << "ZORVANTI" << "srv01" << "/novo/T.FDB" << zv::MessageResult::Yes << true
                                       << "localhost:/novo/T.FDB";
        QTest::newRow("in-house, no") << "ZORVANTI" << "srv01" << "/novo/T.FDB" << zv::MessageResult::No << true
                                      << "srv01:/novo/T.FDB";
        QTest::newRow("in-house, already local") << "ZORVANTI" << "LocalHost" << "/novo/T.FDB"
                                                 << zv::MessageResult::Yes << false << "LocalHost:/novo/T.FDB";
    }

    void newDatabaseTakesTheChosenName()
    {
        QFETCH(QString, dominio);
        QFETCH(QString, servidor);
        QFETCH(QString, escolhido);
        QFETCH(zv::MessageResult, resposta);
        QFETCH(bool, pergunta);
        QFETCH(QString, banco);
        TfBackup &w = criar();
        clicar(controle<QRadioButton>(w, "rbRestaurar"));
        clicar(controle<QPushButton>(w, "btnAvancar"));
        controle<QLineEdit>(w, "edtDestino")->setText(arquivo(QStringLiteral("X.FBK")));
        clicar(controle<QPushButton>(w, "btnAvancar"));
        // Domain and server are set after reaching the options page, so the button reads them at
        // the moment it is clicked.
        w.DefinirDominio(dominio);
        TCamposConexao campos = w.Conexao();
        campos.sServidor = servidor;
        w.DefinirConexao(campos);
        respostas.push_back(resposta);
        escolhas.push_back({escolhido});
        clicar(controle<QToolButton>(w, "btnNovoBanco"));
        QCOMPARE(dialogos.size(), 1);
        QCOMPARE(dialogos[0].filter, QStringLiteral("Banco *.fdb|*.FDB|Todos|*.*"));
        QCOMPARE(dialogos[0].title, QStringLiteral("Backup"));
        QCOMPARE(dialogos[0].folder, QStringLiteral("/dados/yux/"));
        QCOMPARE(mensagens.size(), pergunta ? 1 : 0);
        if (pergunta)
            QCOMPARE(mensagens[0].text, QStringLiteral("Deseja Alterar o Servidor para \"Localhost\"?"));
        QCOMPARE(controle<QLineEdit>(w, "edtBanco")->text(), banco);
        // The connection keeps only what follows the first colon: srv01:/novo/TESTE.FDB gives
        // /novo/TESTE.FDB.
        QCOMPARE(w.Conexao().sCaminhoFDB, banco.mid(banco.indexOf(u':') + 1));
    }

    void newDatabaseServesOneRestoreOnly()
    {
        TfBackup &w = criar();
        clicar(controle<QRadioButton>(w, "rbRestaurar"));
        clicar(controle<QPushButton>(w, "btnAvancar"));
        controle<QLineEdit>(w, "edtDestino")->setText(arquivo(QStringLiteral("X.FBK")));
        clicar(controle<QPushButton>(w, "btnAvancar"));
        escolhas.push_back({QStringLiteral("/novo/TESTE.FDB")});
        clicar(controle<QToolButton>(w, "btnNovoBanco"));
        QCOMPARE(w.Conexao().sCaminhoFDB, QStringLiteral("/novo/TESTE.FDB"));
        // The scheduler's run never backs up the restore's target.
        QCOMPARE(w.Conexao(true).sCaminhoFDB, QStringLiteral("/dados/yux/YUX.FDB"));
        // A new task starts from the product's database again.
        clicar(controle<QPushButton>(w, "btnVoltar"));
        // Two Voltar steps lead from the options page through the folder page back to the start.
        clicar(controle<QPushButton>(w, "btnVoltar"));
        clicar(controle<QRadioButton>(w, "rbBkpRes"));
        clicar(controle<QPushButton>(w, "btnAvancar"));
        QCOMPARE(w.Conexao().sCaminhoFDB, QStringLiteral("/dados/yux/YUX.FDB"));
        QCOMPARE(controle<QLineEdit>(w, "edtBanco")->text(), QStringLiteral("localhost:/dados/yux/YUX.FDB"));
    }

    void saveLogWritesTheRunLog()
    {
        TfBackup &w = criar();
        // The lines go straight into the log; the saved file holds each of them followed by a
        // newline, read back as UTF-8.
        controle<QPlainTextEdit>(w, "Log")->appendPlainText(QStringLiteral("FBK: primeira"));
        controle<QPlainTextEdit>(w, "Log")->appendPlainText(QStringLiteral("FBK: Início:  13/12/2026 01:00:00"));
        const QString destino = QDir(programa->path()).filePath(QStringLiteral("salvo.LOG"));
        escolhas.push_back({destino});
        // click() presses the button even though it is not shown on the start page.
        controle<QPushButton>(w, "btnSalvar")->click();
        QCOMPARE(dialogos.size(), 1);
        QCOMPARE(dialogos[0].filter, QStringLiteral("LOG Backup|*.LOG"));
        // Both paths are cleaned before comparing, so a trailing slash or a doubled separator does
        // not matter.
        QCOMPARE(QDir::cleanPath(dialogos[0].folder), QDir::cleanPath(programa->path()));
        // The suggested name follows the BKP pattern, with .LOG as the extension.
        QVERIFY2(QRegularExpression(QStringLiteral("^BKP\\d{8}_\\d{4}\\.LOG$")).match(dialogos[0].name).hasMatch(),
                 qPrintable(dialogos[0].name));
        QFile f(destino);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(f.readAll()),
                 QStringLiteral("FBK: primeira\nFBK: Início:  13/12/2026 01:00:00\n"));
    }

    void enterAdvancesExceptOnTheOtherFilesPage()
    {
        TfBackup &w = criar();
        controle<QRadioButton>(w, "rbBackup")->setChecked(true);
        controle<QRadioButton>(w, "rbBackup")->setFocus();
        // Enter on a checked radio button advances just as Avançar does.
        QTest::keyClick(controle<QRadioButton>(w, "rbBackup"), Qt::Key_Return);
        QCOMPARE(w.PaginaAtual(), controle<QWidget>(w, "tsPastas"));
        // Enter in the folder edit advances too.
        controle<QLineEdit>(w, "edtDestino")->setFocus();
        QTest::keyClick(controle<QLineEdit>(w, "edtDestino"), Qt::Key_Return);
        QCOMPARE(w.PaginaAtual(), controle<QWidget>(w, "tsBackup"));

        clicar(controle<QPushButton>(w, "btnVoltar"));
        clicar(controle<QPushButton>(w, "btnVoltar"));
        controle<QRadioButton>(w, "rbArquivos")->setChecked(true);
        clicar(controle<QPushButton>(w, "btnAvancar"));
        QCOMPARE(w.PaginaAtual(), controle<QWidget>(w, "tsArquivos"));
        // Keypad Enter on a button of the other-files page does not advance.
        QTest::keyClick(controle<QPushButton>(w, "btnAdArq"), Qt::Key_Enter);
        QCOMPARE(w.PaginaAtual(), controle<QWidget>(w, "tsArquivos"));
    }

    // Enter or Space on a focused button presses that button, never "Avançar".
    void keysPressTheFocusedButton_data()
    {
        // Per row: the focused button, the key, the page expected afterwards, and whether the
        // window is still visible. Fechar closes the window without changing the page, Voltar goes
        // back one page, and Avançar starts the run, which ends on tsMsg.
        QTest::addColumn<QString>("botao");
        QTest::addColumn<int>("tecla");
        QTest::addColumn<QString>("pagina");
        QTest::addColumn<bool>("visivel");
        QTest::newRow("Enter on Fechar") << "btnCancelar" << int(Qt::Key_Return) << "tsBackup" << false;
        QTest::newRow("keypad Enter on Fechar") << "btnCancelar" << int(Qt::Key_Enter) << "tsBackup" << false;
        QTest::newRow("Space on Fechar") << "btnCancelar" << int(Qt::Key_Space) << "tsBackup" << false;
        QTest::newRow("Enter on Voltar") << "btnVoltar" << int(Qt::Key_Return) << "tsPastas" << true;
        QTest::newRow("Enter on Avançar") << "btnAvancar" << int(Qt::Key_Return) << "tsMsg" << true;
    }

    void keysPressTheFocusedButton()
    {
        QFETCH(QString, botao);
        QFETCH(int, tecla);
        QFETCH(QString, pagina);
        QFETCH(bool, visivel);
        TfBackup &w = criar();
        semServidor(w); // a run started by mistake fails at once
        clicar(controle<QRadioButton>(w, "rbRestaurar"));
        clicar(controle<QPushButton>(w, "btnAvancar"));
        controle<QLineEdit>(w, "edtDestino")->setText(arquivo(QStringLiteral("YUX.FBK")));
        clicar(controle<QPushButton>(w, "btnAvancar"));
        QCOMPARE(w.PaginaAtual(), controle<QWidget>(w, "tsBackup"));
        auto *b = w.findChild<QPushButton *>(botao);
        QVERIFY(b);
        // The window must be active for setFocus to take effect, hence the wait on hasFocus.
        w.activateWindow();
        b->setFocus();
        QTRY_VERIFY(b->hasFocus());
        QTest::keyClick(b, Qt::Key(tecla));
        QCOMPARE(w.PaginaAtual()->objectName(), pagina);
        QCOMPARE(w.isVisible(), visivel);
        // The run log has text only when a run started, which happens only in the Avançar row.
        QCOMPARE(controle<QPlainTextEdit>(w, "Log")->toPlainText().isEmpty(), pagina != QLatin1String("tsMsg"));
    }

    // The focused button is framed in a way one can see, not by a faint line.
    void focusedButtonIsClearlyFramed()
    {
        TfBackup &w = criar();
        w.activateWindow();
        controle<QPushButton>(w, "btnVoltar")->setFocus();
        QTRY_VERIFY(controle<QPushButton>(w, "btnVoltar")->hasFocus());
        // The same button is grabbed with and without focus; the count of pixels that differ
        // measures the focus frame.
        const QImage comFoco = controle<QPushButton>(w, "btnVoltar")->grab().toImage();
        controle<QPushButton>(w, "btnAvancar")->setFocus();
        QTRY_VERIFY(!controle<QPushButton>(w, "btnVoltar")->hasFocus());
        const QImage semFoco = controle<QPushButton>(w, "btnVoltar")->grab().toImage();
        QCOMPARE(comFoco.size(), semFoco.size());
        int diferentes = 0;
        for (int y = 0; y < comFoco.height(); ++y)
            for (int x = 0; x < comFoco.width(); ++x)
                diferentes += comFoco.pixel(x, y) != semFoco.pixel(x, y);
        // About a two-pixel frame around the button (a one-pixel line changes fewer than one perimeter).
        const int perimetro = 2 * (comFoco.width() + comFoco.height());
        // At least one and a half perimeters must differ: a button 100 by 30 has a perimeter of
        // 260, so 390 pixels or more.
        QVERIFY2(diferentes >= perimetro * 3 / 2, qPrintable(QStringLiteral("%1 of %2").arg(diferentes).arg(perimetro)));
    }

    void scheduleIsShownReadOnly_data()
    {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<QList<int>>("dias");
        QTest::addColumn<QStringList>("horarios");
        QTest::addColumn<int>("inicializacao");
        QTest::addColumn<int>("aplicacao");
        QTest::addColumn<bool>("timer");
        QTest::newRow("application for this user")
            << QByteArray("[Agenda]\nSEGUNDA=1\nTODODIA=1\nHORARIOS=07:30;23:00\nINICIALIZACAO=2\nAPLICACAO=2\n"
                          "PASTAPADRAO=/bkp/padrao\n")
            << QList<int>{1, 7} << QStringList{"07:30", "23:00"} << 2 << 1 << true;
        QTest::newRow("service") << QByteArray("[Agenda]\nSABADO=1\nHORARIOS=00:00\nINICIALIZACAO=1\nAPLICACAO=1\n"
                                               "PASTAPADRAO=/bkp/padrao\n")
                                 << QList<int>{6} << QStringList{"00:00"} << 1 << -1 << false;
    }

    void scheduleIsShownReadOnly()
    {
        QFETCH(QByteArray, ini);
        QFETCH(QList<int>, dias);
        QFETCH(QStringList, horarios);
        QFETCH(int, inicializacao);
        QFETCH(int, aplicacao);
        QFETCH(bool, timer);
        arquivo(QStringLiteral("Backup.ini"), ini);
        TfBackup &w = criar();
        for (int i = 0; i < controle<QListWidget>(w, "clbSemana")->count(); ++i)
            QCOMPARE(controle<QListWidget>(w, "clbSemana")->item(i)->checkState() == Qt::Checked, dias.contains(i));
        QStringList marcados;
        for (int i = 0; i < controle<QListWidget>(w, "clbHorarios")->count(); ++i)
            if (controle<QListWidget>(w, "clbHorarios")->item(i)->checkState() == Qt::Checked)
                marcados << controle<QListWidget>(w, "clbHorarios")->item(i)->text();
        QCOMPARE(marcados, horarios);
        QCOMPARE(controle<zv::RadioGroup>(w, "rgInicializacao")->currentIndex(), inicializacao);
        QCOMPARE(controle<zv::RadioGroup>(w, "rgAplicacao")->currentIndex(), aplicacao);
        // The application choice is enabled only for start-up index 2. It is judged against its
        // parent, so a hidden page does not count.
        QCOMPARE(controle<zv::RadioGroup>(w, "rgAplicacao")->isEnabledTo(controle<zv::RadioGroup>(w, "rgAplicacao")->parentWidget()), inicializacao == 2);
        QCOMPARE(controle<QLabel>(w, "pnlPastaPadrao")->text(), QStringLiteral("Pasta para Backup: /bkp/padrao"));
        QCOMPARE(controle<QTimer>(w, "Timer1")->isActive(), timer);
        // The timer's interval is 30 seconds whether or not it is active.
        QCOMPARE(controle<QTimer>(w, "Timer1")->interval(), 30000);
        // The tray icon goes with the timer.
        QCOMPARE(w.DeveMostrarIconeBandeja(), timer);
        // The default folder names the first destination and fills the folder page.
        QVERIFY2(controle<QLineEdit>(w, "edtArquivo")->text().startsWith(QStringLiteral("/bkp/padrao/BKP")), qPrintable(controle<QLineEdit>(w, "edtArquivo")->text()));
        clicar(controle<QRadioButton>(w, "rbBackup"));
        clicar(controle<QPushButton>(w, "btnAvancar"));
        QCOMPARE(controle<QLineEdit>(w, "edtDestino")->text(), QStringLiteral("/bkp/padrao"));
    }

    void scheduleTimeSlotsStandInFourColumnsOfTwelve()
    {
        TfBackup &w = criar();
        // The schedule page is brought up directly, without running any editor, so only its layout
        // is exercised.
        controle<QStackedWidget>(w, "PageControl1")->setCurrentWidget(controle<QWidget>(w, "tsAgendar"));
        controle<QTabWidget>(w, "pcAgendar")->setCurrentWidget(controle<QWidget>(w, "tsFrequencia"));
        auto *horarios = controle<QListWidget>(w, "clbHorarios");
        QTRY_VERIFY(horarios->isVisible());
        // Growing the window by 120 by 90 forces a new layout, and the grid cell must follow the
        // viewport: a viewport of 400 by 240 gives cells of 99 by 20.
        w.resize(w.size() + QSize(120, 90));
        QTRY_COMPARE(horarios->gridSize(), QSize(std::max(1, horarios->viewport()->width() / 4 - 1),
                                                 std::max(1, horarios->viewport()->height() / 12)));
    }

    void scheduleEditorRunsBehindTheOverlayThenTheScheduleIsReloaded()
    {
        // A shell script named KestoVira is written to the program folder and made executable;
        // when run, it writes a Backup.ini with one day and one time slot.
        const QString editor = arquivo(QStringLiteral("KestoVira"),
                                       "#!/bin/sh\nprintf '[Agenda]\\nQUARTA=1\\nHORARIOS=12:00\\nINICIALIZACAO=2\\n"
                                       "APLICACAO=1\\n' > Backup.ini\n");
        QFile::setPermissions(editor, QFile::permissions(editor) | QFileDevice::ExeOwner);
        TfBackup &w = criar();
        QVERIFY(!controle<QTimer>(w, "Timer1")->isActive());
        // Set when any sample sees the window disabled with the overlay present; the overlay
        // exists only while the editor runs and is gone by the time the click returns.
        bool cobertaDesabilitada = false;
        // While the editor runs, the window is disabled under the overlay.
        QTimer amostra;
        connect(&amostra, &QTimer::timeout, &w, [&] {
            cobertaDesabilitada = cobertaDesabilitada
                || (!w.isEnabled() && w.findChild<QWidget *>("FormPretoTransparente"));
        });
        // An interval of 0 fires on every pass of the event loop, so it samples during any event
        // processing while the click is handled.
        amostra.start(0);
        clicar(controle<QRadioButton>(w, "rbAgendar"));
        clicar(controle<QPushButton>(w, "btnAvancar"));
        amostra.stop();
        QVERIFY(erros.isEmpty());
        QVERIFY(ui.texts().isEmpty());
        QVERIFY(cobertaDesabilitada);
        QCOMPARE(w.PaginaAtual(), controle<QWidget>(w, "tsAgendar"));
        QVERIFY(w.isEnabled());
        QVERIFY(!w.findChild<QWidget *>("FormPretoTransparente"));
        // The schedule is reloaded from the script's file: row 3 and slot 24, 12:00, are checked,
        // and APLICACAO=1 shows as index 0.
        QCOMPARE(controle<QListWidget>(w, "clbSemana")->item(3)->checkState(), Qt::Checked);
        QCOMPARE(controle<QListWidget>(w, "clbHorarios")->item(24)->text(), QStringLiteral("12:00"));
        QCOMPARE(controle<QListWidget>(w, "clbHorarios")->item(24)->checkState(), Qt::Checked);
        QCOMPARE(controle<zv::RadioGroup>(w, "rgInicializacao")->currentIndex(), 2);
        QCOMPARE(controle<zv::RadioGroup>(w, "rgAplicacao")->currentIndex(), 0);
        QVERIFY(controle<QTimer>(w, "Timer1")->isActive());
        // "Avançar" on the schedule page returns to the start.
        clicar(controle<QPushButton>(w, "btnAvancar"));
        QCOMPARE(w.PaginaAtual(), controle<QWidget>(w, "tsOpcoes"));
    }

    void scheduleEditorThatCannotStartLeavesTheWindowUsable()
    {
        arquivo(QStringLiteral("KestoVira"), "not a program"); // not executable
        arquivo(QStringLiteral("Backup.ini"), "[Agenda]\nTODODIA=1\nHORARIOS=07:30\nINICIALIZACAO=2\nAPLICACAO=1\n");
        TfBackup &w = criar();
        // The schedule armed the timer at start-up, before the editor is tried.
        QVERIFY(controle<QTimer>(w, "Timer1")->isActive());
        clicar(controle<QRadioButton>(w, "rbAgendar"));
        clicar(controle<QPushButton>(w, "btnAvancar"));
        // An editor that cannot start gives one error box and leaves the window enabled, with no
        // overlay, on the start page.
        QCOMPARE(erros.size(), 1);
        QVERIFY(w.isEnabled());
        QVERIFY(!w.findChild<QWidget *>("FormPretoTransparente"));
        QCOMPARE(w.PaginaAtual(), controle<QWidget>(w, "tsOpcoes"));
        // The automatic backups stay armed.
        QVERIFY(controle<QTimer>(w, "Timer1")->isActive());
    }

    void savedDefaultFolderIsUsedNextTime()
    {
        {
            // Inside a block, so the reference to the first window goes out of scope before criar
            // replaces that window.
            TfBackup &w = criar();
            clicar(controle<QRadioButton>(w, "rbBackup"));
            clicar(controle<QPushButton>(w, "btnAvancar"));
            controle<QLineEdit>(w, "edtDestino")->setText(QStringLiteral("/bkp/nova"));
            clicar(controle<QPushButton>(w, "btnSalvarPastaPadrao"));
            QFile ini(QDir(programa->path()).filePath(QStringLiteral("Backup.ini")));
            QVERIFY(ini.open(QIODevice::ReadOnly));
            // The typed folder is saved into Backup.ini in the program folder.
            QVERIFY(ini.readAll().contains("/bkp/nova"));
        }
        // A second window reads the saved folder back from that file.
        TfBackup &w = criar();
        QCOMPARE(controle<QLabel>(w, "pnlPastaPadrao")->text(), QStringLiteral("Pasta para Backup: /bkp/nova"));
        clicar(controle<QRadioButton>(w, "rbBackup"));
        clicar(controle<QPushButton>(w, "btnAvancar"));
        QCOMPARE(controle<QLineEdit>(w, "edtDestino")->text(), QStringLiteral("/bkp/nova"));
    }

    void otherFilesPageAddsWithoutDuplicatesAndAsksBeforeDeleting()
    {
        TfBackup &w = criar();
        clicar(controle<QRadioButton>(w, "rbArquivos"));
        clicar(controle<QPushButton>(w, "btnAvancar"));
        QCOMPARE(w.PaginaAtual(), controle<QWidget>(w, "tsArquivos"));
        QCOMPARE(controle<QLabel>(w, "lbTotalArquivos")->text(), QStringLiteral("Total de Arquivos: 0"));
        const QStringList tres{arquivo(QStringLiteral("a.doc")), arquivo(QStringLiteral("b.pdf")),
                               arquivo(QStringLiteral("c.xls"))};
        escolhas.push_back(tres);
        clicar(controle<QPushButton>(w, "btnAdArq"));
        QCOMPARE(dialogos.last().kind, zv::FileRequest::OpenMany);
        QCOMPARE(dialogos.last().filter, QStringLiteral("Todos (*.*)|*.*"));
        // Adding b.pdf again leaves the count at 3: a duplicate is skipped.
        escolhas.push_back({tres[1]});
        clicar(controle<QPushButton>(w, "btnAdArq"));
        QCOMPARE(controle<QLabel>(w, "lbTotalArquivos")->text(), QStringLiteral("Total de Arquivos: 3"));
        QCOMPARE(controle<QAbstractItemView>(w, "YUXDBGrid2")->model()->rowCount(), 3);
        // The grid shows the name first, then the path.
        auto *grade = static_cast<QTableView *>(controle<QAbstractItemView>(w, "YUXDBGrid2"));
        // logicalIndex(0) is the column shown first, wherever it sits in the model.
        const int primeira = grade->horizontalHeader()->logicalIndex(0);
        QCOMPARE(grade->model()->headerData(primeira, Qt::Horizontal).toString(), QStringLiteral("Nome"));
        QCOMPARE(grade->model()->index(0, primeira).data().toString(), QStringLiteral("a.doc"));
        // A name edited in the grid is saved at once.
        QVERIFY(grade->model()->setData(grade->model()->index(0, primeira), QStringLiteral("Contrato")));
        {
            TOutrosArquivos outra(programa->path());
            outra.AbreOutrosArquivos();
            QVERIFY(outra.cdsArquivos()->locate(QStringLiteral("NOME"), QStringLiteral("Contrato")));
        }

        // No to the confirmation keeps the count at 3; the Yes queued next removes one file.
        respostas.push_back(zv::MessageResult::No);
        clicar(controle<QPushButton>(w, "btnRemArq"));
        QCOMPARE(mensagens.last().text, QStringLiteral("Confirma Exclusão do item Selecionado ?"));
        QCOMPARE(mensagens.last().caption, QStringLiteral("Excluir"));
        QCOMPARE(mensagens.last().buttons, zv::MessageButtons::YesNo);
        QCOMPARE(controle<QLabel>(w, "lbTotalArquivos")->text(), QStringLiteral("Total de Arquivos: 3"));
        respostas.push_back(zv::MessageResult::Yes);
        clicar(controle<QPushButton>(w, "btnRemArq"));
        QCOMPARE(controle<QLabel>(w, "lbTotalArquivos")->text(), QStringLiteral("Total de Arquivos: 2"));
        // After adds, edits and deletes the name column is still in sight.
        QCOMPARE(grade->horizontalScrollBar()->value(), 0);
        QVERIFY(grade->viewport()->rect().contains(grade->visualRect(grade->model()->index(0, primeira)).topLeft()));

        // Enter does not leave this page; "Avançar" does. A backup then includes the other files.
        clicar(controle<QPushButton>(w, "btnAvancar"));
        clicar(controle<QRadioButton>(w, "rbBackup"));
        clicar(controle<QPushButton>(w, "btnAvancar"));
        // The next backup shows the other files checked, and their list file exists.
        QVERIFY(controle<TYUXCheckBox>(w, "ckArquivos")->isChecked());
        QVERIFY(QFile::exists(w.ArqOutros()));
    }

    // The history's columns are as wide as what they show (dates, paths), not a fixed width.
    void historyColumnsFitTheirContents()
    {
        // A long path gives a column that a fixed width would cut.
        const QString longo = QStringLiteral("/srv/backups/automaticos/YUX/BKP20261213_0300.zip");
        TfBackup &w = criar();
        {
            zv::data::DataSet *ds = w.Historico().cdsYuxLogBkp();
            // A row is appended straight to the history's dataset and the file is closed, so the
            // page reads it back from the file.
            w.Historico().AbreLogBkp();
            ds->append();
            ds->setValue(QStringLiteral("DTINI"), QDateTime(QDate(2026, 12, 13), QTime(3, 0)));
            ds->setValue(QStringLiteral("DTFIM"), QDateTime(QDate(2026, 12, 13), QTime(3, 4, 5)));
            ds->setValue(QStringLiteral("ARQUIVO"), longo);
            ds->post();
            w.Historico().Fechar();
        }
        clicar(controle<QRadioButton>(w, "rbYuxLogBkp"));
        clicar(controle<QPushButton>(w, "btnAvancar"));
        auto *grade = static_cast<QTableView *>(controle<QAbstractItemView>(w, "YUXDBGrid1"));
        QCOMPARE(grade->model()->rowCount(), 1);
        for (int c = 0; c < grade->model()->columnCount(); ++c) {
            const QString texto = grade->model()->index(0, c).data().toString();
            const QString titulo = grade->model()->headerData(c, Qt::Horizontal).toString();
            const int largura = grade->horizontalHeader()->sectionSize(c);
            // Each column must be at least as wide as both its first cell and its title, each
            // measured in its own font.
            QVERIFY2(largura >= grade->fontMetrics().horizontalAdvance(texto), qPrintable(texto));
            QVERIFY2(largura >= grade->horizontalHeader()->fontMetrics().horizontalAdvance(titulo), qPrintable(titulo));
        }
    }

    // Every page under the fonts at hand: no label or button narrower than its text.
    void noTextIsCutOnAnyPage()
    {
        TfBackup &w = criar();
        // Label12 is hidden on most pages; it is shown so its text gets measured as well.
        controle<QLabel>(w, "Label12")->show();
        for (int i = 0; i < controle<QStackedWidget>(w, "PageControl1")->count(); ++i) {
            controle<QStackedWidget>(w, "PageControl1")->setCurrentIndex(i);
            // Events are processed so the new page's layout is applied before any width is read.
            QApplication::processEvents();
            const QWidget *pagina = controle<QStackedWidget>(w, "PageControl1")->currentWidget();
            for (QWidget *c : w.findChildren<QWidget *>()) {
                // Only visible widgets of this window are checked; hidden ones and children of
                // other windows are skipped.
                if (!c->isVisible() || (c->window() != &w))
                    continue;
                // Widgets on the current page, or outside the stacked widget such as the shared
                // buttons, are checked; widgets on other pages are skipped.
                if (!(pagina->isAncestorOf(c) || !controle<QStackedWidget>(w, "PageControl1")->isAncestorOf(c)))
                    continue;
                auto *rotulo = qobject_cast<QLabel *>(c);
                // Word-wrapped labels may be narrower than their one-line size hint, so they are
                // left out.
                if (rotulo && !rotulo->wordWrap() && !rotulo->text().isEmpty())
                    QVERIFY2(rotulo->width() >= rotulo->sizeHint().width(),
                             qPrintable(pagina->objectName() + u' ' + rotulo->objectName() + u' ' + rotulo->text()));
                auto *botao = qobject_cast<QAbstractButton *>(c);
                if (botao && !botao->text().isEmpty())
                    QVERIFY2(botao->width() >= botao->sizeHint().width(),
                             qPrintable(pagina->objectName() + u' ' + botao->objectName() + u' ' + botao->text()));
            }
        }
    }

    void historyPageOnAMissingFileShowsAnEmptyTableAndAsksBeforeClearing()
    {
        TfBackup &w = criar();
        QVERIFY(!QFile::exists(w.ArqLog()));
        clicar(controle<QRadioButton>(w, "rbYuxLogBkp"));
        clicar(controle<QPushButton>(w, "btnAvancar"));
        QCOMPARE(w.PaginaAtual(), controle<QWidget>(w, "tsYuxLogBkp"));
        QCOMPARE(controle<QAbstractItemView>(w, "YUXDBGrid1")->model()->rowCount(), 0);
        // The table keeps its four columns even when the file is missing.
        QCOMPARE(controle<QAbstractItemView>(w, "YUXDBGrid1")->model()->columnCount(), 4);
        clicar(controle<QPushButton>(w, "btnLimparLog"));
        // Clearing asks first; no answer is queued, so the default No declines.
        QCOMPARE(mensagens.size(), 1);
        QCOMPARE(mensagens[0].text, QStringLiteral("Confirma Exclusão de Todos os Registro de LOG?"));
        QCOMPARE(mensagens[0].caption, QStringLiteral("Excluir"));
        clicar(controle<QPushButton>(w, "btnExcluirItemLog"));
        QCOMPARE(mensagens[1].text, QStringLiteral("Excluir Item de Log Selecionado?"));
        QVERIFY(erros.isEmpty());
        clicar(controle<QPushButton>(w, "btnAvancar"));
        QCOMPARE(w.PaginaAtual(), controle<QWidget>(w, "tsOpcoes"));
        // Leaving the page writes the history file, which did not exist before.
        QVERIFY(QFile::exists(w.ArqLog()));
    }

    void failedRunGivesTheButtonsBackAndVerboseMaximises()
    {
        TfBackup &w = criar();
        const QSize tamanho = w.size();
        semServidor(w); // nothing listens there
        clicar(controle<QRadioButton>(w, "rbBkpRes"));
        clicar(controle<QPushButton>(w, "btnAvancar"));
        clicar(controle<TYUXCheckBox>(w, "ckVerbose"));
        bool maximizadaNaExecucao = false;
        // Sampled on every change of the run log, because by the time the click returns the window
        // is back at its size.
        connect(controle<QPlainTextEdit>(w, "Log"), &QPlainTextEdit::textChanged, this, [&] { maximizadaNaExecucao |= w.isMaximized(); });
        clicar(controle<QPushButton>(w, "btnAvancar"));
        QCOMPARE(erros.size(), 1); // the run's own error, shown by the standard box
        QCOMPARE(w.PaginaAtual(), controle<QWidget>(w, "tsMsg"));
        // Maximised to follow the run, back to the user's size when it ends.
        QVERIFY(maximizadaNaExecucao);
        QVERIFY(!w.isMaximized());
        QCOMPARE(w.size(), tamanho);
        const QStringList linhas = controle<QPlainTextEdit>(w, "Log")->toPlainText().split(u'\n');
        // The first log line says the window was maximised, and an empty line follows it.
        QCOMPARE(linhas.value(0), QStringLiteral("FBK: Tela Maximizada para Melhor Acompanhamento"));
        QCOMPARE(linhas.value(1), QString());
        for (QPushButton *b : {controle<QPushButton>(w, "btnVoltar"), controle<QPushButton>(w, "btnAvancar"), controle<QPushButton>(w, "btnCancelar")})
            QVERIFY(b->isEnabled());
        QVERIFY(controle<QPushButton>(w, "btnSalvar")->isVisible());
        // Once the run ends the window is no longer busy, and the save button shows.
        QVERIFY(!w.Ocupado());
        // From the run page "Avançar" starts over.
        clicar(controle<QPushButton>(w, "btnAvancar"));
        QCOMPARE(w.PaginaAtual(), controle<QWidget>(w, "tsOpcoes"));
        QVERIFY(!controle<QPushButton>(w, "btnSalvar")->isVisible());
    }

    void cancelKeyCloses()
    {
        TfBackup &w = criar();
        // Qt::Key_Cancel sent to a child closes the whole window.
        QKeyEvent tecla(QEvent::KeyPress, Qt::Key_Cancel, Qt::NoModifier);
        QApplication::sendEvent(controle<QRadioButton>(w, "rbBackup"), &tecla);
        QVERIFY(!w.isVisible());
    }

    // Without the outside editor our own opens; what it saves shows on the schedule page.
    void missingScheduleEditorOpensOurs()
    {
        // A temporary config home and system folder keep the autostart entry out of the user's
        // real settings.
        QTemporaryDir autostart;
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(autostart.path()));
        TAutoInicio::DefinirPastaSistema(autostart.filePath(QStringLiteral("sistema")));
        TfBackup &w = criar();
        clicar(controle<QRadioButton>(w, "rbAgendar"));
        clicar(controle<QPushButton>(w, "btnAvancar"));
        QVERIFY(ui.texts().isEmpty());
        QCOMPARE(w.PaginaAtual(), controle<QWidget>(w, "tsAgendar"));
        // Eight day rows and 48 half-hour slots, the last being 23:30; slot n is n times 30
        // minutes, so slot 15 is 07:30.
        QCOMPARE(controle<QListWidget>(w, "clbSemana")->count(), 8);
        QCOMPARE(controle<QListWidget>(w, "clbHorarios")->count(), 48);
        QCOMPARE(controle<QListWidget>(w, "clbHorarios")->item(47)->text(), QStringLiteral("23:30"));
        auto *editor = w.findChild<TfAgendamento *>();
        QVERIFY(editor && editor->isVisible());
        // The FTP password field hides its text.
        QCOMPARE(editor->edtFTPSenha->echoMode(), QLineEdit::Password);

        // No slot: refused, the editor stays.
        editor->clbSemana->item(7)->setCheckState(Qt::Checked);
        editor->edtPastaPadrao->setText(programa->path() + QStringLiteral("/bkp/"));
        clicar(editor->btnGravar);
        QCOMPARE(mensagens.size(), 1);
        QCOMPARE(mensagens[0].caption, QStringLiteral("Validação"));
        QVERIFY(editor->isVisible());

        editor->clbHorarios->item(15)->setCheckState(Qt::Checked); // 07:30
        // bkpAplicacao is later read back as the start-up index on the schedule page.
        editor->rgInicializacao->setCurrentIndex(bkpAplicacao);
        editor->rgAplicacao->setCurrentIndex(1); // this user
        clicar(editor->btnGravar);
        // No new message means the second save was accepted; the editor closes later, hence the
        // QTRY.
        QCOMPARE(mensagens.size(), 1);
        QTRY_VERIFY(!w.findChild<TfAgendamento *>());
        QCOMPARE(controle<QListWidget>(w, "clbSemana")->item(7)->checkState(), Qt::Checked);
        QCOMPARE(controle<QListWidget>(w, "clbHorarios")->item(15)->checkState(), Qt::Checked);
        QCOMPARE(controle<zv::RadioGroup>(w, "rgInicializacao")->currentIndex(), int(bkpAplicacao));
        QVERIFY(controle<QTimer>(w, "Timer1")->isActive());
        // Saving with start-up by application writes an autostart entry under the temporary config
        // home.
        QVERIFY(QFile::exists(autostart.filePath(QStringLiteral("autostart/zorvanti-backup.desktop"))));
        const TBackupConfig salvo(programa->path());
        // The saved settings list the single checked slot.
        QCOMPARE(salvo.Horarios(), QStringLiteral("07:30"));
        TAutoInicio::DefinirPastaSistema({});
    }
};

// Creates the QApplication the widgets need and runs each private slot in declaration order, with
// init and cleanup around each test.
QTEST_MAIN(tst_Wizard)
#include "tst_Wizard.moc"
