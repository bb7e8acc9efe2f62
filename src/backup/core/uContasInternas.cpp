/*
 * Resolves where the accounts INI file lives, reads values from it over built-in defaults, and
 * checks whether other local users can reach that file. A folder set through DefinirPasta is held
 * in one process-wide static and used by every later lookup. When no folder is set, the
 * executable's folder is used. Each read opens the file anew, so edits to it take effect on the
 * next call.
 */
#include "uContasInternas.h"

#include "platform/core/IniFile.h"

#include "platform/os/FileOwnership.h"

#include <QFile>
#include <QFileInfo>

namespace {

// A function-local static, so it is created on first use and shared by all calls; it stays empty
// until DefinirPasta sets it.
QString &pastaDefinida()
{
    static QString pasta;
    return pasta;
}

struct ContaPadrao {
    const char *usuario;
    const char *senha;
};

// Defaults kept for installations without the accounts file; the file overrides them.
constexpr ContaPadrao kContasPadrao[] = {
    {"PIIROGJ1", "vuzo"},
    {"VAQYUX", "gax"},
    {"SYSDBA", "plonkvesh"},
};

} // namespace

void TContasInternas::DefinirPasta(const QString &pasta)
{
    pastaDefinida() = pasta;
}

QString TContasInternas::Arquivo()
{
    const QString pasta = pastaDefinida().isEmpty() ? zv::IniFile::executableDir() : pastaDefinida();
    return zv::IniFile::findFile(pasta, QStringLiteral("BackupContas.ini"));
}

QString TContasInternas::Valor(const QString &secao, const QString &chave, const QString &padrao)
{
    const zv::IniFile ini(Arquivo());
    const QString v = ini.readString(secao, chave);
    // An empty value in the file counts as absent, so the file cannot blank out a default.
    return v.isEmpty() ? padrao : v;
}

QString TContasInternas::SenhaBanco(const QString &usuario)
{
    QString padrao;
    // Every entry is checked with no break, so if two entries matched case-insensitively the later
    // one would win. An unknown user keeps an empty default, and Valor then returns the file's
    // value or that empty string.
    for (const auto &c : kContasPadrao) {
        if (usuario.compare(QLatin1String(c.usuario), Qt::CaseInsensitive) == 0)
            padrao = QLatin1String(c.senha);
    }
    return Valor(QStringLiteral("Banco"), usuario, padrao);
}

QString TContasInternas::AvisoPermissoes()
{
    const QString arquivo = Arquivo();
    const QFileInfo info(arquivo);
    if (!info.exists())
        return {};
    const bool abertoAOutros = (info.permissions() & (QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                                      QFileDevice::ReadOther | QFileDevice::WriteOther)) != 0;
    // Owner id 0 is not counted as another owner. Example: a file with mode 0644 owned by the
    // current user has ReadGroup and ReadOther set, so only the chmod 600 command is proposed. If
    // some other non-zero id owns it, the chown to the current user is put before that command.
    const bool deOutroDono = info.ownerId() != zv::os::currentUserId() && info.ownerId() != 0;
    if (!abertoAOutros && !deOutroDono)
        return {};
    QString correcao = QStringLiteral("chmod 600 \"%1\"").arg(arquivo);
    if (deOutroDono)
        correcao = QStringLiteral("chown %1 \"%2\" && ").arg(zv::os::currentUserId()).arg(arquivo) + correcao;
    return QStringLiteral("Atenção: o arquivo de senhas \"%1\" pode ser lido ou alterado por outros usuários deste "
                          "computador. Para protegê-lo, execute: %2")
        .arg(arquivo, correcao);
}
