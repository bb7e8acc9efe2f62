/*
 * Moves the schedule editor's values between the configuration store, its FTP part and the alert
 * and retention settings, and checks them before saving. De builds an edit from a store, and
 * Validar checks one. Gravar calls Validar, then writes the store and the alert settings, and
 * reloads the store whether or not the writes succeed. CopiarPara is the one place alert values
 * are handed over; Gravar uses it, and so does Validar on a throwaway object.
 */
#include "backup/core/uEdicaoAgenda.h"

#include "backup/core/uAgendador.h"
#include "backup/core/uTBackupConfigAlerta.h"

#include "platform/core/Error.h"

#include <QRegularExpression>

TEdicaoAgenda TEdicaoAgenda::De(const TBackupConfig &config)
{
    TEdicaoAgenda e;
    e.Inicializacao = config.Inicializacao();
    e.Aplicacao = config.Aplicacao();
    // The index order must match Gravar's setters: 0 to 6 are Sunday to Saturday, and 7 is every
    // day.
    const bool dias[8] = {config.Domingo(), config.Segunda(), config.Terca(), config.Quarta(),
                          config.Quinta(),  config.Sexta(),   config.Sabado(), config.TodoDia()};
    std::copy(std::begin(dias), std::end(dias), e.Dias);
    // The store's rule: a slot is chosen when its text occurs anywhere in the key.
    for (const QString &h : TAgendador::TodosHorarios())
        if (config.Horarios().contains(h))
            e.Horarios.append(h);
    e.PastaPadrao = config.PastaPadrao();
    e.PastaCopia = config.PastaCopia();
    const TBackupConfigFTP &f = config.FTP();
    e.EnviarFTP = f.EnviarFTP();
    e.FTPServidor = f.Servidor();
    e.FTPPorta = f.Porta();
    e.FTPUsuario = f.Usuario();
    e.FTPSenha = f.Senha();
    e.FTPPasta = f.Pasta();
    const TBackupConfigAlerta alerta(config.Arquivo());
    e.Manter = alerta.Manter();
    e.AlertaServidor = alerta.Servidor();
    e.AlertaPorta = alerta.Porta();
    e.AlertaTLS = alerta.TLS();
    e.AlertaUsuario = alerta.Usuario();
    e.AlertaSenha = alerta.Senha();
    e.AlertaDestino = alerta.Destino();
    e.AlertaDias = alerta.DiasSemBackup();
    return e;
}

void TEdicaoAgenda::CopiarPara(TBackupConfigAlerta &alerta) const
{
    alerta.SetManter(Manter);
    // Server and recipient are trimmed as they are stored; user and password are kept exactly as
    // typed.
    alerta.SetServidor(AlertaServidor.trimmed());
    alerta.SetPorta(AlertaPorta);
    alerta.SetTLS(AlertaTLS);
    alerta.SetUsuario(AlertaUsuario);
    alerta.SetSenha(AlertaSenha);
    alerta.SetDestino(AlertaDestino.trimmed());
    alerta.SetDiasSemBackup(AlertaDias);
}

QString TEdicaoAgenda::Validar() const
{
    // Matches ASCII control characters 0x00 to 0x1f and DEL. Only the store and FTP fields are
    // checked here; the alert fields are left to the alert's own Validar below.
    static const QRegularExpression controle(QStringLiteral("[\\x00-\\x1f\\x7f]"));
    for (const QString *s : {&PastaPadrao, &PastaCopia, &FTPServidor, &FTPPorta, &FTPUsuario, &FTPSenha, &FTPPasta})
        if (s->contains(controle))
            return QStringLiteral("Os campos não podem conter caracteres de controle.");
    const QStringList todos = TAgendador::TodosHorarios();
    for (const QString &h : Horarios)
        if (!todos.contains(h))
            return QStringLiteral("Horário inválido: \"%1\".").arg(h);
    // Days and slots must be both set or both empty: a day without a slot, or slots without a day,
    // are refused.
    const bool algumDia = std::any_of(std::begin(Dias), std::end(Dias), [](bool d) { return d; });
    if (algumDia && Horarios.isEmpty())
        return QStringLiteral("Selecione ao menos um horário para o backup.");
    if (!algumDia && !Horarios.isEmpty())
        return QStringLiteral("Selecione os dias da semana ou \"Todo Dia\".");
    if (algumDia && PastaPadrao.trimmed().isEmpty())
        return QStringLiteral("Informe a pasta padrão do backup agendado.");
    if (Inicializacao == bkpAplicacao && Aplicacao == bapNenhum)
        return QStringLiteral("Selecione para quais usuários o Backup deve iniciar.");
    // The alert's own rules, on values that are not stored (an empty file name keeps it so).
    TBackupConfigAlerta alerta{QString()};
    CopiarPara(alerta);
    if (const QString m = alerta.Validar(); !m.isEmpty())
        return m;
    if (!FTPPorta.isEmpty()) {
        bool ok = false;
        const int porta = FTPPorta.toInt(&ok);
        // The round-trip comparison refuses forms that toInt accepts but that are not plain
        // digits. For example, "021" parses to 21, but QString::number gives "21", so it fails;
        // "+21" fails the same way.
        if (!ok || porta < 1 || porta > 65535 || FTPPorta != QString::number(porta))
            return QStringLiteral("Porta do FTP inválida: informe um número entre 1 e 65535.");
    }
    if (EnviarFTP && (FTPServidor.trimmed().isEmpty() || FTPUsuario.isEmpty() || FTPSenha.isEmpty()
                      || FTPPasta.trimmed().isEmpty()))
        return QStringLiteral("Para Agendamento com Envio à FTP os Seguintes Campos são Obrigatórios: "
                              "Servidor, Usuário, Senha e Pasta");
    return {};
}

void TEdicaoAgenda::Gravar(TBackupConfig &config) const
{
    const QString invalido = Validar();
    if (!invalido.isEmpty())
        throw zv::Error(invalido);
    config.SetInicializacao(Inicializacao);
    // The start-up choice means nothing without start-up as an application.
    config.SetAplicacao(Inicializacao == bkpAplicacao ? Aplicacao : bapNenhum);
    config.SetDomingo(Dias[0]);
    config.SetSegunda(Dias[1]);
    config.SetTerca(Dias[2]);
    config.SetQuarta(Dias[3]);
    config.SetQuinta(Dias[4]);
    config.SetSexta(Dias[5]);
    config.SetSabado(Dias[6]);
    config.SetTodoDia(Dias[7]);
    QStringList ordenados;
    for (const QString &h : TAgendador::TodosHorarios())
        if (Horarios.contains(h))
            ordenados.append(h);
    config.SetHorarios(ordenados.join(u';'));
    config.SetPastaPadrao(PastaPadrao.trimmed());
    config.SetPastaCopia(PastaCopia.trimmed());
    TBackupConfigFTP f = config.FTP();
    f.SetEnviarFTP(EnviarFTP);
    f.SetServidor(FTPServidor.trimmed());
    f.SetPorta(FTPPorta);
    f.SetUsuario(FTPUsuario);
    f.SetSenha(FTPSenha);
    f.SetPasta(FTPPasta.trimmed());
    config.SetFTP(f);
    // Set only around the save and cleared on both paths, so the store keeps the file's existing
    // encoding for this write alone.
    config.SetManterCodificacao(true);
    try {
        config.SalvarBackup();
        TBackupConfigAlerta alerta(config.Arquivo());
        CopiarPara(alerta);
        alerta.Salvar();
    } catch (...) {
        // The store shows what the file holds, not the values that could not be saved.
        config.SetManterCodificacao(false);
        // Reloads from disk, so the store drops the in-memory values set above. The alert is saved
        // after the store, so a failure there leaves the store file already written.
        config.Atualizar();
        throw;
    }
    config.SetManterCodificacao(false);
    config.Atualizar();
}
