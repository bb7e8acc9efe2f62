/*
 * Checks the About dialog, the button and title frames, the gradient panel and the shared image
 * list by reading their texts, positions, colours and rendered pixels. The About tests feed
 * TfSobre a temporary file made by criarArquivo and comVersao, so the module name comes from the
 * file name and the version from a marker inside the file. init gives each test a fresh temporary
 * directory. Both TVarianteBPL variants are run where their layouts differ. The frame tests embed
 * each frame in a QDialog to see how a button's ModalResult closes it, and the gradient tests
 * count distinct pixel colours along one row.
 */
#include "shared/ui/FrameBotao.h"
#include "shared/ui/FrameBtnsSelecionar.h"
#include "shared/ui/FrameTitulo.h"
#include "shared/ui/FramebtnFechar.h"
#include "shared/ui/uDMBPL.h"
#include "shared/ui/uSobre.h"

#include "platform/widgets/GradientPanel.h"
#include "platform/widgets/ImageList.h"

#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QLayout>
#include <QPainter>
#include <QPushButton>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Writes the content to a file in dir and returns its path; a file that cannot be opened aborts
// the whole run, since every later check reads it.
QString criarArquivo(const QTemporaryDir &dir, const QString &nome, const QByteArray &conteudo)
{
    const QString path = dir.filePath(nome);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(path));
    f.write(conteudo);
    return path;
}

QByteArray comVersao(const QByteArray &numeros)
{
    return QByteArray(64, 'x') + "\x01ZvFileVersion:" + numeros + "\x01";
}

// Finds a label by object name, or null when the variant has none by that name.
QLabel *rotulo(QWidget *w, const char *nome)
{
    return w->findChild<QLabel *>(QLatin1String(nome));
}

QColor corDoTexto(QLabel *l)
{
    // The text colour as set in the label's palette.
    return l->palette().color(QPalette::WindowText);
}

} // namespace

class tst_Sobre : public QObject {
    Q_OBJECT
private slots:
    // A new directory for each test, so files from one row never reach the next; reset deletes the
    // old one.
    void init() { m_dir.reset(new QTemporaryDir); }

    // --- About box -------------------------------------------------------------------------

    void sobreMostraModuloEVersao_data()
    {
        // The module is the file name up to its first dot, so Quiravel.old.exe gives Quiravel and
        // a name with no dot is used whole; a file without the marker reads as 0.0.0.0.
        QTest::addColumn<QString>("nomeArquivo");
        QTest::addColumn<QByteArray>("conteudo");
        QTest::addColumn<QString>("modulo");
        QTest::addColumn<QString>("versao");
        QTest::newRow("with version") << QStringLiteral("Backup.exe") << comVersao("2.3.0.15")
                                      << QStringLiteral("Módulo: Backup")
                                      << QStringLiteral("Versão: 2.3.0.15");
        QTest::newRow("without version") << QStringLiteral("Backup.exe") << QByteArray("plain")
                                         << QStringLiteral("Módulo: Backup")
                                         << QStringLiteral("Versão: 0.0.0.0");
        QTest::newRow("two dots") << QStringLiteral("Quiravel.old.exe") << comVersao("1.0.0.1")
                                  << QStringLiteral("Módulo: Quiravel")
                                  << QStringLiteral("Versão: 1.0.0.1");
        QTest::newRow("no dot") << QStringLiteral("Backup") << comVersao("3.1.4.1")
                                << QStringLiteral("Módulo: Backup")
                                << QStringLiteral("Versão: 3.1.4.1");
    }

    void sobreMostraModuloEVersao()
    {
        QFETCH(QString, nomeArquivo);
        QFETCH(QByteArray, conteudo);
        QFETCH(QString, modulo);
        QFETCH(QString, versao);
        const QString arq = criarArquivo(*m_dir, nomeArquivo, conteudo);
        // Both variants read the same file; only the name of the label holding the version
        // differs.
        for (auto variante : {TVarianteBPL::Backup, TVarianteBPL::GeradorRelatorios}) {
            TfSobre f(nullptr, variante, arq);
            QCOMPARE(f.lbProductName->text(), modulo);
            QLabel *lbVersao = variante == TVarianteBPL::Backup ? rotulo(&f, "lbVersaoModulo")
                                                                 : rotulo(&f, "Version");
            QVERIFY(lbVersao);
            QCOMPARE(lbVersao->text(), versao);
            QCOMPARE(f.lbSistemaOperacional->text(),
                     QStringLiteral("Sistema Operacional deste Computador: N/C"));
        }
    }

    // With no file given, the running test program is read: module tst_Sobre and, lacking a
    // marker, version 0.0.0.0.
    void sobreUsaOProgramaEmExecucao()
    {
        TfSobre f;
        QCOMPARE(f.lbProductName->text(), QStringLiteral("Módulo: tst_Sobre"));
        QCOMPARE(f.lbVersaoModulo->text(), QStringLiteral("Versão: 0.0.0.0"));
    }

    void sobreJanelaEControles()
    {
        TfSobre f;
        QCOMPARE(f.objectName(), QStringLiteral("fSobre"));
        QCOMPARE(f.windowTitle(), QStringLiteral("Sobre"));
        // Fixed design sizes and positions of the Backup variant's form.
        QCOMPARE(f.size(), QSize(555, 337));
        QCOMPARE(f.Panel1->geometry(), QRect(8, 8, 537, 281));
        QCOMPARE(f.ProgramIcon->geometry(), QRect(8, 8, 233, 225));
        QVERIFY(!f.ProgramIcon->pixmap().isNull());
        // Each label is looked up by name inside Panel1 and its position compared.
        const QList<std::pair<const char *, QPoint>> lugares = {
            {"lbProductName", {256, 16}}, {"lbVersaoModulo", {256, 59}}, {"lbScript", {256, 87}},
            {"lbYuxServidor", {256, 115}}, {"Label4", {256, 166}}, {"Label1", {256, 190}},
            {"Label3", {352, 190}}, {"Label2", {256, 214}}, {"lbSistemaOperacional", {8, 256}}};
        for (const auto &[nome, pos] : lugares) {
            QLabel *l = rotulo(f.Panel1, nome);
            QVERIFY2(l, nome);
            QCOMPARE(l->pos(), pos);
        }
        // The web address must not run into the e-mail address beside it.
        QVERIFY(f.Label1->geometry().right() < f.Label3->x());
        // Dark red for Label1 and Label4, blue for the operating-system line.
        QCOMPARE(corDoTexto(f.Label1), QColor(128, 0, 0));
        QCOMPARE(corDoTexto(f.Label4), QColor(128, 0, 0));
        QCOMPARE(corDoTexto(f.lbSistemaOperacional), QColor(0, 0, 255));
        QVERIFY(f.Label4->font().bold());
        QCOMPARE(f.Label4->font().pointSize(), 10);
        QCOMPARE(f.lbProductName->font().pointSize(), 14);
        QVERIFY(f.lbProductName->font().bold());
        QCOMPARE(f.lbScript->text(), QStringLiteral("Script:"));
        QCOMPARE(f.lbYuxServidor->text(), QStringLiteral("Servidor:"));
        QVERIFY(!f.Label4->text().isEmpty() && !f.Label1->text().isEmpty()
                && !f.Label2->text().isEmpty() && !f.Label3->text().isEmpty());
        QCOMPARE(f.OKButton->text(), QStringLiteral("OK"));
        QCOMPARE(f.OKButton->geometry(), QRect(240, 302, 75, 25));
        QVERIFY(f.OKButton->isDefault());
        QVERIFY(f.OKButton->parentWidget() == &f);
        // The Backup variant has no Bevel1 frame.
        QVERIFY(!f.findChild<QFrame *>(QStringLiteral("Bevel1")));
    }

    // The report-generator variant has no module-version or server label, shows a Version label
    // and a Script label without the colon, and boxes Label1 to Label4 inside Bevel1.
    void sobreDoGeradorDeRelatorios()
    {
        TfSobre f(nullptr, TVarianteBPL::GeradorRelatorios);
        QVERIFY(!rotulo(&f, "lbVersaoModulo"));
        QVERIFY(!rotulo(&f, "lbYuxServidor"));
        QCOMPARE(rotulo(&f, "Version")->pos(), QPoint(256, 48));
        QCOMPARE(f.lbScript->pos(), QPoint(256, 72));
        QCOMPARE(f.lbScript->text(), QStringLiteral("Script"));
        auto *bevel = f.findChild<QFrame *>(QStringLiteral("Bevel1"));
        QVERIFY(bevel);
        QCOMPARE(bevel->geometry(), QRect(256, 104, 273, 81));
        for (QLabel *l : {f.Label1, f.Label2, f.Label3, f.Label4})
            QVERIFY2(bevel->geometry().contains(l->geometry()), qPrintable(l->objectName()));
        // Setting a server version has no line to show there.
        f.SetVersaoYuxServidor(QStringLiteral("5.1"));
        // The value is still stored and read back.
        QCOMPARE(f.VersaoYuxServidor(), QStringLiteral("5.1"));
    }

    // The text is set for any value, "Script: -3" included, but only a positive number shows the
    // label.
    void ultimoScript_data()
    {
        QTest::addColumn<int>("valor");
        QTest::addColumn<bool>("visivel");
        QTest::newRow("zero hides") << 0 << false;
        QTest::newRow("negative hides") << -3 << false;
        QTest::newRow("42 shows") << 42 << true;
    }

    void ultimoScript()
    {
        QFETCH(int, valor);
        QFETCH(bool, visivel);
        TfSobre f;
        f.SetUltimoScript(valor);
        f.show();
        QCOMPARE(f.UltimoScript(), valor);
        QCOMPARE(f.lbScript->text(), QStringLiteral("Script: ") + QString::number(valor));
        QCOMPARE(f.lbScript->isVisible(), visivel);
        // Set after showing, it still decides.
        f.SetUltimoScript(visivel ? 0 : 7);
        // Visibility flips with the new value even while the window is shown.
        QCOMPARE(f.lbScript->isVisible(), !visivel);
    }

    void scriptDoGeradorSoAparecePositivo()
    {
        // In the report-generator variant the label stays hidden until a positive script is set.
        TfSobre nunca(nullptr, TVarianteBPL::GeradorRelatorios);
        nunca.show();
        QVERIFY(!nunca.lbScript->isVisible());
        TfSobre com(nullptr, TVarianteBPL::GeradorRelatorios);
        com.SetUltimoScript(42);
        com.show();
        QVERIFY(com.lbScript->isVisible());
        QCOMPARE(com.lbScript->text(), QStringLiteral("Script: 42"));
    }

    void versaoDoServidor()
    {
        TfSobre f;
        f.show();
        QVERIFY(f.lbYuxServidor->isVisible()); // design text until set
        f.SetVersaoYuxServidor(QStringLiteral("2.0.1"));
        QCOMPARE(f.lbYuxServidor->text(), QStringLiteral("Servidor: 2.0.1"));
        QVERIFY(f.lbYuxServidor->isVisible());
        // An empty version hides the server line and reads back empty.
        f.SetVersaoYuxServidor(QString());
        QCOMPARE(f.VersaoYuxServidor(), QString());
        QVERIFY(!f.lbYuxServidor->isVisible());
    }

    void okFechaComOk()
    {
        TfSobre f;
        // open() shows the dialog without a local event loop, so the click can be sent from here.
        f.open();
        QVERIFY(f.isVisible());
        QTest::mouseClick(f.OKButton, Qt::LeftButton);
        QVERIFY(!f.isVisible());
        QCOMPARE(f.result(), int(QDialog::Accepted));
    }

    // --- Frames ----------------------------------------------------------------------------

    void botoesDosFrames_data()
    {
        // frame picks which frame to build; each row gives the button, its text, tooltip and
        // geometry, and the result the dialog must end with.
        QTest::addColumn<QString>("frame");
        QTest::addColumn<QString>("botao");
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("dica");
        QTest::addColumn<QRect>("lugar");
        QTest::addColumn<int>("resultado");
        QTest::newRow("btnSair") << QStringLiteral("fechar") << QStringLiteral("btnSair")
                                 << QStringLiteral("Fechar") << QStringLiteral("Fechar [ESC]")
                                 << QRect(8, 8, 91, 31) << int(mrIgnore);
        QTest::newRow("btnOk") << QStringLiteral("selecionar") << QStringLiteral("btnOk")
                               << QStringLiteral("Selecionar") << QStringLiteral("Selecionar [F5]")
                               << QRect(12, 8, 91, 31) << int(QDialog::Accepted);
        QTest::newRow("btnCancelarModal")
            << QStringLiteral("selecionar") << QStringLiteral("btnCancelarModal")
            << QStringLiteral("Cancelar") << QStringLiteral("Cancelar [ESC]")
            << QRect(106, 8, 91, 31) << int(QDialog::Rejected);
    }

    // A dialog embedding the frame closes with the button's result when no handler is assigned.
    void botoesDosFrames()
    {
        QFETCH(QString, frame);
        QFETCH(QString, botao);
        QFETCH(QString, texto);
        QFETCH(QString, dica);
        QFETCH(QRect, lugar);
        QFETCH(int, resultado);
        QDialog d;
        // Made a child of the dialog so a click on its button can close that dialog.
        QWidget *fra = frame == u"fechar" ? static_cast<QWidget *>(new TfraBtnFechar(&d))
                                          : static_cast<QWidget *>(new TfraBtnsSelecionar(&d));
        d.open();
        auto *b = fra->findChild<TBotaoFrame *>(botao);
        QVERIFY(b);
        QCOMPARE(b->text(), texto);
        QCOMPARE(b->toolTip(), dica);
        QCOMPARE(b->geometry(), lugar);
        QCOMPARE(b->cursor().shape(), Qt::PointingHandCursor);
        QVERIFY(!b->icon().isNull());
        QCOMPARE(int(b->ModalResult), resultado);
        // -1 matches none of the expected results, so the compare below proves that the click set
        // the result.
        d.setResult(-1);
        QTest::mouseClick(b, Qt::LeftButton);
        QVERIFY(!d.isVisible());
        QCOMPARE(d.result(), resultado);
    }

    void tamanhosDosFrames()
    {
        TfraBtnFechar fechar;
        // Design sizes of the two frames.
        QCOMPARE(fechar.size(), QSize(115, 43));
        TfraBtnsSelecionar selecionar;
        QCOMPARE(selecionar.size(), QSize(207, 48));
    }

    // An assigned OnClick runs instead of closing, so the dialog stays open.
    void manipuladorProprioSubstituiOResultado()
    {
        QDialog d;
        auto *fra = new TfraBtnsSelecionar(&d);
        int cliques = 0;
        fra->btnOk->OnClick = [&] { ++cliques; };
        d.open();
        QTest::mouseClick(fra->btnOk, Qt::LeftButton);
        QCOMPARE(cliques, 1);
        QVERIFY(d.isVisible());
        // The other button keeps its own result.
        QTest::mouseClick(fra->btnCancelarModal, Qt::LeftButton);
        QVERIFY(!d.isVisible());
        QCOMPARE(d.result(), int(QDialog::Rejected));
    }

    void foraDeDialogoNadaFecha()
    {
        // With no dialog as parent, the close button leaves the window open.
        QWidget janela;
        auto *fra = new TfraBtnFechar(&janela);
        janela.show();
        QTest::mouseClick(fra->btnSair, Qt::LeftButton);
        QVERIFY(janela.isVisible());
    }

    void botoesSeguemABordaDireita()
    {
        TfraBtnsSelecionar fra;
        fra.resize(400, 48);
        fra.show();
        // Widened from 207 to 400, both buttons move right by the 193 pixels gained.
        QCOMPARE(fra.btnOk->geometry(), QRect(12 + 193, 8, 91, 31));
        QCOMPARE(fra.btnCancelarModal->geometry(), QRect(106 + 193, 8, 91, 31));
    }

    void tituloEmDegrade()
    {
        TfraTitulo fra;
        fra.resize(250, 25);
        fra.show();
        QCOMPARE(fra.height(), 25);
        auto *pnl = fra.findChild<zv::GradientPanel *>(QStringLiteral("pnlTitulo"));
        QVERIFY(pnl == fra.pnlTitulo);
        // The title panel fills the whole 25-pixel-high frame.
        QCOMPARE(pnl->geometry(), fra.rect());
        QCOMPARE(pnl->property("tag").toInt(), 99);
        QCOMPARE(pnl->caption(), QStringLiteral("Titulo"));
        QCOMPARE(pnl->captionColor(), QColor(Qt::white));
        QVERIFY(pnl->font().bold());
        QCOMPARE(pnl->font().pointSize(), 12);
        QCOMPARE(pnl->baseColor(), QColor(0, 149, 149));
        QCOMPARE(pnl->colorSteps(), 25);

        // Empty caption so the row below is pure gradient: 25 bands, teal to money green.
        pnl->setCaption(QString());
        // The panel is rendered to an image and its row 12 is read pixel by pixel.
        const QImage img = pnl->grab().toImage();
        QSet<QRgb> cores;
        for (int x = 0; x < img.width(); ++x)
            cores.insert(img.pixel(x, 12));
        // One colour per step along the row.
        QCOMPARE(cores.size(), 25);
        QCOMPARE(QColor(img.pixel(0, 12)), QColor(0, 128, 128));
        QCOMPARE(QColor(img.pixel(img.width() - 1, 12)), QColor(192, 220, 192));
        // Left to right, the same colour from top to bottom.
        QCOMPARE(img.pixel(5, 0), img.pixel(5, 24));

        pnl->setColorSteps(50); // the backup tool's main window
        const QImage img50 = pnl->grab().toImage();
        cores.clear();
        for (int x = 0; x < img50.width(); ++x)
            cores.insert(img50.pixel(x, 12));
        // Fifty steps give fifty colours.
        QCOMPARE(cores.size(), 50);
    }

    void degradeVerticalEUmPasso()
    {
        // A vertical gradient: the first row holds the start colour, the last row the end colour,
        // and each row is uniform across.
        zv::GradientPanel pnl;
        pnl.resize(30, 40);
        pnl.setStartColor(QColor(0, 0, 255));
        pnl.setEndColor(QColor(255, 0, 0));
        pnl.setOrientation(Qt::Vertical);
        pnl.setColorSteps(4);
        QImage img = pnl.grab().toImage();
        QCOMPARE(QColor(img.pixel(3, 0)), QColor(0, 0, 255));
        QCOMPARE(QColor(img.pixel(3, 39)), QColor(255, 0, 0));
        QCOMPARE(img.pixel(0, 20), img.pixel(29, 20));
        // Step 1 of 4 is a third of the way: red 255/3 = 85 and blue 255 - 85 = 170.
        QCOMPARE(pnl.stepColor(1), QColor(85, 0, 170));
        pnl.setColorSteps(0); // at least one step: the start colour everywhere
        QCOMPARE(pnl.colorSteps(), 1);
        img = pnl.grab().toImage();
        // With one step even the bottom-right pixel holds the start colour.
        QCOMPARE(QColor(img.pixel(29, 39)), QColor(0, 0, 255));
    }

    void tituloMostraALegenda()
    {
        TfraTitulo fra;
        fra.resize(250, 25);
        fra.pnlTitulo->setCaption(QStringLiteral("Utilitário de Backup"));
        const QImage img = fra.pnlTitulo->grab().toImage();
        int brancos = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                brancos += QColor(img.pixel(x, y)) == QColor(Qt::white);
        // The caption is drawn in white, so more than 20 white pixels show that it was drawn.
        QVERIFY(brancos > 20);
    }

    // --- Image list ------------------------------------------------------------------------

    void listaDeImagens_data()
    {
        QTest::addColumn<int>("variante");
        QTest::addColumn<int>("quantidade");
        // The Backup variant holds 7 images and the report generator 6.
        QTest::newRow("backup tool") << int(TVarianteBPL::Backup) << 7;
        QTest::newRow("report generator") << int(TVarianteBPL::GeradorRelatorios) << 6;
    }

    void listaDeImagens()
    {
        QFETCH(int, variante);
        QFETCH(int, quantidade);
        TdmBPL dm(nullptr, TVarianteBPL(variante));
        zv::ImageList *lista = dm.ImageListBPL;
        QCOMPARE(lista->objectName(), QStringLiteral("ImageListBPL"));
        QCOMPARE(lista->count(), quantidade);
        QCOMPARE(lista->width(), 16);
        QCOMPARE(lista->height(), 16);
        QCOMPARE(lista->allocBy(), 5);
        // Raw bytes of each image go into a set, so as many entries as images means no two are
        // alike.
        QSet<QByteArray> distintas;
        for (int i = 0; i < lista->count(); ++i) {
            const QImage img = lista->image(i);
            QCOMPARE(img.size(), QSize(16, 16));
            distintas.insert(QByteArray(reinterpret_cast<const char *>(img.constBits()),
                                        img.sizeInBytes()));
        }
        QCOMPARE(distintas.size(), quantidade);
        // An index one past the end gives a null image.
        QVERIFY(lista->image(quantidade).isNull());
    }

    // The order the grid relies on, told by what each picture shows.
    void ordemDasImagens()
    {
        TdmBPL dm;
        zv::ImageList *lista = dm.ImageListBPL;
        // Green means a strong green channel with little red and blue at the centre pixel (8,8).
        const auto verde = [&](int i) {
            const QColor c(lista->image(i).pixel(8, 8));
            return c.green() > 100 && c.red() < 80 && c.blue() < 80;
        };
        const auto centroBranco = [&](int i) {
            return QColor(lista->image(i).pixel(8, 8)) == QColor(Qt::white);
        };
        // Alpha 0 marks a pixel outside the drawn shape.
        const auto transparente = [&](int i, int x, int y) {
            return qAlpha(lista->image(i).pixel(x, y)) == 0;
        };
        // 0: a triangle pointing down: wide at its top row, narrow further down.
        const auto largura = [&](int i, int y) {
            // Counts the opaque pixels in row y.
            int n = 0;
            for (int x = 0; x < 16; ++x)
                n += !transparente(i, x, y);
            return n;
        };
        QVERIFY(largura(0, 6) > largura(0, 9));
        // 1: an angle open to the bottom: its middle is empty under the apex.
        QVERIFY(!transparente(1, 8, 6) && transparente(1, 8, 9));
        // 2 and 3: boxes with square corners; only 2 carries a tick.
        QVERIFY(!transparente(2, 2, 2) && !transparente(3, 2, 2));
        QVERIFY(!centroBranco(2) && centroBranco(3));
        // 4 and 5: round buttons (empty corners); only 4 has the green dot.
        QVERIFY(transparente(4, 3, 3) && transparente(5, 3, 3));
        QVERIFY(verde(4) && !verde(5) && centroBranco(5));
        // 6: the information sign, a blue disc.
        QVERIFY(QColor(lista->image(6).pixel(3, 8)).blue() > 150);
    }

    void desenhaPorIndice()
    {
        TdmBPL dm;
        QImage tela(40, 20, QImage::Format_ARGB32_Premultiplied);
        tela.fill(Qt::white);
        QPainter p(&tela);
        // Draws image 4 with its top-left corner at (20,2), so its centre falls at (28,10).
        dm.ImageListBPL->draw(p, 20, 2, 4);
        dm.ImageListBPL->draw(p, 0, 0, 99); // a bad index draws nothing
        p.end();
        const QColor c(tela.pixel(28, 10));
        QVERIFY(c.green() > 100 && c.red() < 80);
        // The pixel at (8,8) stays white because index 99 drew nothing.
        QCOMPARE(QColor(tela.pixel(8, 8)), QColor(Qt::white));
    }

    void moduloCompartilhadoSeEsvazia()
    {
        dmBPL = new TdmBPL;
        // dmBPL turns null by itself once the module it holds is deleted.
        QVERIFY(!dmBPL.isNull());
        delete dmBPL.data();
        QVERIFY(dmBPL.isNull());
    }

private:
    // Owns the temporary directory for the current test; init replaces it.
    std::unique_ptr<QTemporaryDir> m_dir;
};

QTEST_MAIN(tst_Sobre)
#include "tst_Sobre.moc"
