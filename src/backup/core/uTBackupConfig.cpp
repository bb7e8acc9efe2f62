#include "uTBackupConfig.h"

#include "uArquivoIni.h"

#include "platform/core/Error.h"
#include "platform/core/SaveFile.h"
#include "shared/core/uTFuncoes.h"

#include <QFileInfo>

namespace {

const QString kAgenda = QStringLiteral("Agenda");
const QString kFTP = QStringLiteral("FTP");
const QString kBurn = QStringLiteral("BURN");
const QString kLegado = QStringLiteral("YUXBKP");
const QString kHorarios = QStringLiteral("HORARIOS");
const QString kInicializacao = QStringLiteral("INICIALIZACAO");
const QString kAplicacao = QStringLiteral("APLICACAO");
const QString kPastaPadrao = QStringLiteral("PASTAPADRAO");
const QString kPastaCopia = QStringLiteral("PASTACOPIA");

const char *const kDias[8] = {"DOMINGO", "SEGUNDA", "TERCA", "QUARTA", "QUINTA", "SEXTA", "SABADO", "TODODIA"};

TBackupConfigInicializacao paraInicializacao(int v)
{
    return v == bkpServico ? bkpServico : v == bkpAplicacao ? bkpAplicacao : bkpNenhum;
}

TBackupConfigAplicacao paraAplicacao(int v)
{
    return v == bapTodos ? bapTodos : v == bapUsuario ? bapUsuario : bapNenhum;
}

// False, zero and empty values are never written: their keys are deleted.
bool gravarTexto(TArquivoIni &ini, const QString &secao, const QString &chave, const QString &valor)
{
    return valor.isEmpty() ? ini.ApagarChave(secao, chave) : ini.EscreverTexto(secao, chave, valor);
}

bool gravarFlag(TArquivoIni &ini, const QString &secao, const QString &chave, bool valor)
{
    return gravarTexto(ini, secao, chave, valor ? QStringLiteral("1") : QString());
}

bool gravarInteiro(TArquivoIni &ini, const QString &secao, const QString &chave, int valor)
{
    return gravarTexto(ini, secao, chave, valor != 0 ? QString::number(valor) : QString());
}

} // namespace

TBackupConfig::TBackupConfig(const QString &pastaExe)
{
    _dir = pastaExe.isEmpty() ? TArquivoIni::PastaExecutavel() : TArquivoIni::ComBarra(pastaExe);
    LocalizarArquivo();
    // What a save cut off by a kill left beside the file.
    zv::removeStaleSaveFiles(FArquivo);
    Atualizar();
}

void TBackupConfig::LocalizarArquivo()
{
    FArquivo = TArquivoIni::LocalizarArquivo(_dir, QStringLiteral("Backup.ini"));
}

bool *TBackupConfig::Dia(int i)
{
    bool *dias[8] = {&FDomingo, &FSegunda, &FTerca, &FQuarta, &FQuinta, &FSexta, &FSabado, &FTodoDia};
    return dias[i];
}

void TBackupConfig::Atualizar()
{
    std::optional<AgendaLegada> legadoNaoMovido;
    if (QFileInfo(TArquivoIni::LocalizarArquivo(_dir, QStringLiteral("yuxcon.ini"))).isFile())
        legadoNaoMovido = ImportarLegado();

    LocalizarArquivo();
    TArquivoIni ini(FArquivo);
    // The intact keys of a damaged file are read below; the file itself is kept beside and then
    // written back clean, so that no later save drops what could not be read.
    if (ini.Existe() && !ini.Integro() && PodeGravar(ini))
        ini.Regravar();
    for (int i = 0; i < 8; ++i)
        *Dia(i) = ini.LerBooleano(kAgenda, QLatin1String(kDias[i]), false);
    FHorarios = ini.LerTexto(kAgenda, kHorarios);
    FInicializacao = paraInicializacao(ini.LerInteiro(kAgenda, kInicializacao, 0));
    FAplicacao = paraAplicacao(ini.LerInteiro(kAgenda, kAplicacao, 0));
    FPastaPadrao = ini.LerTexto(kAgenda, kPastaPadrao);
    FPastaCopia = ini.LerTexto(kAgenda, kPastaCopia);

    FFTP.SetEnviarFTP(ini.LerBooleano(kFTP, QStringLiteral("Campo1"), false));
    FFTP.SetServidor(TFuncoes::ROT128Desfaz(ini.LerTexto(kFTP, QStringLiteral("Campo2"))));
    FFTP.SetUsuario(TFuncoes::ROT128Desfaz(ini.LerTexto(kFTP, QStringLiteral("Campo3"))));
    FFTP.SetSenha(TFuncoes::ROT128Desfaz(ini.LerTexto(kFTP, QStringLiteral("Campo4"))));
    FFTP.SetPorta(TFuncoes::ROT128Desfaz(ini.LerTexto(kFTP, QStringLiteral("Campo5"))));
    FFTP.SetPasta(TFuncoes::ROT128Desfaz(ini.LerTexto(kFTP, QStringLiteral("Campo6"))));
    FFTP.SetLogDetalhado(ini.LerBooleano(kFTP, QStringLiteral("Campo7"), false));

    FBurn.SetGravar(ini.LerBooleano(kBurn, QStringLiteral("Gravar"), false));
    FBurn.SetDrive(ini.LerTexto(kBurn, QStringLiteral("Drive")));
    FBurn.SetEjetar(ini.LerBooleano(kBurn, QStringLiteral("Ejetar"), false));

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
    TArquivoIni yux(TArquivoIni::LocalizarArquivo(_dir, QStringLiteral("yuxcon.ini")));
    if (!yux.ExisteSecao(kLegado))
        return std::nullopt;

    AgendaLegada a;
    for (int i = 0; i < 8; ++i)
        a.dias[i] = yux.LerBooleano(kLegado, QLatin1String(kDias[i]), false);
    a.horarios = yux.LerTexto(kLegado, kHorarios);
    a.inicializacao = yux.LerInteiro(kLegado, kInicializacao, 0);
    a.aplicacao = yux.LerInteiro(kLegado, kAplicacao, 0);
    a.pastaPadrao = yux.LerTexto(kLegado, kPastaPadrao);

    LocalizarArquivo();
    TArquivoIni bkp(FArquivo);
    bool ok = PodeGravar(bkp);
    for (int i = 0; i < 8; ++i)
        ok = gravarFlag(bkp, kAgenda, QLatin1String(kDias[i]), a.dias[i]) && ok;
    ok = gravarTexto(bkp, kAgenda, kHorarios, a.horarios) && ok;
    ok = gravarInteiro(bkp, kAgenda, kInicializacao, a.inicializacao) && ok;
    ok = gravarInteiro(bkp, kAgenda, kAplicacao, a.aplicacao) && ok;
    ok = gravarTexto(bkp, kAgenda, kPastaPadrao, a.pastaPadrao) && ok;
    if (ok && bkp.ExisteSecao(kAgenda) && bkp.SecaoVazia(kAgenda))
        ok = bkp.ApagarSecao(kAgenda);
    if (!ok)
        return a;
    if (bkp.Existe() && bkp.SemSecoes())
        bkp.ApagarArquivo();

    // The product's own file keeps its encoding; a failed erase only means the next load moves
    // the same values again.
    yux.SetManterCodificacao(true);
    yux.ApagarSecao(kLegado);
    return std::nullopt;
}

void TBackupConfig::SalvarBackup()
{
    LocalizarArquivo();
    TArquivoIni ini(FArquivo);
    ini.SetManterCodificacao(FManterCodificacao);
    if (!PodeGravar(ini))
        throw zv::Error(QStringLiteral("O arquivo de configurações \"%1\" está danificado e não pôde ser copiado; "
                                       "ele não foi alterado.")
                            .arg(FArquivo));
    // The first write that fails stops the save: the file keeps what was written before it.
    const auto conferir = [&ini](bool ok) {
        if (!ok)
            throw zv::Error(QStringLiteral("Não foi possível gravar as configurações em \"%1\": %2")
                                .arg(ini.Arquivo(), ini.UltimoErro()));
    };
    int secoesApagadas = 0;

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
    if (agendaVazia) {
        conferir(ini.ApagarSecao(kAgenda));
        ++secoesApagadas;
    }

    const bool camposFTP = !FFTP.Servidor().isEmpty() && !FFTP.Usuario().isEmpty() && !FFTP.Senha().isEmpty()
                           && !FFTP.Pasta().isEmpty();
    if (!FFTP.EnviarFTP())
        conferir(ini.ApagarChave(kFTP, QStringLiteral("Campo1")));
    else if (camposFTP)
        conferir(ini.EscreverTexto(kFTP, QStringLiteral("Campo1"), QStringLiteral("1")));
    else
        throw zv::Error(QStringLiteral("Para Agendamento com Envio à FTP os Seguintes Campos são Obrigatórios: "
                                       "Servidor, Usuário, Senha e Pasta"));
    conferir(gravarTexto(ini, kFTP, QStringLiteral("Campo2"), TFuncoes::ROT128(FFTP.Servidor())));
    conferir(gravarTexto(ini, kFTP, QStringLiteral("Campo3"), TFuncoes::ROT128(FFTP.Usuario())));
    conferir(gravarTexto(ini, kFTP, QStringLiteral("Campo4"), TFuncoes::ROT128(FFTP.Senha())));
    const bool porta21 = FFTP.Porta() == QLatin1String("21");
    conferir(gravarTexto(ini, kFTP, QStringLiteral("Campo5"), porta21 ? QString() : TFuncoes::ROT128(FFTP.Porta())));
    conferir(gravarTexto(ini, kFTP, QStringLiteral("Campo6"), TFuncoes::ROT128(FFTP.Pasta())));
    conferir(gravarFlag(ini, kFTP, QStringLiteral("Campo7"), FFTP.LogDetalhado()));
    if (FFTP.Servidor().isEmpty() && FFTP.Usuario().isEmpty() && FFTP.Senha().isEmpty() && FFTP.Pasta().isEmpty()
        && (porta21 || FFTP.Porta().isEmpty()) && !FFTP.LogDetalhado()) {
        conferir(ini.ApagarSecao(kFTP));
        ++secoesApagadas;
    }

    conferir(gravarFlag(ini, kBurn, QStringLiteral("Gravar"), FBurn.Gravar()));
    conferir(gravarTexto(ini, kBurn, QStringLiteral("Drive"), FBurn.Drive()));
    conferir(gravarFlag(ini, kBurn, QStringLiteral("Ejetar"), FBurn.Ejetar()));
    if (!FBurn.Gravar() && FBurn.Drive().isEmpty() && !FBurn.Ejetar()) {
        conferir(ini.ApagarSecao(kBurn));
        ++secoesApagadas;
    }

    // An empty configuration leaves no file, unless other sections (retention, alerts) live in it.
    if (secoesApagadas == 3 && ini.SemSecoes())
        conferir(ini.ApagarArquivo());
}

bool TBackupConfig::PodeGravar(TArquivoIni &ini)
{
    if (!ini.Existe() || ini.Integro())
        return true;
    const QString copia = ini.GuardarCopiaIlegivel();
    if (copia.isEmpty())
        return false;
    FIlegivel = copia;
    return true;
}
