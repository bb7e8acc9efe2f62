/*
 * A modal countdown that powers the computer off when its progress bar fills. ChecaDesligar builds
 * it and calls setMinutos, which sizes the bar at one step per second. Showing the dialog records
 * the start and end clock times and starts the one-second timer. Each tick advances the bar,
 * rewrites the remaining time and calls DesligarWindows when the bar reaches its maximum. Cancelar
 * stops the timer and closes the dialog, which ends exec in ChecaDesligar.
 */
#include "shared/ui/uDesligarComputador.h"

#include "platform/widgets/ErrorGuard.h"
#include "shared/ui/funcoesAPI.h"

#include <QBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

namespace {

QLabel *makeLabel(QWidget *parent, const char *name, const QString &text, int pointSize, bool bold,
                  Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    QFont f = label->font();
    // A size of 0 or less keeps the inherited point size; Label4 and Label5 rely on this.
    if (pointSize > 0)
        f.setPointSize(pointSize);
    f.setBold(bold);
    label->setFont(f);
    label->setAlignment(align);
    return label;
}

} // namespace

TfDesligarComputador::TfDesligarComputador(QWidget *owner) : QDialog(owner, Qt::Tool)
{
    setObjectName(QStringLiteral("fDesligarComputador"));
    setWindowTitle(QStringLiteral("Backup"));
    Label1 = makeLabel(this, "Label1",
                       QStringLiteral("Foi solicitado o Desligamento do Computador após o término do Backup."), 10,
                       false);
    Label2 = makeLabel(this, "Label2", QStringLiteral("O computador será desligado em x minutos."), 10, true);
    // Room for the running countdown too, whichever text is longer in the fonts at hand.
    Label2->setMinimumWidth(
        Label2->fontMetrics().horizontalAdvance(QStringLiteral("O computador será desligado em 00:00:00")));
    Label3 = makeLabel(this, "Label3", QStringLiteral("Clique em Cancelar para permanecer com o computador ligado."),
                       10, false);
    Label4 = makeLabel(this, "Label4", QString(), 0, false);
    Label5 = makeLabel(this, "Label5", QString(), 0, false, Qt::AlignRight | Qt::AlignVCenter);
    pgbr = new QProgressBar(this);
    pgbr->setObjectName(QStringLiteral("pgbr"));
    pgbr->setRange(0, 100);
    pgbr->setValue(0);
    pgbr->setTextVisible(false);
    BitBtn1 = new QPushButton(QStringLiteral("Cancelar"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setMinimumSize(91, 31);

    // Laid out, not placed: the texts keep their width with any font; 487 x 213 at least.
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(10);
    layout->addWidget(Label1);
    layout->addWidget(Label2);
    layout->addWidget(Label3);
    auto *horas = new QHBoxLayout;
    horas->addWidget(Label4);
    horas->addStretch();
    horas->addWidget(Label5);
    layout->addLayout(horas);
    layout->addWidget(pgbr);
    auto *botao = new QHBoxLayout;
    botao->addStretch();
    botao->addWidget(BitBtn1);
    botao->addStretch();
    layout->addLayout(botao);
    setFixedSize(QSize(487, 213).expandedTo(layout->sizeHint()));
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(1000);
    zv::connectGuarded(Timer1, &QTimer::timeout, this, &TfDesligarComputador::Timer1Timer);
    zv::connectGuarded(BitBtn1, &QPushButton::clicked, this, &TfDesligarComputador::BitBtn1Click);
}

void TfDesligarComputador::setMinutos(int minutos)
{
    FMinutos = minutos;
    // The bar counts seconds: 5 minutes gives a maximum of 300. This must come before showing,
    // because FormShow reads FMinutos to set the end time.
    pgbr->setMaximum(minutos * 60);
}

void TfDesligarComputador::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TfDesligarComputador::FormShow()
{
    ini = QDateTime::currentDateTime();
    // The end time is set once here, and the label's countdown is measured against it, apart from
    // the bar.
    fim = ini.addSecs(qint64(FMinutos) * 60);
    Label4->setText(ini.toString(QStringLiteral("HH:mm:ss")));
    Label5->setText(fim.toString(QStringLiteral("HH:mm:ss")));
    Timer1->start();
}

void TfDesligarComputador::Timer1Timer()
{
    // A full bar starts over, so a refused shutdown is asked for again next time it fills.
    int next = pgbr->value() + 1;
    if (next > pgbr->maximum())
        next = pgbr->minimum();
    pgbr->setValue(next);
    // Clamped at zero, so once the end time has passed the label shows 00:00:00. The % 86400 keeps
    // the value within a day for QTime: for example, 3725 s shows 01:02:05.
    const qint64 restante = std::max<qint64>(0, QDateTime::currentDateTime().secsTo(fim));
    Label2->setText(QStringLiteral("O computador será desligado em ")
                    + QTime(0, 0).addSecs(int(restante % 86400)).toString(QStringLiteral("HH:mm:ss")));
    // Draws the new texts at once instead of waiting for the event loop.
    repaint();
    // Checked after the wrap: with a maximum of 300, tick 300 reaches 300 and asks for shutdown,
    // and tick 301 wraps to 0.
    if (pgbr->value() == pgbr->maximum())
        DesligarWindows(EWX_SHUTDOWN | EWX_FORCE);
}

void TfDesligarComputador::BitBtn1Click()
{
    // Once stopped, no further tick can reach DesligarWindows while the object still exists.
    Timer1->stop();
    close();
}

void ChecaDesligar(QWidget *owner, bool desligar, int esperarMinutos)
{
    if (!desligar)
        return;
    if (esperarMinutos <= 0) {
        DesligarWindows(EWX_SHUTDOWN | EWX_FORCE);
        return;
    }
    // The dialog lives on the stack: exec blocks until it is closed, and the dialog is destroyed
    // when the function returns.
    TfDesligarComputador janela(owner);
    janela.setMinutos(esperarMinutos);
    janela.raise();
    janela.exec();
}
