/*
 * Checks that zv::ImageList hands out indexes in order and stores each image at the list's size in
 * premultiplied ARGB. It also checks that out-of-range indexes give nothing when read or drawn.
 */
#include "platform/widgets/ImageList.h"

#include <QPainter>
#include <QtTest>

class tst_ImageList : public QObject {
    Q_OBJECT

private slots:
    void imagesTakeTheListsSize_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("same size") << QSize(16, 16);
        QTest::newRow("larger") << QSize(32, 24);
        QTest::newRow("smaller") << QSize(4, 4);
    }
    void imagesTakeTheListsSize()
    {
        QFETCH(QSize, size);
        zv::ImageList list(16, 16);
        QImage red(size, QImage::Format_RGB32);
        red.fill(Qt::red);
        QCOMPARE(list.add(red), 0);
        QCOMPARE(list.add(red), 1);
        QCOMPARE(list.count(), 2);
        const QImage stored = list.image(1);
        // Larger, smaller and equal sources all end up 16 by 16.
        QCOMPARE(stored.size(), QSize(16, 16));
        QCOMPARE(stored.format(), QImage::Format_ARGB32_Premultiplied);
        QCOMPARE(QColor(stored.pixel(8, 8)), QColor(Qt::red));
    }

    void badIndexesGiveNothing()
    {
        zv::ImageList list(8, 8);
        QImage blue(8, 8, QImage::Format_ARGB32_Premultiplied);
        blue.fill(Qt::blue);
        list.add(blue);
        QVERIFY(list.image(-1).isNull());
        QVERIFY(list.image(1).isNull());

        QImage canvas(20, 10, QImage::Format_ARGB32_Premultiplied);
        canvas.fill(Qt::white);
        QPainter p(&canvas);
        list.draw(p, 10, 1, 0);
        list.draw(p, 0, 0, 1);
        list.draw(p, 0, 0, -1);
        p.end();
        // Index 0 drawn at (10, 1) covers x 10 to 17 and y 1 to 8, so (14, 5) is blue; the draws
        // with indexes 1 and -1 leave (4, 4) white.
        QCOMPARE(QColor(canvas.pixel(14, 5)), QColor(Qt::blue));
        QCOMPARE(QColor(canvas.pixel(4, 4)), QColor(Qt::white));
    }
};

QTEST_MAIN(tst_ImageList)
#include "tst_ImageList.moc"
