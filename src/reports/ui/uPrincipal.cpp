/*
 * Builds the report generator's main frame. It has a painted banner with a close symbol, a hidden
 * row of window buttons that scrolls sideways, and an MDI area holding the child windows. The
 * frame registers itself as the process-wide main-window role, so preview windows can add, remove
 * and mark their bar buttons through it. The button bookkeeping goes to a TYUXJanelas, which is
 * handed the row (ToolBar1) and the panel around it. The explorer is created only on the first
 * show, so a repository failure ends in a notice instead of a failed frame. Buttons are pressed by
 * object name, so AbrirFilha makes a child's name unique among the MDI widgets before registering
 * it.
 */
#include "reports/ui/uPrincipal.h"

#include "reports/ui/uExplorerRelatoriosFR.h"
#include "reports/ui/uTYUXJanelaItem.h"
#include "reports/ui/uTYUXJanelas.h"
#include "platform/core/Error.h"
#include "platform/widgets/MessageBox.h"
#include "shared/core/VersaoEXE.h"
#include "shared/core/uTFuncoes.h"
#include "shared/ui/uTFuncoesJanela.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

// Set by the constructor; being a QPointer, it reads null once the frame is destroyed.
QPointer<TfPrincipal> fPrincipal;

namespace {

// Fills the whole pixmap with a left-to-right teal gradient, then writes the title in bold white,
// 16 px in from the left and vertically centred.
QPixmap banner(const QSize &tamanho)
{
    QPixmap px(tamanho);
    QPainter p(&px);
    // The gradient runs along x only, from 0 to the requested width, so each column has one
    // colour.
    QLinearGradient g(0, 0, tamanho.width(), 0);
    g.setColorAt(0, QColor(0, 96, 96));
    g.setColorAt(1, QColor(171, 214, 214));
    p.fillRect(px.rect(), g);
    p.setPen(Qt::white);
    QFont f(QStringLiteral("Tahoma"), 16);
    f.setBold(true);
    p.setFont(f);
    p.drawText(px.rect().adjusted(16, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Gerador de Relatórios"));
    return px;
}

// Draws a power symbol on a transparent 32×32 pixmap. Arc angles are in 1/16 degree: it starts at
// 120° and sweeps 300°, leaving the 60° around the top open for the vertical line.
QPixmap simboloSair()
{
    QPixmap px(32, 32);
    px.fill(Qt::transparent);
    QPainter p(&px);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(190, 20, 20), 3, Qt::SolidLine, Qt::RoundCap));
    p.drawArc(QRectF(5, 6, 22, 22), 120 * 16, 300 * 16);
    p.drawLine(QPointF(16, 3), QPointF(16, 15));
    return px;
}

} // namespace

TfPrincipal::TfPrincipal(const TLinhaComando &linhaComando, QWidget *parent)
    : QMainWindow(parent)
    , FLinhaComando(linhaComando)
{
    setObjectName(QStringLiteral("fPrincipal"));
    setWindowTitle(QStringLiteral("Gerador de Relatórios"));
    setFont(QFont(QStringLiteral("Tahoma"), 8));
    resize(849, 669);

    auto *central = new QWidget(this);
    auto *l = new QVBoxLayout(central);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);

    ppTitulo = new QWidget(central);
    ppTitulo->setObjectName(QStringLiteral("ppTitulo"));
    // Same height as the banner pixmap painted below, so the picture is never cut vertically.
    ppTitulo->setFixedHeight(71);
    auto *lt = new QHBoxLayout(ppTitulo);
    lt->setContentsMargins(0, 0, 0, 0);
    lt->setSpacing(0);
    Image1 = new QLabel(ppTitulo);
    Image1->setObjectName(QStringLiteral("Image1"));
    // The pixmap is 1600 px wide. With an Ignored horizontal policy the label can be narrower than
    // that, and the right part of the banner is simply cropped.
    Image1->setPixmap(banner(QSize(1600, 71)));
    Image1->setMinimumWidth(1);
    Image1->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    Image1->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    auto *pnlSair = new QWidget(ppTitulo);
    pnlSair->setFixedWidth(50);
    pnlSair->setAutoFillBackground(true);
    // The light teal is the gradient's end colour, so the close panel continues the banner without
    // a seam.
    pnlSair->setStyleSheet(QStringLiteral("background-color: rgb(171, 214, 214);"));
    auto *ls = new QVBoxLayout(pnlSair);
    ls->setContentsMargins(0, 0, 0, 0);
    Image5 = new QLabel(pnlSair);
    Image5->setObjectName(QStringLiteral("Image5"));
    Image5->setPixmap(simboloSair());
    Image5->setAlignment(Qt::AlignCenter);
    Image5->setCursor(Qt::PointingHandCursor);
    // The label has no click signal, so eventFilter catches the mouse release on it and closes the
    // frame.
    Image5->installEventFilter(this);
    ls->addWidget(Image5);
    lt->addWidget(Image1, 1);
    lt->addWidget(pnlSair);

    pnlJanelas = new QWidget(central);
    pnlJanelas->setObjectName(QStringLiteral("pnlJanelas"));
    // Starts hidden; TYUXJanelas shows it only while more than one window is registered.
    pnlJanelas->setFixedHeight(27);
    auto *lj = new QHBoxLayout(pnlJanelas);
    lj->setContentsMargins(0, 0, 0, 0);
    lj->setSpacing(0);
    // A page scroller: arrows at the ends move the row when its buttons do not fit.
    auto seta = [this](Qt::ArrowType direcao, int passo) {
        auto *b = new QToolButton(pnlJanelas);
        b->setArrowType(direcao);
        b->setAutoRaise(true);
        b->setAutoRepeat(true);
        b->setFixedWidth(14);
        // Each arrow stays hidden until the rangeChanged handler finds the row wider than the
        // scroller.
        b->hide();
        connect(b, &QToolButton::clicked, this, [this, passo] {
            QScrollBar *barra = PageScroller1->horizontalScrollBar();
            barra->setValue(barra->value() + passo);
        });
        return b;
    };
    // A step of 91 px matches the minimum width of one window button, so each click moves the row
    // by about one button.
    QToolButton *esquerda = seta(Qt::LeftArrow, -91);
    QToolButton *direita = seta(Qt::RightArrow, 91);
    PageScroller1 = new QScrollArea(pnlJanelas);
    PageScroller1->setObjectName(QStringLiteral("PageScroller1"));
    PageScroller1->setFrameShape(QFrame::NoFrame);
    PageScroller1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    PageScroller1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Not resizable, and with the row's SetFixedSize layout, ToolBar1 keeps its natural width.
    // When it is wider than the viewport, the hidden scroll bar gets a range the arrows can move
    // through.
    PageScroller1->setWidgetResizable(false);
    // One row that never wraps; the scroller moves it sideways.
    ToolBar1 = new QWidget;
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    auto *linha = new QHBoxLayout(ToolBar1);
    linha->setContentsMargins(1, 0, 1, 0);
    linha->setSpacing(1);
    linha->setSizeConstraint(QLayout::SetFixedSize);
    PageScroller1->setWidget(ToolBar1);
    // Example: a 400 px row in a 300 px viewport gives maximum 100, so both arrows appear; once
    // buttons are removed and the row fits, the maximum drops to 0 and they hide.
    connect(PageScroller1->horizontalScrollBar(), &QScrollBar::rangeChanged, this, [esquerda, direita](int, int maximo) {
        esquerda->setVisible(maximo > 0);
        direita->setVisible(maximo > 0);
    });
    lj->addWidget(esquerda);
    lj->addWidget(PageScroller1, 1);
    lj->addWidget(direita);
    pnlJanelas->hide();

    FArea = new QMdiArea(central);
    FArea->setObjectName(QStringLiteral("mdiArea"));

    l->addWidget(ppTitulo);
    l->addWidget(pnlJanelas);
    l->addWidget(FArea, 1);
    setCentralWidget(central);

    // The button group and every button are parented to the frame. The bar and panel must be set
    // before any AdicionaJanela, which places buttons in Barra and toggles Painel.
    FJanelas = std::make_unique<TYUXJanelas>(this);
    FJanelas->Barra = ToolBar1;
    FJanelas->Painel = pnlJanelas;
    fPrincipal = this;
    // Registered last, once the bar exists, so windows calling back through the role find FJanelas
    // ready.
    DefinirJanelaPrincipal(this);
}

TfPrincipal::~TfPrincipal()
{
    // The child windows go first, while their buttons can still leave the bar.
    delete FArea;
    FArea = nullptr;
    // Clears the role only if it still points to this frame, so a role registered by another
    // window is kept.
    if (JanelaPrincipal() == this)
        DefinirJanelaPrincipal(nullptr);
    // The bar's buttons belong to this window: free them before the widgets go.
    FJanelas.reset();
}

// Only widgets inside the MDI area's sub-windows count, not the whole application. Example: with
// "fRel" and "fRel_1" open, "fRel" gives "fRel_2". The loop always ends, because the list of used
// names is finite.
QString TfPrincipal::NomeLivre(const QString &base) const
{
    QStringList usados;
    for (QMdiSubWindow *sub : FArea->subWindowList())
        if (sub->widget())
            usados << sub->widget()->objectName();
    if (!usados.contains(base))
        return base;
    for (int n = 1;; ++n) {
        const QString nome = QString::asprintf("%s_%d", qUtf8Printable(base), n);
        if (!usados.contains(nome))
            return nome;
    }
}

void TfPrincipal::AbrirFilha(QWidget *janela, const QString &caption, const QString &codigo, const QString &dica)
{
    // The name is made unique first, because AdicionaJanela ends by pressing the button whose
    // window carries that exact name.
    janela->setObjectName(NomeLivre(janela->objectName()));
    janela->setAttribute(Qt::WA_DeleteOnClose);
    QMdiSubWindow *sub = FArea->addSubWindow(janela);
    // With delete-on-close on both the sub-window and the widget, closing the child destroys it,
    // and its destroyed signal removes the button.
    sub->setAttribute(Qt::WA_DeleteOnClose);
    // The bar drops the button when the window is destroyed.
    AdicionaJanela(janela, caption, codigo, dica);
    AcomodarFilha(sub);
    sub->showMaximized();
}

void TfPrincipal::AdicionaJanela(QWidget *Form, const QString &Caption, const QString &Codigo, const QString &Dica)
{
    FJanelas->AdicionaJanela(Form, Caption, Codigo, Dica);
    // The child's own title bar shows the same kind icon as its button.
    if (auto *sub = qobject_cast<QMdiSubWindow *>(Form->parentWidget()))
        sub->setWindowIcon(TYUXJanelas::Icone(TYUXJanelaItem::IndiceIcone(Codigo)));
    // The new window's button is the pressed one: keep it in sight.
    PageScroller1->ensureWidgetVisible(FJanelas->Item(FJanelas->Quantidade() - 1)->Botao());
}

void TfPrincipal::RetiraJanela(QWidget *Form)
{
    if (FJanelas) // gone while the frame itself is being destroyed
        FJanelas->RetiraJanela(Form);
}

void TfPrincipal::MarcaJanela(const QString &Nome)
{
    if (FJanelas)
        FJanelas->MarcaJanela(Nome);
}

void TfPrincipal::TornarFilhaMDI(QWidget *Form)
{
    // Only embeds the window. It gets no new name and no button; VisualizarRelatorio registers the
    // button afterwards with AdicionaJanela.
    QMdiSubWindow *sub = FArea->addSubWindow(Form);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->setWindowTitle(Form->windowTitle());
    AcomodarFilha(sub);
    sub->showMaximized();
    FArea->setActiveSubWindow(sub);
}

void TfPrincipal::AcomodarFilha(QMdiSubWindow *sub)
{
    // The minimum only grows. Example: a child hinting 613 px in an area with a 1 px frame asks
    // for 615; a later 500 px child leaves 615 in place.
    FArea->setMinimumWidth(qMax(FArea->minimumWidth(), sub->minimumSizeHint().width() + 2 * FArea->frameWidth()));
}

QWidget *TfPrincipal::Explorador() { return fExplorerRelatoriosFR.data(); }

void TfPrincipal::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // A frame shown again, for instance after being minimised, does not open a second explorer.
    if (!FExibida) {
        FExibida = true;
        PrimeiraExibicao();
    }
}

void TfPrincipal::PrimeiraExibicao()
{
    // The explorer stays in a unique_ptr until construction succeeds, so a throwing constructor
    // leaves nothing half-registered.
    std::unique_ptr<TfExplorerRelatoriosFR> criado;
    try {
        criado = std::make_unique<TfExplorerRelatoriosFR>(FLinhaComando);
    } catch (...) {
        // Without the repository there is nothing to show; the notice does not hold the loop, so
        // the frame can still be closed or the program ended.
        zv::showNotice(this, {zv::errorMessage(std::current_exception()), QStringLiteral("Gerador de Relatórios"), zv::MessageIcon::Error});
        return;
    }
    auto *explorer = criado.release();
    // Kept in a QPointer, so Explorador returns null once the explorer has been destroyed.
    fExplorerRelatoriosFR = explorer;
    QMdiSubWindow *sub = FArea->addSubWindow(explorer);
    AdicionaJanela(explorer, QStringLiteral("Relatórios"), QStringLiteral("M"),
                   QStringLiteral("Manutenção de Relatórios"));
    sub->showMaximized();
    // The frame is sized by TFuncoesJanela::FormSize when SistemaOperacional reports that one
    // system name, and is maximised otherwise.
    if (SistemaOperacional() == QLatin1String("Windows Vista"))
        TFuncoesJanela::FormSize(this);
    else
        showMaximized();
}

bool TfPrincipal::eventFilter(QObject *objeto, QEvent *evento)
{
    // Acts on release, not press. It returns true so the label does not also handle the event.
    if (objeto == Image5 && evento->type() == QEvent::MouseButtonRelease) {
        close();
        return true;
    }
    return QMainWindow::eventFilter(objeto, evento);
}
