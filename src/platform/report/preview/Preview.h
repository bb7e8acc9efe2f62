#pragma once

#include "platform/report/fill/Fill.h"
#include "platform/report/fill/PreparedReport.h"
#include "platform/report/model/Report.h"

#include <QAbstractScrollArea>
#include <QImage>
#include <QList>
#include <QSizeF>
#include <QWidget>

#include <optional>

class QSplitter;
class QTreeWidget;
class QTreeWidgetItem;

namespace zv::report {

class ExportFilter;

// Scrolling page view: lays the pages out one under the other (or in a grid), paints only the
// pages in view and keeps a bounded cache of rendered page images.
class PageView : public QAbstractScrollArea {
    Q_OBJECT
public:
    enum class Tool { Zoom, Hand };

    explicit PageView(QWidget *parent = nullptr);

    void setSource(const PreparedReport *report);
    void addPage(QSizeF sizePx);
    void resetPages();
    int pageCount() const { return int(m_sizes.size()); }

    void setZoom(double zoom, int columns);
    double zoom() const { return m_zoom; }
    // Brings the page to the top of the view, `offsetPx` (at zoom 1) down from its top edge.
    void scrollToPage(int index, double offsetPx = 0);
    int pageAt(int y) const; // the page whose band holds y (content coordinates)
    void setHighlight(int page, QRectF rectPx);
    void setTool(Tool tool) { m_tool = tool; }
    Tool tool() const { return m_tool; }
    int cachedImages() const { return int(m_cache.size()); }
    static constexpr int kCacheLimit = 12;
    static constexpr int kGap = 10;

signals:
    void clicked();
    void pagePainted(int index);
    void zoomStep(bool in);
    void scrolled();
    void resized();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    struct Cached {
        int page;
        QImage image;
    };
    QRect pageRect(int index) const; // content coordinates
    void relayout();
    const QImage &image(int index);

    const PreparedReport *m_report = nullptr;
    QList<QSizeF> m_sizes;
    QList<QPoint> m_positions;
    QSize m_contentSize;
    double m_zoom = 1;
    int m_columns = 1;
    QList<Cached> m_cache; // most recent last
    Tool m_tool = Tool::Hand;
    QPoint m_dragFrom;
    int m_highlightPage = -1;
    QRectF m_highlight;
};

// The print preview control: fills a report into its pages while showing the first ones, with
// zoom, fit modes, page navigation, outline tree, search, page settings, print and export.
class Preview : public QWidget {
    Q_OBJECT
public:
    enum class ZoomMode { Default, PageWidth, WholePage, ManyPages };
    static constexpr double kMinZoom = 0.25;

    explicit Preview(QWidget *parent = nullptr);
    ~Preview() override;

    // Attaches a copy of `report`; the sources of `options` must outlive the preview (page
    // settings fill again).
    void setReport(const Report &report, const FillOptions &options);
    // Fills the attached report on this thread, letting the window process its events between
    // pages so that the first page shows at once. Throws what the fill throws, except a
    // cancellation.
    void showReport();
    void showReport(const Report &report, const FillOptions &options)
    {
        setReport(report, options);
        showReport();
    }
    // Shows pages already filled.
    void showPrepared(PreparedReport prepared);
    bool isFilling() const { return m_filling; }
    // Stops a running fill at its next page; the pages filled so far stay unless `keepPages` is
    // false (the preview is going away).
    void cancelFill(bool keepPages = true)
    {
        m_cancel = true;
        m_keepPages = m_keepPages && keepPages;
    }
    // The sources and functions of the fill options are going away: a running fill stops at its
    // next page and nothing fills again.
    void releaseSources();
    const Report *report() const { return m_model ? &*m_model : nullptr; }
    Report *report() { return m_model ? &*m_model : nullptr; }
    const PreparedReport *prepared() const;

    void setZoom(double zoom);
    double zoom() const;
    void setZoomMode(ZoomMode mode);
    ZoomMode zoomMode() const { return m_mode; }

    void firstPage();
    void priorPage();
    void nextPage();
    void lastPage();
    void setPageNo(int page); // 1-based, clamped
    int pageNo() const { return m_pageNo; }
    int pageCount() const;

    void setTool(PageView::Tool tool) { m_view->setTool(tool); }
    PageView::Tool tool() const { return m_view->tool(); }
    void scrollByWheel(bool forward);

    void setOutlineVisible(bool visible);
    bool outlineVisible() const;
    QTreeWidget *outline();
    // Goes to where an outline entry's band was printed (0-based page, top in pixels).
    void goToPosition(int pageIndex, double topPx);

    // Opens the search dialog and searches; false when nothing was found or it was cancelled.
    bool find();
    bool search(const QString &text, bool matchCase, bool fromStart);
    bool findNext();
    bool hasSearched() const { return !m_lastSearch.isEmpty(); }

    // Page settings of the current page (paper, orientation, margins), then filling again.
    void pageSettings();
    void applyPageSettings(int modelPage, const Page &settings);
    int modelPageOf(int preparedPage) const;

    void print();
    // Asks for a file name and exports through `filter`.
    void exportTo(const ExportFilter &filter);

    PageView *view() const { return m_view; }

signals:
    void pageChanged(int page);
    void clicked();
    void pagesAdded(int count);
    void firstPageShown();
    void fillFinished();
    // A fit mode produced this zoom (on a fit and on each resize while it holds).
    void fitZoomChanged(double zoom);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void fill();
    void applyZoom();
    void updatePageNo();
    void addOutlineEntries(const PreparedReport &report);
    void reset();

    PageView *m_view;
    QSplitter *m_splitter;
    QTreeWidget *m_outline = nullptr;
    QList<QTreeWidgetItem *> m_outlineItems; // one per entry of the prepared outline
    std::optional<Report> m_model;
    FillOptions m_options;
    PreparedReport m_prepared;
    const PreparedReport *m_live = nullptr; // the report being filled, while the fill runs
    bool m_filling = false;
    bool m_cancel = false;
    bool m_keepPages = true;
    bool m_released = false;
    bool m_firstShown = false;
    double m_zoom = 1;
    ZoomMode m_mode = ZoomMode::Default;
    int m_pageNo = 0;
    QString m_lastSearch;
    bool m_lastMatchCase = false;
    int m_foundPage = -1;
    int m_foundItem = -1;
};

} // namespace zv::report
