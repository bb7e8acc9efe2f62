#pragma once

#include "platform/report/fill/Fill.h"

#include <QWidget>

#include <functional>

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QToolButton;
class TfraBtnFechar;

namespace zv::report {
class ExportFilter;
class Preview;
struct Report;
}

// What the preview windows need of the main window: its window bar, the way it makes a window
// an MDI child and the program's explorer window. The shell implements it.
class TPapelJanelaPrincipal {
public:
    virtual ~TPapelJanelaPrincipal() = default;
    virtual void AdicionaJanela(QWidget *Form, const QString &Caption, const QString &Codigo, const QString &Dica) = 0;
    virtual void RetiraJanela(QWidget *Form) = 0;
    virtual void MarcaJanela(const QString &Nome) = 0;
    virtual void TornarFilhaMDI(QWidget *Form) = 0;
    // Empty once the explorer was closed.
    virtual QWidget *Explorador() = 0;
};

void DefinirJanelaPrincipal(TPapelJanelaPrincipal *papel);
TPapelJanelaPrincipal *JanelaPrincipal();

// A zoom factor as the zoom box shows it: a percentage with two decimals and the regional separators.
QString TextoPorcentagem(double fator);

// A window name free among the open windows: the name itself, or "%s_%d" with the first free number.
QString NomeLivreJanela(const QString &nome);

class TfVisualizarImpressao : public QWidget {
    Q_OBJECT
public:
    explicit TfVisualizarImpressao(QWidget *parent = nullptr);
    ~TfVisualizarImpressao() override;

    void PreparaVisualizacao();
    void SetNomeLayout(const QString &Nome);

    QFrame *Panel2;
    QToolButton *btnImprimir;
    QToolButton *btnLocalizar;
    QToolButton *BitBtn4;
    QToolButton *btnOpcoesPagina;
    QToolButton *btnFerramenta;
    QToolButton *btnExportar;
    QComboBox *cbPorcentagem;
    QToolButton *btnPrimeiro;
    QToolButton *btnAnterior;
    QLineEdit *edtPagina;
    QToolButton *btnProximo;
    QToolButton *btnUltimo;
    QToolButton *btnOutline;
    QPushButton *btnVoltar;
    TfraBtnFechar *fraBtnFechar1;
    QLabel *lbLayout;
    zv::report::Preview *frxPreview1;
    QMenu *ToolPopup;
    QAction *mnZoom;
    QAction *mnMao;
    QMenu *ExportPopup;

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void cbPorcentagemChange(int indice);
    void AtualizarPagina();
    void IrParaPagina();
    void btnLocalizarClick();
    void btnOutlineClick();
    void btnVoltarClick();
    void ExportarClick(const zv::report::ExportFilter &filtro);
    void Fechar();
    bool TeclaZoom(QKeyEvent *key);
    bool TeclaPagina(QKeyEvent *key);
};

// The viewing path of a report run: the window over `relatorio`, registered in the window bar,
// filled and shown. The window keeps its own copy of the report. `aberta` sees the window
// before the fill starts. Null when the window was closed while filling.
TfVisualizarImpressao *VisualizarRelatorio(const zv::report::Report &relatorio,
                                           const zv::report::FillOptions &opcoes, const QString &nome,
                                           const std::function<void(TfVisualizarImpressao *)> &aberta = {});
