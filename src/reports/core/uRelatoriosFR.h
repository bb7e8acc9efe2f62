#pragma once

#include "reports/core/uRelatorio.h"

#include <QString>
#include <functional>
#include <list>
#include <memory>
#include <vector>

class TRepositorioRelatorios;

namespace zv::report {
class ExportFilter;
}

// What the windows of a run provide: the preview window that shows a filled report, printing
// with the print dialog (printing reaches the widget toolkit, which this layer must not), the
// parameter dialog and the message box.
class IJanelasRelatorio {
public:
    virtual ~IJanelasRelatorio() = default;
    // Shows the report in a new preview window, which fills it with `opcoes` while showing; the
    // options' row sources stay until EncerrarVisualizacoes.
    virtual void Visualizar(TRelatorio &relatorio, const zv::report::FillOptions &opcoes, const QString &nome) = 0;
    // The row sources of the runs are about to go (the connection closes): previews stop filling
    // and fill no more.
    virtual void EncerrarVisualizacoes() = 0;
    // Asks for the printer in the print dialog and prints the filled pages; nothing when cancelled.
    virtual void Imprimir(const zv::report::PreparedReport &paginas) = 0;
    // Asks for the parameters the command line does not give; false when cancelled.
    virtual bool PedirParametros(TRelatorio &relatorio) = 0;
    virtual void Informar(const QString &texto, const QString &titulo) = 0;
};

// The report runner without windows: prepares report objects, loads the selected report's
// layout, and views, prints or exports it.
class TRelatoriosFR {
public:
    TRelatoriosFR(TRepositorioRelatorios &repositorio, IJanelasRelatorio *janelas = nullptr);
    ~TRelatoriosFR();
    TRelatoriosFR(const TRelatoriosFR &) = delete;
    TRelatoriosFR &operator=(const TRelatoriosFR &) = delete;

    // The report selected in the explorer's list (empty: none).
    QString RelatorioSelecionado;

    // The work report, which the export menu exports.
    TRelatorio frxRelatorio;
    TRelatorio &RelatorioAtual() { return frxRelatorio; }

    // Loads the selected report's stored layout into `relatorio`; false when none is selected
    // or the name is no longer in the cached rows ("Selecione um Relatório").
    bool CarregarLayout(TRelatorio &relatorio);
    // A new report object for the selected report, kept until the runner goes; viewed (the
    // preview window fills it) or filled and printed. Null when nothing ran.
    TRelatorio *ExecutarRelatorio(bool Visualizar);
    // Loads and fills the work report with the parameter values stored in its layout.
    bool PrepararExportacao();
    // Writes the work report's pages through the filter; never leaves a half-written file
    // under `arquivo`.
    void Exportar(const zv::report::ExportFilter &filtro, const QString &arquivo,
                  const std::function<bool(int, int)> &progresso = {});
    // Stops the previews' fills and lets the runs' queries go; called before the connection closes.
    void LiberarFontes();

private:
    TRepositorioRelatorios &FRepositorio;
    IJanelasRelatorio *FJanelas;
    // A run's report object with the queries its preview fills from.
    struct TExecucao {
        TRelatorio relatorio;
        TConsultasRelatorio fontes;
    };
    std::list<TExecucao> FExecucoes; // stable addresses
};
