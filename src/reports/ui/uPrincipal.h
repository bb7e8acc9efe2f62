#pragma once

#include "reports/core/uLinhaComando.h"
#include "reports/ui/uVisualizarImpressao.h"

#include <QMainWindow>
#include <QPointer>

#include <memory>

class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QScrollArea;
class TYUXJanelas;

// The report generator's frame: banner, window bar and the child windows. The preview windows
// reach its window bar and its MDI area through their role.
class TfPrincipal : public QMainWindow, public TPapelJanelaPrincipal {
    Q_OBJECT
public:
    explicit TfPrincipal(const TLinhaComando &linhaComando, QWidget *parent = nullptr);
    ~TfPrincipal() override;

    TYUXJanelas &Janelas() { return *FJanelas; }
    QMdiArea *AreaJanelas() const { return FArea; }

    // `base` when no open child window carries that name, else "%s_%d" with the first free number.
    QString NomeLivre(const QString &base) const;
    // Opens a widget as a maximised child, registering it in the window bar.
    void AbrirFilha(QWidget *janela, const QString &caption, const QString &codigo, const QString &dica);

    void AdicionaJanela(QWidget *Form, const QString &Caption, const QString &Codigo, const QString &Dica) override;
    void RetiraJanela(QWidget *Form) override;
    void MarcaJanela(const QString &Nome) override;
    void TornarFilhaMDI(QWidget *Form) override;
    QWidget *Explorador() override;

    QWidget *ppTitulo;
    QLabel *Image1;
    QLabel *Image5;
    QWidget *pnlJanelas;
    QScrollArea *PageScroller1;
    QWidget *ToolBar1;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *objeto, QEvent *evento) override;
    // Opens the explorer and sizes the frame, once.
    virtual void PrimeiraExibicao();

private:
    // Keeps the frame wide enough for the child's controls: a maximised child is not cut.
    void AcomodarFilha(QMdiSubWindow *sub);

    const TLinhaComando FLinhaComando;
    QMdiArea *FArea;
    std::unique_ptr<TYUXJanelas> FJanelas;
    bool FExibida = false;
};

// The program-wide main window.
extern QPointer<TfPrincipal> fPrincipal;
