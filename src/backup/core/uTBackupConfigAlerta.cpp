/*
 * Loads, checks and saves the retention and e-mail alert settings in the "Retencao" and "Alerta"
 * sections of the file whose path it is given. Atualizar reads every key, with a default when a
 * key is missing. Salvar runs Validar first and throws its message, then writes each key through a
 * lambda that deletes empty or zero values and throws on the first failed write. Sections left
 * with no keys are removed at the end. The password passes through TFuncoes::ROT128 on save and
 * ROT128Desfaz on load.
 */
#include "backup/core/uTBackupConfigAlerta.h"

#include "platform/core/IniFile.h"

#include "platform/core/Error.h"
#include "shared/core/uTFuncoes.h"

namespace {

const QString kRetencao = QStringLiteral("Retencao");
const QString kAlerta = QStringLiteral("Alerta");

// True when any character is a C0 control (below 0x20) or DEL; "a\tb" is refused, while accented
// letters pass.
bool temControle(const QString &s)
{
    for (const QChar c : s)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return true;
    return false;
}

} // namespace

TBackupConfigAlerta::TBackupConfigAlerta(const QString &arquivo)
    : FArquivo(arquivo)
{
    Atualizar();
}

void TBackupConfigAlerta::Atualizar()
{
    zv::IniFile ini(FArquivo);
    // Negative counts are clamped to 0 on load; port and TLS are kept as read, so Validar rejects
    // out-of-range values before a save.
    FManter = qMax(0, ini.readInt(kRetencao, QStringLiteral("MANTER"), 0));
    FServidor = ini.readString(kAlerta, QStringLiteral("SERVIDOR"));
    FPorta = ini.readInt(kAlerta, QStringLiteral("PORTA"), 0);
    FTLS = ini.readInt(kAlerta, QStringLiteral("TLS"), 0);
    FUsuario = ini.readString(kAlerta, QStringLiteral("USUARIO"));
    FSenha = TFuncoes::ROT128Desfaz(ini.readString(kAlerta, QStringLiteral("SENHA")));
    FRemetente = ini.readString(kAlerta, QStringLiteral("REMETENTE"));
    FDestino = ini.readString(kAlerta, QStringLiteral("DESTINO"));
    FDiasSemBackup = qMax(0, ini.readInt(kAlerta, QStringLiteral("DIASSEMBACKUP"), 0));
}

QString TBackupConfigAlerta::Validar() const
{
    if (FManter < 0 || FManter > 9999)
        return QStringLiteral("Quantidade de backups a manter inválida.");
    if (FPorta < 0 || FPorta > 65535)
        return QStringLiteral("Porta do servidor de e-mail inválida.");
    if (FTLS < 0 || FTLS > 2)
        return QStringLiteral("Opção de TLS inválida.");
    // Control characters are refused in every text field, the password included.
    for (const QString *s : {&FServidor, &FUsuario, &FSenha, &FRemetente, &FDestino})
        if (temControle(*s))
            return QStringLiteral("Os dados do alerta por e-mail não podem conter caracteres de controle.");
    // A destination needs a server. A server with an empty destination fails the next test as
    // well, since "" holds no '@'.
    if (!FDestino.isEmpty() && FServidor.isEmpty())
        return QStringLiteral("Informe o servidor de e-mail do alerta.");
    if (!FServidor.isEmpty() && !FDestino.contains(u'@'))
        return QStringLiteral("Informe um endereço de e-mail válido para o alerta.");
    return {};
}

void TBackupConfigAlerta::Salvar()
{
    const QString invalido = Validar();
    if (!invalido.isEmpty())
        throw zv::Error(invalido);
    zv::IniFile ini(FArquivo);
    // Other programs' files keep their encoding.
    ini.setKeepEncoding(true);
    const auto texto = [&ini](const QString &secao, const QString &chave, const QString &v) {
        const bool ok = v.isEmpty() ? ini.removeKey(secao, chave) : ini.writeString(secao, chave, v);
        if (!ok)
            throw zv::Error(QStringLiteral("Não foi possível gravar as configurações em \"%1\": %2")
                                .arg(ini.fileName(), ini.lastError()));
    };
    // Zero deletes the key like an empty text, so a default port or no retention leaves no line
    // behind.
    const auto inteiro = [&](const QString &secao, const QString &chave, int v) {
        texto(secao, chave, v != 0 ? QString::number(v) : QString());
    };
    inteiro(kRetencao, QStringLiteral("MANTER"), FManter);
    texto(kAlerta, QStringLiteral("SERVIDOR"), FServidor);
    inteiro(kAlerta, QStringLiteral("PORTA"), FPorta);
    inteiro(kAlerta, QStringLiteral("TLS"), FTLS);
    texto(kAlerta, QStringLiteral("USUARIO"), FUsuario);
    texto(kAlerta, QStringLiteral("SENHA"), TFuncoes::ROT128(FSenha));
    texto(kAlerta, QStringLiteral("REMETENTE"), FRemetente);
    texto(kAlerta, QStringLiteral("DESTINO"), FDestino);
    inteiro(kAlerta, QStringLiteral("DIASSEMBACKUP"), FDiasSemBackup);
    // Runs after all keys are written, so a section emptied by the deletions above is removed; a
    // section that still holds keys stays.
    for (const QString &secao : {kRetencao, kAlerta})
        if (ini.hasSection(secao) && ini.isSectionEmpty(secao) && !ini.removeSection(secao))
            throw zv::Error(ini.lastError());
}
