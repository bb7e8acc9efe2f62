#pragma once

#include "backup/core/uPapeisExecucao.h"

// Every role of a run in one object: the window implements it (through the bridge while a run
// works on its own thread), and so does the tests' recorder. The runs take the roles one by one,
// with the run's options beside them.
class TContextoExecucao : public TRegistroExecucao, public TDialogoExecucao, public TCancelamentoExecucao {};
