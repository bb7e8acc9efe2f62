#include "reports/core/uRelatoriosFR.h"

#include "platform/dataset/DataSet.h"
#include "platform/report/export/PdfExport.h"
#include "reports/core/uDm.h"
#include "reports/core/uRepositorioRelatorios.h"


TRelatoriosFR::TRelatoriosFR(TRepositorioRelatorios &repositorio, IJanelasRelatorio *janelas)
    : FRepositorio(repositorio), FJanelas(janelas)
{
    uRelatorio::PrepararRelatorio(frxRelatorio);
}

bool TRelatoriosFR::CarregarLayout(TRelatorio &relatorio)
{
    if (RelatorioSelecionado.isEmpty())
        return false;
    zv::data::DataSet &cds = FRepositorio.cdsItem();
    cds.first();
    if (!TRepositorioRelatorios::LocalizarPorNome(cds, RelatorioSelecionado)) {
        if (FJanelas)
            FJanelas->Informar(QStringLiteral("Selecione um Relatório"), QStringLiteral("Atenção"));
        return false;
    }
    relatorio.Carregar(TRepositorioRelatorios::Layout(cds));
    return true;
}

TRelatorio *TRelatoriosFR::ExecutarRelatorio(bool Visualizar)
{
    if (RelatorioSelecionado.isEmpty())
        return nullptr;
    TRelatorio &relatorio = FRelatorios.emplace_back();
    uRelatorio::PrepararRelatorio(relatorio);
    CarregarLayout(relatorio);
    relatorio.AplicarParametros(FRepositorio.LinhaComando().Parametros());
    if (FJanelas && !FJanelas->PedirParametros(relatorio))
        return nullptr;
    const QString nome = FRepositorio.cdsItem().asString(QStringLiteral("NOME"));
    relatorio.Nome = nome;
    if (Visualizar) {
        relatorio.JanelaFilha = true;
        if (FJanelas)
            FJanelas->Visualizar(relatorio, nome);
        return &relatorio;
    }
    relatorio.Preparar(FRepositorio.Conexao());
    if (FJanelas)
        FJanelas->Imprimir(relatorio.Paginas);
    return &relatorio;
}

bool TRelatoriosFR::PrepararExportacao()
{
    if (RelatorioSelecionado.isEmpty() || !CarregarLayout(frxRelatorio))
        return false;
    frxRelatorio.Preparar(FRepositorio.Conexao());
    return true;
}

void TRelatoriosFR::Exportar(const zv::report::ExportFilter &filtro, const QString &arquivo,
                             const std::function<bool(int, int)> &progresso)
{
    TRelatorio &r = RelatorioAtual();
    if (&filtro == &Tdm::dm().frxPDFExport1) {
        Tdm::dm().frxPDFExport1.creator = uRelatorio::Autor;
        r.Paginas.author = uRelatorio::Autor;
        r.Paginas.subject = Tdm::dm().AssuntoPDF;
    }
    filtro.exportToFile(r.Paginas, arquivo, progresso);
}
