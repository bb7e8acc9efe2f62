#pragma once

#include "backup/core/uOpcoesExecucao.h"
#include "backup/core/uPapeisExecucao.h"

// What a run needs of whoever shows it: the three roles and the run's options. The window
// implements it (through the bridge while a run works on its own thread); tests implement it
// with plain values.
class TContextoExecucao : public TRegistroExecucao, public TDialogoExecucao, public TCancelamentoExecucao {
public:
    // The options of the run in progress, taken when it started; the run writes its results
    // into it.
    virtual TOpcoesExecucao &Opcoes() = 0;
};
