#pragma once

#include <QImage>
#include <QList>
#include <QObject>
#include <QPointer>

class QPainter;

// A list of images of one size, drawn by index.
class TImageList : public QObject {
    Q_OBJECT
public:
    TImageList(int largura, int altura, QObject *owner = nullptr);

    int Width() const { return FLargura; }
    int Height() const { return FAltura; }
    // Room for images is made this many at a time.
    int AllocBy() const { return 5; }
    int Count() const { return int(FImagens.size()); }

    // Adds an image (scaled to the list's size when it differs) and returns its index.
    int Add(const QImage &imagem);
    // The image at index, or a null image when the index is out of range.
    QImage Imagem(int indice) const;
    // Draws the image at index with its top-left corner at (x, y); nothing for a bad index.
    void Draw(QPainter &painter, int x, int y, int indice) const;

private:
    int FLargura;
    int FAltura;
    QList<QImage> FImagens;
};

// Which program the module belongs to: the backup tool's list has a seventh image.
enum class TVarianteBPL { Backup, GeradorRelatorios };

// Data module holding the 16 x 16 images the data grid draws its marks from:
// 0 ascending sort mark, 1 descending sort mark, 2 ticked box, 3 empty box,
// 4 radio button with a green dot, 5 empty radio button, 6 information sign (backup tool only).
class TdmBPL : public QObject {
    Q_OBJECT
public:
    explicit TdmBPL(QObject *owner = nullptr, TVarianteBPL variante = TVarianteBPL::Backup);

    TImageList *ImageListBPL;
};

// The shared module the grids draw with; grids create and free it, and it empties itself when
// the module is destroyed.
extern QPointer<TdmBPL> dmBPL;
