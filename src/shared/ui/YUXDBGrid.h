#pragma once

#include "platform/dataset/DataSet.h"
#include "platform/dataset/DataSetModel.h"
#include "shared/ui/uDMBPL.h"

#include <QColor>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QTableView>

#include <functional>

namespace zv::data {
class DataSet;
} // namespace zv::data

// Data grid of both programs: tinted alternating rows, a highlighted current row, drawn cell
// edges, sorting by title clicks through index definitions, an optional "S"/"N" check column
// drawn as check boxes or radio buttons, keyboard movement that acts like a click, and a
// type-ahead search strip.
class TYUXDBGrid : public QTableView {
    Q_OBJECT
public:
    // The report generator's grid is an earlier variant: its own colours, a default title-click
    // handler, more keys acting as clicks, and no search strip or null marks.
    using Variante = TVarianteBPL;

    explicit TYUXDBGrid(QWidget *parent = nullptr, Variante variante = Variante::Backup);
    ~TYUXDBGrid() override;

    Variante variante() const { return FVariante; }

    // The grid shows the dataset through a model of its own.
    void setDataSet(zv::data::DataSet *dataSet);
    zv::data::DataSet *dataSet() const;
    zv::data::DataSetModel *modelo() const { return FModelo; }

    QString CampoCK() const { return FCampoCK; }
    void setCampoCK(const QString &campo) { FCampoCK = campo; viewport()->update(); }
    bool CheckBox() const { return FCheckBox; }
    void setCheckBox(bool on) { FCheckBox = on; FRadioButton = !on; viewport()->update(); }
    bool RadioButton() const { return FRadioButton; }
    void setRadioButton(bool on) { FRadioButton = on; FCheckBox = !on; viewport()->update(); }
    bool AutoCheck() const { return FAutoCheck; }
    void setAutoCheck(bool on) { FAutoCheck = on; }
    bool CampoCKEditar() const { return FEditarCK; }
    void setCampoCKEditar(bool on) { FEditarCK = on; horizontalHeader()->viewport()->update(); }
    bool ColunaChecked() const { return FColunaChecked; }
    void setColunaChecked(bool on) { FColunaChecked = on; horizontalHeader()->viewport()->update(); }
    bool DesabilitarBuscaKeyPress() const { return FDesabilitarBuscaKeyPress; }
    void setDesabilitarBuscaKeyPress(bool on) { FDesabilitarBuscaKeyPress = on; }
    bool MostrarNulos() const { return FMostrarNulos; }
    void setMostrarNulos(bool on) { FMostrarNulos = on; viewport()->update(); }
    bool DigitandoBusca() const { return !FLabelBusca.isNull(); }
    QLabel *LabelBusca() const { return FLabelBusca; }

    // Row colours; the report generator's variant lets its forms change them.
    QColor CorImpar;
    QColor CorPar;
    QColor CorFoco;
    QColor CorLinha;

    // The first column, in column order, showing exactly this field name; -1 when none.
    int ColumnByFieldName(const QString &campo) const;
    QString FieldNameOfColumn(int coluna) const;

    // Events, raised as the platform grid raised them.
    std::function<void(TYUXDBGrid *)> OnAfterSelect;
    std::function<void(int coluna)> OnTitleClick;
    std::function<void(int coluna)> OnCellClick;
    std::function<void(QPainter &, const QRect &, int linha, int coluna)> OnDrawColumnCell;

    bool CliqueNoTitulo = false;

    // The grid's reactions, callable by owners and tests as a user's click would.
    void TitleClick(int coluna);
    void CellClick(int coluna);
    void MarcarTodos();
    void OrdenarPorColuna(const QString &campo);
    // Sort state of a column: 0 none, 1 ascending, 2 descending.
    int EstadoOrdenacao(const QString &campo) const;
    // Where a column's title puts its caption and its picture (sort mark or mark-all box), in
    // the section's own coordinates, and the width the column needs to show both.
    struct TTitulo {
        QRect retanguloTexto;
        QRect retanguloImagem;
        int imagem = -1; // index in the shared image list; -1 for none
        int larguraNecessaria = 0;
    };
    TTitulo Titulo(int coluna) const;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyboardSearch(const QString &) override {}
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    friend class TYUXDBGridDelegate;
    friend class TYUXDBGridHeader;

    void RemoverBusca();
    void Buscar(const QString &texto);
    void SelecionarAscendente(const QString &campo);
    bool registroValido() const;
    void sincronizarAtual(int linha);
    void posicionarBusca();

    Variante FVariante;
    QPointer<zv::data::DataSetModel> FModelo;
    QString FCampoCK;
    bool FCheckBox = false;
    bool FRadioButton = false;
    bool FAutoCheck = false;
    bool FEditarCK = false;
    bool FColunaChecked = false;
    bool FDesabilitarBuscaKeyPress = false;
    bool FMostrarNulos = false;
    QPointer<QLabel> FLabelBusca;
    bool FSincronizando = false;
};
