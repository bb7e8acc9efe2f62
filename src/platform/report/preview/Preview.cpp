/*
 * Shows a report's pages while they are being filled, and lets the user move around them. PageView
 * stores only page sizes and their laid-out positions. When painting, it asks the PreparedReport
 * it was given for page images and keeps a small cache of them, most recent last. Preview fills
 * its copy of the model on the GUI thread. Each ready page reaches the view through the fill's
 * pageReady callback, and the view reads the fill's own report through m_live until the fill ends;
 * then it is switched to m_prepared. Search and zoom fitting read whatever prepared() returns,
 * while print and export refuse to run during a fill and use m_prepared.
 */
#include "platform/report/preview/Preview.h"

#include "platform/report/export/ExportFilter.h"
#include "platform/report/render/PageRenderer.h"
#include "platform/report/print/Printing.h"
#include "platform/widgets/UiServices.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QElapsedTimer>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPrinter>
#include <QScrollBar>
#include <QSplitter>
#include <QTreeWidget>
#include <QWheelEvent>

namespace zv::report {

namespace {

// A copy of the pages filled so far, their styles, pictures and outline; texts naming the page
// count show the count of these pages.
PreparedReport copyOfPages(const PreparedReport &from, int memoryPageLimit)
{
    PreparedReport to;
    to.setMemoryPageLimit(memoryPageLimit);
    // Both sides add without duplicates, so styles and pictures keep their indices.
    for (const ItemStyle &style : from.styles())
        to.addStyle(style);
    // Only pictures up to the highest index used by any copied item are taken. For example, items
    // using pictures 0 and 3 make `pictures` 4, so indices 0 to 3 are copied and stay valid.
    int pictures = 0;
    for (int i = 0; i < from.pageCount(); ++i) {
        PreparedPage page = from.readPage(i); // the page count marker stays for the copy to fill in
        for (const PreparedItem &item : page.items)
            pictures = qMax(pictures, int(item.picture) + 1);
        to.appendPage(std::move(page));
    }
    for (int i = 0; i < pictures; ++i)
        to.addPicture(from.picture(i));
    to.author = from.author;
    to.title = from.title;
    to.subject = from.subject;
    to.outline = from.outline;
    to.finishTotalPages();
    return to;
}

} // namespace

// ---- PageView

PageView::PageView(QWidget *parent) : QAbstractScrollArea(parent)
{
    // The dark background shows through the kGap margins around the pages. A wheel notch or arrow
    // key moves 40 pixels.
    viewport()->setBackgroundRole(QPalette::Dark);
    viewport()->setAutoFillBackground(true);
    verticalScrollBar()->setSingleStep(40);
    horizontalScrollBar()->setSingleStep(40);
}

// Cached images were rendered from the previous source, so they are dropped. Only the pointer is
// kept, and reset() sets it to null before the report it points to is replaced.
void PageView::setSource(const PreparedReport *report)
{
    m_report = report;
    m_cache.clear();
    viewport()->update();
}

// Called once per filled page. relayout() recomputes every position and the scroll ranges, but a
// repaint is requested only when the new page's rectangle meets the visible area.
void PageView::addPage(QSizeF sizePx)
{
    m_sizes.append(sizePx);
    relayout();
    if (pageRect(int(m_sizes.size()) - 1).intersects(QRect(QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value()), viewport()->size())))
        viewport()->update();
}

// The search highlight is cleared too, because page indices will refer to new pages.
void PageView::resetPages()
{
    m_sizes.clear();
    m_cache.clear();
    m_highlightPage = -1;
    relayout();
    viewport()->update();
}

// Cached images were rendered at the old zoom, so the cache is emptied. A column count below 1 is
// taken as 1.
void PageView::setZoom(double zoom, int columns)
{
    m_zoom = zoom;
    m_columns = qMax(1, columns);
    m_cache.clear();
    relayout();
    viewport()->update();
}

// Places pages left to right in rows of m_columns, each row as tall as its tallest page, with kGap
// around them. Example: 2 columns, zoom 1, three pages of 100x150 give positions (10,10), (120,10)
// and (10,170), and a content size of 230x330.
void PageView::relayout()
{
    m_positions.resize(m_sizes.size());
    int width = 0;
    int y = kGap;
    int rowHeight = 0;
    int x = kGap;
    for (qsizetype i = 0; i < m_sizes.size(); ++i) {
        const QSize s = (m_sizes[i] * m_zoom).toSize();
        if (i % m_columns == 0 && i > 0) {
            y += rowHeight + kGap;
            rowHeight = 0;
            x = kGap;
        }
        m_positions[i] = QPoint(x, y);
        x += s.width() + kGap;
        width = qMax(width, x);
        rowHeight = qMax(rowHeight, s.height());
    }
    m_contentSize = QSize(width, y + rowHeight + kGap);
    const QSize vp = viewport()->size();
    // The range is how far the content exceeds the viewport. Content smaller than the view gives
    // 0, so no scrolling.
    horizontalScrollBar()->setRange(0, qMax(0, m_contentSize.width() - vp.width()));
    horizontalScrollBar()->setPageStep(vp.width());
    verticalScrollBar()->setRange(0, qMax(0, m_contentSize.height() - vp.height()));
    verticalScrollBar()->setPageStep(vp.height());
}

// Only x is shifted, so the stored y values that pageAt and scrollToPage read match where the
// pages are painted. Example, single column: viewport 800 wide and page 600 wide give x = 100,
// never less than kGap.
QRect PageView::pageRect(int index) const
{
    QPoint p = m_positions[index];
    // A single column stands in the middle of a wider view, and so does a grid of pages.
    if (m_columns == 1)
        p.setX(qMax(kGap, (viewport()->width() - int(m_sizes[index].width() * m_zoom)) / 2));
    else
        p.rx() += qMax(0, (viewport()->width() - m_contentSize.width()) / 2);
    return QRect(p, (m_sizes[index] * m_zoom).toSize());
}

// Checks only the first page of each row and returns the last one whose top is at or above y. A y
// above the first page, or no pages at all, gives 0.
int PageView::pageAt(int y) const
{
    int found = 0;
    for (qsizetype i = 0; i < m_positions.size(); i += m_columns) {
        if (m_positions[i].y() > y)
            break;
        found = int(i);
    }
    return found;
}

void PageView::scrollToPage(int index, double offsetPx)
{
    if (index < 0 || index >= m_positions.size())
        return;
    // Subtracting kGap leaves the page's top edge one gap below the view's top. offsetPx is given
    // at zoom 1, so it is scaled. QScrollBar clamps the value to its range, so a short last page
    // may not reach the top.
    verticalScrollBar()->setValue(m_positions[index].y() - kGap + int(offsetPx * m_zoom));
}

// rectPx is in page pixels at zoom 1; paintEvent scales it by the current zoom.
void PageView::setHighlight(int page, QRectF rectPx)
{
    m_highlightPage = page;
    m_highlight = rectPx;
    viewport()->update();
}

// Least-recently-used cache. A hit moves the entry to the end. A miss first evicts the front entry
// once kCacheLimit (12) entries exist, then renders at the current zoom. The returned reference
// points into m_cache, so paintEvent uses it at once.
const QImage &PageView::image(int index)
{
    for (qsizetype i = 0; i < m_cache.size(); ++i)
        if (m_cache[i].page == index) {
            m_cache.move(i, m_cache.size() - 1);
            return m_cache.last().image;
        }
    if (m_cache.size() >= kCacheLimit)
        m_cache.removeFirst();
    m_cache.append({index, PageRenderer(*m_report).image(index, m_zoom)});
    return m_cache.last().image;
}

void PageView::paintEvent(QPaintEvent *)
{
    // There is no source between reset() and the first ready page, so nothing is drawn then.
    if (!m_report)
        return;
    QPainter painter(viewport());
    const QRect visible(QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value()), viewport()->size());
    // After the translation, drawing uses content coordinates, the same ones pageRect returns.
    painter.translate(-visible.topLeft());
    // Painting starts at the first page of the row holding the top edge. Rows increase in y, so
    // the loop stops at the first page below the view.
    const int first = pageAt(visible.top());
    for (int i = first; i < m_sizes.size(); ++i) {
        const QRect r = pageRect(i);
        if (r.top() > visible.bottom())
            break;
        // Pages in a visible row but scrolled out sideways are skipped.
        if (!r.intersects(visible))
            continue;
        painter.drawImage(r.topLeft(), image(i));
        painter.setPen(Qt::black);
        // Shrinking by one pixel keeps the 1 px frame inside the page's own rectangle.
        painter.drawRect(r.adjusted(0, 0, -1, -1));
        if (i == m_highlightPage) {
            const QRectF h(r.left() + m_highlight.left() * m_zoom, r.top() + m_highlight.top() * m_zoom,
                           m_highlight.width() * m_zoom, m_highlight.height() * m_zoom);
            painter.fillRect(h, QColor(0, 120, 215, 90));
        }
        // Preview uses this to emit firstPageShown once per fill.
        emit pagePainted(i);
    }
}

void PageView::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    // Scroll ranges and page steps depend on the viewport size. resized lets Preview fit the page
    // again.
    relayout();
    emit resized();
}

void PageView::scrollContentsBy(int, int)
{
    // Painting reads the scroll bar values, so repainting the viewport is what moves the content.
    // scrolled lets Preview recompute the page number.
    viewport()->update();
    emit scrolled();
}

void PageView::mousePressEvent(QMouseEvent *event)
{
    // Every press is reported first; Preview takes focus and passes clicked on. With the zoom
    // tool, the left button zooms in and any other button zooms out.
    emit clicked();
    m_dragFrom = event->position().toPoint();
    if (m_tool == Tool::Zoom)
        emit zoomStep(event->button() == Qt::LeftButton);
}

void PageView::mouseMoveEvent(QMouseEvent *event)
{
    if (m_tool != Tool::Hand || !(event->buttons() & Qt::LeftButton))
        return;
    // The origin moves with each event, so every delta counts once. Dragging 30 px right lowers
    // the horizontal value by 30, so the content follows the pointer.
    const QPoint d = event->position().toPoint() - m_dragFrom;
    m_dragFrom = event->position().toPoint();
    horizontalScrollBar()->setValue(horizontalScrollBar()->value() - d.x());
    verticalScrollBar()->setValue(verticalScrollBar()->value() - d.y());
}

void PageView::wheelEvent(QWheelEvent *event)
{
    // The wheel only scrolls; zooming is the zoom box's and the zoom tool's.
    const int steps = event->angleDelta().y() / 120;
    // One notch up is +120, giving one step, which scrolls up by singleStep (40 px).
    verticalScrollBar()->setValue(verticalScrollBar()->value() - steps * verticalScrollBar()->singleStep());
    event->accept();
}

// ---- Preview

Preview::Preview(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_splitter = new QSplitter(this);
    m_view = new PageView(m_splitter);
    m_view->setObjectName(QStringLiteral("pageView"));
    // Later, outline() inserts the tree at index 0 and sets the factors again, so the view keeps
    // any extra width.
    m_splitter->setStretchFactor(0, 1);
    layout->addWidget(m_splitter);
    // Focusing the Preview focuses the view, which handles the keys and mouse.
    setFocusProxy(m_view);

    connect(m_view, &PageView::clicked, this, [this] {
        m_view->setFocus();
        emit clicked();
    });
    connect(m_view, &PageView::scrolled, this, &Preview::updatePageNo);
    // The fit follows the view: a window resized, the outline tree shown or hidden.
    connect(m_view, &PageView::resized, this, [this] {
        // Default mode keeps the zoom the user chose across resizes; only the fit modes are
        // recomputed.
        if (m_mode != ZoomMode::Default)
            applyZoom();
    });
    // Each step goes through setZoom, which leaves any fit mode. 0.8 is 1/1.25, so zooming in and
    // then out returns to the same zoom unless kMinZoom clamped it.
    connect(m_view, &PageView::zoomStep, this, [this](bool in) { setZoom(zoom() * (in ? 1.25 : 0.8)); });
    connect(m_view, &PageView::pagePainted, this, [this](int) {
        // reset() clears m_firstShown, so each fill emits this once, on its first painted page.
        if (!m_firstShown) {
            m_firstShown = true;
            emit firstPageShown();
        }
    });
}

QTreeWidget *Preview::outline()
{
    // Made when first needed: most reports have no outline, and the first page should not wait.
    if (!m_outline) {
        m_outline = new QTreeWidget;
        m_outline->setObjectName(QStringLiteral("outline"));
        m_outline->setHeaderHidden(true);
        m_outline->hide();
        m_splitter->insertWidget(0, m_outline);
        m_splitter->setStretchFactor(0, 0);
        m_splitter->setStretchFactor(1, 1);
        connect(m_outline, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *item) {
            // The roles hold the page index and band top that addOutlineEntries stored.
            goToPosition(item->data(0, Qt::UserRole).toInt(), item->data(0, Qt::UserRole + 1).toDouble());
        });
    }
    return m_outline;
}

Preview::~Preview() { m_cancel = true; }

// While a fill runs this is the fill's own report; otherwise it is m_prepared.
const PreparedReport *Preview::prepared() const { return m_live ? m_live : &m_prepared; }

// The view's count grows by one page at a time during a fill.
int Preview::pageCount() const { return m_view->pageCount(); }

void Preview::reset()
{
    // The source is cleared before the page list so that nothing paints from a report that is
    // about to be replaced. m_prepared, m_live and m_filling are left to the callers.
    m_view->setSource(nullptr);
    m_view->resetPages();
    if (m_outline)
        m_outline->clear();
    m_outlineItems.clear();
    m_pageNo = 0;
    m_foundPage = -1;
    m_foundItem = -1;
    m_firstShown = false;
}

void Preview::setReport(const Report &report, const FillOptions &options)
{
    m_model = report;
    m_options = options;
    // New options can be filled again, even after releaseSources().
    m_released = false;
    reset();
}

void Preview::releaseSources()
{
    // m_cancel makes a running fill stop at its next progress check. m_released makes that fill
    // drop its pages and makes any later fill() throw.
    m_cancel = true;
    m_options.sources.clear();
    m_options.functions = nullptr;
    m_released = true;
}

void Preview::showReport()
{
    if (m_model)
        fill();
}

void Preview::fill()
{
    // processEvents inside the fill can deliver a second request, such as page settings. That
    // request returns here at once instead of starting a nested fill.
    if (m_filling)
        return;
    if (m_released)
        throw Error(QStringLiteral("Os dados do relatório foram fechados; execute-o de novo."));
    reset();
    m_filling = true;
    m_cancel = false;
    m_keepPages = true;
    QPointer<Preview> self(this);
    QElapsedTimer sinceEvents;
    sinceEvents.start();
    // The copy gets its own callbacks; the caller's progress callback is kept in userProgress and
    // is still asked on every progress check.
    FillOptions options = m_options;
    const auto userProgress = m_options.progress;
    // The window may go while the fill processes its events: the fill reads its own copy.
    const Report model = *m_model;
    // `this` is used only after `self` shows the window still exists. Sizes and outline entries
    // arrive one page at a time, and addOutlineEntries adds only entries it has not shown yet.
    options.pageReady = [this, self, &sinceEvents](const PreparedReport &report, int index) {
        if (!self)
            return;
        if (!m_live) {
            m_live = &report;
            m_view->setSource(&report);
        }
        const PreparedPage page = report.page(index);
        m_view->addPage(QSizeF(page.widthPx(), page.heightPx()));
        addOutlineEntries(report);
        if (index == 0) {
            // The fit is computed from the first page, and processing events paints it before the
            // fill goes on. Any window call made during those events may destroy the Preview,
            // hence the check after them.
            applyZoom();
            updatePageNo();
            // The first page shows at once; later ones in slices of the fill.
            QCoreApplication::processEvents();
            sinceEvents.restart();
            if (!self)
                return;
        }
        emit pagesAdded(index + 1);
    };
    // What a stopped fill had filled, copied while the fill's own report still exists.
    std::optional<PreparedReport> kept;
    // Events are processed at most every 40 ms, so the window stays responsive without slowing
    // every page. Returning false asks the fill to stop. userProgress is not called once m_cancel
    // is set.
    options.progress = [&](int pages) {
        if (sinceEvents.elapsed() > 40) {
            QCoreApplication::processEvents();
            sinceEvents.restart();
        }
        if (!self)
            return false;
        const bool go = !m_cancel && (!userProgress || userProgress(pages));
        // The user's callback runs outside this class and can close the window, so `self` is
        // checked again.
        if (!self)
            return false;
        // Pages filled from data that was closed are not worth keeping: nothing can refill them.
        if (!go && m_keepPages && !m_released && m_live)
            kept = copyOfPages(*m_live, m_options.memoryPageLimit);
        return go;
    };
    try {
        PreparedReport result = fillReport(model, options);
        if (!self)
            return;
        // m_live is cleared before the move so that prepared() never points at the fill's report
        // once it is gone.
        m_live = nullptr;
        m_prepared = std::move(result);
    } catch (const FillCancelled &) {
        if (!self)
            return;
        m_live = nullptr;
        m_filling = false;
        // Only pages copied while the fill's report still existed can be kept; `kept` stays empty
        // if the sources were released or cancelFill(false) was called.
        if (kept) {
            // The view already holds these pages' sizes; only their source changes.
            m_prepared = std::move(*kept);
            m_view->setSource(&m_prepared);
            addOutlineEntries(m_prepared);
            updatePageNo();
            emit pagesAdded(m_prepared.pageCount());
            return;
        }
        // With nothing kept, the view is emptied and updatePageNo reports page 0 if the page
        // number was not 0 already.
        m_prepared = PreparedReport();
        reset();
        updatePageNo();
        return;
    } catch (...) {
        // Other errors clear the fill state only if the window still exists, and are then passed
        // on to showReport's caller.
        if (self) {
            m_live = nullptr;
            m_filling = false;
            m_prepared = PreparedReport();
            reset();
        }
        throw;
    }
    m_filling = false;
    // Pages held on to by pointer now live in m_prepared; page sizes stay as they were.
    m_view->setSource(&m_prepared);
    addOutlineEntries(m_prepared);
    // With no pages, pageReady never fitted the zoom, so the mode is applied here using the A4
    // fallback size.
    if (m_view->pageCount() == 0)
        applyZoom();
    updatePageNo();
    emit fillFinished();
}

// All sizes are added at once, and the view reads m_prepared directly, with no fill report in
// between.
void Preview::showPrepared(PreparedReport prepared)
{
    reset();
    m_prepared = std::move(prepared);
    m_view->setSource(&m_prepared);
    for (int i = 0; i < m_prepared.pageCount(); ++i) {
        const PreparedPage p = m_prepared.page(i);
        m_view->addPage(QSizeF(p.widthPx(), p.heightPx()));
    }
    addOutlineEntries(m_prepared);
    applyZoom();
    updatePageNo();
}

void Preview::setZoom(double zoom)
{
    // An explicit zoom leaves any fit mode and is clamped below at kMinZoom (0.25).
    m_mode = ZoomMode::Default;
    m_zoom = qMax(kMinZoom, zoom);
    applyZoom();
}

double Preview::zoom() const { return m_zoom; }

void Preview::setZoomMode(ZoomMode mode)
{
    m_mode = mode;
    applyZoom();
}

void Preview::applyZoom()
{
    // The size comes from the current page (m_pageNo is 1-based; 0 means page 0). With no pages,
    // an A4 portrait page at 96 px per inch is used, about 794x1123.
    const QSizeF page = pageCount() > 0 ? QSizeF(prepared()->page(qMax(0, m_pageNo - 1)).widthPx(),
                                                 prepared()->page(qMax(0, m_pageNo - 1)).heightPx())
                                        : QSizeF(210 * 96 / 25.4, 297 * 96 / 25.4);
    const int scrollBar = m_view->verticalScrollBar()->sizeHint().width();
    // The usable area is the view minus a gap on each side, the vertical scroll bar's width and 2
    // px.
    const double w = m_view->width() - 2 * PageView::kGap - scrollBar - 2;
    const double h = m_view->height() - 2 * PageView::kGap - 2;
    int columns = 1;
    switch (m_mode) {
    case ZoomMode::Default:
        break;
    case ZoomMode::PageWidth:
        m_zoom = w / page.width();
        break;
    case ZoomMode::WholePage:
        m_zoom = qMin(w / page.width(), h / page.height());
        break;
    case ZoomMode::ManyPages:
        m_zoom = h / page.height();
        // Example: w 1000, page width 794, zoom 0.5 gives (1000 + 10) / (397 + 10) = 2.48, so 2
        // columns.
        columns = qMax(1, int((w + PageView::kGap) / (page.width() * m_zoom + PageView::kGap)));
        break;
    }
    m_zoom = qMax(kMinZoom, m_zoom);
    // The page number is saved first because setZoom changes the scroll range, and the resulting
    // scroll can run updatePageNo and change m_pageNo.
    const int keep = m_pageNo;
    m_view->setZoom(m_zoom, columns);
    if (keep > 0)
        m_view->scrollToPage(keep - 1);
    if (m_mode != ZoomMode::Default)
        emit fitZoomChanged(m_zoom);
}

// Refitting follows PageView::resized, not this event.
void Preview::resizeEvent(QResizeEvent *event) { QWidget::resizeEvent(event); }

void Preview::updatePageNo()
{
    const int count = pageCount();
    // The row at the top is looked up kGap below the scroll value, so a page scrolled to the top
    // by scrollToPage counts as current. The result is the row's first page, 1-based.
    const int page = count == 0 ? 0 : m_view->pageAt(m_view->verticalScrollBar()->value() + PageView::kGap) + 1;
    if (page != m_pageNo) {
        m_pageNo = page;
        emit pageChanged(page);
    }
}

void Preview::setPageNo(int page)
{
    const int count = pageCount();
    if (count == 0)
        return;
    // Example: with 12 pages, 15 becomes 12 and 0 becomes 1, so priorPage on page 1 stays on page
    // 1.
    page = qBound(1, page, count);
    m_view->scrollToPage(page - 1);
    // Scrolling may not reach a last page shorter than the view: the asked page counts. The
    // signal comes even when the page stays, so a page box shows the clamped page again.
    m_pageNo = page;
    emit pageChanged(page);
}

void Preview::firstPage() { setPageNo(1); }
void Preview::priorPage() { setPageNo(m_pageNo - 1); }
void Preview::nextPage() { setPageNo(m_pageNo + 1); }
void Preview::lastPage() { setPageNo(pageCount()); }

void Preview::scrollByWheel(bool forward)
{
    QScrollBar *bar = m_view->verticalScrollBar();
    // `forward` moves the view up by one single step (40 px).
    bar->setValue(bar->value() + (forward ? -bar->singleStep() : bar->singleStep()));
}

void Preview::setOutlineVisible(bool visible)
{
    // Hiding when the tree was never made does nothing, so hiding never creates it.
    if (visible || m_outline)
        outline()->setVisible(visible);
}

bool Preview::outlineVisible() const { return m_outline && !m_outline->isHidden(); }

void Preview::addOutlineEntries(const PreparedReport &report)
{
    // Starts after the entries already shown, so repeated calls with a growing outline add only
    // the new ones. A parent must be an earlier entry; any other parent makes the entry top-level.
    // outline() creates the tree, hidden, if it does not exist.
    for (qsizetype i = m_outlineItems.size(); i < report.outline.size(); ++i) {
        const OutlineEntry &e = report.outline[i];
        QTreeWidgetItem *parent = e.parent >= 0 && e.parent < i ? m_outlineItems[e.parent] : nullptr;
        auto *item = parent ? new QTreeWidgetItem(parent, {e.text}) : new QTreeWidgetItem(outline(), {e.text});
        item->setData(0, Qt::UserRole, e.page);
        item->setData(0, Qt::UserRole + 1, e.top);
        m_outlineItems.append(item);
        if (!parent)
            item->setExpanded(true);
    }
}

void Preview::goToPosition(int pageIndex, double topPx)
{
    // Indices outside the shown pages are ignored. The page number is set directly, as in
    // setPageNo.
    if (pageIndex < 0 || pageIndex >= pageCount())
        return;
    m_view->scrollToPage(pageIndex, topPx);
    m_pageNo = pageIndex + 1;
    emit pageChanged(m_pageNo);
}

bool Preview::find()
{
    QDialog dialog(this);
    dialog.setObjectName(QStringLiteral("searchDialog"));
    dialog.setWindowTitle(tr("Localizar"));
    auto *form = new QFormLayout(&dialog);
    auto *text = new QLineEdit(m_lastSearch, &dialog);
    text->setObjectName(QStringLiteral("searchText"));
    auto *matchCase = new QCheckBox(tr("Diferenciar maiúsculas"), &dialog);
    matchCase->setObjectName(QStringLiteral("matchCase"));
    matchCase->setChecked(m_lastMatchCase);
    auto *fromStart = new QCheckBox(tr("Desde o início"), &dialog);
    fromStart->setObjectName(QStringLiteral("fromStart"));
    // Searches start from the beginning by default; unticking the box continues after the last
    // hit.
    fromStart->setChecked(true);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    form->addRow(tr("Texto:"), text);
    form->addRow(matchCase);
    form->addRow(fromStart);
    form->addRow(buttons);
    connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    // Cancelling or leaving the text empty returns false without searching and keeps the previous
    // search.
    if (!zv::uiServices().runDialog(dialog) || text->text().isEmpty())
        return false;
    return search(text->text(), matchCase->isChecked(), fromStart->isChecked());
}

bool Preview::search(const QString &text, bool matchCase, bool fromStart)
{
    m_lastSearch = text;
    m_lastMatchCase = matchCase;
    // fromStart puts the cursor before item 0 of page 0. Otherwise findNext resumes after the last
    // hit.
    if (fromStart) {
        m_foundPage = 0;
        m_foundItem = -1;
    }
    return findNext();
}

bool Preview::findNext()
{
    if (m_lastSearch.isEmpty() || pageCount() == 0)
        return false;
    const Qt::CaseSensitivity cs = m_lastMatchCase ? Qt::CaseSensitive : Qt::CaseInsensitive;
    // Resumes one item after the last hit, and each later page starts at item 0. Example: a last
    // hit at page 2, item 5 checks page 2 from item 6, then page 3 from item 0. The initial -1
    // values give page 0, item 0.
    int item = m_foundItem + 1;
    for (int p = qMax(0, m_foundPage); p < pageCount(); ++p, item = 0) {
        const PreparedPage page = prepared()->page(p);
        for (; item < int(page.items.size()); ++item) {
            const PreparedItem &it = page.items[size_t(item)];
            // Only Text items are matched.
            if (it.kind == PreparedItem::Kind::Text && page.text(it).contains(m_lastSearch, cs)) {
                m_foundPage = p;
                m_foundItem = item;
                setPageNo(p + 1);
                m_view->setHighlight(p, QRectF(it.left, it.top, it.width, it.height));
                return true;
            }
        }
    }
    // When nothing is found, the cursor stays where it was, so the next call searches the same
    // range again.
    return false;
}

int Preview::modelPageOf(int preparedPage) const
{
    // Maps a filled page to a model page by paper size, as the model page would be printed.
    // Example: a landscape model page 210x297 mm is compared as 297x210.
    if (!m_model || preparedPage < 0 || preparedPage >= pageCount())
        return -1;
    const PreparedPage p = prepared()->page(preparedPage);
    int fallback = -1;
    for (qsizetype i = 0; i < m_model->pages.size(); ++i) {
        const Page &mp = m_model->pages[i];
        if (!mp.visible || mp.kind != Page::Kind::Report)
            continue;
        if (fallback < 0)
            fallback = int(i);
        const double w = mp.landscape ? mp.paperHeight : mp.paperWidth;
        const double h = mp.landscape ? mp.paperWidth : mp.paperHeight;
        if (qFuzzyCompare(w, p.widthMm) && qFuzzyCompare(h, p.heightMm))
            return int(i);
    }
    // If no size matches, the first visible Report page is used. It is -1 only when there is none.
    return fallback;
}

void Preview::pageSettings()
{
    const int index = modelPageOf(m_pageNo - 1);
    if (index < 0)
        return;
    Page page = m_model->pages[index];
    QDialog dialog(this);
    dialog.setObjectName(QStringLiteral("pageSettingsDialog"));
    dialog.setWindowTitle(tr("Opções de Página"));
    auto *form = new QFormLayout(&dialog);
    // Spin boxes show one decimal in millimetres, from 0 to 2000 for paper and 0 to 500 for
    // margins.
    auto spin = [&](const char *name, double value, double max) {
        auto *s = new QDoubleSpinBox(&dialog);
        s->setObjectName(QLatin1String(name));
        s->setRange(0, max);
        s->setDecimals(1);
        s->setSuffix(QStringLiteral(" mm"));
        s->setValue(value);
        return s;
    };
    auto *width = spin("paperWidth", page.paperWidth, 2000);
    auto *height = spin("paperHeight", page.paperHeight, 2000);
    auto *orientation = new QComboBox(&dialog);
    orientation->setObjectName(QStringLiteral("orientation"));
    orientation->addItems({tr("Retrato"), tr("Paisagem")});
    orientation->setCurrentIndex(page.landscape ? 1 : 0);
    auto *left = spin("leftMargin", page.leftMargin, 500);
    auto *right = spin("rightMargin", page.rightMargin, 500);
    auto *top = spin("topMargin", page.topMargin, 500);
    auto *bottom = spin("bottomMargin", page.bottomMargin, 500);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    form->addRow(tr("Largura:"), width);
    form->addRow(tr("Altura:"), height);
    form->addRow(tr("Orientação:"), orientation);
    form->addRow(tr("Margem esquerda:"), left);
    form->addRow(tr("Margem direita:"), right);
    form->addRow(tr("Margem superior:"), top);
    form->addRow(tr("Margem inferior:"), bottom);
    form->addRow(buttons);
    connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    if (!zv::uiServices().runDialog(dialog))
        return;
    // The paper keeps its portrait sides; the orientation turns it when filling.
    page.paperWidth = width->value();
    page.paperHeight = height->value();
    page.landscape = orientation->currentIndex() == 1;
    page.leftMargin = left->value();
    page.rightMargin = right->value();
    page.topMargin = top->value();
    page.bottomMargin = bottom->value();
    applyPageSettings(index, page);
}

void Preview::applyPageSettings(int modelPage, const Page &settings)
{
    // Refused during a fill, because fill() would return at once and the settings would not show.
    if (!m_model || modelPage < 0 || modelPage >= m_model->pages.size() || m_filling)
        return;
    // Only paper and margin fields are copied; all other fields of the model page stay as they
    // were.
    Page &p = m_model->pages[modelPage];
    p.paperWidth = settings.paperWidth;
    p.paperHeight = settings.paperHeight;
    p.landscape = settings.landscape;
    p.leftMargin = settings.leftMargin;
    p.rightMargin = settings.rightMargin;
    p.topMargin = settings.topMargin;
    p.bottomMargin = settings.bottomMargin;
    p.paperSize = 256;
    // Fills again from the changed model; this throws if the sources were released.
    fill();
}

void Preview::print()
{
    if (m_filling || pageCount() == 0)
        return;
    QPrinter printer;
    // The print range is preset to every page.
    printer.setFromTo(1, pageCount());
    if (!zv::uiServices().printDialog(this, &printer))
        return;
    // m_prepared holds the finished or kept pages, since printing is refused during a fill.
    printReport(m_prepared, printer);
}

void Preview::exportTo(const ExportFilter &filter)
{
    if (m_filling || pageCount() == 0)
        return;
    const QString ext = filter.defaultExtension();
    FileRequest request;
    request.kind = FileRequest::Save;
    request.title = filter.description();
    // The filter is "description|*.ext", handed to the platform file chooser.
    request.filter = QStringLiteral("%1|*.%2").arg(filter.description(), ext);
    const QStringList chosen = zv::uiServices().chooseFiles(this, request);
    if (chosen.isEmpty())
        return;
    const QString &path = chosen.constFirst();
    // The extension is added unless the name already ends with it, ignoring case: with "pdf",
    // "out" becomes "out.pdf" and "A.PDF" stays as is.
    filter.exportToFile(m_prepared, path.endsWith(u'.' + ext, Qt::CaseInsensitive) ? path : path + u'.' + ext);
}

} // namespace zv::report
