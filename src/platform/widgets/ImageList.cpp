/*
 * Holds images all converted to one size and to premultiplied ARGB32, so drawing needs no scaling
 * or format conversion; an image's index is its position in the order of add calls.
 */
#include "platform/widgets/ImageList.h"

#include <QPainter>

namespace zv {

ImageList::ImageList(int width, int height, QObject *parent) : QObject(parent), m_width(width), m_height(height)
{
}

int ImageList::add(const QImage &image)
{
    // When full, the list grows by allocBy() (5) slots rather than one at a time.
    if (m_images.size() == m_images.capacity())
        m_images.reserve(m_images.size() + allocBy());
    const QImage i = image.size() == QSize(m_width, m_height)
        ? image
        : image.scaled(m_width, m_height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // Scaled images ignore the aspect ratio, so every entry matches the list's width and height.
    m_images.append(i.convertToFormat(QImage::Format_ARGB32_Premultiplied));
    return int(m_images.size()) - 1;
}

QImage ImageList::image(int index) const
{
    if (index < 0 || index >= m_images.size())
        return {};
    return m_images.at(index);
}

void ImageList::draw(QPainter &painter, int x, int y, int index) const
{
    if (index < 0 || index >= m_images.size())
        return;
    painter.drawImage(x, y, m_images.at(index));
}

} // namespace zv
