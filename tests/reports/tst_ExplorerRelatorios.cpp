/*
 * Drives the report explorer window TfExplorerRelatoriosFR against a real Firebird database built
 * from the repository fixture plus the Dados rows, with dialogs replaced by a UiServicesDouble.
 * Each test calls abrir, which creates a fresh database under its own name and shows the window.
 * init resets the double's queues and routes every message into mensagens, and cleanup destroys
 * the window. Tests then check widget states and the folder and report lists, and they use
 * nomesPastas on a second connection to see what actually reached the database.
 */
#include "BancoRepositorio.h"

#include "platform/dataset/DataSet.h"
#include "platform/firebird/Statement.h"
#include "platform/widgets/FlatListView.h"
#include "platform/widgets/GradientPanel.h"
#include "platform/widgets/MessageBox.h"
#include "support/UiServicesDouble.h"
#include "reports/core/uRelatoriosFR.h"
#include "reports/ui/uExplorerRelatoriosFR.h"

#include <QAction>
#include <QListWidget>
#include <QPushButton>
#include <QSplitter>
#include <QTest>
#include <QToolButton>

#include <memory>

namespace {

// Folder 0 is a system folder; "Vendas" holds two reports.
const QStringList Dados{
    "INSERT INTO FR_PASTAS VALUES (0, 'Sistema', 0)",
    "INSERT INTO FR_PASTAS VALUES (3, 'Vendas', 0)",
    "INSERT INTO FR_PASTAS VALUES (5, 'Compras', 0)",
    "INSERT INTO FR_RELATORIOS VALUES (3, 1, 'Vendas do Mês', 0, 0, 46000.75, NULL, NULL)",
    "INSERT INTO FR_RELATORIOS VALUES (3, 2, 'Comissões', 0, 0, 46001.0, NULL, NULL)",
    "INSERT INTO FR_RELATORIOS VALUES (0, 3, 'Usuários', 0, 0, 46001.0, NULL, NULL)",
    "INSERT INTO FR_MODELOS (SISTEMA, CODIGO, NOME) VALUES ('N', 0, 'Retrato')",
};

// The parts of each message request kept for assertions: its text, caption and icon.
struct Mensagem {
    QString texto, caption;
    zv::MessageIcon icone;
};

// Item texts of a list widget in display order, used for the folder and template lists.
QStringList textos(const QListWidget *lista)
{
    QStringList saida;
    for (int i = 0; i < lista->count(); ++i)
        saida << lista->item(i)->text();
    return saida;
}

// Reads each row of the view's model as "column 0|column 1", which for the report list gives the
// name and the formatted timestamp.
QStringList linhasRelatorios(const zv::FlatListView *lista)
{
    const QAbstractItemModel *m = lista->model();
    QStringList saida;
    for (int i = 0; i < m->rowCount(); ++i)
        saida << m->index(i, 0).data().toString() + u'|' + m->index(i, 1).data().toString();
    return saida;
}

// Uses its own attachment, so it sees what the explorer committed rather than the window's list,
// and sorts by name so the order does not depend on insertion.
QStringList nomesPastas(const zvtest::FirebirdServer &fb, const QString &banco)
{
    zv::fb::Attachment a = bancoteste::conectar(fb, banco);
    zv::fb::Transaction tx = a.startTransaction();
    zv::fb::Statement st = a.prepare(tx, "SELECT NOME FROM FR_PASTAS ORDER BY NOME");
    st.execute(tx);
    QStringList saida;
    while (st.next())
        saida << st.toText(0);
    tx.commit();
    return saida;
}

} // namespace

class tst_ExplorerRelatorios : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void accessMode_data();
    void accessMode();
    void systemFolderDisablesReportEditing();
    void newFolder();
    void renameFolder();
    void refusedRenameShowsMessageAndKeepsName();
    void deleteFolder();
    void resizeClearsFolderSelection();
    void closeStepsEmptyListsAndDisconnect();
    void startUpRunSelectsFolderAndReport();

private:
    // Opens the explorer on a fresh database, shown at its design size.
    TfExplorerRelatoriosFR *abrir(const QString &nome, const QString &modo = QStringLiteral("S"),
                                  const QString &pasta = QStringLiteral("<>"), const QString &relatorio = QStringLiteral("<>"));
    void selecionar(const QString &pasta);

    // Filled by the onMessage hook installed in init and cleared before every test.
    QList<Mensagem> mensagens;
    // The double lives as long as the test object, so it stays installed across every test
    // function; the members below refer into it.
    zvtest::UiServicesDouble ui;
    // The n-th line of text asked for, as "caption|prompt|starting text".
    QString prompt(int n)
    {
        // textRequests keeps growing within one test, and init clears it, so n counts from the
        // test's first request.
        const zv::TextRequest &r = ui->textRequests.at(n);
        return r.title + u'|' + r.prompt + u'|' + r.text;
    }
    // An alias for the double's answer queue; it is declared after ui, so ui is already built when
    // the reference is bound.
    QList<zv::MessageResult> &respostas = ui->answers;
    // Owned here and reset in cleanup, so each test opens its own window on its own database.
    std::unique_ptr<TfExplorerRelatoriosFR> explorador;
    // Empty when zvtest::firebirdServer returns none; abrir then returns nullptr and the test
    // fails on its QVERIFY2.
    std::optional<zvtest::FirebirdServer> fb;
    QString banco;
};

void tst_ExplorerRelatorios::init()
{
    mensagens.clear();
    respostas.clear();
    ui->textRequests.clear();
    ui->textAnswers.clear();
    ui->unansweredQuestion = zv::MessageResult::Ok;
    // The lambda captures this, and cleanup clears the hook after each test.
    ui->onMessage = [this](const zv::MessageRequest &r) { mensagens.append({r.text, r.caption, r.icon}); };
}

void tst_ExplorerRelatorios::cleanup()
{
    // Drops the explorer before the next test's abrir creates another one.
    explorador.reset();
    ui->onMessage = {};
}

TfExplorerRelatoriosFR *tst_ExplorerRelatorios::abrir(const QString &nome, const QString &modo, const QString &pasta,
                                                      const QString &relatorio)
{
    // The server is fetched again on every open, so a test never relies on one set up by an
    // earlier test.
    fb = zvtest::firebirdServer();
    if (!fb)
        return nullptr;
    // fb.makeFolder(nome) gives each test its own database folder, so rows created or deleted by
    // one test never reach another.
    banco = bancoteste::criar(*fb, nome, Dados);
    // The command line carries the connection string, credentials and client library, then the
    // access mode, folder and report, which default to "S", "<>" and "<>".
    explorador = std::make_unique<TfExplorerRelatoriosFR>(TLinhaComando(
        {zv::fb::connectionString(fb->serverText(), banco), fb->user, fb->password, fb->clientLib, modo, pasta, relatorio}));
    explorador->show();
    // A window that is never exposed also yields nullptr, and the caller's QVERIFY2 reports it.
    if (!QTest::qWaitForWindowExposed(explorador.get()))
        return nullptr;
    return explorador.get();
}

void tst_ExplorerRelatorios::selecionar(const QString &pasta)
{
    explorador->SelecionarPasta(pasta);
}

void tst_ExplorerRelatorios::accessMode_data()
{
    QTest::addColumn<QString>("modo");
    QTest::addColumn<bool>("edicao");
    // "S" and "X" allow editing, while "N" does not.
    QTest::newRow("S") << "S" << true;
    QTest::newRow("X") << "X" << true;
    QTest::newRow("N") << "N" << false;
    // The mode letter is case-sensitive, so lower-case "s" is treated as read-only.
    QTest::newRow("lower-case s") << "s" << false;
}

void tst_ExplorerRelatorios::accessMode()
{
    QFETCH(QString, modo);
    QFETCH(bool, edicao);
    // The data tag with spaces turned into underscores names the database, for example "lower-case
    // s" gives "modo_lower-case_s", so each row gets its own folder.
    TfExplorerRelatoriosFR *e = abrir(QStringLiteral("modo_") + QString(QTest::currentDataTag()).replace(u' ', u'_'), modo);
    QVERIFY2(e, "no server or window");
    QCOMPARE(e->ModoEdicao(), edicao);
    for (QToolButton *b : {e->btnPastas, e->btnNovaPasta, e->btnRelatorios, e->btnModelos, e->btnNovoDeModelo})
        QCOMPARE(b->isEnabled(), edicao);
    QCOMPARE(e->pnlModelos->isVisible(), edicao);
    // In read-only mode the splitter handle has zero width and is disabled, alongside the hidden
    // template panel.
    QCOMPARE(e->Splitter1->handleWidth() > 0, edicao);
    QCOMPARE(e->Splitter1->handle(1)->isEnabled(), edicao);
    // The template list stays in both modes.
    QVERIFY(e->lvModelos->isVisible());
    QCOMPARE(textos(e->lvModelos), QStringList{"Retrato"});
    // A double click on a template opens it for alteration, in edit mode only.
    QStringList alterados;
    e->OnAlterarModelo = [&](const QString &modelo) { alterados << modelo; };
    // The signal is emitted directly instead of simulating a mouse double click; OnAlterarModelo
    // records which template was opened.
    emit e->lvModelos->itemDoubleClicked(e->lvModelos->item(0));
    QCOMPARE(alterados, edicao ? QStringList{"Retrato"} : QStringList{});

    selecionar(QStringLiteral("Vendas"));
    QCOMPARE(e->btnNovoRelatorio->isEnabled(), edicao);
    QCOMPARE(e->btnLayout->isEnabled(), edicao);
    QCOMPARE(e->miAlterarRelatorio->isEnabled(), edicao);
    // Viewing, printing, exporting, about and close stay enabled in every mode.
    for (QPushButton *b : {e->btnVisualizar, e->btnImprimir, e->btnExportar, e->btnSobre, e->btnFechar})
        QVERIFY(b->isEnabled());
    QVERIFY(e->btnLocalizar->isEnabled());
}

void tst_ExplorerRelatorios::systemFolderDisablesReportEditing()
{
    TfExplorerRelatoriosFR *e = abrir(QStringLiteral("sistema"));
    QVERIFY2(e, "no server or window");
    // Folders are listed by name, not by code: by code the order would be Sistema (0), Vendas (3),
    // Compras (5).
    QCOMPARE(textos(e->lvPastas), (QStringList{"Compras", "Sistema", "Vendas"}));

    selecionar(QStringLiteral("Sistema"));
    // The stored day value 46001.0 has no fraction, so it shows at 00:00; 46000.75 in the next
    // check shows at 18:00, since 0.75 of a day is 18 hours.
    QCOMPARE(linhasRelatorios(e->lvRelatorios), QStringList{"Usuários|10/12/2025 00:00"});
    QVERIFY(!e->btnNovoRelatorio->isEnabled());
    QVERIFY(!e->btnLayout->isEnabled());
    for (QAction *a : {e->miNovoRelatorio, e->miAlterarRelatorio, e->miRenomearRelatorio, e->miExcluirRelatorio})
        QVERIFY(!a->isEnabled());

    selecionar(QStringLiteral("Vendas"));
    // Reports are sorted by name, so Comissões comes before Vendas do Mês.
    QCOMPARE(linhasRelatorios(e->lvRelatorios), (QStringList{"Comissões|10/12/2025 00:00", "Vendas do Mês|09/12/2025 18:00"}));
    QVERIFY(e->btnNovoRelatorio->isEnabled());
    QVERIFY(e->btnLayout->isEnabled());
    for (QAction *a : {e->miNovoRelatorio, e->miAlterarRelatorio, e->miRenomearRelatorio, e->miExcluirRelatorio})
        QVERIFY(a->isEnabled());
    // The selected folder shows image 1, the others 0; the first report is selected with image 3.
    QCOMPARE(e->lvPastas->item(2)->data(Qt::UserRole + 1).toInt(), 1);
    QCOMPARE(e->lvPastas->item(0)->data(Qt::UserRole + 1).toInt(), 0);
    const QAbstractItemModel *relatorios = e->lvRelatorios->model();
    QCOMPARE(e->lvRelatorios->currentRow(), 0);
    QCOMPARE(relatorios->index(0, 0).data(Qt::UserRole + 1).toInt(), 3);
    QCOMPARE(relatorios->index(1, 0).data(Qt::UserRole + 1).toInt(), 2);
    // Selecting the other report moves the selected image with it.
    e->lvRelatorios->setCurrentRow(1);
    QCOMPARE(relatorios->index(0, 0).data(Qt::UserRole + 1).toInt(), 2);
    QCOMPARE(relatorios->index(1, 0).data(Qt::UserRole + 1).toInt(), 3);
    QCOMPARE(e->RelatorioSelecionado(), QStringLiteral("Vendas do Mês"));
}

void tst_ExplorerRelatorios::newFolder()
{
    TfExplorerRelatoriosFR *e = abrir(QStringLiteral("nova"));
    QVERIFY2(e, "no server or window");

    // Three answers for three clicks: nullopt cancels with no message, blank text is rejected once
    // trimmed, and "Estoque" creates the folder.
    ui->textAnswers = {std::nullopt, QStringLiteral("   "), QStringLiteral("Estoque")};
    e->btnNovaPasta->click();
    QVERIFY(mensagens.isEmpty());
    e->btnNovaPasta->click();
    QCOMPARE(mensagens.size(), 1);
    QCOMPARE(mensagens[0].texto, QStringLiteral("Nome da pasta não Preenchido"));
    QCOMPARE(mensagens[0].caption, QStringLiteral("Validação"));
    QCOMPARE(mensagens[0].icone, zv::MessageIcon::Warning);
    e->btnNovaPasta->click();
    // The successful third click adds no message.
    QCOMPARE(mensagens.size(), 1);
    // Only the first request is checked; a new folder starts with empty text.
    QCOMPARE(prompt(0), QStringLiteral("Gerador de Relatórios|Nova Pasta|"));

    // Listed at the end until the next rebuild puts it in name order.
    QCOMPARE(textos(e->lvPastas), (QStringList{"Compras", "Sistema", "Vendas", "Estoque"}));
    QCOMPARE(nomesPastas(*fb, banco), (QStringList{"Compras", "Estoque", "Sistema", "Vendas"}));
    // Widening by 10 pixels triggers the rebuild that re-sorts the list by name.
    e->resize(e->width() + 10, e->height());
    QCOMPARE(textos(e->lvPastas), (QStringList{"Compras", "Estoque", "Sistema", "Vendas"}));
}

void tst_ExplorerRelatorios::renameFolder()
{
    TfExplorerRelatoriosFR *e = abrir(QStringLiteral("renomear"), QStringLiteral("N"));
    QVERIFY2(e, "no server or window");
    selecionar(QStringLiteral("Compras"));

    // Read-only mode: a double click still renames.
    ui->textAnswers = {QStringLiteral(" "), QStringLiteral("Compras 2025")};
    e->RenomearPasta();
    QCOMPARE(mensagens.size(), 1);
    QCOMPARE(mensagens[0].texto, QStringLiteral("Nome de Pasta Inválido"));
    QCOMPARE(mensagens[0].caption, QStringLiteral("Validação"));
    // The rename prompt starts with the current folder name.
    QCOMPARE(prompt(0), QStringLiteral("Gerador de Relatórios|Nome da Pasta|Compras"));
    emit e->lvPastas->itemDoubleClicked(e->lvPastas->currentItem());
    QCOMPARE(mensagens.size(), 1);
    QCOMPARE(e->lvPastas->item(0)->text(), QStringLiteral("Compras 2025"));
    QCOMPARE(nomesPastas(*fb, banco), (QStringList{"Compras 2025", "Sistema", "Vendas"}));
}

void tst_ExplorerRelatorios::refusedRenameShowsMessageAndKeepsName()
{
    TfExplorerRelatoriosFR *e = abrir(QStringLiteral("recusa"));
    QVERIFY2(e, "no server or window");
    selecionar(QStringLiteral("Compras"));
    {
        // A second connection deletes Compras (code 5) behind the window's back and is closed at
        // the end of this block, before the rename is tried.
        zv::fb::Attachment outro = bancoteste::conectar(*fb, banco);
        outro.executeAndCommit("DELETE FROM FR_PASTAS WHERE CODIGO = 5");
    }
    ui->textAnswers = {QStringLiteral("Compras 2025")};
    e->RenomearPasta();
    QCOMPARE(mensagens.size(), 1);
    QVERIFY(!mensagens[0].texto.isEmpty());
    // The failed rename must leave the old name in the list; the test does not fix the message
    // text, only that one is shown.
    QCOMPARE(e->lvPastas->item(0)->text(), QStringLiteral("Compras"));
}

void tst_ExplorerRelatorios::deleteFolder()
{
    TfExplorerRelatoriosFR *e = abrir(QStringLiteral("excluir"));
    QVERIFY2(e, "no server or window");

    // The system folder is refused with an Information message before any question is asked.
    selecionar(QStringLiteral("Sistema"));
    e->ExcluirPasta();
    QCOMPARE(mensagens.size(), 1);
    QCOMPARE(mensagens[0].texto, QStringLiteral("Acesso Negado. Pasta do Sistema"));
    QCOMPARE(mensagens[0].caption, QStringLiteral("Validação"));
    QCOMPARE(mensagens[0].icone, zv::MessageIcon::Information);

    selecionar(QStringLiteral("Vendas"));
    QCOMPARE(e->lvRelatorios->model()->rowCount(), 2);
    // The first No cancels and leaves the database unchanged; the second Yes deletes. Each call
    // adds one question to mensagens.
    respostas = {zv::MessageResult::No, zv::MessageResult::Yes};
    e->ExcluirPasta();
    QCOMPARE(mensagens.size(), 2);
    QCOMPARE(mensagens[1].texto, QStringLiteral("Confirma exclusão da Pasta selecionada e todos os seus Relatórios?"));
    QCOMPARE(mensagens[1].caption, QStringLiteral("Excluir"));
    QCOMPARE(mensagens[1].icone, zv::MessageIcon::Question);
    QCOMPARE(nomesPastas(*fb, banco), (QStringList{"Compras", "Sistema", "Vendas"}));

    e->ExcluirPasta();
    QCOMPARE(mensagens.size(), 3);
    // After the delete the folder leaves the list, no folder stays selected and the report list is
    // emptied.
    QCOMPARE(textos(e->lvPastas), (QStringList{"Compras", "Sistema"}));
    QVERIFY(e->lvPastas->selectedItems().isEmpty());
    QCOMPARE(e->lvRelatorios->model()->rowCount(), 0);
    QCOMPARE(nomesPastas(*fb, banco), (QStringList{"Compras", "Sistema"}));
}

void tst_ExplorerRelatorios::resizeClearsFolderSelection()
{
    TfExplorerRelatoriosFR *e = abrir(QStringLiteral("redimensionar"));
    QVERIFY2(e, "no server or window");
    selecionar(QStringLiteral("Vendas"));
    QCOMPARE(e->lvRelatorios->model()->rowCount(), 2);

    // A resize clears the folder selection but leaves the report rows in place.
    e->resize(e->width() + 40, e->height() + 20);
    QVERIFY(e->lvPastas->selectedItems().isEmpty());
    QCOMPARE(e->lvRelatorios->model()->rowCount(), 2);

    // A splitter move rebuilds the list too.
    selecionar(QStringLiteral("Compras"));
    QVERIFY(!e->lvPastas->selectedItems().isEmpty());
    // The signal is emitted directly with position 400 and handle index 1.
    emit e->Splitter1->splitterMoved(400, 1);
    QVERIFY(e->lvPastas->selectedItems().isEmpty());
}

void tst_ExplorerRelatorios::closeStepsEmptyListsAndDisconnect()
{
    TfExplorerRelatoriosFR *e = abrir(QStringLiteral("fechar"));
    QVERIFY2(e, "no server or window");
    selecionar(QStringLiteral("Vendas"));
    // Closing must empty both lists, deactivate cdsFolder and drop the repository connection.
    QVERIFY(e->Repositorio().Conexao().Conectada());
    e->close();
    QVERIFY(e->lvPastas->selectedItems().isEmpty());
    QCOMPARE(e->lvRelatorios->model()->rowCount(), 0);
    QVERIFY(!e->Repositorio().cdsFolder().isActive());
    QVERIFY(!e->Repositorio().Conexao().Conectada());
}

void tst_ExplorerRelatorios::startUpRunSelectsFolderAndReport()
{
    // The first letters, in another case, pick the first folder and report that begin with them.
    TfExplorerRelatoriosFR *e = abrir(QStringLiteral("inicial"), QStringLiteral("N"), QStringLiteral("vEN"),
                                      QStringLiteral("com"));
    QVERIFY2(e, "no server or window");
    // The selection happens after the window is shown, so the value is polled for up to 10
    // seconds.
    QTRY_COMPARE_WITH_TIMEOUT(e->Executor().RelatorioSelecionado, QStringLiteral("Comissões"), 10000);
    QCOMPARE(e->lvPastas->currentItem()->text(), QStringLiteral("Vendas"));
    QCOMPARE(e->lvRelatorios->currentIndex().data().toString(), QStringLiteral("Comissões"));
}

QTEST_MAIN(tst_ExplorerRelatorios)
#include "tst_ExplorerRelatorios.moc"
