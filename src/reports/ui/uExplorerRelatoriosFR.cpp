/*
 * The report generator's explorer window. It builds three areas, a button bar and three pop-up
 * menus, fills the folder and template lists from the repository's datasets, and runs the selected
 * report through the executor. Selecting a folder calls CarregarRelatorios, which finds that
 * folder's record by name, opens its reports and copies name and date into TModeloRelatorios. The
 * report list then shows that copy, not the live dataset. The folder list is cleared and refilled
 * with signals blocked on every resize and splitter move. Closing the window closes the datasets,
 * then the executor's sources, then the repository.
 */
#include "reports/ui/uExplorerRelatoriosFR.h"

#include "platform/core/DayNumber.h"
#include "platform/dataset/DataSet.h"
#include "platform/widgets/ErrorGuard.h"
#include "platform/widgets/FlatListView.h"
#include "platform/widgets/GradientPanel.h"
#include "platform/widgets/MessageBox.h"
#include "platform/widgets/PlainItemDelegate.h"
#include "platform/widgets/UiServices.h"
#include "reports/core/uRelatoriosFR.h"
#include "reports/ui/uJanelasRelatorio.h"
#include "shared/ui/uSobre.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <cstdio>

// A QPointer turns null by itself when the window is destroyed; closeEvent also clears it by hand,
// but only for the explorer hosted in an MDI subwindow.
QPointer<TfExplorerRelatoriosFR> fExplorerRelatoriosFR;

namespace {

// Item data: the index of the design image the item shows.
constexpr int PapelImagem = Qt::UserRole + 1;

const QString Validacao = QStringLiteral("Validação");
// The caption of the text prompts for a new and a renamed folder.
const QString TituloPrompt = QStringLiteral("Gerador de Relatórios");

// texto is both the prompt's initial value and the answer. On cancel the optional is empty, texto
// is left unchanged and the result is false. An accepted blank answer returns true, so callers
// check the trimmed text themselves.
bool perguntar(QWidget *parent, const QString &caption, const QString &prompt, QString &texto)
{
    const std::optional<QString> resposta = zv::uiServices().askText(parent, {caption, prompt, texto});
    if (resposta)
        texto = *resposta;
    return resposta.has_value();
}

// Folders and templates use the large list, reports the small one; made once, as the lists
// change images on every selection.
QIcon imagemGrande(int indice)
{
    // Index 0 is a closed folder, 1 the selected (open) folder and 2 a template. The
    // function-local static is built on the first call, so QApplication and its style must already
    // exist.
    static const QIcon imagens[] = {QApplication::style()->standardIcon(QStyle::SP_DirClosedIcon),
                                    QApplication::style()->standardIcon(QStyle::SP_DirOpenIcon),
                                    QApplication::style()->standardIcon(QStyle::SP_FileDialogDetailedView)};
    // Out-of-range indices are clamped rather than read past the array: 3 gives the template
    // image, -1 the closed folder.
    return imagens[qBound(0, indice, 2)];
}

QIcon imagemPequena(int indice)
{
    static const QIcon relatorio = QApplication::style()->standardIcon(QStyle::SP_FileIcon);
    static const QIcon selecionado = QApplication::style()->standardIcon(QStyle::SP_DialogApplyButton);
    // Only index 3, the marked report row, gets the check image; every other index gets the plain
    // file icon.
    return indice == 3 ? selecionado : relatorio;
}

// "DD/MM/YYYY HH:MM" of a day number; built by hand, as a date-time object and a format pattern
// per row cost more than the rest of the row.
QString dataHora(const QVariant &quando)
{
    // A record with no modification value shows an empty cell instead of a converted zero.
    if (!quando.isValid())
        return {};
    QTime hora;
    const QDate dia = zv::dateOfDayNumber(quando.toDouble(), &hora);
    char texto[40];
    // %02d pads 7 to "07" and %04d gives four digits, so every cell has the same 16-character
    // layout; n is the length written, passed on so no terminator search is needed.
    const int n = std::snprintf(texto, sizeof texto, "%02d/%02d/%04d %02d:%02d", dia.day(), dia.month(), dia.year(),
                                hora.hour(), hora.minute());
    return QString::fromLatin1(texto, n);
}

// CarregarRelatorios calls this for every folder on each selection; skipping an unchanged index
// means only the two folders whose image changes get a new icon and a repaint.
void definirImagem(QListWidgetItem *item, int indice)
{
    const QVariant atual = item->data(PapelImagem);
    if (atual.isValid() && atual.toInt() == indice)
        return;
    item->setData(PapelImagem, indice);
    item->setIcon(imagemGrande(indice));
}

} // namespace

// The reports of the selected folder as the list shows them. The list holds what it was loaded
// with (name and date per row), not the set, which moves on as the repository works; the selected
// row shows image 3, the others 2.
class TModeloRelatorios : public QAbstractTableModel {
public:
    // One report as read from the item dataset at load time.
    struct Linha {
        QString nome;
        QVariant modificado;
    };

    using QAbstractTableModel::QAbstractTableModel;

    // A full reset, because the new rows belong to another folder. The mark is dropped since its
    // row number means nothing in the new rows; taking the list by value lets callers move it in.
    void Carregar(QList<Linha> linhas)
    {
        beginResetModel();
        FLinhas = std::move(linhas);
        FMarcada = -1;
        endResetModel();
    }

    // QList::value returns a default Linha for any row out of range, so -1 (no current row) gives
    // an empty name.
    QString Nome(int linha) const { return FLinhas.value(linha).nome; }

    // Only the rows that change image are signalled: moving from row 2 to row 5 emits dataChanged
    // for rows 2 and 5. A -1 on either side is skipped by the range check, and marking the same
    // row emits nothing.
    void Marcar(int linha)
    {
        if (linha == FMarcada)
            return;
        const int anterior = FMarcada;
        FMarcada = linha;
        for (int l : {anterior, linha})
            if (l >= 0 && l < FLinhas.size())
                emit dataChanged(index(l, 0), index(l, 0), {Qt::DecorationRole, PapelImagem});
    }

    // A flat table: any valid parent has no children.
    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(FLinhas.size()); }
    int columnCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : 2; }

    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid() || index.row() >= FLinhas.size())
            return {};
        const Linha &linha = FLinhas[index.row()];
        // The marked row is the only one with image 3; the same index is given to the icon and to
        // PapelImagem.
        const int imagem = index.row() == FMarcada ? 3 : 2;
        switch (role) {
        case Qt::DisplayRole:
            // Column 0 holds the name; column 1 holds the date, formatted on each request.
            return index.column() == 0 ? linha.nome : dataHora(linha.modificado);
        case Qt::DecorationRole:
            return index.column() == 0 ? QVariant(imagemPequena(imagem)) : QVariant();
        case Qt::TextAlignmentRole:
            return index.column() == 1 ? QVariant(int(Qt::AlignCenter)) : QVariant();
        case PapelImagem:
            return index.column() == 0 ? QVariant(imagem) : QVariant();
        default:
            return {};
        }
    }

    // Items can be selected but never edited.
    Qt::ItemFlags flags(const QModelIndex &index) const override
    {
        return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren : Qt::NoItemFlags;
    }

    // Vertical headers have no data; only the date column header is centred, matching its cells.
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal)
            return {};
        if (role == Qt::DisplayRole)
            return section == 0 ? QStringLiteral("Nome do Relatório") : QStringLiteral("Data/Hora");
        if (role == Qt::TextAlignmentRole && section == 1)
            return int(Qt::AlignCenter);
        return {};
    }

private:
    // The snapshot the view shows; it changes only through Carregar.
    QList<Linha> FLinhas;
    // The row showing image 3; -1 means none.
    int FMarcada = -1;
};

namespace {

// A fixed-height caption strip with a left-to-right gradient; callers use 20 for the folder and
// report strips and 18 for the templates.
zv::GradientPanel *faixaTitulo(const QString &texto, int altura, QWidget *parent)
{
    auto *faixa = new zv::GradientPanel(parent);
    faixa->setOrientation(Qt::Horizontal);
    faixa->setStartColor(QColor(0, 128, 128));
    faixa->setEndColor(QColor(171, 214, 214));
    faixa->setCaption(texto);
    faixa->setCaptionColor(Qt::white);
    faixa->setCaptionAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    QFont fonte(QStringLiteral("Tahoma"), 8);
    fonte.setBold(true);
    faixa->setFont(fonte);
    faixa->setFixedHeight(altura);
    return faixa;
}

// Created with the window as parent; painelBotoes moves it into its row. The 37-pixel height plus
// the row's 3-pixel margins above and below fills the row's 43 pixels.
QToolButton *botaoRapido(const QString &texto, const QString &nome, QWidget *parent)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(nome);
    b->setText(texto);
    b->setAutoRaise(true);
    b->setFixedHeight(37);
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

// Buttons are reparented into the panel and laid out in the given order. The trailing stretch
// keeps them packed to the left.
QWidget *painelBotoes(QWidget *parent, const QList<QToolButton *> &botoes)
{
    auto *painel = new QWidget(parent);
    painel->setFixedHeight(43);
    auto *l = new QHBoxLayout(painel);
    l->setContentsMargins(3, 3, 3, 3);
    for (QToolButton *b : botoes) {
        b->setParent(painel);
        l->addWidget(b);
    }
    l->addStretch();
    return painel;
}

// A single-selection, non-editable icon grid of 90×64 cells with 32-pixel images that reflows when
// the list is resized.
QListWidget *listaIcones(QWidget *parent, const QString &nome)
{
    auto *l = new QListWidget(parent);
    l->setObjectName(nome);
    l->setViewMode(QListView::IconMode);
    l->setIconSize(QSize(32, 32));
    l->setResizeMode(QListView::Adjust);
    l->setMovement(QListView::Static);
    l->setWordWrap(true);
    l->setGridSize(QSize(90, 64));
    // Every item fits the grid: no measuring of all captions when one image changes.
    l->setUniformItemSizes(true);
    l->setSelectionMode(QAbstractItemView::SingleSelection);
    l->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // A folder selection repaints two folders, and their captions laid out by the style cost more
    // than the rest of the selection.
    l->setItemDelegate(new zv::PlainItemDelegate(l));
    return l;
}

} // namespace

// Members initialise in declaration order, not the order written here. The repository and the
// report windows are therefore built before the executor, which receives both. They are destroyed
// in reverse, so the executor goes first.
TfExplorerRelatoriosFR::TfExplorerRelatoriosFR(const TLinhaComando &linhaComando, QWidget *parent)
    : QWidget(parent)
    , FLinhaComando(linhaComando)
    , FRepositorio(std::make_unique<TRepositorioRelatorios>(FLinhaComando, this))
    , FJanelasRelatorio(std::make_unique<TJanelasRelatorio>(this))
    , FExecutor(std::make_unique<TRelatoriosFR>(*FRepositorio, FJanelasRelatorio.get()))
{
    setObjectName(QStringLiteral("fExplorerRelatoriosFR"));
    setWindowTitle(QStringLiteral("Zorvanti S/C Ltda."));
    resize(827, 547);
    // Every widget pointer used below is set by CriarTela, so it must run first.
    CriarTela();

    FModoEdicao = FLinhaComando.ModoEdicao();
    FRepositorio->AbrirModelos();
    zv::data::DataSet &modelos = FRepositorio->cdsModelos();
    // Templates are loaded once here; unlike folders, they are not refilled on resize.
    for (int linha = 0; linha < modelos.recordCount(); ++linha) {
        auto *item = new QListWidgetItem(modelos.valueAt(linha, modelos.fieldIndex(QStringLiteral("NOME"))).toString(), lvModelos);
        definirImagem(item, 2);
    }
    // Outside edit mode, the menu buttons and the template strip are unavailable, but viewing,
    // printing and exporting stay enabled.
    for (QToolButton *b : {btnPastas, btnNovaPasta, btnRelatorios, btnNovoRelatorio, btnModelos, btnNovoDeModelo})
        b->setEnabled(FModoEdicao);
    btnLayout->setEnabled(FModoEdicao);
    pnlModelos->setVisible(FModoEdicao);
    // Read-only: no splitter to drag beside the templates.
    Splitter1->setHandleWidth(FModoEdicao ? 5 : 0);
    // Handle 1 is the one between the folder/report column and the template panel.
    Splitter1->handle(1)->setEnabled(FModoEdicao);
    // No folder is listed yet, so this empties the report list and disables the report commands
    // until a folder is selected.
    SelecaoPastaMudou();
}

TfExplorerRelatoriosFR::~TfExplorerRelatoriosFR() = default;

void TfExplorerRelatoriosFR::CriarTela()
{
    setFont(QFont(QStringLiteral("Tahoma"), 8));

    // Folder area.
    auto *pnlPastas = new QWidget;
    pnlPastas->setObjectName(QStringLiteral("pnlPastas"));
    // Buttons start parented to the window and are moved into their panel by painelBotoes.
    btnPastas = botaoRapido(QStringLiteral("Pastas"), QStringLiteral("btnPastas"), this);
    btnNovaPasta = botaoRapido(QStringLiteral("Nova Pasta"), QStringLiteral("btnNovaPasta"), this);
    lvPastas = listaIcones(pnlPastas, QStringLiteral("lvPastas"));
    auto *lp = new QVBoxLayout(pnlPastas);
    lp->setContentsMargins(0, 0, 0, 0);
    lp->setSpacing(0);
    lp->addWidget(faixaTitulo(QStringLiteral("Pastas"), 20, pnlPastas));
    lp->addWidget(painelBotoes(pnlPastas, {btnPastas, btnNovaPasta}));
    lp->addWidget(lvPastas);

    // Report area.
    auto *pnlRelatorios = new QWidget;
    pnlRelatorios->setObjectName(QStringLiteral("pnlRelatorios"));
    btnRelatorios = botaoRapido(QStringLiteral("Relatórios"), QStringLiteral("btnRelatorios"), this);
    btnNovoRelatorio = botaoRapido(QStringLiteral("Novo Relatório"), QStringLiteral("btnNovoRelatorio"), this);
    btnLocalizar = botaoRapido(QStringLiteral("Localizar"), QStringLiteral("btnLocalizar"), this);
    // Selecting a folder changes every row of this list: a flat view repaints it and does nothing
    // else (a tree view also laid out rows and header and followed a selection model).
    lvRelatorios = new zv::FlatListView(pnlRelatorios);
    lvRelatorios->setObjectName(QStringLiteral("lvRelatorios"));
    // Parented to the view, so the model is deleted with it.
    FModeloRelatorios = new TModeloRelatorios(lvRelatorios);
    lvRelatorios->setModel(FModeloRelatorios);
    lvRelatorios->setIconSize(QSize(16, 16));
    // 369 plus 123 gives 492 pixels for name and date.
    lvRelatorios->setColumnWidth(0, 369);
    lvRelatorios->setColumnWidth(1, 123);
    auto *lr = new QVBoxLayout(pnlRelatorios);
    lr->setContentsMargins(0, 0, 0, 0);
    lr->setSpacing(0);
    lr->addWidget(faixaTitulo(QStringLiteral("Relatórios"), 20, pnlRelatorios));
    lr->addWidget(painelBotoes(pnlRelatorios, {btnRelatorios, btnNovoRelatorio, btnLocalizar}));
    lr->addWidget(lvRelatorios);

    // Folders above, reports below. Only the report pane stretches when the window grows taller,
    // and neither pane can be collapsed.
    Splitter2 = new QSplitter(Qt::Vertical);
    Splitter2->setObjectName(QStringLiteral("Splitter2"));
    Splitter2->setHandleWidth(5);
    Splitter2->setChildrenCollapsible(false);
    Splitter2->addWidget(pnlPastas);
    Splitter2->addWidget(pnlRelatorios);
    pnlRelatorios->setMinimumHeight(122);
    Splitter2->setSizes({206, 300});
    Splitter2->setStretchFactor(1, 1);

    // Template area.
    auto *Panel3 = new QWidget;
    Panel3->setObjectName(QStringLiteral("Panel3"));
    btnModelos = botaoRapido(QStringLiteral("Modelos"), QStringLiteral("btnModelos"), this);
    btnNovoDeModelo = botaoRapido(QStringLiteral("Relatório Modelo"), QStringLiteral("btnNovoDeModelo"), this);
    pnlModelos = faixaTitulo(QStringLiteral("Modelos"), 18, Panel3);
    pnlModelos->setObjectName(QStringLiteral("pnlModelos"));
    lvModelos = listaIcones(Panel3, QStringLiteral("lvModelos"));
    lvModelos->setMouseTracking(true);
    auto *lm = new QVBoxLayout(Panel3);
    lm->setContentsMargins(0, 0, 0, 0);
    lm->setSpacing(0);
    lm->addWidget(pnlModelos);
    lm->addWidget(painelBotoes(Panel3, {btnModelos, btnNovoDeModelo}));
    lm->addWidget(lvModelos);
    Panel3->setMinimumWidth(100);

    // Folder/report column on the left, templates on the right; extra width goes to the left
    // column.
    Splitter1 = new QSplitter(Qt::Horizontal);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    Splitter1->setHandleWidth(5);
    Splitter1->setChildrenCollapsible(false);
    Splitter1->addWidget(Splitter2);
    Splitter1->addWidget(Panel3);
    Splitter1->setStretchFactor(0, 1);
    // 549 plus 273 plus the 5-pixel handle equals the 827-pixel width set in the constructor.
    Splitter1->setSizes({549, 273});

    // Button bar.
    auto *barra = new QWidget;
    auto *lb = new QHBoxLayout(barra);
    lb->setContentsMargins(6, 4, 6, 4);
    // Buttons are added left to right as called. The stretch after Exportar pushes Sobre and
    // Fechar to the right edge.
    auto botao = [&](const QString &texto, const QString &nome) {
        auto *b = new QPushButton(texto, barra);
        b->setObjectName(nome);
        b->setMinimumSize(95, 31);
        lb->addWidget(b);
        return b;
    };
    btnVisualizar = botao(QStringLiteral("Visualizar"), QStringLiteral("btnVisualizar"));
    btnImprimir = botao(QStringLiteral("Imprimir"), QStringLiteral("btnImprimir"));
    btnLayout = botao(QStringLiteral("Layout"), QStringLiteral("btnLayout"));
    btnExportar = botao(QStringLiteral("Exportar"), QStringLiteral("btnExportar"));
    lb->addStretch();
    btnSobre = botao(QStringLiteral("Sobre"), QStringLiteral("btnSobre"));
    btnFechar = botao(QStringLiteral("Fechar"), QStringLiteral("btnFechar"));

    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    l->addWidget(Splitter1, 1);
    l->addWidget(barra);

    // Menus.
    pmPastas = new QMenu(this);
    pmPastas->addAction(QStringLiteral("Nova Pasta"), this, &TfExplorerRelatoriosFR::NovaPasta);
    pmPastas->addAction(QStringLiteral("Renomear"), this, &TfExplorerRelatoriosFR::RenomearPasta);
    pmPastas->addAction(QStringLiteral("Excluir"), this, &TfExplorerRelatoriosFR::ExcluirPasta);

    pmRelatorios = new QMenu(this);
    QMenu *novo = pmRelatorios->addMenu(QStringLiteral("Novo Relatório"));
    // The submenu's own action is kept, so disabling it disables the whole "Novo Relatório"
    // submenu.
    miNovoRelatorio = novo->menuAction();
    novo->addAction(QStringLiteral("Laser"));
    novo->addAction(QStringLiteral("Matricial"));
    pmRelatorios->addSeparator();
    miAlterarRelatorio = pmRelatorios->addAction(QStringLiteral("Alterar Relatório"));
    pmRelatorios->addSeparator();
    miRenomearRelatorio = pmRelatorios->addAction(QStringLiteral("Renomear"));
    miExcluirRelatorio = pmRelatorios->addAction(QStringLiteral("Excluir"));
    pmRelatorios->addSeparator();
    pmRelatorios->addAction(QStringLiteral("Copiar"));
    pmRelatorios->addAction(QStringLiteral("Mover"));
    pmRelatorios->addSeparator();
    pmRelatorios->addAction(QStringLiteral("Salvar em Arquivo"));
    pmRelatorios->addAction(QStringLiteral("Carregar de Arquivo"));

    pmModelos = new QMenu(this);
    QMenu *novoModelo = pmModelos->addMenu(QStringLiteral("Novo Modelo"));
    novoModelo->addAction(QStringLiteral("Laser"));
    novoModelo->addAction(QStringLiteral("Matricial"));
    pmModelos->addSeparator();
    pmModelos->addAction(QStringLiteral("Alterar Modelo"));
    pmModelos->addSeparator();
    pmModelos->addAction(QStringLiteral("Renomear"));
    pmModelos->addAction(QStringLiteral("Excluir"));
    pmModelos->addSeparator();
    pmModelos->addAction(QStringLiteral("Copiar"));
    pmModelos->addSeparator();
    pmModelos->addAction(QStringLiteral("Salvar em Arquivo"));
    pmModelos->addAction(QStringLiteral("Carregar de Arquivo"));

    connect(btnPastas, &QToolButton::clicked, this, [this] { AbrirMenu(btnPastas, pmPastas); });
    connect(btnRelatorios, &QToolButton::clicked, this, [this] { AbrirMenu(btnRelatorios, pmRelatorios); });
    connect(btnModelos, &QToolButton::clicked, this, [this] { AbrirMenu(btnModelos, pmModelos); });
    connect(btnNovaPasta, &QToolButton::clicked, this, &TfExplorerRelatoriosFR::NovaPasta);
    // Any drag of the main splitter clears and refills the folder list.
    connect(Splitter1, &QSplitter::splitterMoved, this, &TfExplorerRelatoriosFR::CarregarPastas);
    connect(lvPastas, &QListWidget::itemSelectionChanged, this, &TfExplorerRelatoriosFR::SelecaoPastaMudou);
    // A slot may take fewer arguments than the signal gives; the clicked item is ignored, and
    // RenomearPasta uses the selection instead.
    connect(lvPastas, &QListWidget::itemDoubleClicked, this, &TfExplorerRelatoriosFR::RenomearPasta);
    // Each change of current row moves the check image; a row set programmatically also triggers
    // this.
    connect(lvRelatorios, &zv::FlatListView::currentRowChanged, this, &TfExplorerRelatoriosFR::SelecaoRelatorioMudou);
    connect(lvRelatorios, &zv::FlatListView::activated, this, [this] { ExecutarRelatorio(true); });
    connect(btnVisualizar, &QPushButton::clicked, this, [this] { ExecutarRelatorio(true); });
    connect(btnImprimir, &QPushButton::clicked, this, [this] { ExecutarRelatorio(false); });
    connect(lvModelos, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem *item) {
        // Opening the template for alteration is what a double click there means; only in edit mode.
        if (FModoEdicao && OnAlterarModelo)
            OnAlterarModelo(item->text());
    });
    // Modal and stack-allocated; the dialog is gone when exec returns.
    connect(btnSobre, &QPushButton::clicked, this, [this] {
        TfSobre sobre(this, TVarianteBPL::GeradorRelatorios);
        sobre.exec();
    });
    // Fechar quits the whole application, not just this window.
    connect(btnFechar, &QPushButton::clicked, qApp, &QApplication::quit);
}

void TfExplorerRelatoriosFR::AbrirMenu(QToolButton *botao, QMenu *menu)
{
    // Opens non-blocking, aligned to the button's bottom-left corner.
    menu->popup(botao->mapToGlobal(QPoint(0, botao->height())));
}

void TfExplorerRelatoriosFR::MostrarMensagem(const QString &texto)
{
    // Messages from the repository are shown as warnings with the generator's title.
    zv::showMessage(this, texto, QStringLiteral("Gerador de Relatórios"), zv::MessageIcon::Warning);
}

QString TfExplorerRelatoriosFR::PastaSelecionada() const
{
    // With single selection, the first selected item is the only one; an empty string means none.
    const auto itens = lvPastas->selectedItems();
    return itens.isEmpty() ? QString() : itens.first()->text();
}

// Both refills run with signals blocked, so the selection handler never sees the list emptied. The
// report list therefore keeps its rows, and every folder comes back closed and unselected.
void TfExplorerRelatoriosFR::CarregarPastas()
{
    // The report list keeps what it shows, so the emptied selection must not reach the handler.
    {
        const QSignalBlocker bloqueio(lvPastas);
        lvPastas->clear();
    }
    zv::data::DataSet &pastas = FRepositorio->cdsFolder();
    // A dataset that is already open is only rewound to its first record.
    if (!pastas.isActive())
        FRepositorio->AbrirPastas();
    else
        pastas.first();
    // Runs once the folder dataset is open and positioned.
    FRepositorio->CalcularProximaPasta();
    const QSignalBlocker bloqueio(lvPastas);
    const int nome = pastas.fieldIndex(QStringLiteral("NOME"));
    for (int linha = 0; linha < pastas.recordCount(); ++linha)
        definirImagem(new QListWidgetItem(pastas.valueAt(linha, nome).toString(), lvPastas), 0);
}

void TfExplorerRelatoriosFR::CarregarRelatorios()
{
    zv::data::DataSet &pastas = FRepositorio->cdsFolder();
    if (!pastas.isActive())
        return;
    const auto selecionadas = lvPastas->selectedItems();
    const QListWidgetItem *marcada = selecionadas.isEmpty() ? nullptr : selecionadas.first();
    for (int i = 0; i < lvPastas->count(); ++i)
        definirImagem(lvPastas->item(i), lvPastas->item(i) == marcada ? 1 : 0);
    // A selected name with no matching record is treated like no selection.
    if (!marcada || !TRepositorioRelatorios::LocalizarPorNome(pastas, marcada->text())) {
        FModeloRelatorios->Carregar({});
        return;
    }
    // The list is filled once, with the new rows; a folder that cannot be read shows none.
    QList<TModeloRelatorios::Linha> linhas;
    try {
        // LocalizarPorNome left the folder dataset on the selected folder's record, so CODIGO is
        // that folder's code.
        FRepositorio->AbrirRelatorios(pastas.value(QStringLiteral("CODIGO")).toInt());
        zv::data::DataSet &itens = FRepositorio->cdsItem();
        const int nome = itens.fieldIndex(QStringLiteral("NOME"));
        const int modificado = itens.fieldIndex(QStringLiteral("MODIFICADO"));
        linhas.reserve(itens.recordCount());
        for (int linha = 0; linha < itens.recordCount(); ++linha)
            linhas.append({itens.valueAt(linha, nome).toString(), itens.valueAt(linha, modificado)});
        // Rewinds the item dataset once all rows have been copied.
        itens.first();
    } catch (...) {
        FModeloRelatorios->Carregar({});
        // The error still reaches the caller, but only after the list has been emptied.
        throw;
    }
    FModeloRelatorios->Carregar(std::move(linhas));
}

void TfExplorerRelatoriosFR::SelecaoPastaMudou()
{
    CarregarRelatorios();
    // Setting row 0 emits currentRowChanged, which marks that row with image 3.
    if (FModeloRelatorios->rowCount() > 0)
        lvRelatorios->setCurrentRow(0);
    // With no folder selected there is no folder to create reports in.
    const bool pode = FModoEdicao && !PastaSelecionada().isEmpty() && !FRepositorio->PastaAtualDoSistema();
    // The casts give both pointers one type, so they can share an initializer list.
    for (QWidget *w : {static_cast<QWidget *>(btnNovoRelatorio), static_cast<QWidget *>(btnLayout)})
        w->setEnabled(pode);
    for (QAction *a : {miNovoRelatorio, miAlterarRelatorio, miRenomearRelatorio, miExcluirRelatorio})
        a->setEnabled(pode);
}

void TfExplorerRelatoriosFR::SelecaoRelatorioMudou()
{
    // currentRow is -1 with no rows, which clears the mark.
    FModeloRelatorios->Marcar(lvRelatorios->currentRow());
}

QString TfExplorerRelatoriosFR::RelatorioSelecionado() const
{
    // Reads the model's snapshot, so the name matches what the row shows.
    return FModeloRelatorios->Nome(lvRelatorios->currentRow());
}

void TfExplorerRelatoriosFR::SelecionarPasta(const QString &nome)
{
    // Exact, case-sensitive match. setCurrentItem selects the item and, with signals open, runs
    // SelecaoPastaMudou.
    const auto achados = lvPastas->findItems(nome, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (achados.isEmpty())
        lvPastas->clearSelection();
    else
        lvPastas->setCurrentItem(achados.first());
}

void TfExplorerRelatoriosFR::NovaPasta()
{
    QString nome;
    // The prompt starts empty; cancelling does nothing.
    if (!perguntar(this, TituloPrompt, QStringLiteral("Nova Pasta"), nome))
        return;
    if (nome.trimmed().isEmpty()) {
        zv::showMessage(this, QStringLiteral("Nome da pasta não Preenchido"), Validacao, zv::MessageIcon::Warning);
        return;
    }
    zv::data::DataSet &pastas = FRepositorio->cdsFolder();
    if (!pastas.isActive())
        FRepositorio->AbrirPastas();
    FRepositorio->NovaPasta(nome);
    // The list gains the item only when the save succeeds; signals are blocked so the new item is
    // not selected.
    if (FRepositorio->SalvarAlteracoes(pastas)) {
        const QSignalBlocker bloqueio(lvPastas);
        definirImagem(new QListWidgetItem(nome, lvPastas), 0);
    }
    // The dataset is closed and reopened whether or not the save succeeded, then positioned on the
    // new name if it exists.
    pastas.close();
    FRepositorio->AbrirPastas();
    TRepositorioRelatorios::LocalizarPorNome(pastas, nome);
}

void TfExplorerRelatoriosFR::RenomearPasta()
{
    const auto selecionadas = lvPastas->selectedItems();
    if (selecionadas.isEmpty())
        return;
    QListWidgetItem *item = selecionadas.first();
    const QString antigo = item->text();
    QString nome = antigo;
    // The prompt starts with the old name; cancelling or a blank name leaves everything unchanged.
    if (!perguntar(this, TituloPrompt, QStringLiteral("Nome da Pasta"), nome))
        return;
    if (nome.trimmed().isEmpty()) {
        zv::showMessage(this, QStringLiteral("Nome de Pasta Inválido"), Validacao, zv::MessageIcon::Warning);
        return;
    }
    zv::data::DataSet &pastas = FRepositorio->cdsFolder();
    // A closed dataset, or a folder no longer found under its old name, ends the rename silently.
    if (!pastas.isActive() || !TRepositorioRelatorios::LocalizarPorNome(pastas, antigo))
        return;
    pastas.edit();
    pastas.setValue(QStringLiteral("NOME"), nome);
    pastas.post();
    // The list item is renamed only after the repository saves the change.
    if (FRepositorio->SalvarAlteracoes(pastas))
        item->setText(nome);
}

void TfExplorerRelatoriosFR::ExcluirPasta()
{
    const auto selecionadas = lvPastas->selectedItems();
    if (selecionadas.isEmpty())
        return;
    zv::data::DataSet &pastas = FRepositorio->cdsFolder();
    if (!pastas.isActive() || !TRepositorioRelatorios::LocalizarPorNome(pastas, selecionadas.first()->text()))
        return;
    // System folders are refused before the confirmation is asked.
    if (TRepositorioRelatorios::PastaDoSistema(pastas.value(QStringLiteral("CODIGO")).toLongLong())) {
        zv::showMessage(this, QStringLiteral("Acesso Negado. Pasta do Sistema"), Validacao, zv::MessageIcon::Information);
        return;
    }
    if (!zv::askYesNo(this, QStringLiteral("Confirma exclusão da Pasta selecionada e todos os seus Relatórios?"),
                      QStringLiteral("Excluir")))
        return;
    pastas.deleteRecord();
    if (FRepositorio->SalvarAlteracoes(pastas)) {
        {
            // The list would select a neighbour; no folder is selected after a delete.
            const QSignalBlocker bloqueio(lvPastas);
            // Deleting a QListWidgetItem removes it from its list.
            delete selecionadas.first();
            lvPastas->clearSelection();
            lvPastas->setCurrentItem(nullptr);
        }
        // Called by hand because signals were blocked: empties the report list and disables the
        // report commands.
        SelecaoPastaMudou();
    }
}

void TfExplorerRelatoriosFR::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Each resize refills the folder list, and with it drops the folder selection.
    CarregarPastas();
}

void TfExplorerRelatoriosFR::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A run started with a folder and a report opens that report once the window is up.
    if (!FExecucaoInicialFeita && FLinhaComando.ExecucaoInicial()) {
        FExecucaoInicialFeita = true;
        // The flag makes this happen on the first show only, even if the command line asks again.
        // The 1.5-second single shot lets the window finish appearing first.
        QTimer::singleShot(1500, this, &TfExplorerRelatoriosFR::ExecucaoInicial);
    }
}

void TfExplorerRelatoriosFR::ExecucaoInicial()
{
    // The first folder, then the first report, whose name begins with the given text, in any case.
    const auto pastas = lvPastas->findItems(FLinhaComando.PastaInicial(), Qt::MatchStartsWith);
    if (pastas.isEmpty())
        return;
    // Selecting the folder runs SelecaoPastaMudou at once, so the model already holds that
    // folder's reports when it is searched below.
    lvPastas->setCurrentItem(pastas.first());
    // Searches column 0 from row 0 to the end, stopping at the first hit.
    const QModelIndexList relatorios = FModeloRelatorios->match(FModeloRelatorios->index(0, 0), Qt::DisplayRole,
                                                                FLinhaComando.RelatorioInicial(), 1, Qt::MatchStartsWith);
    if (relatorios.isEmpty())
        return;
    lvRelatorios->setCurrentRow(relatorios.first().row());
    // Clicking the button runs the same preview path as a user would.
    btnVisualizar->click();
}

void TfExplorerRelatoriosFR::ExecutarRelatorio(bool Visualizar)
{
    // The selected name is set on the executor just before the run; with no row selected it is
    // empty.
    zv::guarded(this, [&] {
        FExecutor->RelatorioSelecionado = RelatorioSelecionado();
        FExecutor->ExecutarRelatorio(Visualizar);
    });
}

void TfExplorerRelatoriosFR::closeEvent(QCloseEvent *event)
{
    // Signals are not blocked here, so SelecaoPastaMudou runs and empties the report list while
    // the datasets are still open.
    lvPastas->clearSelection();
    for (zv::data::DataSet *cds : {&FRepositorio->cdsFolder(), &FRepositorio->cdsItem(), &FRepositorio->cdsModelos()})
        if (cds->isActive())
            cds->close();
    // Only an explorer hosted in an MDI subwindow that is also the global one clears the global
    // pointer.
    if (qobject_cast<QMdiSubWindow *>(parentWidget()) && fExplorerRelatoriosFR == this)
        fExplorerRelatoriosFR = nullptr;
    // The executor's sources are released before the repository it was given is closed.
    FExecutor->LiberarFontes();
    FRepositorio->Fechar();
    QWidget::closeEvent(event);
}
