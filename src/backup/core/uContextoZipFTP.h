#pragma once

#include "backup/core/uOpcoesExecucao.h"
#include "backup/core/uPapeisExecucao.h"

// What packing and upload need: the three roles and the run's options. The window implements
// it; tests implement it with plain values.
class TContextoZipFTP : public TRegistroExecucao, public TDialogoExecucao, public TCancelamentoExecucao {
public:
    // The options of the run in progress, taken when it started; the run writes its results
    // into it.
    virtual TOpcoesExecucao &Opcoes() = 0;
};
