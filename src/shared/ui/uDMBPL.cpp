#include "shared/ui/uDMBPL.h"

#include <QPainter>
#include <QPainterPath>

QPointer<TdmBPL> dmBPL;

TImageList::TImageList(int largura, int altura, QObject *owner)
    : QObject(owner)
    , FLargura(largura)
    , FAltura(altura)
{
}

int TImageList::Add(const QImage &imagem)
{
    if (FImagens.size() == FImagens.capacity())
        FImagens.reserve(FImagens.size() + AllocBy());
    QImage i = imagem.size() == QSize(FLargura, FAltura)
        ? imagem
        : imagem.scaled(FLargura, FAltura, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    FImagens.append(i.convertToFormat(QImage::Format_ARGB32_Premultiplied));
    return int(FImagens.size()) - 1;
}

QImage TImageList::Imagem(int indice) const
{
    if (indice < 0 || indice >= FImagens.size())
        return {};
    return FImagens.at(indice);
}

void TImageList::Draw(QPainter &painter, int x, int y, int indice) const
{
    if (indice < 0 || indice >= FImagens.size())
        return;
    painter.drawImage(x, y, FImagens.at(indice));
}

namespace {

const QColor kContorno(64, 64, 64);
const QColor kVerde(0, 160, 0);

// Every picture is drawn on a transparent 16 x 16 image.
template<typename Desenho>
QImage desenhar(Desenho desenho)
{
    QImage img(16, 16, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    desenho(p);
    return img;
}

QImage setaAbaixo()
{
    return desenhar([](QPainter &p) {
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath t;
        t.moveTo(4, 6);
        t.lineTo(12, 6);
        t.lineTo(8, 11);
        t.closeSubpath();
        p.fillPath(t, kContorno);
    });
}

QImage angulo()
{
    return desenhar([](QPainter &p) {
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(kContorno, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(QPolygonF({QPointF(4, 10), QPointF(8, 6), QPointF(12, 10)}));
    });
}

void caixa(QPainter &p)
{
    p.setPen(kContorno);
    p.setBrush(Qt::white);
    p.drawRect(2, 2, 11, 11);
}

QImage caixaMarcada()
{
    return desenhar([](QPainter &p) {
        caixa(p);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(Qt::black, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(QPolygonF({QPointF(4.5, 8), QPointF(7, 10.5), QPointF(11.5, 5)}));
    });
}

QImage caixaVazia()
{
    return desenhar(caixa);
}

void radio(QPainter &p)
{
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(kContorno);
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(2.5, 2.5, 11, 11));
}

QImage radioMarcado()
{
    return desenhar([](QPainter &p) {
        radio(p);
        p.setPen(Qt::NoPen);
        p.setBrush(kVerde);
        p.drawEllipse(QRectF(5, 5, 6, 6));
    });
}

QImage radioVazio()
{
    return desenhar(radio);
}

QImage informacao()
{
    return desenhar([](QPainter &p) {
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 90, 200));
        p.drawEllipse(QRectF(0.5, 0.5, 15, 15));
        p.setBrush(Qt::white);
        p.drawEllipse(QRectF(7, 3, 2, 2));
        p.drawRect(QRectF(7, 6.5, 2, 6.5));
    });
}

} // namespace

TdmBPL::TdmBPL(QObject *owner, TVarianteBPL variante)
    : QObject(owner)
    , ImageListBPL(new TImageList(16, 16, this))
{
    setObjectName(QStringLiteral("dmBPL"));
    ImageListBPL->setObjectName(QStringLiteral("ImageListBPL"));
    ImageListBPL->Add(setaAbaixo());
    ImageListBPL->Add(angulo());
    ImageListBPL->Add(caixaMarcada());
    ImageListBPL->Add(caixaVazia());
    ImageListBPL->Add(radioMarcado());
    ImageListBPL->Add(radioVazio());
    if (variante == TVarianteBPL::Backup)
        ImageListBPL->Add(informacao());
}
