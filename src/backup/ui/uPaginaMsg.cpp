/*
 * Builds the run log page: a read-only, unwrapped, monospace log that fills the page, with a
 * progress label and a progress bar below it. The label and bar stay hidden until MostrarProgresso
 * shows them. The other methods each touch one of these three widgets, so they must be called on
 * the widgets' thread.
 */
#include "backup/ui/uPaginaMsg.h"

#include "backup/ui/uPaginaComum.h"
#include "platform/widgets/SpinEdit.h"
#include "shared/ui/YUXCheckBox.h"

#include <QCheckBox>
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
#include <limits>

TPaginaMsg::TPaginaMsg(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("tsMsg"));
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(4, 4, 4, 4);
    FLog = nomear(new QPlainTextEdit(this), "Log");
    FLog->setReadOnly(true);
    FLog->setLineWrapMode(QPlainTextEdit::NoWrap);
    FLog->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    FLog->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QFont mono(QStringLiteral("Courier New"));
    mono.setStyleHint(QFont::Monospace);
    mono.setPointSize(8);
    FLog->setFont(mono);
    FlbZip = nomear(new QLabel(this), "lbZip");
    FlbZip->hide();
    FpgbrGeral = nomear(new QProgressBar(this), "pgbrGeral");
    FpgbrGeral->hide();
    // Stretch factor 1 gives all spare height to the log, while the label and bar keep their
    // natural heights.
    l->addWidget(FLog, 1);
    l->addWidget(FlbZip);
    l->addWidget(FpgbrGeral);
}

void TPaginaMsg::AdicionaLog(const QString &linha)
{
    // A lone carriage return inside a line starts a new one, as the multi-line messages expect.
    QString texto = linha;
    // "\r\n" is replaced first so that a Windows line end becomes one break, not two.
    texto.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    texto.replace(u'\r', u'\n');
    FLog->appendPlainText(texto);
}

void TPaginaMsg::MostrarProgresso(bool visivel)
{
    FlbZip->setVisible(visivel);
    FpgbrGeral->setVisible(visivel);
}

void TPaginaMsg::DefinirProgresso(qint64 posicao, qint64 maximo)
{
    // The bar counts in int: large byte counts are scaled down together.
    int escala = 0;
    // Example: maximo = 5,000,000,000 is above INT_MAX (2,147,483,647). A shift of 1 still leaves
    // 2.5e9, so escala ends at 2 (1,250,000,000), and both values are divided by 4, which keeps
    // the filled fraction. For maximo ≤ INT_MAX escala stays 0.
    while ((maximo >> escala) > std::numeric_limits<int>::max())
        ++escala;
    FpgbrGeral->setRange(0, int(maximo >> escala));
    // The clamp keeps a negative position, or one past maximo, inside the bar's range.
    FpgbrGeral->setValue(int(std::clamp<qint64>(posicao >> escala, 0, maximo >> escala)));
}

void TPaginaMsg::TextoProgresso(const QString &texto)
{
    FlbZip->setText(texto);
}
