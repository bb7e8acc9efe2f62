/*
 * Keeps one TYUXJanelaItem per registered window, in order of registration. All their buttons sit
 * in one exclusive group, so at most one stays pressed. Adding an entry appends its button to
 * Barra, shows Painel once there are two or more entries, and presses the button whose window
 * carries the new window's object name. An entry goes away either through an explicit RetiraJanela
 * or through its window's destroyed signal. Each removal also sweeps out entries whose guarded
 * window pointer has already emptied. The kind icons are painted on each call rather than loaded
 * from files.
 */
#include "reports/ui/uTYUXJanelas.h"

#include "reports/ui/uTYUXJanelaItem.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QIcon>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QToolButton>

namespace {

// A bordered page with two text lines, shared by icons 0, 2 and 3.
void pagina(QPainter &p)
{
    p.setPen(QColor(60, 60, 60));
    p.setBrush(Qt::white);
    p.drawRect(3, 1, 9, 13);
    p.drawLine(5, 5, 10, 5);
    p.drawLine(5, 8, 10, 8);
}

// Indices 0 to 3 draw their own picture; any other value, 4 included, draws the stacked windows.
// Each call paints a new pixmap, since nothing is cached.
QPixmap desenhar(int indice)
{
    QPixmap px(16, 16);
    px.fill(Qt::transparent);
    QPainter p(&px);
    p.setRenderHint(QPainter::Antialiasing);
    switch (indice) {
    case 0: // pencil over a page
        pagina(p);
        p.setPen(QPen(QColor(200, 120, 0), 2));
        p.drawLine(7, 13, 14, 6);
        break;
    case 1: // database cylinder with a gear
        p.setPen(QColor(30, 60, 120));
        p.setBrush(QColor(90, 140, 210));
        p.drawRect(2, 3, 9, 10);
        p.drawEllipse(2, 1, 9, 4);
        p.setBrush(QColor(120, 120, 120));
        p.drawEllipse(9, 9, 6, 6);
        break;
    case 2: // plain page
        pagina(p);
        break;
    case 3: // page under a magnifying glass
        pagina(p);
        p.setPen(QPen(QColor(40, 40, 40), 1.5));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(7, 6, 6, 6);
        p.drawLine(12, 11, 15, 14);
        break;
    default: // stacked windows
        p.setPen(QColor(30, 30, 90));
        for (int i = 0; i < 2; ++i) {
            p.setBrush(Qt::white);
            p.drawRect(1 + i * 4, 1 + i * 4, 10, 9);
            p.fillRect(1 + i * 4, 1 + i * 4, 10, 2, QColor(30, 60, 160));
        }
        break;
    }
    return px;
}

} // namespace

TYUXJanelas::TYUXJanelas(QWidget *owner)
    : FOwner(owner)
    , FGrupo(new QButtonGroup(owner))
{
    FGrupo->setExclusive(true);
}

TYUXJanelas::~TYUXJanelas()
{
    // The list owns its entries, and deleting each one frees its button as well.
    qDeleteAll(FItens);
    FItens.clear();
}

QIcon TYUXJanelas::Icone(int indice)
{
    return QIcon(desenhar(indice));
}

void TYUXJanelas::AdicionaJanela(QWidget *form, const QString &caption, const QString &codigo, const QString &dica)
{
    auto *item = new TYUXJanelaItem(FOwner);
    item->SetForm(form);
    item->SetCaption(caption);
    item->SetDica(dica);
    item->SetCodigo(codigo);
    item->Botao()->setIcon(Icone(TYUXJanelaItem::IndiceIcone(codigo)));
    FGrupo->addButton(item->Botao());
    item->SetBarra(Barra);
    FItens.append(item);
    // A window destroyed without RetiraJanela (deleted, closed, its parent gone) leaves no entry.
    // A widget tells before its guards are cleared, so the entry is found by address as well.
    if (form)
        QObject::connect(form, &QObject::destroyed, &FVigia, [this, form] { RetiraJanela(form); });
    AtualizarPainel();
    // A null form gives an empty name; no entry matches it, so every button is released.
    MarcaJanela(form ? form->objectName() : QString());
}

void TYUXJanelas::RetiraJanela(QWidget *form)
{
    for (qsizetype i = 0; i < FItens.size(); ++i) {
        // Only the first match is removed. A window registered twice keeps one entry until its
        // next removal or the sweep.
        if (FItens[i]->Form() == form) {
            delete FItens.takeAt(i);
            break;
        }
    }
    RetiraMortas();
}

void TYUXJanelas::RetiraMortas()
{
    // Walks backwards so that takeAt does not shift entries that have not been checked yet.
    for (qsizetype i = FItens.size() - 1; i >= 0; --i)
        if (!FItens[i]->Form())
            delete FItens.takeAt(i);
    if (Barra)
        Barra->adjustSize();
    // Example: going from two windows to one hides the panel; AtualizarPainel shows it again at
    // the next addition that reaches two.
    if (Painel && FItens.size() < 2)
        Painel->hide();
}

void TYUXJanelas::MarcaJanela(const QString &nome)
{
    // An exclusive group keeps one button down; a name of no window must release them all.
    FGrupo->setExclusive(false);
    for (TYUXJanelaItem *item : std::as_const(FItens))
        item->Botao()->setChecked(item->Form() && item->Form()->objectName() == nome);
    FGrupo->setExclusive(true);
}

void TYUXJanelas::AtualizarPainel()
{
    if (Painel)
        Painel->setVisible(FItens.size() > 1);
}
