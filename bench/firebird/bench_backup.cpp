// Runs the wizard's backup with validation (backup, quiet restore into a scratch file, clean-up)
// exactly as the tool does, keeping the run log in memory as the window would, and prints the
// seconds it took.
#include "backup/core/uContextoExecucao.h"
#include "backup/core/uRotinasBanco.h"
#include "platform/core/Error.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTextStream>

namespace {

class Contexto : public TContextoExecucao {
public:
    QStringList linhas;
    bool verbose = false;
    TCamposConexao conexao;

    void AdicionarLog(const QString &linha) override { linhas << linha; }
    void ProcessarMensagens() override { QCoreApplication::processEvents(); }
    void RegistraMensagemLog(const QString &) override {}
    bool Mensagem(const QString &, const QString &, TIcone, bool) override { return true; }
    void CursorEspera(bool) override {}
    void MostrarProgresso(bool) override {}
    void DefinirProgresso(qint64, qint64) override {}
    void TextoProgresso(const QString &) override {}
    void MostrarBotaoCancelarFTP(bool) override {}
    void MostrarBotaoFechar(bool) override {}
    bool JanelaVisivel() const override { return false; }
    bool JanelaNormal() const override { return true; }
    bool ExecucaoAutomatica() const override { return true; }
    bool Opcao(const QString &nome) const override
    {
        return (nome == u"ckVerbose" && verbose) || nome == u"rbBackup";
    }
    QString Texto(const QString &) const override { return {}; }
    void DefinirTexto(const QString &, const QString &) override {}
    QString LogBkp() const override { return {}; }
    QStringList OutrosArquivos() const override { return {}; }
    QStringList ListaFTP() const override { return {}; }
    QString ArquivoHistorico() const override { return {}; }
    TDestinoFTP DestinoFTP() const override { return {}; }
    bool DriveDisponivel(QChar) override { return true; }
    TCamposConexao &Conexao() override { return conexao; }
    bool LogVazio() const override { return linhas.isEmpty(); }
    bool Pergunta(const QString &, const QString &) override { return false; }
    void SalvarLog() override {}
    void DefinirLogBkp(const QString &) override {}
    bool IconeVisivel() const override { return false; }
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList a = app.arguments();
    QTextStream err(stderr);
    if (a.size() != 7) {
        err << "usage: zv_bench_backup SERVER DATABASE BACKUP USER PASSWORD VERBOSE(0|1)\n";
        return 2;
    }
    Contexto c;
    c.conexao.sServidor = a[1];
    c.conexao.sCaminhoFDB = a[2];
    c.conexao.sUsuario = a[4];
    c.conexao.sSenha = a[5];
    c.verbose = a[6] == u"1";
    TRotinasBanco r(c);
    QElapsedTimer t;
    t.start();
    try {
        r.ExecutarBackup(a[2], a[3]);
    } catch (const zv::Error &e) {
        err << e.message() << '\n' << c.linhas.join(u'\n') << '\n';
        return 1;
    }
    if (!c.linhas.contains(QStringLiteral("FBK: Validação Finalizada"))) {
        err << c.linhas.join(u'\n') << '\n';
        return 1;
    }
    QTextStream(stdout) << t.elapsed() / 1000.0 << ' ' << c.linhas.size() << '\n';
    return 0;
}
