#pragma once

#include <QColor>
#include <QWidget>

namespace zv {

// A panel filled with a stepped gradient, showing a caption: the colour runs from startColor to
// endColor in colorSteps bands of one colour each; baseColor is the panel's own colour, seen where
// no band is drawn and inherited by child widgets as background.
class GradientPanel : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QColor startColor READ startColor WRITE setStartColor)
    Q_PROPERTY(QColor endColor READ endColor WRITE setEndColor)
    Q_PROPERTY(QColor baseColor READ baseColor WRITE setBaseColor)
    Q_PROPERTY(int colorSteps READ colorSteps WRITE setColorSteps)
    Q_PROPERTY(Qt::Orientation orientation READ orientation WRITE setOrientation)
    Q_PROPERTY(QString caption READ caption WRITE setCaption)
    Q_PROPERTY(QColor captionColor READ captionColor WRITE setCaptionColor)
    Q_PROPERTY(Qt::Alignment captionAlignment READ captionAlignment WRITE setCaptionAlignment)

public:
    explicit GradientPanel(QWidget *parent = nullptr);

    QColor startColor() const { return m_start; }
    void setStartColor(const QColor &color);
    QColor endColor() const { return m_end; }
    void setEndColor(const QColor &color);
    QColor baseColor() const { return m_base; }
    void setBaseColor(const QColor &color);
    int colorSteps() const { return m_steps; }
    // At least 1; one step fills the panel with startColor.
    void setColorSteps(int steps);
    // Horizontal runs left to right, vertical top to bottom.
    Qt::Orientation orientation() const { return m_orientation; }
    void setOrientation(Qt::Orientation orientation);

    QString caption() const { return m_caption; }
    void setCaption(const QString &caption);
    // The caption's font is the widget's font().
    QColor captionColor() const { return m_captionColor; }
    void setCaptionColor(const QColor &color);
    Qt::Alignment captionAlignment() const { return m_alignment; }
    void setCaptionAlignment(Qt::Alignment alignment);

    // The colour of band `step` (0 .. colorSteps() - 1).
    QColor stepColor(int step) const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_start{Qt::black};
    QColor m_end{Qt::white};
    QColor m_base{Qt::lightGray};
    int m_steps = 16;
    Qt::Orientation m_orientation = Qt::Horizontal;
    QString m_caption;
    QColor m_captionColor{Qt::black};
    Qt::Alignment m_alignment = Qt::AlignCenter;
};

} // namespace zv
