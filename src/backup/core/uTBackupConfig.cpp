/*
 * Loads and saves the automatic backup's settings in "Backup.ini" in the program's folder, one INI
 * key per property, and on load first moves the legacy schedule section of "yuxcon.ini" into that
 * file. The constructor fixes the folder, finds the file, clears what an interrupted save left and
 * calls Atualizar. Atualizar, ImportarLegado and SalvarBackup each re-find the file with
 * LocalizarArquivo before opening it. Writes go through gravarTexto, so values that carry nothing
 * remove their keys. Sections left empty are removed, and so is the file when no section remains.
 */
#include "uTBackupConfig.h"

#include "platform/core/IniFile.h"

#include "platform/core/Error.h"
#include "platform/core/SaveFile.h"
#include "shared/core/uTFuncoes.h"

#include <QFileInfo>

namespace {

// Section and key names shared by load, legacy import and save; kLegado names the section read
// from "yuxcon.ini", the rest live in "Backup.ini".
const QString kAgenda = QStringLiteral("Agenda");
const QString kFTP = QStringLiteral("FTP");
const QString kBurn = QStringLiteral("BURN");
const QString kLegado = QStringLiteral("YUXBKP");
const QString kHorarios = QStringLiteral("HORARIOS");
const QString kInicializacao = QStringLiteral("INICIALIZACAO");
const QString kAplicacao = QStringLiteral("APLICACAO");
const QString kPastaPadrao = QStringLiteral("PASTAPADRAO");
const QString kPastaCopia = QStringLiteral("PASTACOPIA");

// Key order matches Dia(i): index 0 is Sunday through 6 Saturday, and 7 is the every-day flag, so
// one loop over 0..7 reads or writes all eight.
const char *const kDias[8] = {"DOMINGO", "SEGUNDA", "TERCA", "QUARTA", "QUINTA", "SEXTA", "SABADO", "TODODIA"};

// Any stored ordinal other than the two known ones falls back to none, so a file holding 5 or -1
// loads as bkpNenhum.
TBackupConfigInicializacao paraInicializacao(int v)
{
    return v == bkpServico ? bkpServico : v == bkpAplicacao ? bkpAplicacao : bkpNenhum;
}

// Same fallback as paraInicializacao: an unknown stored value such as 7 loads as bapNenhum.
TBackupConfigAplicacao paraAplicacao(int v)
{
    return v == bapTodos ? bapTodos : v == bapUsuario ? bapUsuario : bapNenhum;
}

// False, zero and empty values are never written: their keys are deleted.
bool gravarTexto(zv::IniFile &ini, const QString &secao, const QString &chave, const QString &valor)
{
    return valor.isEmpty() ? ini.removeKey(secao, chave) : ini.writeString(secao, chave, valor);
}

bool gravarFlag(zv::IniFile &ini, const QString &secao, const QString &chave, bool valor)
{
    // True is stored as "1"; false goes through gravarTexto as empty and deletes the key, which
    // readBool then reads back as its default false.
    return gravarTexto(ini, secao, chave, valor ? QStringLiteral("1") : QString());
}

bool gravarInteiro(zv::IniFile &ini, const QString &secao, const QString &chave, int valor)
{
    // Zero deletes the key; any other value is stored in decimal, so bkpAplicacao is written as
    // "2".
    return gravarTexto(ini, secao, chave, valor != 0 ? QString::number(valor) : QString());
}

} // namespace

TBackupConfig::TBackupConfig(const QString &pastaExe)
{
    // An empty pastaExe means the executable's own folder; a given folder is passed through
    // withTrailingSlash before use.
    _dir = pastaExe.isEmpty() ? zv::IniFile::executableDir() : zv::IniFile::withTrailingSlash(pastaExe);
    // FArquivo must be known before the stale-save cleanup below, which works beside that path.
    LocalizarArquivo();
    // What a save cut off by a kill left beside the file.
    zv::removeStaleSaveFiles(FArquivo);
    Atualizar();
}

void TBackupConfig::LocalizarArquivo()
{
    FArquivo = zv::IniFile::findFile(_dir, QStringLiteral("Backup.ini"));
}

// Maps an index in kDias order to the matching member so loops can read or write the flags; i must
// be 0..7, since the array is indexed without a check.
bool *TBackupConfig::Dia(int i)
{
    bool *dias[8] = {&FDomingo, &FSegunda, &FTerca, &FQuarta, &FQuinta, &FSexta, &FSabado, &FTodoDia};
    return dias[i];
}

void TBackupConfig::Atualizar()
{
    // Set only when the legacy section exists but its values could not be stored in "Backup.ini",
    // so this load still shows them.
    std::optional<AgendaLegada> legadoNaoMovido;
    if (QFileInfo(zv::IniFile::findFile(_dir, QStringLiteral("yuxcon.ini"))).isFile())
        legadoNaoMovido = ImportarLegado();

    // Looked up again because the import may have created or deleted "Backup.ini".
    LocalizarArquivo();
    zv::IniFile ini(FArquivo);
    // The intact keys of a damaged file are read below; the file itself is kept beside and then
    // written back clean, so that no later save drops what could not be read.
    if (ini.exists() && !ini.isIntact() && PodeGravar(ini))
        ini.rewrite();
    // A missing day key reads as false, matching gravarFlag, which deletes false days on save.
    for (int i = 0; i < 8; ++i)
        *Dia(i) = ini.readBool(kAgenda, QLatin1String(kDias[i]), false);
    FHorarios = ini.readString(kAgenda, kHorarios);
    FInicializacao = paraInicializacao(ini.readInt(kAgenda, kInicializacao, 0));
    FAplicacao = paraAplicacao(ini.readInt(kAgenda, kAplicacao, 0));
    FPastaPadrao = ini.readString(kAgenda, kPastaPadrao);
    FPastaCopia = ini.readString(kAgenda, kPastaCopia);

    // FTP keys are numbered fields; the text values were passed through TFuncoes::ROT128 on save
    // and are undone here. An absent key gives an empty string.
    FFTP.SetEnviarFTP(ini.readBool(kFTP, QStringLiteral("Campo1"), false));
    FFTP.SetServidor(TFuncoes::ROT128Desfaz(ini.readString(kFTP, QStringLiteral("Campo2"))));
    FFTP.SetUsuario(TFuncoes::ROT128Desfaz(ini.readString(kFTP, QStringLiteral("Campo3"))));
    FFTP.SetSenha(TFuncoes::ROT128Desfaz(ini.readString(kFTP, QStringLiteral("Campo4"))));
    FFTP.SetPorta(TFuncoes::ROT128Desfaz(ini.readString(kFTP, QStringLiteral("Campo5"))));
    FFTP.SetPasta(TFuncoes::ROT128Desfaz(ini.readString(kFTP, QStringLiteral("Campo6"))));
    FFTP.SetLogDetalhado(ini.readBool(kFTP, QStringLiteral("Campo7"), false));

    FBurn.SetGravar(ini.readBool(kBurn, QStringLiteral("Gravar"), false));
    FBurn.SetDrive(ini.readString(kBurn, QStringLiteral("Drive")));
    FBurn.SetEjetar(ini.readBool(kBurn, QStringLiteral("Ejetar"), false));

    // Only the keys the legacy section carries are overridden; the copy folder, FTP and burn
    // values keep what the file held.
    if (legadoNaoMovido) {
        const AgendaLegada &a = *legadoNaoMovido;
        for (int i = 0; i < 8; ++i)
            *Dia(i) = a.dias[i];
        FHorarios = a.horarios;
        FInicializacao = paraInicializacao(a.inicializacao);
        FAplicacao = paraAplicacao(a.aplicacao);
        FPastaPadrao = a.pastaPadrao;
    }
}

// The legacy section carries only the schedule, start-up and default-folder keys: those replace
// their counterparts in "Backup.ini" key by key, and everything else there (copy folder, FTP,
// burning) stays. The section leaves "yuxcon.ini" only once "Backup.ini" holds its values, and
// "Backup.ini" is kept whether or not the product's main program is in the folder.
std::optional<TBackupConfig::AgendaLegada> TBackupConfig::ImportarLegado()
{
    zv::IniFile yux(zv::IniFile::findFile(_dir, QStringLiteral("yuxcon.ini")));
    // With no legacy section there is nothing to move, and Atualizar uses "Backup.ini" alone.
    if (!yux.hasSection(kLegado))
        return std::nullopt;

    AgendaLegada a;
    for (int i = 0; i < 8; ++i)
        a.dias[i] = yux.readBool(kLegado, QLatin1String(kDias[i]), false);
    a.horarios = yux.readString(kLegado, kHorarios);
    a.inicializacao = yux.readInt(kLegado, kInicializacao, 0);
    a.aplicacao = yux.readInt(kLegado, kAplicacao, 0);
    a.pastaPadrao = yux.readString(kLegado, kPastaPadrao);

    LocalizarArquivo();
    zv::IniFile bkp(FArquivo);
    // ok starts with the damaged-file check. Each step calls the write before "&& ok", so every
    // key is still attempted after an earlier failure, and ok ends false if any step failed.
    bool ok = PodeGravar(bkp);
    for (int i = 0; i < 8; ++i)
        ok = gravarFlag(bkp, kAgenda, QLatin1String(kDias[i]), a.dias[i]) && ok;
    ok = gravarTexto(bkp, kAgenda, kHorarios, a.horarios) && ok;
    ok = gravarInteiro(bkp, kAgenda, kInicializacao, a.inicializacao) && ok;
    ok = gravarInteiro(bkp, kAgenda, kAplicacao, a.aplicacao) && ok;
    ok = gravarTexto(bkp, kAgenda, kPastaPadrao, a.pastaPadrao) && ok;
    // If every legacy value was false, zero or empty, the writes left Agenda with no keys, and the
    // section itself is dropped.
    if (ok && bkp.hasSection(kAgenda) && bkp.isSectionEmpty(kAgenda))
        ok = bkp.removeSection(kAgenda);
    // On any failure the legacy section stays in "yuxcon.ini" and its values are handed back for
    // this load; the next load tries the move again.
    if (!ok)
        return a;
    // A file with no section left, for example when all legacy values were empty and nothing else
    // lived there, is deleted instead of being kept empty.
    if (bkp.exists() && bkp.hasNoSections())
        bkp.removeFile();

    // The product's own file keeps its encoding; a failed erase only means the next load moves
    // the same values again.
    yux.setKeepEncoding(true);
    yux.removeSection(kLegado);
    return std::nullopt;
}

void TBackupConfig::SalvarBackup()
{
    // Re-found on each save, so a file created or renamed since the last load is the one written.
    LocalizarArquivo();
    zv::IniFile ini(FArquivo);
    ini.setKeepEncoding(FManterCodificacao);
    // Checked before any key is written, so a damaged file that could not be kept aside is left
    // untouched.
    if (!PodeGravar(ini))
        throw zv::Error(QStringLiteral("O arquivo de configurações \"%1\" está danificado e não pôde ser copiado; "
                                       "ele não foi alterado.")
                            .arg(FArquivo));
    // The first write that fails stops the save: the file keeps what was written before it.
    const auto conferir = [&ini](bool ok) {
        if (!ok)
            throw zv::Error(QStringLiteral("Não foi possível gravar as configurações em \"%1\": %2")
                                .arg(ini.fileName(), ini.lastError()));
    };
    // Counts the removals of Agenda, FTP and BURN; 3 means all of this class's sections are now
    // empty.
    int secoesApagadas = 0;

    // Stays true only if every day flag and every other Agenda value is false, none or empty.
    bool agendaVazia = true;
    for (int i = 0; i < 8; ++i) {
        conferir(gravarFlag(ini, kAgenda, QLatin1String(kDias[i]), *Dia(i)));
        agendaVazia = agendaVazia && !*Dia(i);
    }
    conferir(gravarTexto(ini, kAgenda, kHorarios, FHorarios));
    conferir(gravarInteiro(ini, kAgenda, kInicializacao, FInicializacao));
    conferir(gravarInteiro(ini, kAgenda, kAplicacao, FAplicacao));
    conferir(gravarTexto(ini, kAgenda, kPastaPadrao, FPastaPadrao));
    conferir(gravarTexto(ini, kAgenda, kPastaCopia, FPastaCopia));
    agendaVazia = agendaVazia && FHorarios.isEmpty() && FInicializacao == bkpNenhum && FAplicacao == bapNenhum
                  && FPastaPadrao.isEmpty() && FPastaCopia.isEmpty();
    // All Agenda keys were already deleted above; the section header is removed as well.
    if (agendaVazia) {
        conferir(ini.removeSection(kAgenda));
        ++secoesApagadas;
    }

    // Port and detailed log are not required; an empty port means 21.
    const bool camposFTP = !FFTP.Servidor().isEmpty() && !FFTP.Usuario().isEmpty() && !FFTP.Senha().isEmpty()
                           && !FFTP.Pasta().isEmpty();
    // When upload is on but a required field is empty, the throw comes after all Agenda keys have
    // been written.
    if (!FFTP.EnviarFTP())
        conferir(ini.removeKey(kFTP, QStringLiteral("Campo1")));
    else if (camposFTP)
        conferir(ini.writeString(kFTP, QStringLiteral("Campo1"), QStringLiteral("1")));
    else
        throw zv::Error(QStringLiteral("Para Agendamento com Envio à FTP os Seguintes Campos são Obrigatórios: "
                                       "Servidor, Usuário, Senha e Pasta"));
    conferir(gravarTexto(ini, kFTP, QStringLiteral("Campo2"), TFuncoes::ROT128(FFTP.Servidor())));
    conferir(gravarTexto(ini, kFTP, QStringLiteral("Campo3"), TFuncoes::ROT128(FFTP.Usuario())));
    conferir(gravarTexto(ini, kFTP, QStringLiteral("Campo4"), TFuncoes::ROT128(FFTP.Senha())));
    // Only the exact text "21" is treated as the default and stored as no key, which loads back as
    // empty; "0021" is stored as given.
    const bool porta21 = FFTP.Porta() == QLatin1String("21");
    conferir(gravarTexto(ini, kFTP, QStringLiteral("Campo5"), porta21 ? QString() : TFuncoes::ROT128(FFTP.Porta())));
    conferir(gravarTexto(ini, kFTP, QStringLiteral("Campo6"), TFuncoes::ROT128(FFTP.Pasta())));
    conferir(gravarFlag(ini, kFTP, QStringLiteral("Campo7"), FFTP.LogDetalhado()));
    // The section goes only when every FTP value is empty or default; EnviarFTP is false here,
    // since on with empty fields already threw.
    if (FFTP.Servidor().isEmpty() && FFTP.Usuario().isEmpty() && FFTP.Senha().isEmpty() && FFTP.Pasta().isEmpty()
        && (porta21 || FFTP.Porta().isEmpty()) && !FFTP.LogDetalhado()) {
        conferir(ini.removeSection(kFTP));
        ++secoesApagadas;
    }

    conferir(gravarFlag(ini, kBurn, QStringLiteral("Gravar"), FBurn.Gravar()));
    conferir(gravarTexto(ini, kBurn, QStringLiteral("Drive"), FBurn.Drive()));
    conferir(gravarFlag(ini, kBurn, QStringLiteral("Ejetar"), FBurn.Ejetar()));
    // Burn settings follow the same rule: all false and empty remove the section.
    if (!FBurn.Gravar() && FBurn.Drive().isEmpty() && !FBurn.Ejetar()) {
        conferir(ini.removeSection(kBurn));
        ++secoesApagadas;
    }

    // An empty configuration leaves no file, unless other sections (retention, alerts) live in it.
    if (secoesApagadas == 3 && ini.hasNoSections())
        conferir(ini.removeFile());
}

// A missing or intact file needs no copy. A damaged one is kept aside under the "ilegivel" name;
// an empty path from keepCopy means the copy failed, and writing is refused.
bool TBackupConfig::PodeGravar(zv::IniFile &ini)
{
    if (!ini.exists() || ini.isIntact())
        return true;
    const QString copia = ini.keepCopy(QStringLiteral("ilegivel"));
    if (copia.isEmpty())
        return false;
    // Remembered so ArquivoIlegivel can report where the damaged copy went.
    FIlegivel = copia;
    return true;
}
