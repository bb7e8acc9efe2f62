#include "reports/core/uConexaoRelatorios.h"

#include "platform/firebird/Attachment.h"
#include "platform/firebird/Client.h"

#include <QLibrary>

TConexao::TConexao(const TLinhaComando &linhaComando) : FLinhaComando(linhaComando) {}

TConexao::~TConexao()
{
    Fechar();
}

QString TConexao::BibliotecaClienteEfetiva(const QString &nome)
{
    const QString limpo = nome.trimmed();
    if (!limpo.isEmpty() && QLibrary::isLibrary(limpo))
        return limpo;
    return zv::fb::Client::defaultLibrary();
}

bool TConexao::Conectada() const
{
    return FAnexo && FAnexo->isAttached();
}

zv::fb::Attachment &TConexao::Anexo()
{
    if (!Conectada()) {
        FTransacao.reset();
        zv::fb::ConnectionParams parametros;
        // Position 1 is what the client expects: a path, or server and path.
        parametros.database = FLinhaComando.Banco();
        parametros.user = FLinhaComando.Usuario();
        parametros.password = FLinhaComando.Senha();
        // The server converts names between the columns' character set and ours; without a
        // connection character set accented names would be stored as raw bytes.
        parametros.charset = QStringLiteral("UTF8");
        zv::fb::Client &cliente = zv::fb::Client::load(BibliotecaClienteEfetiva(FLinhaComando.BibliotecaCliente()));
        FAnexo = std::make_unique<zv::fb::Attachment>(zv::fb::Attachment::connect(cliente, parametros));
    }
    return *FAnexo;
}

void TConexao::Fechar()
{
    if (FTransacao && FTransacao->isActive()) {
        try {
            FTransacao->rollback();
        } catch (...) {
            // The attachment goes away next; a failed rollback changes nothing for the caller.
        }
    }
    FTransacao.reset();
    FAnexo.reset();
}

bool TConexao::EmTransacao() const
{
    return FTransacao && FTransacao->isActive();
}

zv::fb::Transaction &TConexao::Transacao()
{
    zv::fb::Attachment &anexo = Anexo();
    if (!EmTransacao())
        FTransacao = std::make_unique<zv::fb::Transaction>(anexo.startTransaction());
    return *FTransacao;
}

zv::fb::Transaction TConexao::TransacaoLeitura()
{
    zv::fb::TransactionOptions opcoes;
    opcoes.readOnly = true;
    opcoes.snapshot = true;
    return Anexo().startTransaction(opcoes);
}

void TConexao::Confirmar()
{
    if (EmTransacao())
        FTransacao->commit();
    FTransacao.reset();
}

void TConexao::Desfazer()
{
    if (EmTransacao())
        FTransacao->rollback();
    FTransacao.reset();
}
