#pragma once

#include "reports/core/uLinhaComando.h"

#include <QString>

#include <memory>

namespace zv::fb {
class Attachment;
class Transaction;
} // namespace zv::fb

// The report generator's database connection: the command line's database, user, password and
// client library, opened on first use and kept until closed.
class TConexao {
public:
    // Keeps a reference: the command line must outlive the connection.
    explicit TConexao(const TLinhaComando &linhaComando);
    ~TConexao();
    TConexao(const TConexao &) = delete;
    TConexao &operator=(const TConexao &) = delete;

    // The client library to load for the name at position 4: that name when it is a library this
    // platform can load, otherwise (a Windows name such as "GDS32.DLL", or nothing) the
    // platform's default client library.
    static QString BibliotecaClienteEfetiva(const QString &nome);

    bool Conectada() const;
    // Connects when not connected yet (the command line is read again on every connect) and
    // returns the attachment. A refused connection throws and leaves it closed.
    zv::fb::Attachment &Anexo();
    // Rolls back an open transaction and detaches.
    void Fechar();

    bool EmTransacao() const;
    // The active transaction, or a new read-committed one that waits on locks.
    zv::fb::Transaction &Transacao();
    // A new read-only snapshot transaction, apart from the active one: what a report reads in
    // it stays as it was when it began.
    zv::fb::Transaction TransacaoLeitura();
    void Confirmar();
    void Desfazer();

private:
    const TLinhaComando &FLinhaComando;
    std::unique_ptr<zv::fb::Attachment> FAnexo;
    std::unique_ptr<zv::fb::Transaction> FTransacao;
};
