/*
 * Runs the selected report. Each report object gets the generator's script functions, the stored
 * layout from the repository's cached report rows and the command-line parameters, and is then
 * either handed to the windows for preview or filled and printed. Each run is kept in FExecucoes
 * together with the queries its preview fills from, so both outlive the call. LiberarFontes must
 * run before the connection closes. The work report frxRelatorio serves export: PrepararExportacao
 * loads and fills it, and Exportar writes its pages.
 */
#include "reports/core/uRelatoriosFR.h"

#include "platform/dataset/DataSet.h"
#include "platform/report/data/RowSource.h"
#include "platform/report/export/PdfExport.h"
#include "reports/core/uDm.h"
#include "reports/core/uRepositorioRelatorios.h"


TRelatoriosFR::TRelatoriosFR(TRepositorioRelatorios &repositorio, IJanelasRelatorio *janelas)
    : FRepositorio(repositorio), FJanelas(janelas)
{
    uRelatorio::PrepararRelatorio(frxRelatorio);
}

TRelatoriosFR::~TRelatoriosFR() { LiberarFontes(); }

void TRelatoriosFR::LiberarFontes()
{
    // Previews are told to stop only when some run still holds queries, so a second call, or one
    // with no runs, does nothing. The windows hear it before the queries are cleared.
    bool alguma = false;
    for (const TExecucao &e : FExecucoes)
        alguma = alguma || !e.fontes.empty();
    if (!alguma)
        return;
    if (FJanelas)
        FJanelas->EncerrarVisualizacoes();
    for (TExecucao &e : FExecucoes)
        e.fontes.clear();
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
    // The run joins the list before anything can return early, and std::list keeps this reference
    // valid as later runs are added.
    TExecucao &execucao = FExecucoes.emplace_back();
    TRelatorio &relatorio = execucao.relatorio;
    uRelatorio::PrepararRelatorio(relatorio);
    CarregarLayout(relatorio);
    relatorio.AplicarParametros(FRepositorio.LinhaComando().Parametros());
    if (FJanelas && !FJanelas->PedirParametros(relatorio))
        return nullptr;
    // Read from cdsItem's current row, where CarregarLayout left it.
    const QString nome = FRepositorio.cdsItem().asString(QStringLiteral("NOME"));
    relatorio.Nome = nome;
    if (Visualizar) {
        relatorio.JanelaFilha = true;
        // The preview fills on its own, and again after page settings: the queries stay with the run.
        const zv::report::FillOptions opcoes = relatorio.OpcoesPreenchimento(FRepositorio.Conexao(), execucao.fontes);
        if (FJanelas)
            FJanelas->Visualizar(relatorio, opcoes, nome);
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
    // The filter is matched by address, so only the data module's PDF filter gets creator, author
    // and subject.
    if (&filtro == &Tdm::dm().frxPDFExport1) {
        Tdm::dm().frxPDFExport1.creator = uRelatorio::Autor;
        r.Paginas.author = uRelatorio::Autor;
        r.Paginas.subject = Tdm::dm().AssuntoPDF;
    }
    filtro.exportToFile(r.Paginas, arquivo, progresso);
}
