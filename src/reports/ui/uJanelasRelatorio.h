#pragma once

#include "reports/core/uRelatoriosFR.h"

#include <QList>
#include <QPointer>

class QWidget;
class TfVisualizarImpressao;

// The windows of a report run: the preview window inside the frame, the print dialog and the
// message boxes, over the window that runs the reports.
class TJanelasRelatorio : public IJanelasRelatorio {
public:
    explicit TJanelasRelatorio(QWidget *dono);

    void Visualizar(TRelatorio &relatorio, const zv::report::FillOptions &opcoes, const QString &nome) override;
    void EncerrarVisualizacoes() override;
    void Imprimir(const zv::report::PreparedReport &paginas) override;
    bool PedirParametros(TRelatorio &relatorio) override;
    void Informar(const QString &texto, const QString &titulo) override;

private:
    QWidget *FDono;
    QList<QPointer<TfVisualizarImpressao>> FJanelas;
};
