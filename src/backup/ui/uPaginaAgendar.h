#pragma once

#include <QWidget>

class QLabel;
class QListWidget;
class QPushButton;
class QTabWidget;
namespace zv {
class RadioGroup;
}

// The schedule page: the automatic backup's settings, read only, and the button that changes them.
class TPaginaAgendar : public QWidget {
    Q_OBJECT
public:
    explicit TPaginaAgendar(QWidget *parent = nullptr);

    QTabWidget *pcAgendar() const { return FpcAgendar; }
    zv::RadioGroup *rgInicializacao() const { return FrgInicializacao; }
    zv::RadioGroup *rgAplicacao() const { return FrgAplicacao; }
    QListWidget *clbSemana() const { return FclbSemana; }
    QListWidget *clbHorarios() const { return FclbHorarios; }
    QLabel *pnlPastaPadrao() const { return FpnlPastaPadrao; }
    QPushButton *btnAgendarBackup() const { return FbtnAgendarBackup; }

protected:
    // Keeps the time slots in four columns of twelve, whatever the list's size.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QTabWidget *FpcAgendar = nullptr;
    zv::RadioGroup *FrgInicializacao = nullptr;
    zv::RadioGroup *FrgAplicacao = nullptr;
    QListWidget *FclbSemana = nullptr;
    QListWidget *FclbHorarios = nullptr;
    QLabel *FpnlPastaPadrao = nullptr;
    QPushButton *FbtnAgendarBackup = nullptr;
};
