#include "shared/ui/uDMBPL.h"

#include "platform/widgets/ImageList.h"

#include <QImage>
#include <QStringList>

QPointer<TdmBPL> dmBPL;

// The icons are objects of a library of their own; naming their registration here brings them
// into every program that uses the grid.
static void registrarIcones()
{
    Q_INIT_RESOURCE(icons);
}

TdmBPL::TdmBPL(QObject *owner, TVarianteBPL variante)
    : QObject(owner)
    , ImageListBPL(new zv::ImageList(16, 16, this))
{
    registrarIcones();
    setObjectName(QStringLiteral("dmBPL"));
    ImageListBPL->setObjectName(QStringLiteral("ImageListBPL"));
    QStringList nomes = {QStringLiteral("seta-abaixo"),  QStringLiteral("angulo"),
                         QStringLiteral("caixa-marcada"), QStringLiteral("caixa-vazia"),
                         QStringLiteral("radio-marcado"), QStringLiteral("radio-vazio")};
    if (variante == TVarianteBPL::Backup)
        nomes.append(QStringLiteral("informacao"));
    for (const QString &nome : nomes)
        ImageListBPL->add(QImage(QStringLiteral(":/icons/grade/%1.png").arg(nome)));
}
