#pragma once

#include <QObject>
#include <QPointer>

namespace zv {
class ImageList;
}

// Which program the module belongs to: the backup tool's list has a seventh image.
enum class TVarianteBPL { Backup, GeradorRelatorios };

// Data module holding the 16 x 16 images the data grid draws its marks from:
// 0 ascending sort mark, 1 descending sort mark, 2 ticked box, 3 empty box,
// 4 radio button with a green dot, 5 empty radio button, 6 information sign (backup tool only).
class TdmBPL : public QObject {
    Q_OBJECT
public:
    explicit TdmBPL(QObject *owner = nullptr, TVarianteBPL variante = TVarianteBPL::Backup);

    zv::ImageList *ImageListBPL;
};

// The shared module the grids draw with; grids create and free it, and it empties itself when
// the module is destroyed.
extern QPointer<TdmBPL> dmBPL;
