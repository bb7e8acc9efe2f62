// Opens a generated list report in the preview window and times the first page shown against
// the whole fill, in one run.
//   zv_bench_preview ROWS LAYOUT [SCREENSHOT.png]
#include "platform/core/RegionalSettings.h"
#include "platform/report/data/RowSource.h"
#include "platform/report/model/LayoutReader.h"
#include "platform/report/preview/Preview.h"
#include "reports/ui/uVisualizarImpressao.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>

#include <cstdio>
#include <functional>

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

    // A preview opens in a running program: its main window is up, so the one-time start of the
    // widget machinery (fonts, style) is not the preview's.
    QWidget principal;
    principal.resize(1024, 700);
    principal.show();
    app.processEvents();

    QElapsedTimer clock;
    qint64 firstShown = -1;
    clock.start();
    // The window is made the way a report run makes it; the first paint of a page stops the clock.
    QObject probe;
    TfVisualizarImpressao *janela = nullptr;
    const auto watch = [&](Preview *p) {
        QObject::connect(p, &Preview::firstPageShown, &probe, [&] {
            if (firstShown < 0)
                firstShown = clock.nsecsElapsed();
        });
    };
    // VisualizarRelatorio fills before it returns: hook the control as soon as it is polished.
    struct Hook : QObject {
        std::function<void(Preview *)> f;
        bool eventFilter(QObject *o, QEvent *e) override
        {
            if (e->type() == QEvent::Polish)
                if (auto *p = qobject_cast<Preview *>(o)) {
                    f(p);
                    qApp->removeEventFilter(this);
                }
            return false;
        }
    } hook;
    hook.f = watch;
    app.installEventFilter(&hook);
    janela = VisualizarRelatorio(report, options, QStringLiteral("Clientes por cidade"));
    const qint64 whole = clock.nsecsElapsed();
    const int pages = janela ? janela->frxPreview1->pageCount() : 0;
    std::printf("rows %lld pages %d first-page %.3f s whole-fill %.3f s\n", rows, pages, firstShown / 1e9, whole / 1e9);
    std::printf("ratio %.4f\n", firstShown < 0 ? 1.0 : double(firstShown) / double(whole));
    if (argc == 4 && janela) {
        janela->resize(1024, 700);
        janela->showNormal();
        app.processEvents();
        janela->grab().save(QString::fromLocal8Bit(argv[3]));
    }
    delete janela;
    return firstShown < 0 ? 1 : 0;
}
