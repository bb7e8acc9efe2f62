#pragma once

#include <QImage>
#include <QList>
#include <QObject>

class QPainter;

namespace zv {

// A list of images of one size, drawn by index.
class ImageList : public QObject {
    Q_OBJECT
public:
    ImageList(int width, int height, QObject *parent = nullptr);

    int width() const { return m_width; }
    int height() const { return m_height; }
    // Room for images is made this many at a time.
    int allocBy() const { return 5; }
    int count() const { return int(m_images.size()); }

    // Adds an image (scaled to the list's size when it differs) and returns its index.
    int add(const QImage &image);
    // The image at index, or a null image when the index is out of range.
    QImage image(int index) const;
    // Draws the image at index with its top-left corner at (x, y); nothing for a bad index.
    void draw(QPainter &painter, int x, int y, int index) const;

private:
    int m_width;
    int m_height;
    QList<QImage> m_images;
};

} // namespace zv
