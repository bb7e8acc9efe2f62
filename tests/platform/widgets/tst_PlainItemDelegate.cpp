/*
 * Compares zv::PlainItemDelegate with the style's own delegate by painting the same items once
 * with each and measuring the grabbed pixels. The helpers box whatever stands out from a cell's
 * most common colour and count pixels close to the palette highlight. With them the tests require
 * the two paintings to match within a pixel or two, for tree rows and for icon-mode captions. They
 * also require size hints to keep the row height and checkable items to paint identically. Fusion
 * is set once so both delegates share one set of metrics.
 */
#include "platform/widgets/PlainItemDelegate.h"

#include <QApplication>
#include <QHash>
#include <QListView>
#include <QPainter>
#include <QStandardItemModel>
#include <QStyleFactory>
#include <QTreeView>
#include <QtTest>

#include <memory>

namespace {

// A solid square icon that stands out clearly against the row background.
QIcon square(const QColor &color, int side)
{
    QPixmap p(side, side);
    p.fill(color);
    return QIcon(p);
}

// The box of what is drawn in `cell` over its most common colour: where the icon, the text
// and (against the view's base) the selection are.
QRect ink(const QImage &image, const QRect &cell, QColor *background = nullptr)
{
    // First pass: counts each colour in the cell. The most frequent one is taken as the
    // background, which is the highlight when the cell is selected.
    QHash<QRgb, int> counts;
    for (int y = cell.top(); y <= cell.bottom(); ++y)
        for (int x = cell.left(); x <= cell.right(); ++x)
            ++counts[image.pixel(x, y)];
    QRgb common = 0;
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > most)
            most = it.value(), common = it.key();
    if (background)
        *background = QColor(common);
    QRect box;
    // A pixel counts as ink when its grey level is more than 40 of 255 from the background's, so
    // faint anti-aliasing fringes are left out; the box grows to take in each such pixel.
    for (int y = cell.top(); y <= cell.bottom(); ++y)
        for (int x = cell.left(); x <= cell.right(); ++x)
            if (qAbs(qGray(image.pixel(x, y)) - qGray(common)) > 40)
                box |= QRect(x, y, 1, 1);
    return box;
}

// How much of `cell` shows the selection colour.
int highlighted(const QImage &image, const QRect &cell)
{
    const QColor highlight = QApplication::palette().color(QPalette::Active, QPalette::Highlight);
    int n = 0;
    for (int y = cell.top(); y <= cell.bottom(); ++y)
        for (int x = cell.left(); x <= cell.right(); ++x) {
            const QColor c(image.pixel(x, y));
            // A pixel counts when its red, green and blue differ from the highlight's by under 24
            // in total, allowing for slight blending.
            n += qAbs(c.red() - highlight.red()) + qAbs(c.green() - highlight.green())
                     + qAbs(c.blue() - highlight.blue())
                 < 24;
        }
    return n;
}

bool near(const QRect &a, const QRect &b, int slack)
{
    // True when every edge of a lies within slack pixels of the same edge of b.
    return qAbs(a.left() - b.left()) <= slack && qAbs(a.right() - b.right()) <= slack
           && qAbs(a.top() - b.top()) <= slack && qAbs(a.bottom() - b.bottom()) <= slack;
}

QString describe(const QRect &r)
{
    // Formats a rectangle for the failure messages below.
    return QStringLiteral("(%1,%2 %3x%4)").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

} // namespace

class tst_PlainItemDelegate : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion"))); }

    void rowsPaintWhereTheStylePutsThem_data();
    void rowsPaintWhereTheStylePutsThem();
    void iconCaptionsPaintWhereTheStylePutsThem_data();
    void iconCaptionsPaintWhereTheStylePutsThem();
    void oneLineSizeIsTheStyles_data();
    void oneLineSizeIsTheStyles();
    void itemsWithCheckBoxesAreLeftToTheStyle();
};

void tst_PlainItemDelegate::rowsPaintWhereTheStylePutsThem_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("icon");
    QTest::addColumn<int>("alignment");
    QTest::addColumn<bool>("selected");
    QTest::newRow("text") << "Vendas do Mês" << false << int(Qt::AlignLeft | Qt::AlignVCenter)
                          << false;
    QTest::newRow("icon and text")
        << "Relatório de Clientes" << true << int(Qt::AlignLeft | Qt::AlignVCenter) << false;
    QTest::newRow("centred") << "09/12/2025 18:00" << false << int(Qt::AlignCenter) << false;
    QTest::newRow("right") << "1.234,56" << true << int(Qt::AlignRight | Qt::AlignVCenter) << false;
    QTest::newRow("selected") << "Comissões" << true << int(Qt::AlignLeft | Qt::AlignVCenter)
                              << true;
    // Too long for the 200-pixel column, so the text must be elided within the cell.
    QTest::newRow("elided") << "Um nome de relatório comprido demais para a coluna estreita" << true
                            << int(Qt::AlignLeft | Qt::AlignVCenter) << false;
}

void tst_PlainItemDelegate::rowsPaintWhereTheStylePutsThem()
{
    QFETCH(QString, text);
    QFETCH(bool, icon);
    QFETCH(int, alignment);
    QFETCH(bool, selected);

    // Three rows give the measured row 1 neighbours above and below, with an icon colour of its
    // own.
    QStandardItemModel model(3, 1);
    for (int row = 0; row < 3; ++row) {
        auto *item = new QStandardItem(text);
        item->setTextAlignment(Qt::Alignment(alignment));
        if (icon)
            item->setIcon(square(row == 1 ? Qt::darkRed : Qt::darkBlue, 16));
        model.setItem(row, 0, item);
    }
    QImage images[2];
    QRect cell;
    // Pass 0 paints with the tree view's default delegate, pass 1 with PlainItemDelegate, in
    // otherwise identical views.
    for (int plain = 0; plain < 2; ++plain) {
        QTreeView view;
        view.setModel(&model);
        view.setRootIsDecorated(false);
        view.setHeaderHidden(true);
        view.setIconSize(QSize(16, 16));
        if (plain)
            view.setItemDelegate(new zv::PlainItemDelegate(&view));
        view.resize(240, 120);
        view.setColumnWidth(0, 200);
        if (selected)
            view.setCurrentIndex(model.index(1, 0));
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        // Converting to RGB32 drops alpha, so pixels compare by colour alone.
        images[plain] = view.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        // Both views have the same geometry, so the cell from the last pass serves for both
        // images.
        cell = view.visualRect(model.index(1, 0));
    }
    QColor styleBackground, plainBackground;
    const QRect byStyle = ink(images[0], cell, &styleBackground);
    const QRect byPlain = ink(images[1], cell, &plainBackground);
    QVERIFY2(!byStyle.isEmpty(), "nothing drawn by the style");
    // Both delegates must fill the cell with the same background, which is the highlight in the
    // selected case.
    QCOMPARE(plainBackground, styleBackground);
    // Glyphs may sit a pixel apart; a misplaced icon or text is further off.
    QVERIFY2(near(byPlain, byStyle, 2),
             qPrintable(describe(byPlain) + " against " + describe(byStyle)));
    // In the elided case nothing may be drawn past the cell.
    QVERIFY(byPlain.right() <= cell.right());
    // Allows two differing pixels per line of the cell, e.g. 40 for a 20-pixel row.
    QVERIFY(qAbs(highlighted(images[1], cell) - highlighted(images[0], cell)) <= cell.height() * 2);
}

void tst_PlainItemDelegate::iconCaptionsPaintWhereTheStylePutsThem_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("selected");
    QTest::newRow("caption") << "Vendas" << false;
    QTest::newRow("selected caption") << "Compras" << true;
    QTest::newRow("two lines") << "Relatórios Gerenciais" << false;
    QTest::newRow("too long for the grid")
        << "Relatórios Gerenciais de Contas a Pagar e Receber" << true;
}

void tst_PlainItemDelegate::iconCaptionsPaintWhereTheStylePutsThem()
{
    QFETCH(QString, text);
    QFETCH(bool, selected);

    QStandardItemModel model;
    for (int i = 0; i < 3; ++i)
        model.appendRow(new QStandardItem(square(Qt::darkGreen, 16), text));
    QImage images[2];
    QRect cell;
    for (int plain = 0; plain < 2; ++plain) {
        QListView view;
        view.setModel(&model);
        view.setViewMode(QListView::IconMode);
        view.setIconSize(QSize(32, 32));
        view.setMovement(QListView::Static);
        view.setWordWrap(true);
        // A fixed grid with uniform sizes puts each caption in the same box in both views; word
        // wrap lets longer captions take more lines.
        view.setGridSize(QSize(90, 64));
        view.setUniformItemSizes(true);
        if (plain)
            view.setItemDelegate(new zv::PlainItemDelegate(&view));
        view.resize(300, 100);
        if (selected)
            view.setCurrentIndex(model.index(1, 0));
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        images[plain] = view.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        // Widened by 2 pixels on each side to take in the selection frame, then clipped to stay
        // inside the grabbed image.
        cell = view.visualRect(model.index(1, 0)).adjusted(-2, -2, 2, 2) & view.viewport()->rect();
    }
    const QRect byStyle = ink(images[0], cell);
    const QRect byPlain = ink(images[1], cell);
    QVERIFY2(!byStyle.isEmpty(), "nothing drawn by the style");
    QVERIFY2(near(byPlain, byStyle, 2),
             qPrintable(describe(byPlain) + " against " + describe(byStyle)));
    // The selection covers the same caption box; glyphs may move a pixel over it.
    const int byStyleSelected = highlighted(images[0], cell);
    // The tolerance is a tenth of the style's highlighted pixels plus 4, e.g. 54 for 500.
    QVERIFY(qAbs(highlighted(images[1], cell) - byStyleSelected) <= byStyleSelected / 10 + 4);
    // Makes sure the selection really shows, so the match above is not two blank paintings.
    QCOMPARE(byStyleSelected > 0, selected);
}

void tst_PlainItemDelegate::oneLineSizeIsTheStyles_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("iconSide");
    QTest::newRow("text") << "Vendas do Mês" << 0;
    QTest::newRow("icon and text") << "Relatório" << 16;
    QTest::newRow("icon taller than the text") << "Relatório" << 32;
    QTest::newRow("icon alone") << "" << 16;
}

void tst_PlainItemDelegate::oneLineSizeIsTheStyles()
{
    QFETCH(QString, text);
    QFETCH(int, iconSide);
    QStandardItemModel model;
    auto *item = new QStandardItem(text);
    if (iconSide)
        item->setIcon(square(Qt::gray, iconSide));
    model.appendRow(item);
    QTreeView view;
    view.setModel(&model);
    // The view gets a 16-pixel icon size even in the text-only case, and decorationSize copies it.
    view.setIconSize(QSize(iconSide ? iconSide : 16, iconSide ? iconSide : 16));
    QStyleOptionViewItem option;
    option.initFrom(&view);
    option.widget = &view;
    option.decorationSize = view.iconSize();
    QStyledItemDelegate styled;
    zv::PlainItemDelegate plain;
    const QSize byStyle = styled.sizeHint(option, model.index(0, 0));
    const QSize byPlain = plain.sizeHint(option, model.index(0, 0));
    // Rows must keep their height; the width may differ by what shaping would have moved.
    QCOMPARE(byPlain.height(), byStyle.height());
    // Height must match exactly, while the width may differ by up to 2 pixels.
    QVERIFY2(qAbs(byPlain.width() - byStyle.width()) <= 2,
             qPrintable(QStringLiteral("%1 against %2").arg(byPlain.width()).arg(byStyle.width())));
}

void tst_PlainItemDelegate::itemsWithCheckBoxesAreLeftToTheStyle()
{
    QStandardItemModel model;
    auto *item = new QStandardItem(QStringLiteral("Incluir"));
    item->setCheckable(true);
    item->setCheckState(Qt::Checked);
    model.appendRow(item);
    QImage images[2];
    for (int plain = 0; plain < 2; ++plain) {
        QTreeView view;
        view.setModel(&model);
        view.setHeaderHidden(true);
        if (plain)
            view.setItemDelegate(new zv::PlainItemDelegate(&view));
        view.resize(200, 60);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        images[plain] = view.viewport()->grab().toImage();
    }
    // Pixel-for-pixel equality: for checkable items the plain delegate must paint exactly what the
    // style paints.
    QCOMPARE(images[1], images[0]);
}

QTEST_MAIN(tst_PlainItemDelegate)
#include "tst_PlainItemDelegate.moc"
