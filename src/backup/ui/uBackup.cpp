/*
 * The main wizard window of the backup tool. It is a stack of pages (options, folders, backup
 * settings, messages, schedule, history, other files and FTP) driven by Voltar and Avançar, plus a
 * notification-area icon and a scheduler driven by a 30-second timer. The constructor builds the
 * controls and then calls FormCreate, which creates the configuration, the run context, the two
 * lists, the icon and the scheduler in that order, because each later part takes references to
 * earlier ones. A run started from Avançar is handed to FContexto with options read from the
 * screen; while busy flags are set, closing and drops are refused. EncerrarPrograma ends the
 * program by interrupting the run and polling until nothing is busy.
 */
#include "backup/ui/uBackup.h"
#include "backup/ui/uAgendamento.h"

#include "backup/core/uAgendador.h"
#include "backup/core/uCompactar.h"
#include "backup/core/uContextoExecucao.h"
#include "backup/core/uEnviarFTP.h"
#include "backup/core/uContasInternas.h"
#include "backup/core/uHistoricoBackup.h"
#include "backup/core/uOutrosArquivos.h"
#include "backup/core/uRotinasBanco.h"
#include "backup/core/uTBackupConfig.h"
#include "backup/core/uTZorvantiConexoes.h"
#include "backup/ui/uContextoJanela.h"
#include "backup/ui/uFormPretoTransparente.h"
#include "backup/ui/uIconeBandeja.h"
#include "backup/ui/uMensagensErro.h"
#include "backup/ui/uPaginaComum.h"
#include "backup/ui/uPaginaFTP.h"
#include "backup/ui/uPaginaArquivos.h"
#include "backup/ui/uPaginaYuxLogBkp.h"
#include "backup/ui/uPaginaAgendar.h"
#include "backup/ui/uPaginaMsg.h"
#include "backup/ui/uPaginaOpcoes.h"
#include "backup/ui/uPaginaBackup.h"
#include "backup/ui/uPaginaPastas.h"
#include "backup/ui/uPonteExecucao.h"
#include "platform/core/Error.h"
#include "platform/os/SingleInstance.h"
#include "platform/core/SaveFile.h"
#include "platform/widgets/ErrorGuard.h"
#include "platform/widgets/GradientPanel.h"
#include "platform/widgets/GridBinding.h"
#include "platform/widgets/MessageBox.h"
#include "platform/widgets/RadioGroup.h"
#include "platform/widgets/SpinEdit.h"
#include "platform/widgets/UiServices.h"
#include "shared/ui/FrameTitulo.h"
#include "platform/dataset/DataSet.h"
#include "platform/dataset/DataSetModel.h"
#include "shared/ui/YUXCheckBox.h"
#include "shared/ui/uDesligarComputador.h"
#include "shared/ui/YUXDBGrid.h"
#include "shared/ui/funcoesAPI.h"
#include "shared/ui/uSobre.h"
#include "shared/core/uTFuncoes.h"

#include <QAbstractButton>
#include <QApplication>
#include <QScopeGuard>
#include <QTextDocument>

#include <algorithm>
#include <limits>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDateTime>
#include <QDialog>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QEventLoop>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStackedWidget>
#include <QStyle>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// Shown when a restore source lacks one of the extensions ExtensaoDeBackup accepts, so the two
// lists must be kept in step.
const QString kMsgExtensoes =
    QStringLiteral("Apenas Arquivos com extensão zip, sbk, fbk e gbk podem ser informados como fonte de backup");

// The product picture of the left panel: a database drum.
QPixmap figuraProduto()
{
    QPixmap p(96, 110);
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    const QColor corpo(0, 128, 128), topo(0, 170, 170), linha(0, 90, 90);
    g.setPen(QPen(linha, 2));
    // The three segments are drawn bottom-up at y = 76, 48 and 20, so each upper body covers the
    // lower one's top. The pen-less rectangle hides the part of each bottom ellipse's outline that
    // falls inside the body, and the top ellipse at y 10 is drawn last as the lid.
    for (int i = 2; i >= 0; --i) {
        const qreal y = 20 + i * 28;
        g.setBrush(corpo);
        g.drawRect(QRectF(8, y, 80, 28));
        g.drawEllipse(QRectF(8, y + 18, 80, 20));
        g.setPen(Qt::NoPen);
        g.drawRect(QRectF(9, y + 10, 78, 18));
        g.setPen(QPen(linha, 2));
    }
    g.setBrush(topo);
    g.drawEllipse(QRectF(8, 10, 80, 20));
    return p;
}


// A 3-pixel gradient stripe used as a separator. It has a fixed height when horizontal and a fixed
// width when vertical, and the other dimension stretches with the layout.
QWidget *faixa(QWidget *parent, Qt::Orientation orientacao)
{
    auto *g = new zv::GradientPanel(parent);
    g->setStartColor(QColor(0, 128, 128));
    g->setEndColor(QColor(192, 220, 192));
    g->setBaseColor(QColor(0, 149, 149));
    g->setColorSteps(50);
    g->setOrientation(orientacao);
    if (orientacao == Qt::Horizontal)
        g->setFixedHeight(3);
    else
        g->setFixedWidth(3);
    return g;
}



} // namespace

TfBackup::TfBackup(const QStringList &argumentos, const QString &pastaPrograma, QWidget *parent)
    : QWidget(parent), FArgumentos(argumentos),
      FPastaPrograma(pastaPrograma.isEmpty() ? QCoreApplication::applicationDirPath() : pastaPrograma)
{
    // Paths are built later as folder + name, so the folder must end in a slash.
    if (!FPastaPrograma.endsWith(u'/'))
        FPastaPrograma += u'/';
    setObjectName(QStringLiteral("fBackup"));
    // Before the window's creation: an instance already running for this folder keeps the
    // notification area and the schedule; this one is an interactive window only.
    FInstancia = std::make_unique<zv::os::SingleInstance>(QStringLiteral("Backup"), FPastaPrograma);
    // Read once here; LigarBandeja and the icon decisions later use this stored value rather than
    // asking again.
    FJahNaBandeja = FInstancia->otherInstanceRunning();
    // Another program's request to end: as "Encerrar Backup Zorvanti" does.
    connect(FInstancia.get(), &zv::os::SingleInstance::endRequested, this, [this] { EncerrarPrograma(); });
    QFont fonte(QStringLiteral("Tahoma"));
    fonte.setPointSize(8);
    setFont(fonte);
    // What reaches the user from the platform layers is worded in Portuguese here.
    zv::setErrorTextHandler([](const std::exception_ptr &erro) { return TextoErroUsuario(erro); });
    criarControles();
    // The form's size, or more where the fonts at hand need it: the layout never cuts a text.
    resize(QSize(657, 400).expandedTo(minimumSizeHint()));
    if (const QScreen *tela = screen())
        move(tela->availableGeometry().center() - rect().center());
    // FormCreate fills controls made by criarControles, so it must come after it.
    FormCreate();
}

TfBackup::~TfBackup()
{
    // The filter was installed on the whole application in FormCreate. Removing it first stops
    // events from reaching a window that is being destroyed.
    qApp->removeEventFilter(this);
    // Closing the lists saves them; the configuration is written back as the window goes. A save
    // that fails is reported and the others still run: nothing may leave a destructor.
    const std::function<void()> passos[] = {[this] { FHistorico->Fechar(); }, [this] { FOutros->Fechar(); },
                                            [this] { bkpcon->SalvarBackup(); }};
    for (const auto &passo : passos) {
        try {
            passo();
        } catch (...) {
            const QString mensagem = zv::errorMessage(std::current_exception());
            qWarning("%s", qPrintable(mensagem));
            // While ending on request no box is shown, since nothing may wait for an answer then;
            // the warning line is all that remains.
            if (!FEncerrando) {
                // Showing the box may itself throw, and the inner catch keeps that exception
                // inside the destructor.
                try {
                    zv::showErrorBox(nullptr, TextoErroUsuario(mensagem));
                } catch (...) {
                }
            }
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Controls

void TfBackup::criarControles()
{
    auto *raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(0, 0, 0, 0);
    raiz->setSpacing(0);

    auto *titulo = new TfraTitulo(this);
    titulo->setObjectName(QStringLiteral("fraTitulo"));
    titulo->pnlTitulo->setCaption(QStringLiteral("Utilitário de Backup"));
    titulo->pnlTitulo->setColorSteps(50);
    titulo->setFixedHeight(25);
    fraTitulo = titulo;
    raiz->addWidget(fraTitulo);
    raiz->addWidget(faixa(this, Qt::Horizontal));

    auto *meio = new QHBoxLayout;
    meio->setContentsMargins(0, 0, 0, 0);
    meio->setSpacing(0);

    auto *esquerda = nomear(new QWidget(this), "pnlSistema");
    esquerda->setFixedWidth(161);
    esquerda->setAutoFillBackground(true);
    QPalette pb = esquerda->palette();
    pb.setColor(QPalette::Window, Qt::white);
    esquerda->setPalette(pb);
    auto *le = new QVBoxLayout(esquerda);
    le->setContentsMargins(8, 8, 8, 8);
    lbSis = nomear(new QLabel(esquerda), "lbSis");
    QFont fs = lbSis->font();
    fs.setBold(true);
    fs.setPointSize(20);
    lbSis->setFont(fs);
    lbSis->setStyleSheet(QStringLiteral("color: rgb(255, 128, 0);"));
    lbSis->setAlignment(Qt::AlignCenter);
    auto *imagem = nomear(new QLabel(esquerda), "imgSistema");
    imagem->setAlignment(Qt::AlignCenter);
    imagem->setPixmap(figuraProduto());
    le->addWidget(lbSis);
    le->addStretch();
    le->addWidget(imagem);
    le->addStretch();
    meio->addWidget(esquerda);
    meio->addWidget(faixa(this, Qt::Vertical));

    // Pages are switched by widget pointer through MostraPagina, so their order in the stack only
    // decides which one shows first.
    PageControl1 = nomear(new QStackedWidget(this), "PageControl1");
    tsOpcoes = criarOpcoes();
    tsPastas = criarPastas();
    tsBackup = criarBackup();
    tsMsg = criarMsg();
    tsAgendar = criarAgendar();
    tsYuxLogBkp = criarYuxLogBkp();
    tsArquivos = criarArquivos();
    tsFTP = criarFTP();
    for (QWidget *pagina : {tsOpcoes, tsPastas, tsBackup, tsMsg, tsAgendar, tsYuxLogBkp, tsArquivos, tsFTP})
        PageControl1->addWidget(pagina);
    meio->addWidget(PageControl1, 1);
    raiz->addLayout(meio, 1);
    raiz->addWidget(faixa(this, Qt::Horizontal));
    raiz->addWidget(criarBarraInferior());

    // Handed to the scheduler in LigarBandeja; each 30-second tick goes to
    // TAgendador::Timer1Timer.
    Timer1 = nomear(new QTimer(this), "Timer1");
    Timer1->setInterval(30000);
    zv::connectGuarded(Timer1, &QTimer::timeout, this, &TfBackup::Timer1Timer);
}

QWidget *TfBackup::criarOpcoes()
{
    FPaginaOpcoes = new TPaginaOpcoes;
    const auto opcoes = FPaginaOpcoes->Opcoes();
    // Options are taken by position: 0 is backup, 1 is restore and 6 is send to FTP. Any change in
    // TPaginaOpcoes's order must be matched here.
    rbBackup = opcoes.at(0).first;
    rbRestaurar = opcoes.at(1).first;
    rbEnviarFTP = opcoes.at(6).first;
    return FPaginaOpcoes;
}

QWidget *TfBackup::criarPastas()
{
    auto *pagina = FPaginaPastas = new TPaginaPastas;
    lbBackup = pagina->lbBackup();
    Label12 = pagina->Label12();
    edtDestino = pagina->edtDestino();
    SpeedButton1 = pagina->SpeedButton1();
    btnRestaurarPastaPadrao = pagina->btnRestaurarPastaPadrao();
    btnSalvarPastaPadrao = pagina->btnSalvarPastaPadrao();

    zv::connectGuarded(SpeedButton1, &QToolButton::clicked, this, &TfBackup::SpeedButton1Click);
    zv::connectGuarded(btnRestaurarPastaPadrao, &QPushButton::clicked, this, &TfBackup::btnRestaurarPastaPadraoClick);
    zv::connectGuarded(btnSalvarPastaPadrao, &QPushButton::clicked, this, &TfBackup::btnSalvarPastaPadraoClick);
    return pagina;
}

QWidget *TfBackup::criarBackup()
{
    auto *pagina = FPaginaBackup = new TPaginaBackup;
    lbArquivo = pagina->lbArquivo();
    edtBanco = pagina->edtBanco();
    edtArquivo = pagina->edtArquivo();
    btnNovoBanco = pagina->btnNovoBanco();
    lbZipCheck = pagina->lbZipCheck();
    lbArquivosCheck = pagina->lbArquivosCheck();
    Label8 = pagina->Label8();
    Label6 = pagina->Label6();
    ckVerbose = pagina->ckVerbose();
    ckZIP = pagina->ckZIP();
    ckArquivos = pagina->ckArquivos();
    ckDesligar = pagina->ckDesligar();
    ckLog = pagina->ckLog();
    ckFTP = pagina->ckFTP();
    edtEsperar = pagina->edtEsperar();
    edtPastaFTP = pagina->edtPastaFTP();

    zv::connectGuarded(btnNovoBanco, &QToolButton::clicked, this, &TfBackup::btnNovoBancoClick);
    return pagina;
}

QWidget *TfBackup::criarMsg()
{
    FPaginaMsg = new TPaginaMsg;
    Log = FPaginaMsg->Log();
    return FPaginaMsg;
}

QWidget *TfBackup::criarAgendar()
{
    auto *pagina = new TPaginaAgendar;
    pcAgendar = pagina->pcAgendar();
    rgInicializacao = pagina->rgInicializacao();
    rgAplicacao = pagina->rgAplicacao();
    clbSemana = pagina->clbSemana();
    clbHorarios = pagina->clbHorarios();
    pnlPastaPadrao = pagina->pnlPastaPadrao();
    btnAgendarBackup = pagina->btnAgendarBackup();

    zv::connectGuarded(btnAgendarBackup, &QPushButton::clicked, this, &TfBackup::btnAgendarBackupClick);
    return pagina;
}

QWidget *TfBackup::criarYuxLogBkp()
{
    FPaginaYuxLogBkp = new TPaginaYuxLogBkp;
    YUXDBGrid1 = FPaginaYuxLogBkp->YUXDBGrid1();
    return FPaginaYuxLogBkp;
}

QWidget *TfBackup::criarArquivos()
{
    FPaginaArquivos = new TPaginaArquivos;
    YUXDBGrid2 = FPaginaArquivos->YUXDBGrid2();
    btnAdArq = FPaginaArquivos->btnAdArq();
    lbTotalArquivos = FPaginaArquivos->lbTotalArquivos();
    return FPaginaArquivos;
}

QWidget *TfBackup::criarFTP()
{
    FPaginaFTP = new TPaginaFTP;
    // The FTP page's chooser starts in the same folder the other choosers use, and the lambda
    // reads that folder again at each use.
    FPaginaFTP->DefinirPastaInicial([this] { return PastaBackups(); });
    btnAddFTP = FPaginaFTP->btnAddFTP();
    edtPastaFTPVarios = FPaginaFTP->edtPastaFTPVarios();
    return FPaginaFTP;
}

QWidget *TfBackup::criarBarraInferior()
{
    auto *barra = nomear(new QWidget(this), "pnlBotoes");
    barra->setFixedHeight(41);
    barra->setAutoFillBackground(true);
    QPalette p = barra->palette();
    p.setColor(QPalette::Window, QColor(52, 73, 94));
    barra->setPalette(p);
    auto *l = new QHBoxLayout(barra);
    l->setContentsMargins(8, 5, 8, 5);
    auto botao = [&](const QString &texto, const char *nome) {
        auto *b = nomear(new QPushButton(texto, barra), nome);
        b->setCursor(Qt::PointingHandCursor);
        b->setMinimumWidth(80);
        return b;
    };
    btnSobre = botao(QStringLiteral("Sobre"), "btnSobre");
    btnSalvar = botao(QStringLiteral("Salvar LOG"), "btnSalvar");
    // AtualizaSalvarLog shows this button only on the message page.
    btnSalvar->hide();
    btnVoltar = botao(QStringLiteral("Voltar"), "btnVoltar");
    btnVoltar->setIcon(style()->standardIcon(QStyle::SP_ArrowLeft));
    btnAvancar = botao(QStringLiteral("Avançar"), "btnAvancar");
    btnAvancar->setIcon(style()->standardIcon(QStyle::SP_ArrowRight));
    btnAvancar->setLayoutDirection(Qt::RightToLeft); // glyph on the right
    btnCancelar = botao(QStringLiteral("Fechar"), "btnCancelar");
    btnCancelarFTP = botao(QStringLiteral("Cancelar FTP"), "btnCancelarFTP");
    btnCancelarFTP->hide();
    l->addWidget(btnSobre);
    l->addWidget(btnSalvar);
    l->addStretch();
    l->addWidget(btnVoltar);
    l->addWidget(btnAvancar);
    l->addWidget(btnCancelar);
    l->addWidget(btnCancelarFTP);

    zv::connectGuarded(btnSobre, &QPushButton::clicked, this, &TfBackup::btnSobreClick);
    zv::connectGuarded(btnSalvar, &QPushButton::clicked, this, &TfBackup::btnSalvarClick);
    zv::connectGuarded(btnVoltar, &QPushButton::clicked, this, &TfBackup::btnVoltarClick);
    zv::connectGuarded(btnAvancar, &QPushButton::clicked, this, &TfBackup::btnAvancarClick);
    zv::connectGuarded(btnCancelar, &QPushButton::clicked, this, &TfBackup::btnCancelarClick);
    // This button is left out of the buttons a run disables, so an upload can be cancelled while
    // it runs.
    connect(btnCancelarFTP, &QPushButton::clicked, this, [this] { FContexto->ponte.CancelarFTP(); });
    return barra;
}

// ---------------------------------------------------------------------------------------------
// Creation and show

void TfBackup::FormCreate()
{
    setAcceptDrops(true);
    // Key preview and drops anywhere on the window: children (edits) would take them first.
    qApp->installEventFilter(this);

    // Creation follows dependencies: first the configuration, then the run context, then
    // CarregarConexao, which fills the connection fields. Only after that is the file name built,
    // because NomeArquivo goes through FContexto and the database path.
    bkpcon = std::make_unique<TBackupConfig>(FPastaPrograma);
    FContexto = std::make_unique<TContextoJanela>(*this);
    CarregarConexao();
    // The default backup name uses the saved default folder, or the database's folder when that
    // folder is blank.
    edtArquivo->setText(NomeArquivo(bkpcon->PastaPadrao(), QStringLiteral("BKP"), QStringLiteral("FBK")));

    // Both lists are children of the window, and the destructor closes them before it saves the
    // configuration.
    FHistorico = new THistoricoBackup(FPastaPrograma, this);
    FOutros = new TOutrosArquivos(FPastaPrograma, this);
    FPaginaArquivos->DefinirLista(FOutros);
    LigarListas();
    // The icon and the scheduler take the history list and the context, so this call comes after
    // both. MostraAgenda below calls FAgendador and must follow it.
    LigarBandeja();

    const QString usuario = UsuarioWindows();
    // The current user's name is put into the second application-start option only when one is
    // known.
    if (!usuario.isEmpty())
        rgAplicacao->setItemText(1, QStringLiteral("Carregar Backup ao iniciar o Windows do usuário: \"") + usuario
                                    + u'"');
    MostraAgenda();
    // Upper-cased once so that btnNovoBancoClick can compare it with upper-case domain names.
    _Dominio = DominioUsuario().toUpper();
    // Passwords other users can read: said in the run log now and on screen when the window shows.
    FAvisoContas = TContasInternas::AvisoPermissoes();
    if (!FAvisoContas.isEmpty())
        AdicionaLog(FAvisoContas);
}

void TfBackup::CarregarConexao()
{
    // The :: prefix calls the free function of the same name; calling this method instead would
    // recurse.
    const TConexaoCarregada c = ::CarregarConexao(FPastaPrograma);
    setWindowTitle(c.sCaption);
    lbSis->setText(c.sLbSis);
    DefinirConexao(c.campos);
    // Kept for the icon's title, which LigarBandeja sets after this call.
    FTituloBalao = c.sTituloBalao;
    sSiglaSistema = c.sSiglaSistema;
}

void TfBackup::DesfazNovoBanco()
{
    // There is nothing to undo unless btnNovoBancoClick saved the previous server and path.
    if (!FNovoBanco)
        return;
    FNovoBanco = false;
    sServidor = FServidorAntesNovoBanco;
    sCaminhoFDB = FCaminhoFDBAntesNovoBanco;
    edtBanco->setText(sServidor + u':' + sCaminhoFDB);
}

QString TfBackup::ArqLog() const
{
    return FHistorico->ArqLog();
}

QString TfBackup::ArqOutros() const
{
    return FOutros->ArqOutros();
}

TCamposConexao TfBackup::Conexao() const
{
    return Conexao(ExecucaoAutomatica);
}

TCamposConexao TfBackup::Conexao(bool execucaoAutomatica) const
{
    // During an automatic run while a new-database choice is pending, the database in use before
    // that choice is used. A scheduled backup therefore keeps the real database while the restore
    // page holds a new one.
    if (execucaoAutomatica && FNovoBanco)
        return TCamposConexao{FServidorAntesNovoBanco, sPorta, FCaminhoFDBAntesNovoBanco, sCaminhoDAT, sUsuario, sSenha};
    return TCamposConexao{sServidor, sPorta, sCaminhoFDB, sCaminhoDAT, sUsuario, sSenha};
}

void TfBackup::DefinirConexao(const TCamposConexao &campos)
{
    sServidor = campos.sServidor;
    sPorta = campos.sPorta;
    sCaminhoFDB = campos.sCaminhoFDB;
    sCaminhoDAT = campos.sCaminhoDAT;
    sUsuario = campos.sUsuario;
    sSenha = campos.sSenha;
    edtBanco->setText(sServidor + u':' + sCaminhoFDB);
}

bool TfBackup::DeveMostrarIconeBandeja() const
{
    return TAgendador::IconeDeveAparecer(*bkpcon, FJahNaBandeja);
}

bool TfBackup::IconeBandejaVisivel() const
{
    return FIcone->Visivel();
}

void TfBackup::LigarBandeja()
{
    FIcone = new TIconeBandeja(this);
    FAgendador = std::make_unique<TAgendador>(*bkpcon, *FHistorico, *FContexto, *FIcone, *Timer1);
    FPaginaYuxLogBkp->Ligar(FHistorico, FAgendador.get());
    FAgendador->DefinirJahNaBandeja(FJahNaBandeja);
    FIcone->DefinirTitulo(FTituloBalao);
    // The icon shows only when the scheduler decides so, from this configuration and from whether
    // another instance already holds the notification area.
    FIcone->DefinirVisivel(DeveMostrarIconeBandeja());
    zv::connectGuarded(FIcone, &TIconeBandeja::Abrir, this, &TfBackup::mnAbrirClick);
    zv::connectGuarded(FIcone, &TIconeBandeja::Log, this, &TfBackup::mnLogClick);
    zv::connectGuarded(FIcone, &TIconeBandeja::Encerrar, this, &TfBackup::mnFecharClick);
    // The scheduler never throws out of a run: no guard needed.
    connect(FIcone, &TIconeBandeja::FazerBackupAgora, this, [this] {
        // false means a run is already in progress; the user is told to wait instead of a second
        // run starting.
        if (!FAgendador->ExecutarAgora())
            zv::showMessage(this, QStringLiteral("Aguarde o término do backup em andamento."), QStringLiteral("Backup"),
                            zv::MessageIcon::Warning);
    });
}

void TfBackup::RestaurarJanela()
{
    // showNormal brings the window back from hidden or minimised, and raise and activateWindow
    // then bring it to the front.
    showNormal();
    raise();
    activateWindow();
}

void TfBackup::mnAbrirClick()
{
    RestaurarJanela();
}

void TfBackup::mnLogClick()
{
    // While a run works the window shows that run, not a page of the wizard.
    if (Ocupado()) {
        mnAbrirClick();
        return;
    }
    RestaurarJanela();
    // The list is opened only when it is not already active.
    if (!FHistorico->cdsYuxLogBkp()->isActive())
        FHistorico->AbreLogBkp();
    MostraPagina(tsYuxLogBkp);
    AtualizaSalvarLog();
    YUXDBGrid1->setFocus();
}

void TfBackup::mnFecharClick()
{
    // No close question is asked.
    EncerrarPrograma();
}

void TfBackup::EncerrarPrograma()
{
    // Set first, so the destructor knows that no box may be shown.
    FEncerrando = true;
    FContexto->ponte.Interromper();
    // A box waiting for an answer would hold the run (or this end) forever.
    for (int i = 0; i < 16; ++i) {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal)
            break;
        // reject ends a dialog's own event loop with a "no" result; other modal widgets are just
        // closed.
        if (auto *dialogo = qobject_cast<QDialog *>(modal))
            dialogo->reject();
        else
            modal->close();
    }
    EncerrarQuandoLivre();
}

void TfBackup::EncerrarQuandoLivre()
{
    // The run stops at its next step and cleans up after itself; the program ends after that.
    if (!Ocupado() && FAgendador->Tag() == 0) {
        QCoreApplication::exit(0);
        return;
    }
    // The wait is scheduled through the event loop instead of blocking, so the window keeps
    // handling events while the run winds down.
    QTimer::singleShot(50, this, [this] { EncerrarQuandoLivre(); });
}

void TfBackup::MarcarExecucao(bool emAndamento)
{
    // Ocupado reads this flag, so while it is set, closing and drops are refused as they are for a
    // run started by hand.
    FExecucaoAgendada = emAndamento;
    if (emAndamento) {
        MostraPagina(tsMsg);
        AtualizaSalvarLog();
    }
    // btnCancelarFTP is not in this list, so an upload can still be cancelled.
    for (QPushButton *b : {btnVoltar, btnAvancar, btnCancelar})
        b->setEnabled(!emAndamento);
    FIcone->DefinirEmAndamento(emAndamento);
}

void TfBackup::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Shows coming from the window system skip FormShow; only a show the program asks for resets
    // the wizard.
    if (!event->spontaneous())
        zv::guarded(this, [this] { FormShow(); });
}

void TfBackup::FormShow()
{
    // Opened while a run works: the window shows that run.
    if (Ocupado()) {
        MostraPagina(tsMsg);
        AtualizaSalvarLog();
        return;
    }
    MostraPagina(tsOpcoes);
    pcAgendar->setCurrentIndex(0);
    rbBackup->setFocus();
    // No box is shown in an automatic run; the warning is already in the run log from FormCreate.
    if (!FAvisoContas.isEmpty() && !ExecucaoAutomatica)
        zv::showMessage(this, FAvisoContas, QStringLiteral("Backup"), zv::MessageIcon::Warning);

    // The first command-line argument, when it names an existing file, is taken as a restore
    // source.
    const QString arquivo = FArgumentos.value(0);
    if (arquivo.isEmpty() || !QFileInfo(arquivo).isFile())
        return;
    AbrirFonteRestauracao(arquivo);
}

void TfBackup::AbrirFonteRestauracao(const QString &nome)
{
    // The chooser offered for a file that is not a backup belongs to the restore: select it first.
    if (!(PaginaAtual() == tsPastas && rbRestaurar->isChecked())) {
        MostraPagina(tsOpcoes);
        rbRestaurar->setChecked(true);
        btnAvancarClick();
    }
    edtDestino->setText(nome);
    // A valid source is copied to edtArquivo and Avançar goes straight on to the backup page.
    // Otherwise the field is cleared and the file chooser opens for another pick.
    if (ExtensaoDeBackup(nome)) {
        edtArquivo->setText(nome);
        btnAvancarClick();
        btnAvancar->setFocus();
    } else {
        edtDestino->clear();
        zv::showMessage(this, kMsgExtensoes, kValidacao, zv::MessageIcon::Information);
        SpeedButton1Click();
    }
}

bool TfBackup::ExtensaoDeBackup(const QString &arquivo)
{
    // suffix() is the part after the last dot, lower-cased here so that "DADOS.FBK" passes.
    const QString ext = QFileInfo(arquivo).suffix().toLower();
    return ext == QLatin1String("zip") || ext == QLatin1String("sbk") || ext == QLatin1String("fbk")
        || ext == QLatin1String("gbk");
}

// ---------------------------------------------------------------------------------------------
// Navigation

TfBackup::Tarefa TfBackup::TarefaSelecionada() const
{
    return FPaginaOpcoes->Tarefa();
}

QWidget *TfBackup::PaginaAtual() const
{
    return PageControl1->currentWidget();
}

void TfBackup::MostraPagina(QWidget *pagina)
{
    PageControl1->setCurrentWidget(pagina);
}

void TfBackup::btnAvancarClick()
{
    const Tarefa tarefa = TarefaSelecionada();
    QWidget *pagina = PaginaAtual();

    if (pagina == tsOpcoes) {
        // Any real task drops a new-database choice left over from an earlier restore, so each
        // task starts from the configured database.
        if (tarefa != Tarefa::Nenhuma)
            DesfazNovoBanco();
        switch (tarefa) {
        case Tarefa::Backup:
            lbBackup->setText(QStringLiteral("Selecione a Pasta Destino do Backup"));
            MostraPagina(tsPastas);
            // The "other files" box starts checked only when the list has entries; counting them
            // opens and closes the list.
            ckArquivos->setChecked(ContaOutrosArquivos() > 0);
            edtDestino->setText(bkpcon->PastaPadrao());
            ckLog->setEnabled(true);
            Label8->setEnabled(true);
            break;
        case Tarefa::Restaurar:
            lbBackup->setText(QStringLiteral("Selecione o Arquivo Fonte de Backup"));
            MostraPagina(tsPastas);
            edtDestino->clear();
            // The log database is restored only when asked for, as it is backed up.
            ckLog->setChecked(false);
            ckLog->setEnabled(true);
            Label8->setEnabled(true);
            break;
        case Tarefa::Agendar:
            // Choosing the schedule task opens the editor at once; the schedule page shows
            // afterwards with the values read again.
            btnAgendarBackupClick();
            MostraPagina(tsAgendar);
            break;
        case Tarefa::YuxLogBkp:
            FHistorico->AbreLogBkp();
            MostraPagina(tsYuxLogBkp);
            YUXDBGrid1->setFocus();
            break;
        case Tarefa::Arquivos:
            FPaginaArquivos->Abrir();
            MostraPagina(tsArquivos);
            btnAdArq->setFocus();
            break;
        case Tarefa::BkpRes:
            lbArquivo->setText(QStringLiteral("Arquivo Destino"));
            // The backup-and-restore cycle names its file in the database's own folder, with the
            // FBR prefix.
            edtArquivo->setText(NomeArquivo(PastaCaminhoServidor(sCaminhoFDB), QStringLiteral("FBR"), QStringLiteral("FBK")));
            MostraPagina(tsBackup);
            ckLog->setEnabled(true);
            Label8->setEnabled(true);
            break;
        case Tarefa::EnviarFTP:
            MostraPagina(tsFTP);
            btnAddFTP->setFocus();
            break;
        case Tarefa::Nenhuma:
            // With no task chosen, the page stays as it is and AposAvancar is skipped.
            return;
        }
    } else if (pagina == tsPastas) {
        if (tarefa == Tarefa::Backup) {
            lbArquivo->setText(QStringLiteral("Arquivo Destino"));
            edtArquivo->setText(NomeArquivo(edtDestino->text(), QStringLiteral("BKP"), QStringLiteral("FBK")));
            MostraPagina(tsBackup);
            // The log database is included by default, except when the program was started with
            // the "Projeto" parameter.
            ckLog->setChecked(!TFuncoes::HasParam(QStringLiteral("Projeto"), FArgumentos));
        } else if (tarefa == Tarefa::Restaurar) {
            if (edtDestino->text().trimmed().isEmpty()) {
                edtDestino->setFocus();
                // The throw leaves the click before AposAvancar, so the page stays as it is.
                throw zv::Error(QStringLiteral("Arquivo Fonte é de Preenchimento Obrigatório"));
            }
            // A missing file only gets a warning; the method returns and leaves the page for a
            // correction.
            if (!QFileInfo(edtDestino->text().trimmed()).isFile()) {
                edtDestino->setFocus();
                zv::showMessage(this, QStringLiteral("Arquivo Fonte não encontrado:\r") + edtDestino->text().trimmed(),
                                kValidacao, zv::MessageIcon::Warning);
                return;
            }
            lbArquivo->setText(QStringLiteral("Arquivo Fonte"));
            edtArquivo->setText(edtDestino->text().trimmed());
            MostraPagina(tsBackup);
        }
    } else if (pagina == tsBackup) {
        AvancarNoBackup();
    } else if (pagina == tsMsg || pagina == tsAgendar || pagina == tsArquivos) {
        MostraPagina(tsOpcoes);
    } else if (pagina == tsYuxLogBkp) {
        // Leaving the history page closes its list, as the destructor does.
        FHistorico->Fechar();
        MostraPagina(tsOpcoes);
    } else if (pagina == tsFTP) {
        if (!AvancarNoFTP())
            return; // refused: the page stays as it is
    }
    AposAvancar();
}

void TfBackup::AposAvancar()
{
    const Tarefa tarefa = TarefaSelecionada();
    const bool restaurar = tarefa == Tarefa::Restaurar;
    // With the button shown the field ends where the button starts, its right edge in line with
    // the destination's (a fixed width put it out of line).
    btnNovoBanco->setVisible(restaurar);
    AtualizaSalvarLog();
    // Packing, other files and the upload belong to the backup only: the restore and the cycle
    // ignore them, so they show the "Não" those runs use.
    const bool pacote = tarefa != Tarefa::Restaurar && tarefa != Tarefa::BkpRes;
    for (QWidget *w : std::initializer_list<QWidget *>{lbZipCheck, ckZIP, lbArquivosCheck, ckArquivos, Label6, ckFTP})
        w->setEnabled(pacote);
    if (!pacote) {
        // These boxes are unchecked as well as disabled, so OpcoesExecucao does not pass on a
        // value left from an earlier backup.
        ckArquivos->setChecked(false);
        ckFTP->setChecked(false);
        FPaginaBackup->AtualizaPastaFTP();
    }
    // Zip is on by default only for a plain backup.
    ckZIP->setChecked(tarefa == Tarefa::Backup);
    btnRestaurarPastaPadrao->setVisible(tarefa == Tarefa::Backup);
    btnSalvarPastaPadrao->setVisible(tarefa == Tarefa::Backup);
    Label12->setVisible(restaurar);
}

void TfBackup::AtualizaSalvarLog()
{
    // Saving the log is offered only on the message page.
    btnSalvar->setVisible(PaginaAtual() == tsMsg);
}

void TfBackup::AvancarNoBackup()
{
    const Tarefa tarefa = TarefaSelecionada();
    MostraPagina(tsMsg);
    // The log is cleared at the start of each run, so a saved log holds only this run.
    Log->clear();
    if (ckVerbose->isChecked()) {
        // Remembered only when this run does the maximising, so RestauraTamanhoAposExecucao leaves
        // a window the user maximised as it was.
        FMaximizadaPelaExecucao = !isMaximized();
        FGeometriaAntesExecucao = geometry();
        showMaximized();
        // Pending events are processed so the maximised window paints before the run begins.
        Repintar();
        AdicionaLog(QStringLiteral("FBK: Tela Maximizada para Melhor Acompanhamento"));
        AdicionaLog(QString());
    }
    btnSalvar->show();
    const std::initializer_list<QPushButton *> botoes{btnVoltar, btnAvancar, btnCancelar};
    for (QPushButton *b : botoes)
        b->setEnabled(false);
    // Set before the run and cleared by the scope guard, whether the run returns or throws, so the
    // buttons and the icon never stay in the busy state.
    FOcupado = true;
    FIcone->DefinirEmAndamento(true);
    const auto reabilitar = qScopeGuard([&] {
        FOcupado = false;
        FIcone->DefinirEmAndamento(false);
        for (QPushButton *b : botoes)
            b->setEnabled(true);
        RestauraTamanhoAposExecucao();
    });
    ExecutarTarefa(tarefa);
}

void TfBackup::RestauraTamanhoAposExecucao()
{
    // Maximised only to follow the run: the user's size comes back when it ends.
    if (FMaximizadaPelaExecucao && isMaximized()) {
        showNormal();
        setGeometry(FGeometriaAntesExecucao);
    }
    FMaximizadaPelaExecucao = false;
}

bool TfBackup::AvancarNoFTP()
{
    // After the warning, the file chooser opens straight away.
    if (FPaginaFTP->Arquivos().isEmpty()) {
        zv::showMessage(this,
                        QStringLiteral("Indique pelo menos um arquivo para ser enviado ao FTP.\rPara Adicionar Arquivos "
                                       "clique em \"Adicionar\"."),
                        kValidacao, zv::MessageIcon::Warning);
        FPaginaFTP->EscolherArquivos();
        return false;
    }
    if (edtPastaFTPVarios->text().trimmed().isEmpty()) {
        zv::showMessage(this, QStringLiteral("Pasta é de Preenchimento Obrigatório"), kValidacao,
                        zv::MessageIcon::Warning);
        edtPastaFTPVarios->setFocus();
        return false;
    }
    Log->clear();
    MostraPagina(tsMsg);
    // The upload reads its folder from edtPastaFTP through OpcoesExecucao, so the many-files field
    // is copied there.
    edtPastaFTP->setText(edtPastaFTPVarios->text());
    AtualizaSalvarLog();
    // Unlike a backup run, Fechar stays enabled here, and the window is neither maximised nor
    // restored.
    const std::initializer_list<QPushButton *> botoes{btnVoltar, btnAvancar};
    for (QPushButton *b : botoes)
        b->setEnabled(false);
    FOcupado = true;
    FIcone->DefinirEmAndamento(true);
    const auto reabilitar = qScopeGuard([&] {
        FOcupado = false;
        FIcone->DefinirEmAndamento(false);
        for (QPushButton *b : botoes)
            b->setEnabled(true);
    });
    ExecutarTarefa(Tarefa::EnviarFTP);
    // true lets btnAvancarClick go on to AposAvancar.
    return true;
}

void TfBackup::ExecutarTarefa(Tarefa tarefa)
{
    // On a thread of its own, so that the window and the icon stay alive and show its lines as
    // they come.
    FContexto->Executar(OpcoesExecucao(), [this, tarefa] { ExecutarTarefaNoTrabalho(tarefa); });
}

void TfBackup::ExecutarTarefaNoTrabalho(Tarefa tarefa)
{
    switch (tarefa) {
    case Tarefa::Backup:
        FContexto->rotinas.BackupCompleto();
        break;
    case Tarefa::Restaurar:
        FContexto->rotinas.RestaurarSelecionado();
        break;
    case Tarefa::BkpRes:
        FContexto->rotinas.BackupRestore();
        break;
    case Tarefa::EnviarFTP:
        FContexto->rotinas.FTP().EnviarFTP();
        break;
    // The schedule, history and other-files tasks do not run here, so they do nothing.
    default:
        break;
    }
}

TOpcoesExecucao TfBackup::OpcoesExecucao() const
{
    TOpcoesExecucao o;
    o.Tarefa = TarefaSelecionada();
    o.bVerbose = ckVerbose->isChecked();
    o.bZIP = ckZIP->isChecked();
    o.bOutrosArquivos = ckArquivos->isChecked();
    o.bLogBanco = ckLog->isChecked();
    o.bFTP = ckFTP->isChecked();
    o.bDesligar = ckDesligar->isChecked();
    o.iEsperar = edtEsperar->value();
    o.sArquivo = edtArquivo->text();
    o.sPastaFTP = edtPastaFTP->text();
    o.sSistema = lbSis->text();
    o.Conexao = Conexao();
    o.bAutomatica = ExecucaoAutomatica;
    o.bIconeVisivel = IconeBandejaVisivel();
    // The other-files list is opened only to read its entries and is closed again; the entries are
    // copied into the options.
    FOutros->AbreOutrosArquivos();
    o.lOutrosArquivos = FOutros->Arquivos();
    FOutros->Fechar();
    o.lListaFTP = FPaginaFTP->Arquivos();
    const TBackupConfigFTP &f = bkpcon->FTP();
    // The FTP destination comes from the saved configuration, not from the screen.
    o.DestinoFTP = {f.Servidor(), f.Usuario(), f.Senha(), f.Porta(), f.Pasta()};
    return o;
}

void TfBackup::AplicarResultado(const TOpcoesExecucao &opcoes)
{
    edtPastaFTP->setText(opcoes.sPastaFTP);
    // The extraction folder is taken over only when the run set one.
    if (!opcoes.sPastaExtracao.isEmpty())
        FBKPDIR = opcoes.sPastaExtracao;
}

bool TfBackup::Ocupado() const
{
    // While the run's thread works, its objects are its own: the flags of the window say enough.
    if (FOcupado || FExecucaoAgendada || FContexto->ponte.EmExecucao())
        return true;
    // Outside those flags, the routines and the packer are asked as well.
    return FContexto->rotinas.Ocupado() || FContexto->rotinas.Compactar().Ocupado();
}

void TfBackup::btnVoltarClick()
{
    QWidget *pagina = PaginaAtual();
    // The folder page has no step for the cycle: back to the start from its options.
    if (pagina == tsBackup && TarefaSelecionada() != Tarefa::BkpRes)
        MostraPagina(tsPastas);
    else if (pagina != tsOpcoes)
        MostraPagina(tsOpcoes);
    AtualizaSalvarLog();
}

void TfBackup::btnCancelarClick()
{
    // A schedule made while the program runs takes effect at once.
    FIcone->DefinirVisivel(DeveMostrarIconeBandeja());
    // Whether closing hides, minimises or really closes depends on the schedule, on whether
    // another instance holds the notification area, and on whether the desktop has one.
    switch (TAgendador::AcaoFechar(*bkpcon, FJahNaBandeja, TIconeBandeja::BandejaDisponivel())) {
    case TAgendador::TAcaoFechar::Ocultar:
        hide();
        break;
    case TAgendador::TAcaoFechar::Minimizar:
        showMinimized();
        break;
    case TAgendador::TAcaoFechar::Fechar:
        close();
        break;
    }
}

void TfBackup::closeEvent(QCloseEvent *event)
{
    // Closing is accepted only when nothing is busy. Fechada then ends the program through the
    // queued exit connected in main.
    if (!Ocupado()) {
        event->accept();
        emit Fechada();
        return;
    }
    event->ignore();
    // A notice that waits for nobody: the run goes on while it shows.
    zv::guarded(this, [this] {
        if (isVisible()) {
            zv::showNotice(this, {QStringLiteral("Backup em Andamento"), QStringLiteral("Aguarde"),
                                  zv::MessageIcon::Warning});
        } else {
            zv::showNotice(this, {QStringLiteral("Backup Automático em Andamento"), QStringLiteral("Aguarde"),
                                  zv::MessageIcon::Warning});
            // show() triggers FormShow, which finds the window busy and shows the running run's
            // message page.
            show();
        }
    });
}

// ---------------------------------------------------------------------------------------------
// Choosers and buttons

void TfBackup::SpeedButton1Click()
{
    const Tarefa tarefa = TarefaSelecionada();
    if (tarefa == Tarefa::Restaurar) {
        // Backups are found where backups are made.
        const QString nome = FPaginaPastas->EscolherFonte(PastaBackups());
        if (!nome.isEmpty())
            edtArquivo->setText(nome);
    } else if (tarefa == Tarefa::Backup) {
        FPaginaPastas->EscolherPasta(PastaBackups());
    }
}

void TfBackup::btnSalvarPastaPadraoClick()
{
    // The choice is written to the configuration file at once, not only kept for this session.
    bkpcon->SetPastaPadrao(edtDestino->text());
    bkpcon->SalvarBackup();
}

void TfBackup::btnRestaurarPastaPadraoClick()
{
    edtDestino->setText(PastaCaminhoServidor(sCaminhoFDB));
}

void TfBackup::btnNovoBancoClick()
{
    zv::FileRequest d;
    d.kind = zv::FileRequest::Save;
    d.title = QStringLiteral("Backup");
    d.filter = QStringLiteral("Banco *.fdb|*.FDB|Todos|*.*");
    // Beside the database, in the server's own path style.
    d.folder = PastaCaminhoServidor(sCaminhoFDB);
    const QStringList escolha = zv::uiServices().chooseFiles(this, d);
    if (escolha.isEmpty())
        return;
    QString nome = escolha.constFirst();
    // A name typed without an extension gets ".FDB", so "NOVO" becomes "NOVO.FDB".
    if (QFileInfo(nome).suffix().isEmpty())
        nome += QStringLiteral(".FDB");
    // The server and path in use before the first new pick are saved only once. Later picks do not
    // overwrite them, so DesfazNovoBanco always returns to the original database.
    if (!FNovoBanco) {
        FNovoBanco = true;
        FServidorAntesNovoBanco = sServidor;
        FCaminhoFDBAntesNovoBanco = sCaminhoFDB;
    }
    sCaminhoFDB = nome;
    static const QStringList dominiosInternos{QStringLiteral("ZORVANTI"), QStringLiteral("ZORVANTI-DEV")};
    // The localhost offer is made only on the listed internal domains, and only when the server is
    // not already local.
    if (dominiosInternos.contains(_Dominio) && !sServidor.toLower().contains(QLatin1String("localhost"))
        && zv::askYesNo(this, QStringLiteral("Deseja Alterar o Servidor para \"Localhost\"?"), QStringLiteral("Backup"))) {
        sServidor = QStringLiteral("localhost");
        // With port P set, the server becomes "localhost/P".
        if (!sPorta.isEmpty())
            sServidor += u'/' + sPorta;
    }
    edtBanco->setText(sServidor + u':' + sCaminhoFDB);
}

void TfBackup::btnSalvarClick()
{
    zv::FileRequest d;
    d.kind = zv::FileRequest::Save;
    d.filter = QStringLiteral("LOG Backup|*.LOG");
    const QString proposto = NomeArquivo(FPastaPrograma, QStringLiteral("BKP"), QStringLiteral("LOG"));
    d.folder = PastaCaminhoServidor(proposto);
    // The name is whatever follows the folder prefix in the proposed path.
    d.name = proposto.mid(d.folder.size());
    const QStringList escolha = zv::uiServices().chooseFiles(this, d);
    if (escolha.isEmpty())
        return;
    QString texto = Log->toPlainText();
    // A final newline is added only when there is text.
    if (!texto.isEmpty())
        texto += u'\n';
    QString motivo;
    // A failed write is raised as an error carrying the path and the reason.
    if (!zv::trySaveFile(escolha.constFirst(), texto.toUtf8(), &motivo))
        throw zv::Error(QStringLiteral("Não foi possível gravar o arquivo \"%1\": %2").arg(escolha.constFirst(), motivo));
}

void TfBackup::btnSobreClick()
{
    TfSobre sobre(this);
    sobre.SetUltimoScript(0);
    sobre.exec();
}

// ---------------------------------------------------------------------------------------------
// History and other files

void TfBackup::LigarListas()
{
    // The cast relies on the history page having created this grid as a TYUXDBGrid, and the same
    // holds for the other-files grid below.
    auto *historico = static_cast<TYUXDBGrid *>(YUXDBGrid1);
    historico->setDataSet(FHistorico->cdsYuxLogBkp());
    zv::bindGridColumns(historico, THistoricoBackup::ColunasGrade(), false);
    // The other-files grid is edited in place.
    auto *outros = static_cast<TYUXDBGrid *>(YUXDBGrid2);
    outros->setDataSet(FOutros->cdsArquivos());
    zv::bindGridColumns(outros, TOutrosArquivos::ColunasGrade(), true);
    // The total label follows the list through the list's signal.
    connect(FOutros, &TOutrosArquivos::TotalAlterado, lbTotalArquivos, &QLabel::setText);
}

int TfBackup::ContaOutrosArquivos()
{
    FOutros->AbreOutrosArquivos();
    const int total = FOutros->Total();
    FOutros->Fechar();
    return total;
}

// ---------------------------------------------------------------------------------------------
// Drops and keys

void TfBackup::ArquivosSoltos(const QStringList &arquivos)
{
    // A drop during a run would switch pages and options under it.
    if (arquivos.isEmpty() || Ocupado())
        return;
    raise();
    activateWindow();
    // A single file dropped outside the FTP page is taken as a restore source; several files, or
    // any drop on the FTP page, go to the upload list.
    if (arquivos.size() == 1 && PaginaAtual() != tsFTP) {
        AbrirFonteRestauracao(arquivos.constFirst());
        return;
    }
    // The FTP task is chosen and its page opened only when that page is not already showing with
    // that task.
    if (!(PaginaAtual() == tsFTP && rbEnviarFTP->isChecked())) {
        MostraPagina(tsOpcoes);
        rbEnviarFTP->setChecked(true);
        btnAvancarClick();
    }
    FPaginaFTP->AdicionarArquivos(arquivos);
    btnAvancar->setFocus();
}

bool TfBackup::eventFilter(QObject *watched, QEvent *event)
{
    auto *w = qobject_cast<QWidget *>(watched);
    // The filter sees events for the whole application; only widgets inside this window are
    // handled, so dialogs and other windows are left alone.
    if (!w || w->window() != this)
        return QWidget::eventFilter(watched, event);

    switch (event->type()) {
    case QEvent::KeyPress: {
        const auto *k = static_cast<QKeyEvent *>(event);
        const bool enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
        // A focused button takes Enter for itself: Enter on "Fechar" closes, it does not start a run.
        if (enter && (qobject_cast<QPushButton *>(w) || qobject_cast<QToolButton *>(w))) {
            // An auto-repeated Enter does not click again, and a disabled button takes the key
            // without acting.
            if (w->isEnabled() && !k->isAutoRepeat())
                static_cast<QAbstractButton *>(w)->click();
            return true;
        }
        // Elsewhere Enter means Avançar, except on the other-files page, whose grid is edited in
        // place.
        if (enter && btnAvancar->isEnabled() && PaginaAtual() != tsArquivos) {
            btnAvancar->click();
            return true;
        }
        if (k->key() == Qt::Key_Cancel) {
            btnCancelar->click();
            return true;
        }
        break;
    }
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto *d = static_cast<QDropEvent *>(event);
        // Accepting both enter and move keeps the drop allowed as the cursor crosses child
        // widgets; while busy, drops are refused.
        if (!Ocupado() && d->mimeData()->hasUrls()) {
            d->acceptProposedAction();
            return true;
        }
        break;
    }
    case QEvent::Drop: {
        auto *d = static_cast<QDropEvent *>(event);
        if (Ocupado() || !d->mimeData()->hasUrls())
            break;
        QStringList arquivos;
        // Non-local URLs are skipped, and the paths are converted to the platform's separators.
        for (const QUrl &url : d->mimeData()->urls())
            if (url.isLocalFile())
                arquivos << QDir::toNativeSeparators(url.toLocalFile());
        d->acceptProposedAction();
        zv::guarded(this, [&] { ArquivosSoltos(arquivos); });
        return true;
    }
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------------------------
// Schedule

void TfBackup::MostraAgenda()
{
    // The view is built from the configuration and from whether another instance holds the
    // notification area.
    const TVisaoAgenda v = TAgendador::VisaoAgenda(*bkpcon, FJahNaBandeja);
    // Days are matched by position, 0 to 7, and slots by text, as in the schedule editor.
    for (int i = 0; i < 8; ++i)
        clbSemana->item(i)->setCheckState(v.Semana[i] ? Qt::Checked : Qt::Unchecked);
    for (int i = 0; i < clbHorarios->count(); ++i) {
        QListWidgetItem *item = clbHorarios->item(i);
        item->setCheckState(v.Horarios.contains(item->text()) ? Qt::Checked : Qt::Unchecked);
    }
    rgInicializacao->setCurrentIndex(v.Inicializacao);
    rgAplicacao->setCurrentIndex(v.Aplicacao);
    rgAplicacao->setEnabled(v.AplicacaoHabilitada);
    pnlPastaPadrao->setText(v.PastaPadrao);
    // The scheduler is re-armed after every display, which is also how an editor's changes take
    // effect once it closes.
    FAgendador->Armar();
}

void TfBackup::Timer1Timer()
{
    FAgendador->Timer1Timer();
}

void TfBackup::btnAgendarBackupClick()
{
#ifdef Q_OS_WIN
    const QString programa = FPastaPrograma + QStringLiteral("KestoVira.exe");
#else
    const QString programa = FPastaPrograma + QStringLiteral("KestoVira");
#endif
    if (!QFileInfo::exists(programa)) {
        // Without the outside editor, our own one edits the same keys; the schedule shows and
        // re-arms from the file once it closes.
        Timer1->stop();
        auto *editor = new TfAgendamento(*bkpcon, QCoreApplication::applicationFilePath(), PastaBackups(), this);
        // The editor deletes itself on close. open() is window-modal and returns at once, so the
        // reload waits for finished.
        editor->setAttribute(Qt::WA_DeleteOnClose);
        connect(editor, &QDialog::finished, this, [this] {
            bkpcon->Atualizar();
            MostraAgenda();
        });
        editor->open();
        return;
    }
    Timer1->stop();
    auto *overlay = new TFormPretoTransparente(this);
    // concluido tells the guard whether the normal path reached its own reload. An exception from
    // starting or waiting for the outside editor leaves it false, and the guard then reloads the
    // schedule.
    bool concluido = false;
    const auto liberar = qScopeGuard([this, overlay, &concluido] {
        // The guard also re-enables the window that EsperarAgendamento disabled.
        delete overlay;
        setEnabled(true);
        // An editor that failed must not leave the automatic backups switched off.
        if (!concluido)
            MostraAgenda();
    });
    overlay->Cobrir(this);
    overlay->show();
    EsperarAgendamento(programa);
    bkpcon->Atualizar();
    MostraAgenda();
    concluido = true;
}

void TfBackup::EsperarAgendamento(const QString &programa)
{
    QProcess processo;
    processo.setProgram(programa);
    processo.setWorkingDirectory(FPastaPrograma);
    processo.start();
    // The editor gets ten seconds to start. On failure the method throws with the process's error
    // text, and the caller's guard cleans up.
    if (!processo.waitForStarted(10000))
        throw zv::Error(processo.errorString());
    if (QWidget *overlay = findChild<TFormPretoTransparente *>())
        overlay->raise();
    // There is no window class to look for here: the editor is open as long as its process runs.
    setEnabled(false);
    QEventLoop espera;
    // The local event loop keeps the window painting while the editor runs. The state check avoids
    // waiting on a process that had already ended before the connection was made.
    connect(&processo, &QProcess::finished, &espera, &QEventLoop::quit);
    if (processo.state() != QProcess::NotRunning)
        espera.exec();
}

// ---------------------------------------------------------------------------------------------
// Log

void TfBackup::AdicionaLog(const QString &linha)
{
    FPaginaMsg->AdicionaLog(linha);
}

void TfBackup::Repintar()
{
    // Pending events are run so that new lines and size changes show at once.
    QCoreApplication::processEvents();
}

// ---------------------------------------------------------------------------------------------
// Configuration and naming (bridges to the tool's core)

QString TfBackup::PastaBackups() const
{
    // A blank saved folder falls back on the database file's folder.
    return bkpcon->PastaPadrao().trimmed().isEmpty() ? PastaCaminhoServidor(sCaminhoFDB) : bkpcon->PastaPadrao();
}

QString TfBackup::NomeArquivo(const QString &pasta, const QString &prefixo, const QString &extensao) const
{
    // Outside a run the database's folder is the window's, not a run's.
    const QString p = pasta.trimmed().isEmpty() ? PastaCaminhoServidor(sCaminhoFDB) : pasta;
    return FContexto->rotinas.NomeArquivoBackup(p, prefixo, extensao);
}
