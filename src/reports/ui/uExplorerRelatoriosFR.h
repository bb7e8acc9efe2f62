#pragma once

#include "reports/core/uLinhaComando.h"
#include "reports/core/uRepositorioRelatorios.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class TJanelasRelatorio;
class TRelatoriosFR;
class QListWidget;
class QListWidgetItem;
class QMenu;
class QPushButton;
class QSplitter;
class QToolButton;
class TModeloRelatorios;
namespace zv {
class FlatListView;
class GradientPanel;
} // namespace zv

// The report generator's working window: folders, the reports of the selected folder and the
// templates, with the folder commands.
class TfExplorerRelatoriosFR : public QWidget, public IMensagensRepositorio {
    Q_OBJECT
public:
    explicit TfExplorerRelatoriosFR(const TLinhaComando &linhaComando, QWidget *parent = nullptr);
    ~TfExplorerRelatoriosFR() override;

    // Hooks the designer fill: altering a template (its name).
    std::function<void(const QString &)> OnAlterarModelo;

    // Runs the selected report: viewing in a preview window, or printing.
    void ExecutarRelatorio(bool Visualizar);
    TRelatoriosFR &Executor() { return *FExecutor; }

    bool ModoEdicao() const { return FModoEdicao; }
    TRepositorioRelatorios &Repositorio() { return *FRepositorio; }

    void CarregarPastas();
    void CarregarRelatorios();
    void SelecionarPasta(const QString &nome);
    // The name of the selected report; empty with none.
    QString RelatorioSelecionado() const;
    void NovaPasta();
    void RenomearPasta();
    void ExcluirPasta();

    // Widgets other windows and tests reach.
    QListWidget *lvPastas;
    zv::FlatListView *lvRelatorios;
    QListWidget *lvModelos;
    QSplitter *Splitter1;
    QSplitter *Splitter2;
    zv::GradientPanel *pnlModelos;
    QToolButton *btnPastas, *btnNovaPasta, *btnRelatorios, *btnNovoRelatorio, *btnLocalizar, *btnModelos,
        *btnNovoDeModelo;
    QPushButton *btnVisualizar, *btnImprimir, *btnLayout, *btnExportar, *btnSobre, *btnFechar;
    QMenu *pmPastas, *pmRelatorios, *pmModelos;
    QAction *miNovoRelatorio, *miAlterarRelatorio, *miRenomearRelatorio, *miExcluirRelatorio;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

    // Refused changes of the repository, shown in a message box.
    void MostrarMensagem(const QString &texto) override;

private:
    void CriarTela();
    void SelecaoPastaMudou();
    void SelecaoRelatorioMudou();
    void AbrirMenu(QToolButton *botao, QMenu *menu);
    QString PastaSelecionada() const;
    void ExecucaoInicial();

    const TLinhaComando FLinhaComando;
    std::unique_ptr<TRepositorioRelatorios> FRepositorio;
    // The runs' report objects stay with this window; the runner goes before the repository.
    std::unique_ptr<TJanelasRelatorio> FJanelasRelatorio;
    std::unique_ptr<TRelatoriosFR> FExecutor;
    TModeloRelatorios *FModeloRelatorios;
    bool FModoEdicao = false;
    bool FExecucaoInicialFeita = false;
};

// The program-wide explorer; cleared when the explorer closes inside the frame.
extern QPointer<TfExplorerRelatoriosFR> fExplorerRelatoriosFR;
