/*
 * Builds the About dialog by absolute placement inside a bevelled panel, with two layouts chosen
 * by the variant. The constructor creates every widget and then calls FormCreate, which fills in
 * the module name, the file version and the system name. SetUltimoScript and SetVersaoYuxServidor
 * change a label's text and visibility and can be called before or after showing. The first show
 * centres the dialog on its screen.
 */
#include "shared/ui/uSobre.h"

#include "shared/core/VersaoEXE.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>
#include <QScreen>

namespace {

// Dark red for the contact lines; the blue below is used for the system line.
const QColor kMarrom(128, 0, 0);
const QColor kAzul(0, 0, 255);

// The maker's contact lines: fixed per product, not program logic.
const QString kNomeFabricante = QStringLiteral("Zorvanti S/C Ltda.");
const QString kEnderecoWeb = QStringLiteral("zorvanti.com.br");
const QString kEmail = QStringLiteral("suporte@zorvanti.com.br");
const QString kTelefone = QStringLiteral("(11) 0000-0000");

// A panel with a lowered outer and a raised inner bevel.
class TPainelChanfrado : public QFrame {
public:
    using QFrame::QFrame;

protected:
    // Overriding the paint replaces QFrame's own frame drawing, so a frame style set on this panel
    // has no effect; only the two one-pixel borders appear.
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        const QColor luz = palette().color(QPalette::Light);
        const QColor sombra = palette().color(QPalette::Dark);
        // Top and left edges take the first colour, bottom and right the second. QRect's right and
        // bottom are the last pixels inside, so the lines stay within the widget.
        const auto chanfro = [&](QRect r, const QColor &superior, const QColor &inferior) {
            p.setPen(superior);
            p.drawLine(r.topLeft(), r.topRight());
            p.drawLine(r.topLeft(), r.bottomLeft());
            p.setPen(inferior);
            p.drawLine(r.bottomLeft(), r.bottomRight());
            p.drawLine(r.topRight(), r.bottomRight());
        };
        chanfro(rect(), sombra, luz);
        // Shrinks by one pixel on each side: on the 537 x 281 panel the inner bevel spans 535 x
        // 279, just inside the outer one.
        chanfro(rect().adjusted(1, 1, -1, -1), luz, sombra);
    }
};

QLabel *criarRotulo(QWidget *pai, const char *nome, int x, int y, const QFont &fonte,
                    const QColor &cor, const QString &texto)
{
    auto *rotulo = new QLabel(pai);
    rotulo->setObjectName(QLatin1String(nome));
    rotulo->setFont(fonte);
    // A default-constructed QColor, passed as {}, is invalid, so that label keeps the inherited
    // text colour.
    if (cor.isValid()) {
        QPalette pal = rotulo->palette();
        pal.setColor(QPalette::WindowText, cor);
        rotulo->setPalette(pal);
    }
    rotulo->move(x, y);
    rotulo->setText(texto);
    // Only the position is given, so the size follows the text; an empty label stays small until
    // mostrarTexto resizes it.
    rotulo->adjustSize();
    return rotulo;
}

// Labels size themselves to their text.
void mostrarTexto(QLabel *rotulo, const QString &texto)
{
    rotulo->setText(texto);
    rotulo->adjustSize();
}

QFont tahoma(int pontos, bool negrito)
{
    QFont f(QStringLiteral("Tahoma"), pontos, negrito ? QFont::Bold : QFont::Normal);
    return f;
}

// The product picture: a database drum on a teal tile.
QPixmap figuraProduto()
{
    // Painted at run time into a transparent pixmap, so no image file is needed.
    QPixmap pix(200, 200);
    pix.fill(Qt::transparent);
    QPainter p(&pix);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient fundo(0, 0, 200, 200);
    fundo.setColorAt(0, QColor(0, 128, 128));
    fundo.setColorAt(1, QColor(192, 220, 192));
    p.setPen(Qt::NoPen);
    p.setBrush(fundo);
    // The tile is inset 4 pixels on each side and has 28-pixel rounded corners.
    p.drawRoundedRect(QRectF(4, 4, 192, 192), 28, 28);
    const QColor corpo(240, 248, 240);
    p.setBrush(corpo);
    p.setPen(QPen(QColor(0, 96, 96), 3));
    // Drawn from the bottom disc (i = 2, top at 114) up to the top disc (i = 0, top at 50), so
    // each upper disc's ellipses cover the body of the one below.
    for (int i = 2; i >= 0; --i) {
        const qreal topo = 50 + i * 32;
        p.drawRect(QRectF(55, topo + 12, 90, 32));
        p.drawEllipse(QRectF(55, topo + 32, 90, 24));
        p.drawEllipse(QRectF(55, topo, 90, 24));
    }
    p.setPen(QColor(0, 96, 96));
    p.setFont(QFont(QStringLiteral("Tahoma"), 28, QFont::Bold));
    // The letter sits over the top disc, 44 to 80 down and centred across its 90-pixel width.
    p.drawText(QRectF(55, 44, 90, 36), Qt::AlignCenter, QStringLiteral("Z"));
    return pix;
}

} // namespace

TfSobre::TfSobre(QWidget *owner, TVarianteBPL variante, const QString &arquivoPrograma)
    : QDialog(owner)
    , FVariante(variante)
    , FArquivoPrograma(arquivoPrograma.isEmpty() ? QCoreApplication::applicationFilePath()
                                                 : arquivoPrograma)
{
    const bool relatorios = variante == TVarianteBPL::GeradorRelatorios;
    setObjectName(QStringLiteral("fSobre"));
    setWindowTitle(QStringLiteral("Sobre"));
    // Only the title bar is kept, with no close, minimise or maximise buttons; OK or the Escape
    // key closes the dialog.
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setModal(true);
    setFixedSize(555, 337);
    setFont(QFont(QStringLiteral("MS Sans Serif"), 8));

    Panel1 = new TPainelChanfrado(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setGeometry(8, 8, 537, 281);

    ProgramIcon = new QLabel(Panel1);
    ProgramIcon->setObjectName(QStringLiteral("ProgramIcon"));
    ProgramIcon->setGeometry(8, 8, 233, 225);
    ProgramIcon->setAlignment(Qt::AlignCenter);
    ProgramIcon->setAttribute(Qt::WA_TranslucentBackground);
    ProgramIcon->setPixmap(figuraProduto());

    // The report generator's label starts with a placeholder text, and FormCreate overwrites it in
    // both variants.
    lbProductName = criarRotulo(Panel1, "lbProductName", 256, 16, tahoma(14, true), {},
                                relatorios ? QStringLiteral("Product Name") : QString());
    const QFont versao = tahoma(12, true);
    if (relatorios) {
        // Exactly one of Version and lbVersaoModulo is created, and FormCreate writes to whichever
        // is non-null.
        Version = criarRotulo(Panel1, "Version", 256, 48, versao, {}, QString());
        lbScript = criarRotulo(Panel1, "lbScript", 256, 72, versao, {}, QStringLiteral("Script"));
    } else {
        lbVersaoModulo = criarRotulo(Panel1, "lbVersaoModulo", 256, 59, versao, {}, QString());
        lbScript = criarRotulo(Panel1, "lbScript", 256, 87, versao, {}, QStringLiteral("Script:"));
        lbYuxServidor = criarRotulo(Panel1, "lbYuxServidor", 256, 115, versao, {},
                                    QStringLiteral("Servidor:"));
    }

    QFont nomeFabricante = font();
    nomeFabricante.setPointSize(10);
    nomeFabricante.setBold(true);
    // The report generator keeps the contact lines in a bevelled box.
    int x = 256, y = 166;
    if (relatorios) {
        Bevel1 = new QFrame(Panel1);
        Bevel1->setObjectName(QStringLiteral("Bevel1"));
        Bevel1->setFrameStyle(QFrame::Box | QFrame::Sunken);
        Bevel1->setGeometry(256, 104, 273, 81);
        x = 264;
        y = 112;
    }
    // The name goes on top, the web and mail lines side by side 24 pixels lower, and the phone 48
    // pixels lower. They start at (256, 166) in the backup tool and at (264, 112) inside the bevel
    // in the report generator.
    Label4 = criarRotulo(Panel1, "Label4", x, y, nomeFabricante, kMarrom, kNomeFabricante);
    Label1 = criarRotulo(Panel1, "Label1", x, y + 24, font(), kMarrom, kEnderecoWeb);
    Label3 = criarRotulo(Panel1, "Label3", x + 96, y + 24, font(), kMarrom, kEmail);
    Label2 = criarRotulo(Panel1, "Label2", x, y + 48, font(), kMarrom, kTelefone);

    lbSistemaOperacional = criarRotulo(Panel1, "lbSistemaOperacional", 8, 256, tahoma(10, false),
                                       kAzul, QString());

    OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setGeometry(240, 302, 75, 25);
    OKButton->setDefault(true);
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);

    // Runs last, once every label it writes exists.
    FormCreate();
}

void TfSobre::FormCreate()
{
    // The part of the file name before its first ".".
    const QString modulo = QFileInfo(FArquivoPrograma).fileName().section(u'.', 0, 0);
    mostrarTexto(lbProductName, QStringLiteral("Módulo: ") + modulo);
    mostrarTexto(lbVersaoModulo ? lbVersaoModulo : Version,
                 QStringLiteral("Versão: ") + VersaoArquivo(FArquivoPrograma));
    mostrarTexto(lbSistemaOperacional,
                 QStringLiteral("Sistema Operacional deste Computador: ") + SistemaOperacional());
}

void TfSobre::SetUltimoScript(int Value)
{
    FUScript = Value;
    mostrarTexto(lbScript, QStringLiteral("Script: ") + QString::number(Value));
    // A value of 0 or less hides the line, so it appears only once a positive script number is
    // set.
    lbScript->setVisible(Value > 0);
}

void TfSobre::SetVersaoYuxServidor(const QString &Value)
{
    FVersaoYuxServidor = Value;
    // The report generator has no server label, so there the value is only stored.
    if (!lbYuxServidor)
        return;
    mostrarTexto(lbYuxServidor, QStringLiteral("Servidor: ") + Value);
    // An empty version hides the server line.
    lbYuxServidor->setVisible(!Value.isEmpty());
}

void TfSobre::showEvent(QShowEvent *event)
{
    // The report generator's script line is shown or hidden again from the stored number on every
    // show, so a box shown without SetUltimoScript hides it (FUScript is 0).
    if (FVariante == TVarianteBPL::GeradorRelatorios)
        lbScript->setVisible(FUScript > 0);
    // Centring happens only on the first show, so a box the user has moved keeps its place when
    // shown again. For example, 555 x 337 on a 1920 x 1080 screen lands near (682, 371).
    if (!FCentralizado) {
        FCentralizado = true;
        if (QScreen *tela = screen()) {
            QRect r = frameGeometry();
            r.moveCenter(tela->geometry().center());
            move(r.topLeft());
        }
    }
    QDialog::showEvent(event);
}
