/*
 * Keeps an XDG autostart entry for this program in step with the schedule's start settings.
 * Conteudo builds the entry's text, with an escaped Exec line and a closing marker line. gravar
 * writes that text in one step through QSaveFile, and remover deletes an entry only when EhNossa
 * finds the marker in it. Aplicar first writes or removes the user's entry and stops if that
 * fails; it then writes the system entry, or removes it when it may. DefinirPastaSistema changes
 * the system folder for the whole process.
 */
#include "backup/core/uAutoInicio.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {

// EhNossa compares whole lines, so the marker must stand on a line of its own; Conteudo puts it
// last.
const QByteArray kMarca = QByteArrayLiteral("X-Zorvanti-Backup=true");

// The override lives in a function-local static that every caller shares; an empty value means the
// standard folder.
QString &pastaSistemaDefinida()
{
    static QString pasta;
    return pasta;
}

// Exec takes a quoted argument: '"', '`', '$' and '\' are escaped inside it, and the file's own
// string escaping doubles every backslash once more.
QString citarExec(const QString &caminho)
{
    QString s;
    for (const QChar c : caminho) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            s += u'\\';
        s += c;
    }
    // Worked example: for the path /b/x$y the first pass gives /b/x\$y, and doubling gives
    // "/b/x\\$y". A literal backslash becomes four.
    s.replace(u'\\', QStringLiteral("\\\\"));
    return u'"' + s + u'"';
}

// Control characters (line breaks above all) would add keys of their own.
QString semControle(QString s)
{
    // Each character below 0x20 and DEL becomes a space. A path holding a newline therefore stays
    // on the Exec line.
    for (QChar &c : s)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            c = u' ';
    return s;
}

bool gravar(const QString &pasta, const QString &conteudo, QString *erro)
{
    // mkpath also succeeds when the folder already exists. erro must not be null.
    if (!QDir().mkpath(pasta)) {
        *erro = QStringLiteral("Não foi possível criar a pasta \"%1\".").arg(pasta);
        return false;
    }
    QSaveFile f(QDir(pasta).filePath(TAutoInicio::NomeEntrada()));
    // QSaveFile replaces the entry only on commit, so a failure at any step leaves the previous
    // entry as it was.
    if (!f.open(QIODevice::WriteOnly) || f.write(conteudo.toUtf8()) < 0 || !f.commit()) {
        *erro = f.errorString();
        return false;
    }
    return true;
}

bool remover(const QString &pasta, QString *erro)
{
    // An absent or foreign entry counts as success, and nothing is deleted.
    if (!TAutoInicio::EhNossa(pasta))
        return true;
    QFile f(QDir(pasta).filePath(TAutoInicio::NomeEntrada()));
    if (f.remove())
        return true;
    *erro = f.errorString();
    return false;
}

} // namespace

QString TAutoInicio::NomeEntrada()
{
    return QStringLiteral("zorvanti-backup.desktop");
}

QString TAutoInicio::PastaUsuario()
{
    // For example, XDG_CONFIG_HOME=rel/cfg is ignored and the result is $HOME/.config/autostart.
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    // The XDG rules ignore a relative path here.
    if (base.isEmpty() || QDir::isRelativePath(base))
        base = QDir::homePath() + QStringLiteral("/.config");
    return base + QStringLiteral("/autostart");
}

QString TAutoInicio::PastaSistema()
{
    const QString &p = pastaSistemaDefinida();
    return p.isEmpty() ? QStringLiteral("/etc/xdg/autostart") : p;
}

void TAutoInicio::DefinirPastaSistema(const QString &pasta)
{
    pastaSistemaDefinida() = pasta;
}

QString TAutoInicio::Conteudo(const QString &executavel)
{
    // The path is made absolute before control characters are replaced. Path= receives the
    // executable's folder.
    const QString exe = semControle(QFileInfo(executavel).absoluteFilePath());
    return QStringLiteral("[Desktop Entry]\n"
                          "Type=Application\n"
                          "Name=Zorvanti Backup\n"
                          "Comment=Backup agendado\n"
                          "Exec=%1\n"
                          "Path=%2\n"
                          "Terminal=false\n"
                          "X-GNOME-Autostart-enabled=true\n")
               .arg(citarExec(exe), QFileInfo(exe).absolutePath())
           + QString::fromLatin1(kMarca) + u'\n';
}

bool TAutoInicio::EhNossa(const QString &pasta)
{
    QFile f(QDir(pasta).filePath(NomeEntrada()));
    if (!f.open(QIODevice::ReadOnly))
        return false;
    // Only the first 64 KiB is read. A marker line carrying a trailing \r or space does not match.
    return f.read(64 * 1024).split('\n').contains(kMarca);
}

TAutoInicio::TResultado TAutoInicio::Aplicar(TBackupConfigInicializacao inicializacao,
                                             TBackupConfigAplicacao aplicacao, const QString &executavel)
{
    TResultado r;
    QString erro;
    // Any other start mode leaves both flags false, so both entries are removed.
    const bool usuario = inicializacao == bkpAplicacao && aplicacao == bapUsuario;
    const bool todos = inicializacao == bkpAplicacao && aplicacao == bapTodos;

    // The user's folder is handled first; if that fails the call returns and the system folder is
    // not touched.
    if (usuario ? !gravar(PastaUsuario(), Conteudo(executavel), &erro) : !remover(PastaUsuario(), &erro)) {
        r.Ok = false;
        r.Mensagem = QStringLiteral("Não foi possível atualizar a inicialização automática do usuário em \"%1\": %2")
                         .arg(PastaUsuario(), erro);
        return r;
    }
    if (todos) {
        // A failure here does not stop the call. The message carries the entry's full text so an
        // administrator can place it by hand.
        if (!gravar(PastaSistema(), Conteudo(executavel), &erro)) {
            r.Ok = false;
            r.Mensagem = QStringLiteral("Sem permissão para gravar em \"%1\" (%2). Para iniciar o Backup para todos os "
                                        "usuários, um administrador deve copiar o arquivo \"%3\" com este conteúdo "
                                        "para essa pasta:\n\n%4")
                             .arg(PastaSistema(), erro, NomeEntrada(), Conteudo(executavel));
        }
    } else if (QFileInfo(PastaSistema()).isWritable()) {
        // Without rights to the system folder an old entry there stays; it names this program only.
        remover(PastaSistema(), &erro);
    }
    // Ok is false only when a write failed or the user's entry could not be removed; the result of
    // removing the system entry is not reported.
    return r;
}
