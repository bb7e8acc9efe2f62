#include "reports/ui/uJanelasRelatorio.h"

#include "platform/report/preview/Preview.h"
#include "platform/report/print/Printing.h"
#include "platform/widgets/MessageBox.h"
#include "platform/widgets/UiServices.h"
#include "reports/ui/uVisualizarImpressao.h"

#include <QPrinter>

TJanelasRelatorio::TJanelasRelatorio(QWidget *dono) : FDono(dono) {}

void TJanelasRelatorio::Visualizar(TRelatorio &relatorio, const zv::report::FillOptions &opcoes, const QString &nome)
{
    FJanelas.removeAll(nullptr);
    // Registered before the fill starts: closing the explorer meanwhile must stop it.
    VisualizarRelatorio(relatorio.LayoutPreenchimento(), opcoes, nome,
                        [this](TfVisualizarImpressao *janela) { FJanelas.append(janela); });
}

void TJanelasRelatorio::EncerrarVisualizacoes()
{
    for (const QPointer<TfVisualizarImpressao> &janela : std::as_const(FJanelas))
        if (janela)
            janela->frxPreview1->releaseSources();
    FJanelas.clear();
}

void TJanelasRelatorio::Imprimir(const zv::report::PreparedReport &paginas)
{
    if (paginas.pageCount() == 0)
        return;
    QPrinter impressora;
    impressora.setFromTo(1, paginas.pageCount());
    if (zv::uiServices().printDialog(FDono, &impressora))
        zv::report::printReport(paginas, impressora);
}

bool TJanelasRelatorio::PedirParametros(TRelatorio &relatorio)
{
    // Values the command line does not give would be asked for in the parameter dialog, which
    // this program does not have yet: say which are missing rather than fill with empty values.
    const QStringList faltando = relatorio.ParametrosSemValor();
    if (faltando.isEmpty())
        return true;
    Informar(QStringLiteral("O relatório pede parâmetros que não foram informados: %1.").arg(faltando.join(QStringLiteral(", "))),
             QStringLiteral("Parâmetros"));
    return false;
}

void TJanelasRelatorio::Informar(const QString &texto, const QString &titulo)
{
    zv::showMessage(FDono, texto, titulo, zv::MessageIcon::Information);
}
