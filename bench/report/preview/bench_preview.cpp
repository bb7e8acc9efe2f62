// Opens a generated list report in the preview window and times the first page shown against
// the whole fill, in one run.
//   zv_bench_preview ROWS LAYOUT [SCREENSHOT.png]
#include "platform/core/RegionalSettings.h"
#include "platform/report/data/RowSource.h"
#include "platform/report/model/LayoutReader.h"
#include "platform/report/preview/Preview.h"
#include "reports/core/uLinhaComando.h"
#include "reports/ui/uPrincipal.h"
#include "reports/ui/uVisualizarImpressao.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>

#include <cstdio>
#include <ctime>

using namespace zv::report;

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc != 3 && argc != 4)
        return 2;
    const qint64 rows = QByteArray(argv[1]).toLongLong();
    QFile f(QString::fromLocal8Bit(argv[2]));
    if (!f.open(QIODevice::ReadOnly))
        return 2;
    zv::RegionalSettings::setCurrent(zv::RegionalSettings::brazilian());
    const Report report = readLayout(f.readAll());
    constexpr qint64 cities = 60;
    const qint64 perCity = qMax<qint64>(1, (rows + cities - 1) / cities);
    GeneratedRowSource source({QStringLiteral("CODIGO"), QStringLiteral("NOME"), QStringLiteral("CIDADE"), QStringLiteral("VALOR")},
                              [&](qint64 i, std::vector<Value> &v) {
                                  if (i >= rows)
                                      return false;
                                  v = {Value::fromInteger(i + 1), Value::fromText(QStringLiteral("Cliente número %1 da lista").arg(i + 1)),
                                       Value::fromText(QStringLiteral("Cidade %1").arg(i / perCity + 1, 2, 10, QChar(u'0'))),
                                       Value::fromDecimal(zv::Decimal((i * 7919) % 1000000 + 1, 2))};
                                  return true;
                              });
    FillOptions options;
    options.sources = {{QStringLiteral("Q1"), &source}};

    // A preview opens in a running program: the frame is up with its explorer, so the one-time
    // start of the widget machinery (font database, style, icons) is not the preview's. The
    // stand-in explorer shows text and standard icons, as the real one does.
    struct Principal : TfPrincipal {
        using TfPrincipal::TfPrincipal;
        void PrimeiraExibicao() override
        {
            auto *explorador = new QWidget;
            explorador->setObjectName(QStringLiteral("fExplorerRelatoriosFR"));
            auto *lista = new QListWidget(explorador);
            lista->addItem(new QListWidgetItem(style()->standardIcon(QStyle::SP_FileIcon), QStringLiteral("Clientes por cidade")));
            lista->resize(400, 300);
            auto *botao = new QPushButton(QStringLiteral("Visualizar"), explorador);
            botao->move(0, 310);
            AbrirFilha(explorador, QStringLiteral("Relatórios"), QStringLiteral("M"), QStringLiteral("Manutenção de Relatórios"));
        }
    } principal(TLinhaComando({QStringLiteral("bench")}));
    principal.resize(1024, 700);
    principal.show();
    app.processEvents();

    // Wall-clock time is what the user waits; the thread's processor time is the same path with
    // the waits of a busy machine left out.
    const auto cpuNow = [] {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
    };
    QElapsedTimer clock;
    qint64 firstShown = -1;
    qint64 firstShownCpu = -1;
    const qint64 cpuStart = cpuNow();
    clock.start();
    // The window is made the way a report run makes it; the first paint of a page stops the clock.
    QObject probe;
    TfVisualizarImpressao *janela = VisualizarRelatorio(report, options, QStringLiteral("Clientes por cidade"),
                                                        [&](TfVisualizarImpressao *aberta) {
        QObject::connect(aberta->frxPreview1, &Preview::firstPageShown, &probe, [&] {
            if (firstShown < 0) {
                firstShown = clock.nsecsElapsed();
                firstShownCpu = cpuNow() - cpuStart;
            }
        });
    });
    const qint64 whole = clock.nsecsElapsed();
    const qint64 wholeCpu = cpuNow() - cpuStart;
    const int pages = janela ? janela->frxPreview1->pageCount() : 0;
    std::printf("rows %lld pages %d first-page %.3f s whole-fill %.3f s (processor: %.3f s of %.3f s, ratio %.4f)\n", rows,
                pages, firstShown / 1e9, whole / 1e9, firstShownCpu / 1e9, wholeCpu / 1e9,
                firstShownCpu < 0 ? 1.0 : double(firstShownCpu) / double(wholeCpu));
    std::printf("ratio %.4f\n", firstShown < 0 ? 1.0 : double(firstShown) / double(whole));
    if (argc == 4 && janela) {
        app.processEvents();
        principal.grab().save(QString::fromLocal8Bit(argv[3]));
    }
    delete janela;
    return firstShown < 0 ? 1 : 0;
}
