#pragma once

#include "backup/core/uContextoExecucao.h"

#include <QMap>
#include <QStringList>

#include <functional>

// The window as the runs see it: plain values, recorded output.
class Contexto : public TContextoExecucao {
public:
    QStringList linhas;
    QStringList perguntas;
    QStringList mensagens;
    QStringList registros;
    QMap<QString, bool> opcoes;
    QMap<QString, QString> textos;
    TCamposConexao conexao;
    QString logBkp;
    bool automatica = false;
    bool icone = false;
    bool janela = true;
    int compactar = 0, enviar = 0, desligar = 0, salvarLog = 0, repintar = 0;
    bool extraiu = false;
    QString extraiPrincipal, extraiLog;

    // Called after each line is added (a test may act at a given step of a run).
    std::function<void(const QString &)> aoAdicionar;

    void AdicionarLog(const QString &linha) override
    {
        linhas << linha;
        if (aoAdicionar)
            aoAdicionar(linha);
    }
    void ProcessarMensagens() override { ++repintar; }
    void RegistraMensagemLog(const QString &m) override { registros << m; }
    bool Mensagem(const QString &texto, const QString &titulo, TIcone, bool) override
    {
        mensagens << titulo + u'|' + texto;
        return true;
    }
    void CursorEspera(bool) override {}
    void MostrarProgresso(bool) override {}
    void DefinirProgresso(qint64, qint64) override {}
    void TextoProgresso(const QString &) override {}
    void MostrarBotaoCancelarFTP(bool) override {}
    void MostrarBotaoFechar(bool) override {}
    bool JanelaVisivel() const override { return janela; }
    bool JanelaNormal() const override { return true; }
    bool ExecucaoAutomatica() const override { return automatica; }
    bool Opcao(const QString &nome) const override { return opcoes.value(nome); }
    QString Texto(const QString &nome) const override { return textos.value(nome); }
    void DefinirTexto(const QString &nome, const QString &valor) override { textos[nome] = valor; }
    QString LogBkp() const override { return logBkp; }
    QStringList OutrosArquivos() const override { return {}; }
    QStringList ListaFTP() const override { return {}; }
    QString ArquivoHistorico() const override { return {}; }
    TDestinoFTP DestinoFTP() const override { return {}; }
    bool DriveDisponivel(QChar) override { return true; }

    TCamposConexao &Conexao() override { return conexao; }
    bool LogVazio() const override { return linhas.isEmpty(); }
    bool Pergunta(const QString &texto, const QString &titulo) override
    {
        perguntas << titulo + u'|' + texto;
        return false;
    }
    void SalvarLog() override { ++salvarLog; }
    void DefinirLogBkp(const QString &a) override { logBkp = a; }
    bool IconeVisivel() const override { return icone; }
    void CompactarBackup() override { ++compactar; }
    bool ExtrairBackup(QString &principal, QString &log) override
    {
        principal = extraiPrincipal;
        log = extraiLog;
        return extraiu;
    }
    void EnviarFTP() override { ++enviar; }
    void ChecaDesligar() override { ++desligar; }
};
