/*
 * Implements the print-preview window for a filled report, together with the process-wide
 * main-window role it reports to. VisualizarRelatorio builds the window, hands the report to the
 * preview engine, lets the role embed it as an MDI child and add its bar button, and only then
 * starts showing pages. The window keeps its button current: it marks itself on activation and
 * removes itself in its destructor. The toolbar is a fixed-position row of drawn buttons plus a
 * zoom box and a page box, and event filters keep both boxes to digits. Button actions and zoom
 * changes run through zv::guarded.
 */
#include "reports/ui/uVisualizarImpressao.h"

#include "platform/core/Error.h"
#include "platform/core/RegionalSettings.h"
#include "platform/report/model/Report.h"
#include "platform/report/export/ExportFilters.h"
#include "platform/report/preview/Preview.h"
#include "platform/widgets/ErrorGuard.h"
#include "platform/widgets/MessageBox.h"
#include "shared/ui/FrameBotao.h"
#include "shared/ui/FramebtnFechar.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// One role for the whole process, set by DefinirJanelaPrincipal. While it is null, preview windows
// stand alone, and every use checks for that.
TPapelJanelaPrincipal *g_papel = nullptr;

// The base object name; NomeLivreJanela adds a "_n" suffix when the name is already taken.
const QString kNomeJanela = QStringLiteral("fVisualizarImpressao");
// Voltar presses the button of the window with this exact object name.
const QString kNomeExplorador = QStringLiteral("fExplorerRelatoriosFR");

} // namespace

// Formats a zoom factor as a percentage with two decimals and the current regional separators.
// Example: 12.3456 gives "1234.56", the integer part "1234" gets a separator before its last three
// digits, and the result is "1.234,56%" with '.' for thousands and ',' for decimals.
QString TextoPorcentagem(double fator)
{
    const zv::RegionalSettings &r = zv::RegionalSettings::current();
    const QString fixo = QString::number(fator * 100, 'f', 2);
    // The 'f' format with 2 decimals always ends in a point and two digits, so dropping three
    // characters leaves the integer part.
    const QString inteiro = fixo.left(fixo.size() - 3);
    QString agrupado;
    for (qsizetype i = 0; i < inteiro.size(); ++i) {
        const qsizetype restantes = inteiro.size() - i;
        // The sign check stops "-123" from becoming "-.123": at i = 1 three digits remain, but the
        // previous character is the minus.
        if (i > 0 && restantes % 3 == 0 && inteiro[i - 1] != u'-')
            agrupado += r.thousandSeparator;
        agrupado += inteiro[i];
    }
    return agrupado + r.decimalSeparator + fixo.right(2) + u'%';
}

namespace {

// A whole number as the platform's conversion reads it; anything else is its conversion error.
int InteiroDe(const QString &texto)
{
    bool ok = false;
    const int n = texto.trimmed().toInt(&ok);
    if (!ok)
        throw zv::Error(QStringLiteral("'%1' não é um valor inteiro válido").arg(texto));
    return n;
}

// Only Backspace and the digit keys count as numeric. The filters swallow every other key that
// reaches them, arrows and Delete included.
bool TeclaNumerica(const QKeyEvent *key)
{
    return key->key() == Qt::Key_Backspace || (key->key() >= Qt::Key_0 && key->key() <= Qt::Key_9);
}

bool TeclaEnter(const QKeyEvent *key) { return key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter; }

// Quantidade is not a glyph. It is the count that sizes the icon cache.
enum class TGlifo { Imprimir, Localizar, Atualizar, OpcoesPagina, Ferramenta, Exportar, Primeiro, Anterior, Proximo,
                    Ultimo, Arvore, Voltar, Quantidade };

// The toolbar's glyphs, drawn once per process: the style's standard icons load several
// pictures each, which the window's first page would wait for.
QIcon Glifo(TGlifo glifo)
{
    // The array starts with null icons, and a null entry means that glyph has not been drawn yet.
    static QIcon feitos[int(TGlifo::Quantidade)];
    QIcon &icone = feitos[int(glifo)];
    if (!icone.isNull())
        return icone;
    QPixmap px(20, 20);
    px.fill(Qt::transparent);
    QPainter p(&px);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(40, 60, 90), 1.5));
    const QColor cheio(0, 110, 110);
    // Draws a filled triangle with its upright side at x, from y 4 to 16, and its tip 7 px away at
    // y 10. Example: seta(14, true) puts the tip at (7, 10).
    const auto seta = [&](double x, bool esquerda) {
        const double d = esquerda ? -1 : 1;
        p.setBrush(cheio);
        p.drawPolygon(QPolygonF({QPointF(x, 4), QPointF(x + 7 * d, 10), QPointF(x, 16)}));
    };
    switch (glifo) {
    case TGlifo::Imprimir:
        p.drawRect(QRectF(6, 2.5, 8, 5));
        p.setBrush(QColor(200, 210, 220));
        p.drawRect(QRectF(2.5, 7.5, 15, 7));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(6, 12.5, 8, 5));
        break;
    case TGlifo::Localizar:
        p.drawEllipse(QRectF(3, 3, 9, 9));
        p.setPen(QPen(QColor(40, 60, 90), 3, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(11, 11), QPointF(16.5, 16.5));
        break;
    case TGlifo::Atualizar:
        // Angles are in 1/16 degree: the arc starts at 30° and sweeps 290°, leaving a gap where
        // the arrowhead at x 14 sits.
        p.drawArc(QRectF(4, 4, 12, 12), 30 * 16, 290 * 16);
        seta(14, false);
        break;
    case TGlifo::OpcoesPagina:
        p.setBrush(Qt::white);
        p.drawRect(QRectF(4.5, 2.5, 11, 15));
        p.drawLine(QPointF(7, 7), QPointF(13, 7));
        p.drawLine(QPointF(7, 10), QPointF(13, 10));
        p.drawLine(QPointF(7, 13), QPointF(11, 13));
        break;
    case TGlifo::Ferramenta:
        p.setBrush(cheio);
        p.drawPolygon(QPolygonF({QPointF(4, 7), QPointF(16, 7), QPointF(10, 14)}));
        break;
    case TGlifo::Exportar:
        p.setBrush(Qt::white);
        p.drawRect(QRectF(2.5, 5.5, 10, 12));
        p.setPen(QPen(cheio, 2.5, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(8, 11), QPointF(16, 3));
        p.drawLine(QPointF(11, 3), QPointF(16, 3));
        p.drawLine(QPointF(16, 3), QPointF(16, 8));
        break;
    case TGlifo::Primeiro:
        p.drawLine(QPointF(4.5, 4), QPointF(4.5, 16));
        seta(14, true);
        break;
    case TGlifo::Anterior: seta(13, true); break;
    case TGlifo::Proximo: seta(7, false); break;
    case TGlifo::Ultimo:
        seta(6, false);
        p.drawLine(QPointF(15.5, 4), QPointF(15.5, 16));
        break;
    case TGlifo::Arvore:
        p.drawLine(QPointF(5, 4), QPointF(5, 15));
        p.drawLine(QPointF(5, 8), QPointF(9, 8));
        p.drawLine(QPointF(5, 15), QPointF(9, 15));
        p.setBrush(cheio);
        p.drawRect(QRectF(2.5, 1.5, 5, 4));
        p.drawRect(QRectF(10, 6, 7, 4));
        p.drawRect(QRectF(10, 13, 7, 4));
        break;
    case TGlifo::Voltar:
        p.setPen(QPen(cheio, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawLine(QPointF(4, 10), QPointF(16, 10));
        p.drawLine(QPointF(4, 10), QPointF(9, 5));
        p.drawLine(QPointF(4, 10), QPointF(9, 15));
        break;
    case TGlifo::Quantidade: break;
    }
    // The painter is ended before the pixmap is turned into an icon, so the icon gets the finished
    // drawing.
    p.end();
    icone = QIcon(px);
    return icone;
}

} // namespace

void DefinirJanelaPrincipal(TPapelJanelaPrincipal *papel) { g_papel = papel; }
TPapelJanelaPrincipal *JanelaPrincipal() { return g_papel; }

// Unlike TfPrincipal::NomeLivre, this checks every widget in the application, top-level or not.
// Example: if "fVisualizarImpressao" exists, the result is "fVisualizarImpressao_1".
QString NomeLivreJanela(const QString &nome)
{
    QSet<QString> usados;
    for (QWidget *w : QApplication::allWidgets())
        usados.insert(w->objectName());
    if (!usados.contains(nome))
        return nome;
    for (int i = 1;; ++i) {
        const QString candidato = QString::asprintf("%s_%d", qPrintable(nome), i);
        if (!usados.contains(candidato))
            return candidato;
    }
}

// A 58 px panel holds the controls at hand-set x positions, with the tool buttons 31 px wide and
// 32 px apart. The preview engine fills the rest of the window.
TfVisualizarImpressao::TfVisualizarImpressao(QWidget *parent) : QWidget(parent)
{
    setObjectName(NomeLivreJanela(kNomeJanela));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Zorvanti S/C Ltda."));
    setFont(QFont(QStringLiteral("Tahoma"), 8));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    Panel2 = new QFrame(this);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->setFixedHeight(58);
    Panel2->setFrameShape(QFrame::StyledPanel);
    layout->addWidget(Panel2);
    frxPreview1 = new zv::report::Preview(this);
    frxPreview1->setObjectName(QStringLiteral("frxPreview1"));
    layout->addWidget(frxPreview1, 1);

    const auto botao = [this](const char *nome, int x, const QString &dica, TGlifo glifo) {
        auto *b = new QToolButton(Panel2);
        b->setObjectName(QString::fromLatin1(nome));
        b->setGeometry(x, 8, 31, 31);
        b->setToolTip(dica);
        b->setCursor(Qt::PointingHandCursor);
        b->setIcon(Glifo(glifo));
        b->setAutoRaise(true);
        b->setFocusPolicy(Qt::NoFocus);
        return b;
    };
    btnImprimir = botao("btnImprimir", 8, QStringLiteral("Imprimir"), TGlifo::Imprimir);
    btnLocalizar = botao("btnLocalizar", 40, QStringLiteral("Localizar"), TGlifo::Localizar);
    BitBtn4 = botao("BitBtn4", 72, QStringLiteral("Atualizar Relatório"), TGlifo::Atualizar);
    // btnOutline below also starts disabled; PreparaVisualizacao enables it only when the report
    // has outline text.
    BitBtn4->setEnabled(false);
    btnOpcoesPagina = botao("btnOpcoesPagina", 104, QStringLiteral("Opções de Página"), TGlifo::OpcoesPagina);
    btnFerramenta = botao("btnFerramenta", 136, QStringLiteral("Margens"), TGlifo::Ferramenta);
    btnExportar = botao("btnExportar", 168, QStringLiteral("Exportar"), TGlifo::Exportar);

    cbPorcentagem = new QComboBox(Panel2);
    cbPorcentagem->setObjectName(QStringLiteral("cbPorcentagem"));
    cbPorcentagem->setEditable(true);
    // Typed values are never added to the list, so indices 0 to 8 always mean the presets that
    // cbPorcentagemChange maps.
    cbPorcentagem->setInsertPolicy(QComboBox::NoInsert);
    cbPorcentagem->setGeometry(208, 16 - 3, 73, 24);
    cbPorcentagem->setMaxVisibleItems(9);
    cbPorcentagem->setFocusPolicy(Qt::ClickFocus);
    cbPorcentagem->setToolTip(QStringLiteral("Zoom"));
    cbPorcentagem->addItems({QStringLiteral("25%"), QStringLiteral("50%"), QStringLiteral("75%"), QStringLiteral("100%"),
                             QStringLiteral("150%"), QStringLiteral("200%"), QStringLiteral("Largura da Página"),
                             QStringLiteral("Página Inteira"), QStringLiteral("Várias Páginas")});
    // Index 3 is the "100%" preset.
    cbPorcentagem->setCurrentIndex(3);
    cbPorcentagem->installEventFilter(this);
    // Keys typed into an editable combo box reach its line edit, so both widgets are filtered.
    cbPorcentagem->lineEdit()->installEventFilter(this);

    btnPrimeiro = botao("btnPrimeiro", 288, QStringLiteral("Primeira Página"), TGlifo::Primeiro);
    btnAnterior = botao("btnAnterior", 320, QStringLiteral("Página Anterior"), TGlifo::Anterior);
    edtPagina = new QLineEdit(Panel2);
    edtPagina->setObjectName(QStringLiteral("edtPagina"));
    edtPagina->setGeometry(357, 16 - 3, 49, 24);
    edtPagina->setAlignment(Qt::AlignCenter);
    edtPagina->installEventFilter(this);
    btnProximo = botao("btnProximo", 410, QStringLiteral("Próxima Página"), TGlifo::Proximo);
    btnUltimo = botao("btnUltimo", 442, QStringLiteral("Última Página"), TGlifo::Ultimo);
    btnOutline = botao("btnOutline", 481, QStringLiteral("Árvore de Navegação"), TGlifo::Arvore);
    btnOutline->setEnabled(false);

    btnVoltar = new QPushButton(QStringLiteral("Voltar"), Panel2);
    btnVoltar->setObjectName(QStringLiteral("btnVoltar"));
    btnVoltar->setToolTip(QStringLiteral("Voltar"));
    btnVoltar->setGeometry(521, 8, 80, 31);
    btnVoltar->setCursor(Qt::PointingHandCursor);
    btnVoltar->setIcon(Glifo(TGlifo::Voltar));

    fraBtnFechar1 = new TfraBtnFechar(Panel2);
    fraBtnFechar1->setObjectName(QStringLiteral("fraBtnFechar1"));
    fraBtnFechar1->btnSair->resize(80, fraBtnFechar1->btnSair->height());
    // The close frame's button goes through Fechar, which closes the MDI sub-window when there is
    // one.
    fraBtnFechar1->btnSair->OnClick = [this] { Fechar(); };
    // Narrower, the close button would slide over "Voltar".
    setMinimumWidth(btnVoltar->geometry().right() + 8 + fraBtnFechar1->width() + 2);

    lbLayout = new QLabel(QStringLiteral("Layout:"), Panel2);
    lbLayout->setObjectName(QStringLiteral("lbLayout"));
    lbLayout->move(8, 42);
    lbLayout->setCursor(Qt::PointingHandCursor);

    ToolPopup = new QMenu(this);
    ToolPopup->setObjectName(QStringLiteral("ToolPopup"));
    mnZoom = ToolPopup->addAction(QStringLiteral("Zoom"));
    mnZoom->setObjectName(QStringLiteral("mnZoom"));
    mnMao = ToolPopup->addAction(QStringLiteral("Mão"));
    mnMao->setObjectName(QStringLiteral("mnMao"));
    ExportPopup = new QMenu(this);
    ExportPopup->setObjectName(QStringLiteral("ExportPopup"));
    // The dot-matrix filter gets no menu entry. Each entry's data keeps the filter's index in the
    // registry.
    const auto &filtros = zv::report::exportFilters();
    for (size_t i = 0; i < filtros.size(); ++i) {
        if (filtros[i]->name() == QLatin1String(zv::report::kDotMatrixFilterName))
            continue;
        QAction *item = ExportPopup->addAction(filtros[i]->description() + QStringLiteral("..."));
        item->setData(int(i));
        // The entry keeps its filter: the registry may change while the window is open.
        connect(item, &QAction::triggered, this,
                [this, filtro = filtros[i]] { zv::guarded(this, [&] { ExportarClick(*filtro); }); });
    }

    using zv::report::Preview;
    // Every button click runs through zv::guarded, with this window as the first argument.
    const auto ligar = [this](QAbstractButton *b, auto f) {
        connect(b, &QAbstractButton::clicked, this, [this, f] { zv::guarded(this, f); });
    };
    ligar(btnImprimir, [this] { frxPreview1->print(); });
    ligar(btnLocalizar, [this] { btnLocalizarClick(); });
    ligar(btnOpcoesPagina, [this] { frxPreview1->pageSettings(); });
    ligar(btnFerramenta, [this] { ToolPopup->popup(btnFerramenta->mapToGlobal(btnFerramenta->rect().bottomLeft())); });
    ligar(btnExportar, [this] { ExportPopup->popup(btnExportar->mapToGlobal(btnExportar->rect().bottomLeft())); });
    // The page box is refreshed right away, besides the pageChanged signal the engine may send.
    ligar(btnPrimeiro, [this] { frxPreview1->firstPage(); AtualizarPagina(); });
    ligar(btnAnterior, [this] { frxPreview1->priorPage(); AtualizarPagina(); });
    ligar(btnProximo, [this] { frxPreview1->nextPage(); AtualizarPagina(); });
    ligar(btnUltimo, [this] { frxPreview1->lastPage(); AtualizarPagina(); });
    ligar(btnOutline, [this] { btnOutlineClick(); });
    ligar(btnVoltar, [this] { btnVoltarClick(); });
    connect(mnZoom, &QAction::triggered, this, [this] { frxPreview1->setTool(zv::report::PageView::Tool::Zoom); });
    connect(mnMao, &QAction::triggered, this, [this] { frxPreview1->setTool(zv::report::PageView::Tool::Hand); });
    // A pick from the list passes its index (0 to 8). Typing passes -1, which makes
    // cbPorcentagemChange read the typed text instead.
    connect(cbPorcentagem, &QComboBox::activated, this, [this](int i) { zv::guarded(this, [&] { cbPorcentagemChange(i); }); });
    connect(cbPorcentagem->lineEdit(), &QLineEdit::textEdited, this,
            [this] { zv::guarded(this, [&] { cbPorcentagemChange(-1); }); });
    connect(frxPreview1, &Preview::pageChanged, this, [this] { AtualizarPagina(); });
    connect(frxPreview1, &Preview::pagesAdded, this, [this] { AtualizarPagina(); });
    // Fit modes compute their own zoom, and only the box's text shows it. Example: 0.8734 reads
    // "87,34%" with a ',' decimal separator.
    connect(frxPreview1, &Preview::fitZoomChanged, this,
            [this](double zoom) { cbPorcentagem->setEditText(TextoPorcentagem(zoom)); });

    // The window sees these keys before its controls do.
    auto *esc = new QShortcut(QKeySequence(Qt::Key_Escape), this, this, [this] { Fechar(); });
    // The shortcuts fire only while focus is inside this window, so other MDI children keep their
    // own Escape and F3.
    esc->setContext(Qt::WidgetWithChildrenShortcut);
    auto *f3 = new QShortcut(QKeySequence(Qt::Key_F3), this, this, [this] {
        zv::guarded(this, [&] {
            if (frxPreview1->hasSearched())
                frxPreview1->findNext();
        });
    });
    f3->setContext(Qt::WidgetWithChildrenShortcut);

    // The window opens maximised, whether it stands alone or sits in the MDI area.
    setWindowState(windowState() | Qt::WindowMaximized);
}

TfVisualizarImpressao::~TfVisualizarImpressao()
{
    // Removes its own bar entry by address. The bar's destroyed connection may try again, and a
    // second removal finds no entry and only sweeps.
    if (g_papel)
        g_papel->RetiraJanela(this);
}

void TfVisualizarImpressao::PreparaVisualizacao()
{
    // The outline is enabled by the first visible Report page with outline text, or by the first
    // visible GroupHeader or MasterData band with outline text on any page.
    bool habilitar = false;
    if (const zv::report::Report *r = frxPreview1->report()) {
        using Band = zv::report::Band;
        for (const zv::report::Page &p : r->pages) {
            // The assignment inside the condition both records the result and breaks out at the
            // first page that qualifies. False results from earlier pages are simply overwritten.
            if (p.kind == zv::report::Page::Kind::Report && (habilitar = p.visible && !p.outlineText.isEmpty()))
                break;
            for (const Band &b : p.bands)
                if ((b.kind == Band::Kind::GroupHeader || b.kind == Band::Kind::MasterData)
                    && (habilitar = b.visible && !b.outlineText.isEmpty()))
                    break;
            // The band loop's break only leaves that loop, so the page loop needs its own check.
            if (habilitar)
                break;
        }
    }
    btnOutline->setEnabled(habilitar);
    frxPreview1->setOutlineVisible(habilitar);
    if (zv::report::Report *r = frxPreview1->report())
        r->outlineVisible = habilitar;
    // Setting the index does not emit activated, so the page-width mode (index 6) is applied by a
    // direct call.
    cbPorcentagem->setCurrentIndex(6);
    cbPorcentagemChange(6);
}

void TfVisualizarImpressao::SetNomeLayout(const QString &Nome)
{
    lbLayout->setText(Nome);
    lbLayout->adjustSize();
}

void TfVisualizarImpressao::cbPorcentagemChange(int indice)
{
    using Mode = zv::report::Preview::ZoomMode;
    // Indices 0 to 5 are fixed factors, 6 to 8 are fit modes, and anything else, such as the -1
    // sent while typing, reads the typed text as a whole percent. Example: "150" gives a zoom of
    // 1.5.
    static const double fatores[] = {0.25, 0.5, 0.75, 1.0, 1.5, 2.0};
    static const Mode modos[] = {Mode::PageWidth, Mode::WholePage, Mode::ManyPages};
    if (indice >= 0 && indice <= 5) {
        frxPreview1->setZoom(fatores[indice]);
    } else if (indice >= 6 && indice <= 8) {
        frxPreview1->setZoomMode(modos[indice - 6]);
    } else {
        // Clearing the box to type anew is not a conversion worth an error.
        if (cbPorcentagem->currentText().isEmpty())
            return;
        frxPreview1->setZoom(InteiroDe(cbPorcentagem->currentText()) / 100.0);
    }
}

void TfVisualizarImpressao::AtualizarPagina()
{
    // Shows the current page and the page count, as in "3/12".
    edtPagina->setText(QStringLiteral("%1/%2").arg(frxPreview1->pageNo()).arg(frxPreview1->pageCount()));
}

// Example: Enter on "7" goes to page 7. On the "3/12" written by AtualizarPagina, InteiroDe
// throws.
void TfVisualizarImpressao::IrParaPagina() { frxPreview1->setPageNo(InteiroDe(edtPagina->text())); }

void TfVisualizarImpressao::btnLocalizarClick()
{
    // The search's own errors are the engine's to show; the end of the search is told in any case.
    zv::guarded(this, [this] { frxPreview1->find(); });
    zv::showMessage(this, QStringLiteral("Término da Busca"), QStringLiteral("Visualizar"), zv::MessageIcon::Information);
}

void TfVisualizarImpressao::btnOutlineClick()
{
    // After the outline is toggled, the pages are refitted to the width left beside it.
    frxPreview1->setOutlineVisible(!frxPreview1->outlineVisible());
    frxPreview1->setZoomMode(zv::report::Preview::ZoomMode::PageWidth);
}

void TfVisualizarImpressao::btnVoltarClick()
{
    TPapelJanelaPrincipal *papel = g_papel;
    if (!papel)
        return;
    // An explorer inside the MDI area is activated through its sub-window; otherwise the explorer
    // itself is raised and activated.
    if (QWidget *explorador = papel->Explorador()) {
        if (auto *sub = qobject_cast<QMdiSubWindow *>(explorador->parentWidget()); sub && sub->mdiArea())
            sub->mdiArea()->setActiveSubWindow(sub);
        else {
            explorador->raise();
            explorador->activateWindow();
        }
    }
    papel->MarcaJanela(kNomeExplorador);
}

void TfVisualizarImpressao::ExportarClick(const zv::report::ExportFilter &filtro)
{
    frxPreview1->exportTo(filtro);
    setEnabled(true);
}

void TfVisualizarImpressao::Fechar()
{
    // Inside the MDI area, closing the sub-window (which deletes itself on close) takes this
    // window with it. Standing alone, the window closes itself and is deleted on close.
    if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget()))
        sub->close();
    else
        close();
}

bool TfVisualizarImpressao::TeclaZoom(QKeyEvent *key)
{
    // Returns false for digits and Backspace so the box receives them; every other key is
    // consumed.
    if (TeclaNumerica(key))
        return false;
    // Typing has already applied the zoom through textEdited. Enter only adds the sign, so "150"
    // becomes "150%", and setEditText does not emit textEdited again.
    if (TeclaEnter(key) && !cbPorcentagem->currentText().contains(u'%'))
        cbPorcentagem->setEditText(cbPorcentagem->currentText() + u'%');
    return true;
}

bool TfVisualizarImpressao::TeclaPagina(QKeyEvent *key)
{
    if (TeclaNumerica(key))
        return false;
    // Enter is consumed after the jump, and any other non-numeric key is dropped.
    if (TeclaEnter(key))
        zv::guarded(this, [this] { IrParaPagina(); });
    return true;
}

bool TfVisualizarImpressao::eventFilter(QObject *watched, QEvent *event)
{
    // Key presses land on the combo's line edit, so either widget counts as the zoom box.
    const bool zoom = watched == cbPorcentagem || watched == cbPorcentagem->lineEdit();
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // The window's own keys reach its shortcuts.
        if (key->key() == Qt::Key_Escape || key->key() == Qt::Key_F3)
            return false;
        if (zoom)
            return TeclaZoom(key);
        if (watched == edtPagina)
            return TeclaPagina(key);
    } else if (event->type() == QEvent::Wheel && zoom) {
        // The wheel never zooms: over the zoom box it scrolls the pages too.
        frxPreview1->scrollByWheel(static_cast<QWheelEvent *>(event)->angleDelta().y() > 0);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

bool TfVisualizarImpressao::event(QEvent *event)
{
    // Activation presses this window's own button by object name; this is why names are made
    // unique at construction.
    if (event->type() == QEvent::WindowActivate && g_papel)
        g_papel->MarcaJanela(objectName());
    return QWidget::event(event);
}

void TfVisualizarImpressao::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Focus starts on the pages, so keys and the wheel go to the preview instead of the boxes.
    frxPreview1->setFocus();
}

void TfVisualizarImpressao::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Keeps the close frame pinned 2 px from the panel's right edge: x = panel width − frame width
    // − 2.
    fraBtnFechar1->setGeometry(Panel2->width() - fraBtnFechar1->width() - 2, 2, fraBtnFechar1->width(), 43);
}

void TfVisualizarImpressao::wheelEvent(QWheelEvent *event)
{
    // Only the direction is passed on: a positive vertical delta (wheel up) gives true.
    frxPreview1->scrollByWheel(event->angleDelta().y() > 0);
    event->accept();
}

void TfVisualizarImpressao::closeEvent(QCloseEvent *event)
{
    // A fill still running stops at its next page; the window goes once it has returned.
    frxPreview1->cancelFill(false);
    QWidget::closeEvent(event);
}

// The report is set and the zoom prepared before the window is embedded. It is embedded before its
// button is added, so the button's icon reaches the sub-window. The callback gets the window
// before showReport starts showing pages.
TfVisualizarImpressao *VisualizarRelatorio(const zv::report::Report &relatorio, const zv::report::FillOptions &opcoes,
                                           const QString &nome, const std::function<void(TfVisualizarImpressao *)> &aberta)
{
    auto *janela = new TfVisualizarImpressao;
    janela->frxPreview1->setReport(relatorio, opcoes);
    janela->PreparaVisualizacao();
    if (g_papel)
        g_papel->TornarFilhaMDI(janela);
    janela->SetNomeLayout(nome);
    janela->frxPreview1->report()->mdiChild = true;
    janela->show();
    janela->raise();
    janela->activateWindow();
    if (g_papel)
        g_papel->AdicionaJanela(janela, nome, QStringLiteral("R"), nome);
    // The QPointer makes the return value null if the window has been destroyed by the time
    // showReport returns, for instance after being closed during the callback.
    QPointer<TfVisualizarImpressao> vivo(janela);
    if (aberta)
        aberta(janela);
    janela->frxPreview1->showReport();
    return vivo;
}
