#pragma once

#include "backup/core/uOpcoesExecucao.h"

#include <QList>
#include <QPair>
#include <QWidget>

class QLabel;
class QRadioButton;

// The first page: the tasks as radio buttons, each with its marker picture.
class TPaginaOpcoes : public QWidget {
    Q_OBJECT
public:
    explicit TPaginaOpcoes(QWidget *parent = nullptr);

    // The tasks in the order shown (backup, restore, schedule, log, other files, cycle, upload),
    // each with its marker.
    QList<QPair<QRadioButton *, QLabel *>> Opcoes() const { return FOpcoes; }
    // The chosen and the other markers' pictures.
    QLabel *imgSim() const { return FimgSim; }
    QLabel *imgNao() const { return FimgNao; }

    // The task of the chosen button (none before a choice).
    TTarefa Tarefa() const;

protected:
    // A click on a marker chooses its task.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The chosen task's marker shows "Sim", the others "Não".
    void AtualizaMarcadores();

    QList<QPair<QRadioButton *, QLabel *>> FOpcoes;
    QLabel *FimgSim = nullptr;
    QLabel *FimgNao = nullptr;
};
