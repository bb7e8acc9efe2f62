/*
 * Builds the read-only schedule page: a black heading, a tab widget with an initialization tab
 * holding two radio groups and a frequency tab holding a weekday checklist and a 48-slot half-hour
 * checklist, then the backup-folder panel and a black footer with the button that changes the
 * schedule. Both tabs are disabled, so their controls only show state that other code sets through
 * the header's accessors. The page installs itself as an event filter on the time list's viewport,
 * and eventFilter resizes that list's grid each time the viewport is resized, keeping the slots in
 * four columns.
 */
#include "backup/ui/uPaginaAgendar.h"

#include "backup/ui/uPaginaComum.h"
#include "platform/widgets/RadioGroup.h"
#include "platform/widgets/SpinEdit.h"
#include "shared/ui/YUXCheckBox.h"

#include <QCheckBox>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

TPaginaAgendar::TPaginaAgendar(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("tsAgendar"));
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(2);
    l->addWidget(cabecalho(QStringLiteral("Dados do Agendamento Automático (Somente Leitura)"), this));

    FpcAgendar = nomear(new QTabWidget(this), "pcAgendar");
    auto nota = [](QWidget *pai) {
        auto *lb = new QLabel(QStringLiteral("(somente leitura)"), pai);
        lb->setAlignment(Qt::AlignRight);
        return lb;
    };

    auto *inicializacao = nomear(new QWidget, "tsInicializacao");
    auto *li = new QVBoxLayout(inicializacao);
    li->setContentsMargins(6, 2, 6, 2);
    li->addWidget(nota(inicializacao));
    FrgInicializacao = nomear(new zv::RadioGroup(QStringLiteral("Opções"),
                                             {QStringLiteral("Nenhum: Não utilizar Backup Automático"),
                                              QStringLiteral("Instalar como Serviço"),
                                              QStringLiteral("Instalar como Aplicação")},
                                             inicializacao),
                             "rgInicializacao");
    FrgAplicacao = nomear(new zv::RadioGroup(QStringLiteral("Aplicação"),
                                         {QStringLiteral("Carregar Backup ao iniciar o Windows de todos os usuários"),
                                          QStringLiteral("Carregar Backup ao iniciar o Windows apenas deste usuário")},
                                         inicializacao),
                         "rgAplicacao");
    li->addWidget(FrgInicializacao);
    li->addWidget(FrgAplicacao);
    li->addStretch();
    // Disabling the whole tab greys out both radio groups and the note together, so the user can
    // look but not change the startup mode here.
    inicializacao->setEnabled(false);
    FpcAgendar->addTab(inicializacao, QStringLiteral("Inicialização"));

    auto *frequencia = nomear(new QWidget, "tsFrequencia");
    auto *lf = new QGridLayout(frequencia);
    lf->setContentsMargins(6, 2, 6, 2);
    lf->addWidget(nota(frequencia), 0, 0, 1, 2);
    FclbSemana = nomear(new QListWidget(frequencia), "clbSemana");
    // Eight rows: the seven days from Sunday at row 0 to Saturday at row 6, then the "every day"
    // entry at row 7; setting an unchecked state is what makes each item show a check box.
    for (const char *dia : {"Domingo", "Segunda", "Terça", "Quarta", "Quinta", "Sexta", "Sábado", "Todo Dia"}) {
        auto *item = new QListWidgetItem(QString::fromUtf8(dia), FclbSemana);
        item->setCheckState(Qt::Unchecked);
    }
    FclbSemana->setFixedWidth(100);
    FclbHorarios = nomear(new QListWidget(frequencia), "clbHorarios");
    // Four columns of twelve: top to bottom, then the next column.
    FclbHorarios->setFlow(QListView::TopToBottom);
    FclbHorarios->setWrapping(true);
    FclbHorarios->setResizeMode(QListView::Adjust);
    FclbHorarios->setUniformItemSizes(true);
    FclbHorarios->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    for (int i = 0; i < 48; ++i) {
        // Slot i is hour i / 2 with minute 30 when i is odd, each padded to two digits with '0': i
        // = 0 gives "00:00", i = 3 gives "01:30", i = 47 gives "23:30".
        const QString slot = QStringLiteral("%1:%2").arg(i / 2, 2, 10, QChar(u'0')).arg(i % 2 ? 30 : 0, 2, 10, QChar(u'0'));
        auto *item = new QListWidgetItem(slot, FclbHorarios);
        item->setCheckState(Qt::Unchecked);
    }
    // The filter goes on the viewport rather than the list because the viewport's size is the area
    // the grid must divide.
    FclbHorarios->viewport()->installEventFilter(this);
    lf->addWidget(FclbSemana, 1, 0);
    lf->addWidget(FclbHorarios, 1, 1);
    lf->setColumnStretch(1, 1);
    frequencia->setEnabled(false);
    FpcAgendar->addTab(frequencia, QStringLiteral("Freqüência"));
    // Stretch factor 1 gives the tabs all the spare height; the panels below keep their natural
    // height.
    l->addWidget(FpcAgendar, 1);

    FpnlPastaPadrao = nomear(new QLabel(QStringLiteral("Pasta para Backup: "), this), "pnlPastaPadrao");
    FpnlPastaPadrao->setFrameShape(QFrame::StyledPanel);
    FpnlPastaPadrao->setContentsMargins(4, 2, 4, 2);
    l->addWidget(FpnlPastaPadrao);

    auto *rodape = nomear(new QWidget(this), "pnlAgendarRodape");
    // Auto-fill is needed for the black Window colour to be painted behind the footer's label and
    // button.
    rodape->setAutoFillBackground(true);
    QPalette p = rodape->palette();
    p.setColor(QPalette::Window, Qt::black);
    rodape->setPalette(p);
    auto *lr = new QHBoxLayout(rodape);
    lr->setContentsMargins(6, 4, 6, 4);
    auto *clique = new QLabel(QStringLiteral("Clique no botão para:"), rodape);
    clique->setStyleSheet(QStringLiteral("color: rgb(255, 0, 0); font-weight: bold;"));
    FbtnAgendarBackup = nomear(new QPushButton(QStringLiteral("Alterar Agendamento"), rodape), "btnAgendarBackup");
    lr->addWidget(clique);
    lr->addStretch();
    lr->addWidget(FbtnAgendarBackup);
    l->addWidget(rodape);
}

bool TPaginaAgendar::eventFilter(QObject *watched, QEvent *event)
{
    // Only resize events of the time list's viewport are handled; every other event goes straight
    // on to the base class.
    if (event->type() == QEvent::Resize && watched == FclbHorarios->viewport()) {
        const QSize area = FclbHorarios->viewport()->size();
        // Each cell is one pixel less than a quarter of the width and a twelfth of the height,
        // never below 1 px: a 400x240 viewport gives 99x20, so twelve slots fill a column and the
        // thirteenth wraps into the next.
        FclbHorarios->setGridSize(QSize(std::max(1, area.width() / 4 - 1), std::max(1, area.height() / 12)));
    }
    // The base filter returns false, so the resize still reaches the viewport after the grid is
    // set.
    return QWidget::eventFilter(watched, event);
}
