/*
 * Builds the task choice page: seven radio buttons in a grid, each beside a 16-pixel marker. A
 * marker shows a green arrow when its button is checked and a grey square otherwise. Every toggle
 * redraws all the markers, and the page filters mouse presses on the markers so that clicking one
 * checks its button. Tarefa maps the checked button's position to a TTarefa, so the order of the
 * buttons and the tarefas table must stay in step. The hidden imgSim and imgNao labels hold the
 * two pictures the markers copy.
 */
#include "backup/ui/uPaginaOpcoes.h"

#include "backup/ui/uPaginaComum.h"

#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// Marker pictures: a green arrow points at the chosen option, a grey square marks the others.
QPixmap marcador(bool selecionado)
{
    // The transparent fill leaves only the drawn shape over the page background.
    QPixmap p(16, 16);
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    if (selecionado) {
        g.setPen(QPen(QColor(0, 100, 0), 1));
        g.setBrush(QColor(0, 170, 0));
        // The triangle spans the pixmap's height and points right, ending at x = 14.
        g.drawPolygon(QPolygonF{QPointF(3, 2), QPointF(14, 8), QPointF(3, 14)});
    } else {
        g.setPen(QPen(QColor(150, 150, 150), 1));
        g.setBrush(QColor(220, 220, 220));
        // The half-pixel offsets put the 1-pixel antialiased pen on pixel centres, so the square's
        // edges stay sharp.
        g.drawRect(QRectF(5.5, 5.5, 5, 5));
    }
    return p;
}

} // namespace

TPaginaOpcoes::TPaginaOpcoes(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("tsOpcoes"));
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 8);
    l->addWidget(cabecalho(QStringLiteral("Selecione uma opção e clique em Avançar"), this));

    FimgSim = nomear(new QLabel(this), "imgSim");
    FimgSim->setPixmap(marcador(true));
    // This label and imgNao stay hidden; they only hold the pictures that AtualizaMarcadores and
    // the accessors hand out.
    FimgSim->hide();
    FimgNao = nomear(new QLabel(this), "imgNao");
    FimgNao->setPixmap(marcador(false));
    FimgNao->hide();

    QFont fonte(QStringLiteral("Arial"));
    fonte.setBold(true);
    fonte.setPixelSize(16);
    auto *grade = new QGridLayout;
    grade->setContentsMargins(24, 8, 8, 0);
    grade->setHorizontalSpacing(8);
    grade->setVerticalSpacing(10);
    // The lambda captures fonte and grade by reference, so it is only valid while the constructor
    // runs.
    auto opcao = [&](int linha, const char *nome, const QString &texto, const char *nomeImg) {
        auto *rb = nomear(new QRadioButton(texto, this), nome);
        rb->setFont(fonte);
        auto *img = nomear(new QLabel(this), nomeImg);
        img->setFixedSize(16, 16);
        // Every marker starts as unchecked, because no button is checked at first.
        img->setPixmap(FimgNao->pixmap());
        img->setCursor(Qt::PointingHandCursor);
        grade->addWidget(img, linha, 0);
        grade->addWidget(rb, linha, 1);
        // An option's position in FOpcoes is its index into the tarefas table in Tarefa.
        FOpcoes.append({rb, img});
        img->installEventFilter(this);
        // When the choice moves, both the old and the new button emit toggled, and each call
        // redraws every marker.
        connect(rb, &QRadioButton::toggled, this, [this] { AtualizaMarcadores(); });
    };
    opcao(0, "rbBackup", QStringLiteral("Realizar Backup"), "imgBackup");
    opcao(1, "rbRestaurar", QStringLiteral("Restaurar Backup"), "imgRestaurar");
    opcao(2, "rbAgendar", QStringLiteral("Agendar Backup"), "imgAgendar");
    opcao(3, "rbYuxLogBkp", QStringLiteral("Verificar Log"), "imgYuxBkpLog");
    opcao(4, "rbArquivos", QStringLiteral("Adicionar outros arquivos"), "imgArquivos");
    opcao(5, "rbBkpRes", QStringLiteral("Backup/Restauração"), "imgBkpRes");
    opcao(6, "rbEnviarFTP", QStringLiteral("Apenas Enviar para FTP"), "imgEnviarFTP");
    grade->setColumnStretch(1, 1);
    l->addLayout(grade);
    l->addStretch();
}

TTarefa TPaginaOpcoes::Tarefa() const
{
    // In the order of the buttons.
    static const TTarefa tarefas[] = {TTarefa::Backup,  TTarefa::Restaurar, TTarefa::Agendar, TTarefa::YuxLogBkp,
                                      TTarefa::Arquivos, TTarefa::BkpRes,   TTarefa::EnviarFTP};
    // Each entry of FOpcoes needs an entry at the same position in tarefas; the loop is bounded
    // only by FOpcoes.
    for (qsizetype i = 0; i < FOpcoes.size(); ++i)
        if (FOpcoes.at(i).first->isChecked())
            return tarefas[i];
    // Nenhuma is returned while no button is checked, as is the case right after construction.
    return TTarefa::Nenhuma;
}

void TPaginaOpcoes::AtualizaMarcadores()
{
    for (const auto &[rb, img] : FOpcoes)
        img->setPixmap(rb->isChecked() ? FimgSim->pixmap() : FimgNao->pixmap());
}

bool TPaginaOpcoes::eventFilter(QObject *watched, QEvent *event)
{
    // Only presses are handled; every other event on the markers goes on to the base filter.
    if (event->type() == QEvent::MouseButtonPress)
        for (const auto &[rb, img] : FOpcoes)
            if (watched == img) {
                rb->setChecked(true);
                rb->setFocus();
                // Returning true consumes the press, so the marker label never sees it.
                return true;
            }
    return QWidget::eventFilter(watched, event);
}
