/*
 * Supplies the frame buttons and their glyphs. A TBotaoFrame click either runs the owner's OnClick
 * or ends the enclosing dialog with the button's modal result. Each glyph function draws its
 * strokes through one helper that prepares a transparent, antialiased 16×16 pixmap, so the
 * functions differ only in what they draw.
 */
#include "shared/ui/FrameBotao.h"

#include "platform/widgets/ErrorGuard.h"

#include <QDialog>
#include <QIcon>
#include <QPainter>
#include <QPixmap>

TBotaoFrame::TBotaoFrame(TModalResult resultado, QWidget *parent)
    : QPushButton(parent)
    , ModalResult(resultado)
{
    setCursor(Qt::PointingHandCursor);
    // Not auto-default, so a focused frame button does not become the dialog's default button for
    // Enter.
    setAutoDefault(false);
    connect(this, &QPushButton::clicked, this, &TBotaoFrame::Clicar);
}

void TBotaoFrame::Clicar()
{
    // The click work runs under zv::guarded for this widget. When OnClick is set, it alone runs
    // and the dialog stays open.
    zv::guarded(this, [this] {
        if (OnClick) {
            OnClick();
            return;
        }
        // When window() is a QDialog, done() ends it and exec() returns ModalResult, e.g. 1 for an
        // mrOk button, which the caller reads as Accepted.
        if (auto *dialogo = qobject_cast<QDialog *>(window()))
            dialogo->done(ModalResult);
    });
}

namespace {

template<typename Desenho>
QIcon glifo(Desenho desenho)
{
    // Filled transparent first, so only the strokes show on the button.
    QPixmap pix(16, 16);
    pix.fill(Qt::transparent);
    QPainter p(&pix);
    p.setRenderHint(QPainter::Antialiasing);
    desenho(p);
    p.end();
    return QIcon(pix);
}

} // namespace

QIcon GlifoSelecionar()
{
    return glifo([](QPainter &p) {
        p.setPen(QPen(QColor(0, 140, 0), 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        // Green tick: a short stroke down to the bottom middle, then a long one up to the
        // top-right corner.
        p.drawPolyline(QPolygonF({QPointF(2.5, 8.5), QPointF(6.5, 12.5), QPointF(13.5, 3.5)}));
    });
}

QIcon GlifoCancelar()
{
    return glifo([](QPainter &p) {
        // Red cross made of the two diagonals of a square inset 3.5 pixels from each edge.
        p.setPen(QPen(QColor(200, 0, 0), 3, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(3.5, 3.5), QPointF(12.5, 12.5));
        p.drawLine(QPointF(12.5, 3.5), QPointF(3.5, 12.5));
    });
}

QIcon GlifoFechar()
{
    return glifo([](QPainter &p) {
        // A door with an arrow leaving it.
        p.setPen(QPen(QColor(90, 60, 30), 1));
        p.setBrush(QColor(170, 120, 60));
        p.drawRect(QRectF(1.5, 1.5, 8, 13));
        // Red arrow from the door's middle out to the right edge, with its head's arms meeting at
        // (14, 8).
        p.setPen(QPen(QColor(200, 0, 0), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawLine(QPointF(7, 8), QPointF(14, 8));
        p.drawPolyline(QPolygonF({QPointF(11, 5), QPointF(14, 8), QPointF(11, 11)}));
    });
}
