/*
 * Qt Test suite for the main frame's window bar: one button per child window, a strip that shows
 * only from two windows up, checked state, icons and names. Before each test, init shows a fresh
 * TfPrincipalTeste, whose first showing registers one plain widget as the explorer, so every test
 * starts with exactly one bar entry; cleanup deletes the frame and all its children. Tests add
 * further children through AbrirFilha, mostly via visualizar, then read the bar's items and the
 * frame's widgets. The last test builds a TYUXJanelas on its own panel and row to show that
 * windows destroyed without RetiraJanela drop out of it.
 */
#include "reports/ui/uPrincipal.h"
#include "reports/ui/uTYUXJanelaItem.h"
#include "reports/ui/uTYUXJanelas.h"

#include <QHBoxLayout>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

namespace {

// Makes a parentless widget carrying the given object name; the bar matches windows by this name,
// so it is what MarcaJanela and the renaming checks look at. Ownership passes to AbrirFilha or
// AdicionaJanela, or stays with the test.
QWidget *janela(const QString &nome)
{
    auto *w = new QWidget;
    w->setObjectName(nome);
    return w;
}

// The icon index lives in the button's "indiceIcone" dynamic property; a button without it reads
// as 0, because toInt on an invalid QVariant gives 0.
int icone(const TYUXJanelaItem *item)
{
    return item->Botao()->property("indiceIcone").toInt();
}

// The frame with a stand-in explorer, so that showing it needs no database.
class TfPrincipalTeste : public TfPrincipal {
public:
    using TfPrincipal::TfPrincipal;
    // Stays null until the frame is first shown, which is why init reads it only after the window
    // is exposed.
    QWidget *explorador = nullptr;

protected:
    // Takes the place of the frame's first-show step with a plain named widget of kind "M", so the
    // explorer is always bar item 0 with icon 0.
    void PrimeiraExibicao() override
    {
        explorador = janela(QStringLiteral("fExplorerRelatoriosFR"));
        AbrirFilha(explorador, QStringLiteral("Relatórios"), QStringLiteral("M"), QStringLiteral("Manutenção de Relatórios"));
    }
};

} // namespace

// The frame's window bar with child windows that need no database.
class tst_JanelasRelatorios : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void oneWindowHidesStrip();
    void secondWindowShowsStripWithIconsAndPressed();
    void closingHidesStripAgain();
    void sameCaptionTwiceGetsNumberedName();
    void kindCodeIcon_data();
    void kindCodeIcon();
    void unknownNameReleasesEveryButton();
    void buttonRestoresMinimisedWindow();
    void manyWindowsScrollOnOneRow();
    void frameStaysWideEnoughForAChild();
    void destroyedWindowLeavesNoEntry_data();
    void destroyedWindowLeavesNoEntry();

private:
    // Recreated by init before each test function and deleted by cleanup after it.
    TfPrincipalTeste *principal = nullptr;
    QWidget *explorador = nullptr;
    // Opens a child the way a print preview is opened: object name fVisualizarImpressao, kind "R",
    // and the report name used both as caption and as tooltip.
    QWidget *visualizar(const QString &relatorio);
};

void tst_JanelasRelatorios::init()
{
    principal = new TfPrincipalTeste(TLinhaComando({QStringLiteral("x")}));
    principal->show();
    // Waiting for exposure makes sure the first showing, and with it the explorer, exists before
    // its pointer is read on the next line.
    QVERIFY(QTest::qWaitForWindowExposed(principal));
    explorador = principal->explorador;
}

void tst_JanelasRelatorios::cleanup()
{
    delete principal;
}

QWidget *tst_JanelasRelatorios::visualizar(const QString &relatorio)
{
    QWidget *w = janela(QStringLiteral("fVisualizarImpressao"));
    principal->AbrirFilha(w, relatorio, QStringLiteral("R"), relatorio);
    return w;
}

void tst_JanelasRelatorios::oneWindowHidesStrip()
{
    // The explorer alone counts as one window, and a single window keeps the strip hidden.
    QCOMPARE(principal->Janelas().Quantidade(), 1);
    QVERIFY(principal->pnlJanelas->isHidden());
}

void tst_JanelasRelatorios::secondWindowShowsStripWithIconsAndPressed()
{
    // Opening a second window makes the strip visible and checks the newest button; kind "R" gives
    // icon 2 and the explorer's "M" gives 0.
    visualizar(QStringLiteral("Vendas do Mês"));
    TYUXJanelas &barra = principal->Janelas();
    QCOMPARE(barra.Quantidade(), 2);
    QVERIFY(!principal->pnlJanelas->isHidden());
    QCOMPARE(barra.Item(0)->Botao()->text(), QStringLiteral("Relatórios"));
    QCOMPARE(icone(barra.Item(0)), 0);
    QCOMPARE(barra.Item(1)->Botao()->text(), QStringLiteral("Vendas do Mês"));
    QCOMPARE(icone(barra.Item(1)), 2);
    QVERIFY(!barra.Item(0)->Botao()->isChecked());
    QVERIFY(barra.Item(1)->Botao()->isChecked());
    // The tooltip comes from AbrirFilha's fourth argument, not from the caption.
    QCOMPARE(barra.Item(0)->Botao()->toolTip(), QStringLiteral("Manutenção de Relatórios"));

    // Back to the explorer by name, as the preview's "Voltar" does.
    barra.MarcaJanela(QStringLiteral("fExplorerRelatoriosFR"));
    // MarcaJanela checks the button whose window carries the given object name and unchecks the
    // others.
    QVERIFY(barra.Item(0)->Botao()->isChecked());
    QVERIFY(!barra.Item(1)->Botao()->isChecked());
}

void tst_JanelasRelatorios::closingHidesStripAgain()
{
    QWidget *previa = visualizar(QStringLiteral("Vendas"));
    QVERIFY(!principal->pnlJanelas->isHidden());
    previa->parentWidget()->close(); // the sub-window, deleted on close with its widget
    // The sub-window is deleted later, not during close, so QTRY_COMPARE keeps the event loop
    // running until the count drops to 1.
    QTRY_COMPARE(principal->Janelas().Quantidade(), 1);
    QVERIFY(principal->pnlJanelas->isHidden());
    // Searching the whole frame, not just the bar's list, proves the button widget itself was
    // destroyed.
    for (const QToolButton *b : principal->findChildren<QToolButton *>())
        QVERIFY(b->text() != QLatin1String("Vendas"));
    QCOMPARE(principal->Janelas().Item(0)->Form(), explorador);

    // A window that was never registered removes nothing.
    QWidget avulsa;
    // Removing a window that was never registered leaves the count unchanged.
    principal->Janelas().RetiraJanela(&avulsa);
    QCOMPARE(principal->Janelas().Quantidade(), 1);
}

void tst_JanelasRelatorios::sameCaptionTwiceGetsNumberedName()
{
    QWidget *primeira = visualizar(QStringLiteral("Vendas"));
    QWidget *segunda = visualizar(QStringLiteral("Vendas"));
    QWidget *terceira = visualizar(QStringLiteral("Vendas"));
    // A taken object name gets the first free suffix: the second open is renamed to _1 and the
    // third to _2, while their button captions stay identical.
    QCOMPARE(primeira->objectName(), QStringLiteral("fVisualizarImpressao"));
    QCOMPARE(segunda->objectName(), QStringLiteral("fVisualizarImpressao_1"));
    QCOMPARE(terceira->objectName(), QStringLiteral("fVisualizarImpressao_2"));
    TYUXJanelas &barra = principal->Janelas();
    QCOMPARE(barra.Item(1)->Botao()->text(), barra.Item(2)->Botao()->text());
    // Items 1 to 3 are the three previews after the explorer, and the last one opened is the
    // checked one.
    QVERIFY(barra.Item(3)->Botao()->isChecked());

    // Each button brings its own window forward.
    barra.Item(1)->Botao()->click();
    // Clicking a button activates that window's sub-window and moves the check to that button
    // alone.
    QCOMPARE(principal->AreaJanelas()->activeSubWindow()->widget(), primeira);
    QVERIFY(barra.Item(1)->Botao()->isChecked());
    QVERIFY(!barra.Item(3)->Botao()->isChecked());
    barra.Item(2)->Botao()->click();
    QCOMPARE(principal->AreaJanelas()->activeSubWindow()->widget(), segunda);

    // A freed name is taken again before a new number.
    primeira->parentWidget()->close();
    // Three entries remain: the explorer, segunda and terceira, so the unsuffixed name is free
    // again.
    QTRY_COMPARE(barra.Quantidade(), 3);
    QCOMPARE(visualizar(QStringLiteral("Vendas"))->objectName(), QStringLiteral("fVisualizarImpressao"));
}

void tst_JanelasRelatorios::kindCodeIcon_data()
{
    QTest::addColumn<QString>("codigo");
    QTest::addColumn<int>("indice");
    QTest::newRow("M") << "M" << 0;
    QTest::newRow("C") << "C" << 1;
    QTest::newRow("R") << "R" << 2;
    QTest::newRow("V") << "V" << 3;
    QTest::newRow("lower-case m") << "m" << 4;
    QTest::newRow("empty") << "" << 4;
    QTest::newRow("longer") << "MR" << 4;
}

void tst_JanelasRelatorios::kindCodeIcon()
{
    QFETCH(QString, codigo);
    QFETCH(int, indice);
    QWidget *w = janela(QStringLiteral("fOutra"));
    principal->AbrirFilha(w, QStringLiteral("Outra"), codigo, QString());
    // Item 1 is the window just opened, since item 0 is always the explorer.
    QCOMPARE(icone(principal->Janelas().Item(1)), indice);
    // The five icons differ, so the index shows on screen.
    const QImage desenho = TYUXJanelas::Icone(indice).pixmap(16, 16).toImage();
    // Each of the five icons, rendered at 16x16, must differ from the chosen one, so a wrong index
    // would show on screen.
    for (int outro = 0; outro < 5; ++outro)
        if (outro != indice)
            QVERIFY(TYUXJanelas::Icone(outro).pixmap(16, 16).toImage() != desenho);
}

void tst_JanelasRelatorios::unknownNameReleasesEveryButton()
{
    visualizar(QStringLiteral("Vendas"));
    // Names compare case-sensitively: the lower-cased explorer name matches nothing, and then
    // every button is released.
    principal->Janelas().MarcaJanela(QStringLiteral("fexplorerrelatoriosfr"));
    QVERIFY(!principal->Janelas().Item(0)->Botao()->isChecked());
    QVERIFY(!principal->Janelas().Item(1)->Botao()->isChecked());
}

void tst_JanelasRelatorios::buttonRestoresMinimisedWindow()
{
    QWidget *previa = visualizar(QStringLiteral("Vendas"));
    // AbrirFilha wraps the widget in a QMdiSubWindow, which becomes its parent.
    auto *sub = qobject_cast<QMdiSubWindow *>(previa->parentWidget());
    sub->showMinimized();
    QVERIFY(sub->isMinimized());
    // The button both restores the minimised sub-window and makes it the active one.
    principal->Janelas().Item(1)->Botao()->click();
    QVERIFY(!sub->isMinimized());
    QCOMPARE(principal->AreaJanelas()->activeSubWindow(), sub);
}

void tst_JanelasRelatorios::manyWindowsScrollOnOneRow()
{
    for (int i = 0; i < 20; ++i)
        visualizar(QStringLiteral("Relatório %1").arg(i));
    // Processing events lets the layouts settle before the button geometries are read.
    QCoreApplication::processEvents();
    TYUXJanelas &barra = principal->Janelas();
    const int y = barra.Item(0)->Botao()->geometry().y();
    // All 21 buttons share one y, so the row never wraps; the overflow goes to PageScroller1's
    // horizontal scroll bar instead.
    for (int i = 1; i < barra.Quantidade(); ++i)
        QCOMPARE(barra.Item(i)->Botao()->geometry().y(), y);
    QVERIFY(principal->PageScroller1->horizontalScrollBar()->maximum() > 0);
}

// A maximised child narrower than its controls would be cut at the frame's right edge.
void tst_JanelasRelatorios::frameStaysWideEnoughForAChild()
{
    QWidget *larga = janela(QStringLiteral("fLarga"));
    // The child's minimum width of 1100 is more than the 500 the frame is resized to on the next
    // lines.
    larga->setMinimumWidth(1100);
    principal->AbrirFilha(larga, QStringLiteral("Larga"), QStringLiteral("R"), QString());
    principal->resize(500, 500);
    QCoreApplication::processEvents();
    auto *sub = qobject_cast<QMdiSubWindow *>(larga->parentWidget());
    QVERIFY(sub->width() >= 1100);
    // The area's viewport contains the whole sub-window, so the area keeps at least the child's
    // width instead of clipping it.
    QVERIFY(principal->AreaJanelas()->viewport()->rect().contains(sub->geometry()));
}

void tst_JanelasRelatorios::destroyedWindowLeavesNoEntry_data()
{
    // Four ways for the second window to die: plain delete, deleteLater, close with
    // WA_DeleteOnClose, and destruction of its parent.
    QTest::addColumn<QString>("como");
    QTest::newRow("deleted") << "delete";
    QTest::newRow("deleteLater") << "deleteLater";
    QTest::newRow("closed, deleted on close") << "close";
    QTest::newRow("parent destroyed") << "parent";
}

// The bar alone, with windows registered straight into it: nobody calls RetiraJanela for them.
void tst_JanelasRelatorios::destroyedWindowLeavesNoEntry()
{
    QFETCH(QString, como);
    // dono owns the panel and the bar; the row's QHBoxLayout is where the bar puts its buttons,
    // and Barra and Painel must be set before any window is added.
    QWidget dono;
    auto *painel = new QWidget(&dono);
    auto *linha = new QWidget(painel);
    new QHBoxLayout(linha);
    TYUXJanelas barra(&dono);
    barra.Barra = linha;
    barra.Painel = painel;

    // QPointer, because in the "parent" case pai is deleted in the middle of the test and must
    // then read as null.
    QPointer<QWidget> pai = new QWidget;
    QWidget *primeira = janela(QStringLiteral("fPrimeira"));
    // Qt::Window makes segunda a top-level window that is still a child of pai, so deleting pai
    // destroys it; WA_DeleteOnClose turns close into a deferred delete.
    auto *segunda = new QWidget(pai, Qt::Window);
    segunda->setObjectName(QStringLiteral("fSegunda"));
    segunda->setAttribute(Qt::WA_DeleteOnClose);
    QWidget *terceira = janela(QStringLiteral("fTerceira"));
    // Each window is shown first and then registered under its own object name as caption.
    for (QWidget *w : {primeira, static_cast<QWidget *>(segunda), terceira}) {
        w->show();
        barra.AdicionaJanela(w, w->objectName(), QStringLiteral("R"), QString());
    }
    QCOMPARE(barra.Quantidade(), 3);

    if (como == QLatin1String("delete"))
        delete segunda;
    else if (como == QLatin1String("deleteLater"))
        segunda->deleteLater();
    else if (como == QLatin1String("close"))
        segunda->close();
    else
        delete pai;
    // Flushes deferred deletes, so the deleteLater and close cases have actually destroyed segunda
    // before counting.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // The bar noticed the destruction by itself, and the remaining entries keep their order.
    QCOMPARE(barra.Quantidade(), 2);
    QCOMPARE(barra.Item(0)->Form(), primeira);
    QCOMPARE(barra.Item(1)->Form(), terceira);
    // Only two buttons remain in the row, so the dead window's button was deleted along with its
    // entry.
    QCOMPARE(linha->findChildren<QToolButton *>().size(), 2);

    // The remaining buttons still bring their windows forward.
    terceira->showMinimized();
    barra.Item(1)->Botao()->click();
    QVERIFY(!terceira->isMinimized());
    QVERIFY(barra.Item(1)->Botao()->isChecked());
    barra.Item(0)->Botao()->click();
    QVERIFY(barra.Item(0)->Botao()->isChecked());
    QVERIFY(!barra.Item(1)->Botao()->isChecked());
    // The destroyed window's name matches nothing, so every button is released.
    barra.MarcaJanela(QStringLiteral("fSegunda"));
    QVERIFY(!barra.Item(0)->Botao()->isChecked());

    delete primeira;
    delete terceira;
    // Once the last windows are destroyed the bar is empty and hides its panel.
    QCOMPARE(barra.Quantidade(), 0);
    QVERIFY(painel->isHidden());
    // In the "parent" case pai is already null here, and deleting a null pointer does nothing.
    delete pai.data();
}

QTEST_MAIN(tst_JanelasRelatorios)
#include "tst_JanelasRelatorios.moc"
