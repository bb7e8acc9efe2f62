/*
 * Implements TYUXDBGrid, a table view over a zv DataSet through a DataSetModel. A custom delegate
 * paints row colours, null marks and check-column pictures, and a custom header paints sort marks
 * and a mark-all box. The current row is synchronised in both directions between view and dataset,
 * with FSincronizando keeping each direction from triggering the other. Title clicks either toggle
 * the check field on every record or cycle the sort order; cell clicks and movement keys toggle or
 * set that field. In the Backup variant, typing builds a search text that is shown in a label
 * under the grid and located in the current column.
 */
#include "shared/ui/YUXDBGrid.h"

#include "platform/core/Error.h"
#include "platform/dataset/DataSet.h"
#include "platform/dataset/DataSetModel.h"
#include "platform/widgets/ErrorGuard.h"
#include "platform/widgets/ImageList.h"
#include "shared/ui/uDMBPL.h"

#include <QApplication>
#include <QBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTimer>

#include <cmath>

using zv::data::DataSet;
using zv::data::DataSetModel;

namespace {

// Nearest integer, exact halves to the even neighbour.
int nearest(double v)
{
    return int(std::nearbyint(v));
}

// Creates the image module on demand, parented to the application, when dmBPL holds none. It takes
// the variant of the grid that asks first.
zv::ImageList *imagens(TYUXDBGrid::Variante variante)
{
    if (!dmBPL)
        dmBPL = new TdmBPL(QCoreApplication::instance(), variante);
    return dmBPL->ImageListBPL;
}

// Grey used in the Backup variant both for null cells' text and for their "Nulo" mark.
const QColor kCinzaNulo(192, 192, 192);

} // namespace

// Draws data cells: row colours, null marks, the check column's pictures and the cell edges.
class TYUXDBGridDelegate : public QStyledItemDelegate {
public:
    explicit TYUXDBGridDelegate(TYUXDBGrid *grid) : QStyledItemDelegate(grid), m_grid(grid) {}

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        TYUXDBGrid *g = m_grid;
        DataSetModel *model = g->modelo();
        DataSet *ds = g->dataSet();
        // With no model or an inactive dataset, the cell is drawn the platform way, without the
        // grid's colours.
        if (!model || !ds || !ds->isActive()) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        const int linha = index.row();
        const bool atual = linha == model->currentRow();
        const bool focada = index == g->currentIndex() && g->hasFocus();
        // Row 0 counts as odd because (0 + 1) % 2 is 1, so row 0 gets CorImpar and row 1 gets
        // CorPar. The dataset's current row gets CorLinha whatever its parity, and the focused
        // cell of a focused grid takes CorFoco over both.
        QColor fundo = atual ? g->CorLinha : ((linha + 1) % 2 ? g->CorImpar : g->CorPar);
        if (focada)
            fundo = g->CorFoco;
        const bool nulo = index.data(DataSetModel::IsNullRole).toBool();
        QColor texto = g->palette().color(QPalette::Text);
        // Backup always uses black text, as does the focused cell. In Backup, the null grey below
        // overrides both.
        if (g->variante() == TYUXDBGrid::Variante::Backup || focada)
            texto = Qt::black;
        if (g->variante() == TYUXDBGrid::Variante::Backup && g->MostrarNulos() && nulo)
            texto = kCinzaNulo;

        const QRect r = option.rect;
        painter->save();
        painter->fillRect(r, fundo);
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        // Selection and focus states are removed so the style draws no highlight over the computed
        // background.
        opt.state &= ~(QStyle::State_Selected | QStyle::State_HasFocus);
        opt.backgroundBrush = fundo;
        opt.palette.setColor(QPalette::Text, texto);
        opt.palette.setColor(QPalette::HighlightedText, texto);
        QStyledItemDelegate::paint(painter, opt, index);

        // The owner's hook draws after the standard content and before the check picture, the null
        // mark and the cell edges.
        if (g->OnDrawColumnCell)
            g->OnDrawColumnCell(*painter, r, linha, index.column());

        const QString campo = index.data(DataSetModel::FieldNameRole).toString();
        const bool colunaCK = !g->CampoCK().isEmpty() && campo.compare(g->CampoCK(), Qt::CaseInsensitive) == 0;
        // The check column repaints its background over the text and centres a 16-pixel picture.
        // Images 2/3 are used in check-box mode and 4/5 otherwise, the first of each pair when the
        // value is "S". In a 60-pixel cell the picture starts at left + round(30 − 8) = left + 22.
        if (colunaCK) {
            painter->fillRect(r, fundo);
            const bool marcado = index.data(Qt::DisplayRole).toString() == QLatin1String("S");
            const int imagem = g->CheckBox() ? (marcado ? 2 : 3) : (marcado ? 4 : 5);
            imagens(g->variante())->draw(*painter, r.left() + nearest(r.width() / 2.0 - 8), r.top() + 1, imagem);
        } else if (g->variante() == TYUXDBGrid::Variante::Backup && g->MostrarNulos() && nulo) {
            // The "Nulo" mark follows the cell's alignment: 25 pixels in from the right edge, at
            // left + round(width/2 − 14) when centred, otherwise 2 pixels in.
            const Qt::Alignment a = Qt::Alignment(index.data(Qt::TextAlignmentRole).toInt());
            int x = r.left() + 2;
            if (a & Qt::AlignRight)
                x = r.left() + r.width() - 25;
            else if (a & Qt::AlignHCenter)
                x = r.left() + nearest(r.width() / 2.0 - 14);
            painter->setPen(kCinzaNulo);
            painter->drawText(QRect(x, r.top() + 2, r.right() - x, r.height() - 2), Qt::AlignLeft | Qt::AlignTop,
                              QStringLiteral("Nulo"));
        }
        // The grid's lines: a raised inner edge along the right and bottom sides.
        painter->setPen(g->palette().color(QPalette::Dark));
        painter->drawLine(r.topRight(), r.bottomRight());
        painter->drawLine(r.bottomLeft(), r.bottomRight());
        painter->restore();
    }

private:
    TYUXDBGrid *m_grid;
};

// Title cells: raised frame, sort marks and the mark-all box.
class TYUXDBGridHeader : public QHeaderView {
public:
    // Clickable sections emit sectionClicked, which the grid routes to TitleClick; highlighting is
    // off, so the current column does not change a title's look.
    explicit TYUXDBGridHeader(TYUXDBGrid *grid) : QHeaderView(Qt::Horizontal, grid), m_grid(grid)
    {
        setSectionsClickable(true);
        setHighlightSections(false);
    }

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override
    {
        painter->save();
        // The style's section is drawn with its own saved painter state. A raised edge then
        // follows: light on the top and left, dark on the bottom and right.
        QHeaderView::paintSection(painter, rect, logicalIndex);
        painter->restore();
        painter->save();
        painter->setPen(palette().color(QPalette::Light));
        painter->drawLine(rect.topLeft(), rect.topRight());
        painter->drawLine(rect.topLeft(), rect.bottomLeft());
        painter->setPen(palette().color(QPalette::Dark));
        painter->drawLine(rect.bottomLeft(), rect.bottomRight());
        painter->drawLine(rect.topRight(), rect.bottomRight());

        // Titulo gives the picture and its rectangle in section coordinates; a non-negative image
        // index means this section shows a sort mark or the mark-all box.
        const TYUXDBGrid::TTitulo t = m_grid->Titulo(logicalIndex);
        if (t.imagem >= 0) {
            // When the caption and picture need more width, widening is deferred, and this paint
            // still draws the picture at the computed place.
            if (t.larguraNecessaria > sectionSize(logicalIndex))
                alargar(logicalIndex, t.larguraNecessaria);
            imagens(m_grid->variante())->draw(*painter, rect.left() + t.retanguloImagem.left(),
                                              rect.top() + t.retanguloImagem.top(), t.imagem);
        }
        painter->restore();
    }

private:
    // Widening while painting would re-enter the paint; do it right after.
    void alargar(int secao, int tamanho) const
    {
        auto *self = const_cast<TYUXDBGridHeader *>(this);
        // The deferred call runs after the paint, checks the size again in case it changed
        // meanwhile, and only ever grows the section.
        QTimer::singleShot(0, self, [self, secao, tamanho] {
            if (self->sectionSize(secao) < tamanho)
                self->resizeSection(secao, tamanho);
        });
    }

    TYUXDBGrid *m_grid;
};

// Backup gets a paler current-row colour and no default title handler.
TYUXDBGrid::TYUXDBGrid(QWidget *parent, Variante variante) : QTableView(parent), FVariante(variante)
{
    if (variante == Variante::Backup) {
        CorLinha = QColor(188, 218, 188);
        CorImpar = QColor(226, 239, 226);
        CorPar = QColor(235, 243, 235);
        CorFoco = QColor(240, 255, 225);
    } else {
        CorImpar = QColor(226, 239, 226);
        CorPar = QColor(200, 225, 200);
        CorFoco = QColor(240, 255, 225);
        CorLinha = QColor(120, 180, 120);
        // Default title click: order by the clicked column; a handler of the owner replaces it.
        OnTitleClick = [this](int coluna) {
            // It runs after TitleClick's own sort or mark-all step, so in these variants
            // setIndexFieldNames with the clicked column's field is the last ordering step
            // applied.
            if (DataSet *ds = this->dataSet()) {
                ds->setIndexFieldNames(FieldNameOfColumn(coluna));
                viewport()->update();
            }
        };
    }
    // A fresh shared image module, owned by this grid.
    dmBPL = new TdmBPL(this, variante);

    // The header and delegate are installed before any data set, so every model attached later is
    // drawn through them.
    setHorizontalHeader(new TYUXDBGridHeader(this));
    setItemDelegate(new TYUXDBGridDelegate(this));
    setFrameShape(QFrame::NoFrame);
    setShowGrid(false);
    // No edit triggers by default. setDataSet makes the model read-only from this setting, so
    // editing must be enabled before the dataset is attached.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setTabKeyNavigation(true);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    horizontalHeader()->setStretchLastSection(false);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Fixed row height of the font's line height plus 4 pixels.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);

    // Title and cell clicks reach TitleClick and CellClick inside zv::guarded for this widget.
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int coluna) { zv::guarded(this, [&] { TitleClick(coluna); }); });
    connect(this, &QAbstractItemView::clicked, this,
            [this](const QModelIndex &idx) { zv::guarded(this, [&] { CellClick(idx.column()); }); });
}

TYUXDBGrid::~TYUXDBGrid()
{
    // The next grid to draw makes a new module.
    delete dmBPL.data();
    // The search label may belong to the parent widget, so it is deleted here rather than left on
    // screen after the grid.
    delete FLabelBusca.data();
}

// The new model is set on the view before the old one is deleted, so the view never points at a
// deleted model. A null dataset leaves the grid with no model.
void TYUXDBGrid::setDataSet(zv::data::DataSet *dataSet)
{
    auto *antigo = FModelo.data();
    FModelo = dataSet ? new DataSetModel(dataSet, this) : nullptr;
    setModel(FModelo);
    delete antigo;
    if (FModelo) {
        // Read-only follows the edit triggers at the moment of attaching; changing the triggers
        // later does not update the model.
        FModelo->setReadOnly(editTriggers() == QAbstractItemView::NoEditTriggers);
        // Row moves and resets in the dataset move the view's current index through
        // sincronizarAtual.
        connect(FModelo, &DataSetModel::currentRowChanged, this, [this](int linha) { sincronizarAtual(linha); });
        connect(FModelo, &QAbstractItemModel::modelReset, this,
                [this] { sincronizarAtual(FModelo ? FModelo->currentRow() : -1); });
        // A failed edit in the model is shown to the user in an error box.
        connect(FModelo, &DataSetModel::editFailed, this,
                [this](const QString &msg) {
                    // Worded for the user like any other failure that reaches a window.
                    zv::showErrorBox(this, zv::userErrorText(std::make_exception_ptr(zv::Error(msg))));
                });
        // The check field's component going away empties the setting.
        connect(dataSet, &DataSet::reset, this, [this] {
            // After a dataset reset, a check field the dataset no longer has is forgotten, so the
            // check column's drawing and clicks stop applying.
            if (!FCampoCK.isEmpty() && this->dataSet() && this->dataSet()->fieldIndex(FCampoCK) < 0)
                FCampoCK.clear();
        });
        // The first sync puts the current index on the dataset's current row.
        sincronizarAtual(FModelo->currentRow());
    }
}

zv::data::DataSet *TYUXDBGrid::dataSet() const
{
    return FModelo ? FModelo->dataSet() : nullptr;
}

// Linear search over the model's columns with a case-sensitive field-name match, unlike the
// check-field comparisons, which ignore case. Returns -1 with no model or no match.
int TYUXDBGrid::ColumnByFieldName(const QString &campo) const
{
    if (!FModelo)
        return -1;
    for (int c = 0; c < FModelo->columnCount(); ++c) {
        if (FieldNameOfColumn(c) == campo)
            return c;
    }
    return -1;
}

QString TYUXDBGrid::FieldNameOfColumn(int coluna) const
{
    DataSet *ds = dataSet();
    if (!FModelo || !ds)
        return QString();
    // fieldOfColumn maps a view column to a dataset field index; a negative value means the column
    // has no field, which gives an empty name.
    const int f = FModelo->fieldOfColumn(coluna);
    return f >= 0 ? ds->fields().at(f).name : QString();
}

void TYUXDBGrid::sincronizarAtual(int linha)
{
    // The flag is set while the view follows the dataset, so currentChanged does not write the row
    // back. It is also set while currentChanged writes, so this method does not run again.
    if (FSincronizando || !FModelo)
        return;
    FSincronizando = true;
    // Following the dataset's row keeps the column and the sideways position: after a reset the
    // first column shown is current, and the view does not scroll to a wide column.
    int coluna = currentIndex().column();
    // With no current column, the first visually shown section's logical column is used, or 0 when
    // the header has none.
    if (coluna < 0)
        coluna = std::max(0, horizontalHeader()->logicalIndex(0));
    const int lateral = horizontalScrollBar()->value();
    if (linha >= 0 && FModelo->columnCount() > 0)
        setCurrentIndex(FModelo->index(linha, std::min(coluna, FModelo->columnCount() - 1)));
    // Restores the sideways scroll that setCurrentIndex may have changed.
    horizontalScrollBar()->setValue(lateral);
    viewport()->update();
    FSincronizando = false;
}

void TYUXDBGrid::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTableView::currentChanged(current, previous);
    // Only view moves that did not come from sincronizarAtual, and only valid indexes, are pushed
    // into the dataset's current row.
    if (FSincronizando || !FModelo || !current.isValid())
        return;
    FSincronizando = true;
    // setCurrentRow may emit currentRowChanged; the flag makes sincronizarAtual return at once
    // when it does.
    zv::guarded(this, [&] { FModelo->setCurrentRow(current.row()); });
    FSincronizando = false;
    // The current row's colour moves with it.
    viewport()->update();
}

// Works out, in section coordinates, where the caption sits, which picture goes beside it and how
// wide the section must be. An untouched TTitulo is returned when there is no active dataset.
TYUXDBGrid::TTitulo TYUXDBGrid::Titulo(int coluna) const
{
    TTitulo t;
    DataSet *ds = dataSet();
    if (!FModelo || !ds || !ds->isActive())
        return t;
    QHeaderView *cab = horizontalHeader();
    const QString campo = FieldNameOfColumn(coluna);
    const QString titulo = FModelo->headerData(coluna, Qt::Horizontal).toString();
    const QVariant va = FModelo->headerData(coluna, Qt::Horizontal, Qt::TextAlignmentRole);
    // Without an alignment of the model's the header centres its titles.
    const Qt::Alignment alinhamento = va.isValid() ? Qt::Alignment(va.toInt()) : cab->defaultAlignment();
    const QFontMetrics fm(cab->font());
    const int w = fm.horizontalAdvance(titulo);
    const int largura = cab->sectionSize(coluna);
    const int altura = cab->height();
    const int margem = cab->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, cab);
    // The caption's x follows the alignment: the margin from the left, the margin from the right
    // edge, or centred. For example, width 100 with text 40, centred, gives 30.
    int xTexto = margem;
    if (alinhamento & Qt::AlignRight)
        xTexto = largura - margem - w;
    else if (alinhamento & Qt::AlignHCenter)
        xTexto = (largura - w) / 2;
    t.retanguloTexto = QRect(xTexto, 0, w, altura);
    t.larguraNecessaria = largura;
    // Centres a 16-pixel picture vertically in the header, using 0 when the header is under 16
    // pixels high.
    const int yImagem = std::max(0, (altura - 16) / 2);

    const bool colunaCK = !FCampoCK.isEmpty() && campo.compare(FCampoCK, Qt::CaseInsensitive) == 0;
    // The mark-all box appears only in the check field's column, and only when the field shows as
    // a check box and may be edited.
    if (colunaCK && FCheckBox && FEditarCK) {
        // The mark-all box beside the caption, never over it: at the left edge, or after a
        // left-aligned caption; the column grows until both fit.
        t.imagem = FColunaChecked ? 2 : 3;
        const bool esquerda = !(alinhamento & (Qt::AlignRight | Qt::AlignHCenter));
        if (esquerda) {
            // Left-aligned: the box sits 4 pixels after the text and needs the text end plus 4 +
            // 16 + 2. For example, margin 3 and text 40 need 65 pixels.
            t.retanguloImagem = QRect(xTexto + w + 4, yImagem, 16, 16);
            t.larguraNecessaria = std::max(largura, xTexto + w + 4 + 16 + 2);
        } else {
            t.retanguloImagem = QRect(2, yImagem, 16, 16);
            // The box sits at x 2. A right-aligned caption needs 2 + 16 + 4 + text + margin. A
            // centred caption needs the text plus 22 on each side so it clears the box, e.g. text
            // 40 needs 84.
            const int necessaria = (alinhamento & Qt::AlignRight) ? 2 + 16 + 4 + w + margem : w + 2 * (2 + 16 + 4);
            t.larguraNecessaria = std::max(largura, necessaria);
        }
        return t;
    }
    // The order state is 1 for ascending, 2 for descending, and 0 when the column is not the sort
    // field.
    const int estado = EstadoOrdenacao(campo);
    // A centred title gets no sort mark: there is no free side to put it on.
    if (estado == 0 || ((alinhamento & Qt::AlignHCenter) && !(alinhamento & Qt::AlignRight)))
        return t;
    // Image 0 marks ascending and 1 descending. The mark sits 1 pixel right of a left-aligned
    // caption, or ends 1 pixel before a right-aligned one.
    t.imagem = estado == 1 ? 0 : 1;
    t.retanguloImagem = (alinhamento & Qt::AlignRight) ? QRect(xTexto - 16 - 1, yImagem, 16, 16)
                                                        : QRect(xTexto + w + 1, yImagem, 16, 16);
    // 16 extra pixels are asked for only when the text leaves less than 16 free, e.g. width 100
    // with text 90 asks for 116.
    if (w >= largura - 16)
        t.larguraNecessaria = largura + 16;
    return t;
}

// With index definitions and an active index name, the definition matching that name (ignoring
// case) must list exactly this field, with fields joined by ';'. "Dec" in the name means
// descending. An index name that matches no definition gives 0. Without definitions,
// indexFieldNames equal to the field counts as ascending.
int TYUXDBGrid::EstadoOrdenacao(const QString &campo) const
{
    DataSet *ds = dataSet();
    if (!ds || !ds->isActive() || campo.isEmpty())
        return 0;
    if (!ds->indexDefs().isEmpty() && !ds->indexName().isEmpty()) {
        for (const auto &def : ds->indexDefs()) {
            if (def.name.compare(ds->indexName(), Qt::CaseInsensitive) == 0) {
                if (def.fields.join(u';') != campo)
                    return 0;
                return ds->indexName().contains(QLatin1String("Dec")) ? 2 : 1;
            }
        }
        return 0;
    }
    return ds->indexFieldNames() == campo ? 1 : 0;
}

// Selects idx<field>Asc. If that throws zv::Error, it adds the ascending and descending
// definitions for the field and selects the ascending one again. ds is not tested here, so callers
// check it first.
void TYUXDBGrid::SelecionarAscendente(const QString &campo)
{
    DataSet *ds = dataSet();
    const QString asc = QStringLiteral("idx") + campo + QStringLiteral("Asc");
    try {
        ds->setIndexName(asc);
    } catch (const zv::Error &) {
        ds->addIndexDef({asc, {campo}, false, false});
        ds->addIndexDef({QStringLiteral("idx") + campo + QStringLiteral("Dec"), {campo}, true, false});
        ds->setIndexName(asc);
    }
}

// Cycles the order: a newly clicked column starts ascending, and clicking the same column again
// switches between its Asc and Dec indexes.
void TYUXDBGrid::OrdenarPorColuna(const QString &campo)
{
    DataSet *ds = dataSet();
    if (!ds || !ds->isActive())
        return;
    if (!ds->indexDefs().isEmpty() && !ds->indexName().isEmpty()) {
        zv::data::IndexDef atual;
        for (const auto &def : ds->indexDefs()) {
            if (def.name.compare(ds->indexName(), Qt::CaseInsensitive) == 0)
                atual = def;
        }
        // A different field clears all index definitions first, so SelecionarAscendente builds the
        // Asc/Dec pair for the new field.
        if (atual.fields.join(u';') != campo) {
            ds->clearIndexDefs();
            SelecionarAscendente(campo);
        } else if (!atual.descending) {
            ds->setIndexName(QStringLiteral("idx") + campo + QStringLiteral("Dec"));
        } else {
            ds->setIndexName(QStringLiteral("idx") + campo + QStringLiteral("Asc"));
        }
    } else if (ds->indexFieldNames().isEmpty() || ds->indexFieldNames() != campo) {
        // Without index definitions, an empty or different indexFieldNames switches to the new
        // field's ascending index.
        SelecionarAscendente(campo);
    } else {
        // The same field already ordered through indexFieldNames: the pair is built, then the
        // descending index is chosen.
        SelecionarAscendente(campo);
        ds->setIndexName(QStringLiteral("idx") + campo + QStringLiteral("Dec"));
    }
    // Repaints the titles so the sort marks follow the new order.
    horizontalHeader()->viewport()->update();
}

// Writes "S" or "N", according to FColunaChecked, into every record from the first, posting each
// one and calling OnAfterSelect per record. Controls are disabled for the loop and re-enabled
// whether it finishes or throws, and an exception is passed on. The dataset ends past its last
// record.
void TYUXDBGrid::MarcarTodos()
{
    DataSet *ds = dataSet();
    if (!ds || !ds->isActive() || FCampoCK.isEmpty())
        return;
    ds->disableControls();
    try {
        ds->first();
        while (!ds->eof()) {
            ds->edit();
            ds->setValue(FCampoCK, FColunaChecked ? QStringLiteral("S") : QStringLiteral("N"));
            ds->post();
            if (OnAfterSelect)
                OnAfterSelect(this);
            ds->next();
        }
    } catch (...) {
        ds->enableControls();
        throw;
    }
    ds->enableControls();
}

// Setting CliqueNoTitulo lets mouseDoubleClickEvent swallow a double click that follows on the
// title.
void TYUXDBGrid::TitleClick(int coluna)
{
    CliqueNoTitulo = true;
    RemoverBusca();
    DataSet *ds = dataSet();
    if (ds && ds->isActive()) {
        const QString campo = FieldNameOfColumn(coluna);
        // The check column is compared ignoring case; a click there toggles the mark-all state and
        // writes it to every record instead of sorting.
        if (!FCampoCK.isEmpty() && campo.compare(FCampoCK, Qt::CaseInsensitive) == 0) {
            FColunaChecked = !FColunaChecked;
            MarcarTodos();
        } else {
            OrdenarPorColuna(campo);
        }
    }
    // OnTitleClick runs after the built-in step for any column, even when there is no active
    // dataset.
    if (OnTitleClick)
        OnTitleClick(coluna);
    // In the report generator variant, the dataset goes back to its first record after each title
    // click.
    if (FVariante == Variante::GeradorRelatorios && ds && ds->isActive())
        ds->first();
    horizontalHeader()->viewport()->update();
    viewport()->update();
}

// The report generator variant only needs a non-empty dataset. The others need recNo within
// 1..recordCount.
bool TYUXDBGrid::registroValido() const
{
    DataSet *ds = dataSet();
    if (!ds || !ds->isActive())
        return false;
    if (FVariante == Variante::GeradorRelatorios)
        return !ds->isEmpty();
    return ds->recNo() >= 1 && ds->recNo() <= ds->recordCount();
}

void TYUXDBGrid::CellClick(int coluna)
{
    if (OnCellClick)
        OnCellClick(coluna);
    // OnCellClick runs first, before any checks. The click also clears CliqueNoTitulo, so later
    // double clicks reach the owner.
    CliqueNoTitulo = false;
    RemoverBusca();
    if (FCampoCK.isEmpty() || !FEditarCK || !registroValido())
        return;
    const bool colunaCK = FieldNameOfColumn(coluna).compare(FCampoCK, Qt::CaseInsensitive) == 0;
    // With FAutoCheck, a click in any column acts on the check field; otherwise only clicks in the
    // check column do.
    if (!colunaCK && !FAutoCheck)
        return;
    DataSet *ds = dataSet();
    // Check-box mode toggles "S"/"N" on the current record. Otherwise the current record is set to
    // "S" without touching other records in this branch.
    if (FCheckBox) {
        ds->edit();
        const bool marcado = ds->value(FCampoCK).toString() == QLatin1String("S");
        ds->setValue(FCampoCK, marcado ? QStringLiteral("N") : QStringLiteral("S"));
        ds->post();
        if (OnAfterSelect)
            OnAfterSelect(this);
    } else {
        // Cancelling the unsaved changes returns the previously marked row to its stored value.
        const bool cancelar = FVariante == Variante::GeradorRelatorios
                              || !ds->providerName().isEmpty();
        if (cancelar) {
            // The record number is saved and restored after cancelUpdates, but only when it still
            // lies within 1..recordCount.
            const int linha = ds->recNo();
            ds->cancelUpdates();
            if (linha >= 1 && linha <= ds->recordCount())
                ds->setRecNo(linha);
        }
        ds->edit();
        ds->setValue(FCampoCK, QStringLiteral("S"));
        ds->post();
    }
    viewport()->update();
}

void TYUXDBGrid::RemoverBusca()
{
    delete FLabelBusca.data();
}

void TYUXDBGrid::posicionarBusca()
{
    QWidget *pai = parentWidget();
    // The label is laid over the bottom of the parent, full width, only when the parent has no
    // layout.
    if (!FLabelBusca || !pai || pai->layout())
        return;
    const int h = FLabelBusca->height();
    FLabelBusca->setGeometry(0, pai->height() - h, pai->width(), h);
}

bool TYUXDBGrid::eventFilter(QObject *watched, QEvent *event)
{
    // Parent resizes reach this filter only when Buscar installed it for a label placed by hand.
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        posicionarBusca();
    return QTableView::eventFilter(watched, event);
}

void TYUXDBGrid::Buscar(const QString &texto)
{
    // Blank or all-space text removes the label and performs no search.
    if (texto.trimmed().isEmpty()) {
        RemoverBusca();
        return;
    }
    if (!FLabelBusca) {
        // The label belongs to the parent so it can sit below the grid; a grid with no parent
        // holds the label itself.
        QWidget *pai = parentWidget() ? parentWidget() : this;
        auto *label = new QLabel(pai);
        label->setObjectName(QStringLiteral("LabelBusca"));
        QFont f = label->font();
        f.setBold(true);
        label->setFont(f);
        QPalette p = label->palette();
        p.setColor(QPalette::WindowText, QColor(0, 0, 255));
        p.setColor(QPalette::Window, QColor(255, 255, 170));
        label->setPalette(p);
        label->setAutoFillBackground(true);
        label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        const int h = label->fontMetrics().height();
        // Height is one and a half font lines: a 16-pixel line gives 24.
        label->setFixedHeight(h + nearest(h / 2.0));
        // Docked to the bottom of the grid's parent.
        if (auto *box = qobject_cast<QBoxLayout *>(pai->layout())) {
            box->addWidget(label);
        } else if (pai != this) {
            pai->installEventFilter(this);
        }
        FLabelBusca = label;
        posicionarBusca();
        label->show();
    }
    FLabelBusca->setText(texto);
    DataSet *ds = dataSet();
    if (ds && ds->isActive()) {
        // Searches in the current column's field, or in column 0 when no cell is current; the
        // match ignores case and accepts a partial key.
        const QString campo = FieldNameOfColumn(std::max(0, currentIndex().column()));
        if (!campo.isEmpty())
            ds->locate(campo, texto, zv::data::LocateOption::CaseInsensitive | zv::data::LocateOption::PartialKey);
    }
}

void TYUXDBGrid::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    const bool ehBackup = FVariante == Variante::Backup;
    // Printable text without Ctrl or Alt counts as typing; Shift is allowed, so capitals can be
    // typed.
    const bool texto = !event->text().isEmpty() && event->text().at(0).isPrint()
                       && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
    if (key == Qt::Key_Backspace || texto) {
        DataSet *ds = dataSet();
        const bool navegando = !ds || !ds->isActive() || ds->state() == zv::data::State::Browse;
        // Only Backup grids search by typing, and only when no dataset is browsing-blocked, the
        // owner has not disabled it, and the dataset browses or is absent. Each key extends the
        // label text and Backspace drops its last character, e.g. "ab" then Backspace searches
        // "a". Removing the last character removes the label.
        if (ehBackup && !FDesabilitarBuscaKeyPress && navegando) {
            QString atual = FLabelBusca ? FLabelBusca->text() : QString();
            if (key == Qt::Key_Backspace)
                atual.chop(1);
            else
                atual += event->text();
            zv::guarded(this, [&] { Buscar(atual); });
        }
        // Typing and Backspace are consumed in every variant, so the view's own keyboard search
        // never runs.
        event->accept();
        return;
    }

    // Escape closes a shown search; with no search showing it goes on to the view.
    if (key == Qt::Key_Escape && FLabelBusca) {
        RemoverBusca();
        event->accept();
        return;
    }
    // Enter edits a cell of an editable grid (the platform's view only reports it as activated).
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && state() != QAbstractItemView::EditingState
        && (editTriggers() & QAbstractItemView::EditKeyPressed) && currentIndex().isValid()
        && (currentIndex().flags() & Qt::ItemIsEditable)) {
        RemoverBusca();
        edit(currentIndex(), QAbstractItemView::EditKeyPressed, event);
        event->accept();
        return;
    }

    QTableView::keyPressEvent(event);

    // After the view has moved, these keys act like a click on the new current cell, so check
    // handling and OnCellClick follow keyboard moves. Page Up and Page Down do this only outside
    // Backup.
    const bool comoClique = key == Qt::Key_Tab || key == Qt::Key_Backtab || key == Qt::Key_Return
                            || key == Qt::Key_Enter || key == Qt::Key_Up || key == Qt::Key_Down
                            || (!ehBackup && (key == Qt::Key_PageUp || key == Qt::Key_PageDown));
    if (comoClique) {
        RemoverBusca();
        const QModelIndex idx = currentIndex();
        if (idx.isValid())
            zv::guarded(this, [&] { CellClick(idx.column()); });
    } else if (key == Qt::Key_PageUp || key == Qt::Key_PageDown || key == Qt::Key_End || key == Qt::Key_Home
               || key == Qt::Key_Delete) {
        // These other moving or deleting keys only close the search.
        RemoverBusca();
    }
}

void TYUXDBGrid::mouseDoubleClickEvent(QMouseEvent *event)
{
    // A double click on a title never reaches the owner as a double click on the grid.
    if (CliqueNoTitulo && event->button() == Qt::LeftButton) {
        // CliqueNoTitulo is set by TitleClick and cleared only by CellClick.
        event->accept();
        return;
    }
    QTableView::mouseDoubleClickEvent(event);
}
