#pragma once

#include "backup/core/uContextoExecucao.h"
#include "backup/core/uOpcoesExecucao.h"

#include <QList>
#include <QStringList>

#include <functional>

// The window as the runs see it: every line, message and question recorded, questions answered
// from a script; the run's options beside them as plain values (a run takes `opcoes` with the
// roles: `TRotinasBanco r(c, c, c, c.opcoes)`).
class TContextoTeste : public TContextoExecucao {
public:
    TOpcoesExecucao opcoes;

    QStringList linhas;    // run log
    QStringList registros; // history messages
    QStringList mensagens; // "title|text"
    QStringList perguntas; // "title|text"
    QList<bool> respostas; // answers to the questions in order; false once used up
    bool respostaMensagem = true; // OK of an OK/Cancel box
    bool janela = true, normal = true, drive = true;
    int repintar = 0, salvarLog = 0, desligar = 0;

    bool progressoVisivel = false, cancelarVisivel = false, fecharVisivel = true;
    qint64 posicao = 0, maximo = 0;
    QList<qint64> posicoes;
    QStringList textosProgresso; // non-empty texts only

    // Called after each line (a test may act at a given step of a run) and at each event pass.
    std::function<void(const QString &)> aoAdicionar;
    std::function<void()> aoProcessar;

    void AdicionarLog(const QString &linha) override
    {
        linhas << linha;
        if (aoAdicionar)
            aoAdicionar(linha);
    }
    void ProcessarMensagens() override
    {
        ++repintar;
        if (aoProcessar)
            aoProcessar();
    }
    void RegistraMensagemLog(const QString &m) override { registros << m; }
    bool Mensagem(const QString &texto, const QString &titulo, TIcone, bool) override
    {
        mensagens << titulo + u'|' + texto;
        return respostaMensagem;
    }
    void CursorEspera(bool) override {}
    void MostrarProgresso(bool v) override { progressoVisivel = v; }
    void DefinirProgresso(qint64 p, qint64 m) override
    {
        posicao = p;
        maximo = m;
        posicoes << p;
    }
    void TextoProgresso(const QString &t) override
    {
        if (!t.isEmpty())
            textosProgresso << t;
    }
    void MostrarBotaoCancelarFTP(bool v) override { cancelarVisivel = v; }
    void MostrarBotaoFechar(bool v) override { fecharVisivel = v; }
    bool JanelaVisivel() const override { return janela; }
    bool JanelaNormal() const override { return normal; }
    bool DriveDisponivel(QChar) override { return drive; }

    bool LogVazio() const override { return linhas.isEmpty(); }
    bool Pergunta(const QString &texto, const QString &titulo) override
    {
        perguntas << titulo + u'|' + texto;
        return !respostas.isEmpty() && respostas.takeFirst();
    }
    void SalvarLog() override { ++salvarLog; }
    void ChecaDesligar() override { ++desligar; }
};
