// Runs the wizard's backup with validation (backup, quiet restore into a scratch file, clean-up)
// exactly as the tool does, keeping the run log in memory as the window would, and prints the
// seconds it took.
#include "backup/core/uRotinasBanco.h"
#include "platform/core/Error.h"
#include "support/ContextoExecucaoTeste.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTextStream>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList a = app.arguments();
    QTextStream err(stderr);
    if (a.size() != 7) {
        err << "usage: zv_bench_backup SERVER DATABASE BACKUP USER PASSWORD VERBOSE(0|1)\n";
        return 2;
    }
    TContextoTeste c;
    c.janela = false;
    c.opcoes.bAutomatica = true;
    c.opcoes.Tarefa = TTarefa::Backup;
    c.opcoes.Conexao.sServidor = a[1];
    c.opcoes.Conexao.sCaminhoFDB = a[2];
    c.opcoes.Conexao.sUsuario = a[4];
    c.opcoes.Conexao.sSenha = a[5];
    c.opcoes.bVerbose = a[6] == u"1";
    TRotinasBanco r(c, c, c, c.opcoes);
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
