#pragma once

#include "backup/core/CamposConexao.h"
#include "backup/core/uOpcoesExecucao.h"

#include <QRect>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>

class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QTabWidget;
class QTimer;
class QToolButton;
class QAbstractItemView;

class TAgendador;
class TBackupConfig;
class TContextoJanela;
class THistoricoBackup;
class TOutrosArquivos;
class TPaginaArquivos;
class TPaginaBackup;
class TPaginaFTP;
class TPaginaMsg;
class TPaginaOpcoes;
class TPaginaPastas;
class TPaginaYuxLogBkp;
class TIconeBandeja;
class TYUXCheckBox;
namespace zv {
class RadioGroup;
class SpinEdit;
namespace os {
class SingleInstance;
}
}

// The backup tool's main window: a wizard over the backup, restore, cycle, packing and upload
// runs, with the schedule display, the history and the other-files list.
class TfBackup : public QWidget {
    Q_OBJECT
public:
    using Tarefa = TTarefa;

    // pastaPrograma: the folder of the product and of the tool's own files (the executable's
    // folder when empty); argumentos: the command line without the program name.
    explicit TfBackup(const QStringList &argumentos, const QString &pastaPrograma = QString(),
                      QWidget *parent = nullptr);
    ~TfBackup() override;

    Tarefa TarefaSelecionada() const;
    QWidget *PaginaAtual() const;
    // A run, a database service or the ZIP component is at work: the window refuses to close.
    bool Ocupado() const;
    QString PastaPrograma() const { return FPastaPrograma; }
    TBackupConfig &Configuracao() const { return *bkpcon; }
    THistoricoBackup &Historico() const { return *FHistorico; }
    TOutrosArquivos &OutrosArquivos() const { return *FOutros; }

    // Whether the notification-area icon is to be shown at start (the scheduler's rule).
    bool DeveMostrarIconeBandeja() const;
    // Whether the icon is shown now; the application shows the window at start only when not.
    bool IconeBandejaVisivel() const;
    // The notification-area icon with its menu (`TrayIcon1`, `PopupMenu1`).
    TIconeBandeja *IconeBandeja() const { return FIcone; }
    TAgendador &Agendador() const { return *FAgendador; }
    // Another instance of the program for the same folder holds the notification area and the
    // schedule.
    bool JahNaBandeja() const { return FJahNaBandeja; }

    // Files dropped on the window, as local paths.
    void ArquivosSoltos(const QStringList &arquivos);
    // Shows the schedule on tsAgendar and arms or disarms Timer1.
    void MostraAgenda();
    // Termination signals and another program's end request: the run in progress stops at its
    // next step and cleans up, no question is asked, then the program ends.
    void EncerrarPrograma();

    // The history and the other-files list, in the program folder.
    QString ArqLog() const;
    QString ArqOutros() const;
    // Where the last restore extracted its archive.
    QString BKPDIR() const { return FBKPDIR; }

    // The database the window works on and how to reach it (detected at start).
    TCamposConexao Conexao() const;
    // The database of a run: the scheduler's unattended runs keep to the product's database,
    // whatever a restore in the window chose.
    TCamposConexao Conexao(bool execucaoAutomatica) const;
    void DefinirConexao(const TCamposConexao &campos);
    // The user's network domain (read at start): internal domains are offered the local server
    // for a new database.
    void DefinirDominio(const QString &dominio) { _Dominio = dominio; }

signals:
    // The window accepted to close: the program ends (the application does not quit on its own
    // when its last window goes, since it may live hidden in the notification area).
    void Fechada();

private:
    // Controls, by the names the other units and tests use (tests find them by these names).
    QWidget *fraTitulo;
    QLabel *lbSis;
    QStackedWidget *PageControl1;
    QWidget *tsOpcoes, *tsPastas, *tsBackup, *tsMsg, *tsAgendar, *tsYuxLogBkp, *tsArquivos, *tsFTP;
    QPushButton *btnSobre, *btnSalvar, *btnVoltar, *btnAvancar, *btnCancelar, *btnCancelarFTP;

    TPaginaOpcoes *FPaginaOpcoes;
    QRadioButton *rbBackup, *rbRestaurar, *rbEnviarFTP;

    TPaginaPastas *FPaginaPastas;
    QLabel *lbBackup, *Label12;
    QLineEdit *edtDestino;
    QToolButton *SpeedButton1;
    QPushButton *btnRestaurarPastaPadrao, *btnSalvarPastaPadrao;

    QLabel *lbArquivo;
    QLineEdit *edtBanco, *edtArquivo;
    QToolButton *btnNovoBanco;
    TPaginaBackup *FPaginaBackup;
    QLabel *lbZipCheck, *lbArquivosCheck, *Label8, *Label6;
    TYUXCheckBox *ckVerbose, *ckZIP, *ckArquivos, *ckDesligar, *ckLog, *ckFTP;
    zv::SpinEdit *edtEsperar;
    QLineEdit *edtPastaFTP;

    TPaginaMsg *FPaginaMsg;
    QPlainTextEdit *Log;

    QTabWidget *pcAgendar;
    zv::RadioGroup *rgInicializacao, *rgAplicacao;
    QListWidget *clbSemana, *clbHorarios;
    QLabel *pnlPastaPadrao;
    QPushButton *btnAgendarBackup;
    QTimer *Timer1;

    QAbstractItemView *YUXDBGrid1, *YUXDBGrid2;
    TPaginaYuxLogBkp *FPaginaYuxLogBkp;
    QPushButton *btnAdArq;
    TPaginaArquivos *FPaginaArquivos;
    QLabel *lbTotalArquivos;

    TPaginaFTP *FPaginaFTP;
    QPushButton *btnAddFTP;
    QLineEdit *edtPastaFTPVarios;

private slots:
    void btnAvancarClick();
    void btnVoltarClick();
    void btnCancelarClick();
    void btnSobreClick();
    void btnSalvarClick();
    void btnNovoBancoClick();
    void btnAgendarBackupClick();
    void btnRestaurarPastaPadraoClick();
    void btnSalvarPastaPadraoClick();
    void SpeedButton1Click();
    // The scheduler's tick (armed by MostraAgenda).
    void Timer1Timer();
    // The icon's menu: "Abrir" (also a double click and a balloon click), "Log" and
    // "Encerrar Backup Zorvanti".
    void mnAbrirClick();
    void mnLogClick();
    void mnFecharClick();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void criarControles();
    QWidget *criarOpcoes();
    QWidget *criarPastas();
    QWidget *criarBackup();
    QWidget *criarMsg();
    QWidget *criarAgendar();
    QWidget *criarYuxLogBkp();
    QWidget *criarArquivos();
    QWidget *criarFTP();
    QWidget *criarBarraInferior();

    // Run log.
    void AdicionaLog(const QString &linha);
    void Repintar();
    // The options of a run, taken from the controls when it starts.
    TOpcoesExecucao OpcoesExecucao() const;

    void FormCreate();
    void FormShow();
    void CarregarConexao();
    void MostraPagina(QWidget *pagina);
    void AposAvancar();
    void AtualizaSalvarLog();
    void DesfazNovoBanco();
    void AbrirFonteRestauracao(const QString &nome);
    void RestauraTamanhoAposExecucao();
    void AvancarNoBackup();
    bool AvancarNoFTP();
    void ExecutarTarefa(Tarefa tarefa);
    void ExecutarTarefaNoTrabalho(Tarefa tarefa);
    // Shows what a run handed back (the cleaned upload folder, the extraction folder).
    void AplicarResultado(const TOpcoesExecucao &opcoes);
    void LigarListas();
    int ContaOutrosArquivos();
    QString NomeArquivo(const QString &pasta, const QString &prefixo, const QString &extensao) const;
    // Where backups are made: the default folder, else the database's folder.
    QString PastaBackups() const;
    void EsperarAgendamento(const QString &programa);
    static bool ExtensaoDeBackup(const QString &arquivo);

    void LigarBandeja();
    void EncerrarQuandoLivre();
    // The scheduler's run begins or ends: its page, the buttons of a run, the icon's menu.
    void MarcarExecucao(bool emAndamento);
    void RestaurarJanela();

    QStringList FArgumentos;
    QString FPastaPrograma;
    friend class TContextoJanela;
    std::unique_ptr<zv::os::SingleInstance> FInstancia;
    std::unique_ptr<TBackupConfig> bkpcon;
    std::unique_ptr<TContextoJanela> FContexto;
    THistoricoBackup *FHistorico;
    TOutrosArquivos *FOutros;
    TIconeBandeja *FIcone = nullptr;
    std::unique_ptr<TAgendador> FAgendador;
    bool FOcupado = false;
    bool FMaximizadaPelaExecucao = false;
    QRect FGeometriaAntesExecucao;
    // "Novo Banco de Dados" changes the target of one restore only: the database before it.
    bool FNovoBanco = false;
    QString FServidorAntesNovoBanco;
    QString FCaminhoFDBAntesNovoBanco;
    bool FExecucaoAgendada = false; // the scheduler's run, from its start to its report
    bool FEncerrando = false;       // the program is ending: no more boxes
    QString FTituloBalao; // the notification-area icon's balloon title and hint
    QString sSiglaSistema; // the product code of the balloons
    // The scheduler's unattended run is in progress (the icon animates): no questions.
    bool ExecucaoAutomatica = false;
    bool FJahNaBandeja = false;
    QString FAvisoContas; // the accounts file is open to other users
    QString FBKPDIR;
    QString sServidor;
    QString sPorta;
    QString sCaminhoFDB;
    QString sCaminhoDAT;
    QString sUsuario;
    QString sSenha;
    QString _Dominio;
};
