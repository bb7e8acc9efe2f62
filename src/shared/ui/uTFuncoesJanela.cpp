/*
 * Window helpers built on Qt Widgets: sizing and placing a top-level window inside its screen's
 * work area, hiding and showing the pointer through a process-wide counter, checking a name typed
 * in a line edit, turning file errors into message boxes, and loading JPEG, PNG or BMP files as
 * opaque bitmaps. Placement goes through workArea and screenOf, which fall back to the primary
 * screen. The pointer calls share g_contadorCursor and g_cursorOculto, and MostraMouse is the only
 * code here that moves that counter. Image load failures and unrecognised file errors surface as a
 * thrown zv::Error.
 */
#include "shared/ui/uTFuncoesJanela.h"

#include "platform/core/Error.h"
#include "platform/widgets/MessageBox.h"

#include <QCoreApplication>
#include <QCursor>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPainter>
#include <QScopeGuard>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace {

// Returns the widget's screen, or the primary screen when the widget is null or has no screen yet.
// The result can still be null when the application has no screen at all.
QScreen *screenOf(QWidget *w)
{
    QScreen *s = w ? w->screen() : nullptr;
    return s ? s : QGuiApplication::primaryScreen();
}

// The desktop work area, or the full screen when the work area cannot be read.
QRect workArea(QWidget *w)
{
    QScreen *s = screenOf(w);
    // With no screen the result is an empty, invalid QRect, which FormSize checks for before
    // touching the window.
    if (!s)
        return QRect();
    const QRect r = s->availableGeometry();
    return r.isValid() && !r.isEmpty() ? r : s->geometry();
}

// Sets the outer size of a window (frame included), as the placement rules measure it.
void setOuterSize(QWidget *w, int width, int height)
{
    // Frame size minus client size is what the decorations add. If they add 10 px across and 30 px
    // down, an outer request of 1920x1040 resizes the client to 1910x1010. The clamp turns a
    // result below zero into 0.
    const QSize extra = w->frameGeometry().size() - w->size();
    w->resize(std::max(0, width - extra.width()), std::max(0, height - extra.height()));
}

// Emulates the system's pointer display counter: the pointer shows while it is zero or above.
int g_contadorCursor = 0;
// Whether this module currently has a blank override cursor pushed. It keeps every push paired
// with exactly one restore.
bool g_cursorOculto = false;

// Moves the shared counter one step and returns its new value. The blank override cursor is pushed
// once, when the counter first drops below zero, and popped once, when it climbs back to zero, so
// nested hide and show calls never stack overrides. In a process without a QGuiApplication only
// the counter changes.
int contaCursor(bool show)
{
    g_contadorCursor += show ? 1 : -1;
    const bool ocultar = g_contadorCursor < 0;
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()) && ocultar != g_cursorOculto) {
        if (ocultar)
            QGuiApplication::setOverrideCursor(QCursor(Qt::BlankCursor));
        else
            QGuiApplication::restoreOverrideCursor();
        g_cursorOculto = ocultar;
    }
    return g_contadorCursor;
}

// Loads the file in the given format and paints it onto a white RGB32 canvas of the same size.
// Transparent areas therefore come out white, and the result has no alpha channel. Throws
// zv::Error naming the path when the file cannot be read in that format.
QImage paraBitmap(const QString &cImage, const char *formato)
{
    QImage origem;
    if (!origem.load(cImage, formato))
        throw zv::Error(QStringLiteral("Não foi possível carregar a imagem \"%1\"").arg(cImage));
    QImage bmp(origem.size(), QImage::Format_RGB32);
    bmp.fill(Qt::white);
    QPainter p(&bmp);
    p.drawImage(0, 0, origem);
    return bmp;
}

} // namespace

// Both checks run on the whole text, and each may show its own message box. The first run of three
// equal characters is selected; in "AAAB" the selection starts at 0 and covers 3 characters. The
// double-space check fires only when the first pair of spaces sits at the very end: "ANA  " (size
// 5, pair at 3) is refused, "A  B" is not. Returns false if either check failed.
bool TFuncoesJanela::ValidaNomeSEFIP(QLineEdit *edtNome)
{
    const QString nome = edtNome->text();
    bool valido = true;
    // The bound i + 2 < size keeps i + 2 in range and skips texts shorter than three characters.
    for (qsizetype i = 0; i + 2 < nome.size(); ++i) {
        if (nome[i] == nome[i + 1] && nome[i + 1] == nome[i + 2]) {
            zv::showMessage(edtNome,
                            QStringLiteral("Validação SEFIP...\r\rNão é permitido sequência de três "
                                           "caracteres iguais no mesmo Nome."),
                            QStringLiteral("SEFIP"));
            edtNome->setFocus();
            edtNome->setSelection(int(i), 3);
            valido = false;
            break;
        }
    }
    const qsizetype duplo = nome.indexOf(QLatin1String("  "));
    if (duplo >= 0 && duplo == nome.size() - 2) {
        edtNome->setCursorPosition(int(nome.size()));
        zv::showMessage(edtNome, QStringLiteral("Validação SEFIP...\r\rNão é permitido dois espaços no nome."),
                        QStringLiteral("SEFIP"));
        valido = false;
    }
    return valido;
}

// Extracts the exception's text and hands it to the string overload. A zv::Error gives its
// message(); any other std::exception gives what(), decoded from the local 8-bit encoding.
void TFuncoesJanela::TrataErroArquivo(const std::exception &e, const QString &Pasta)
{
    if (const auto *erro = dynamic_cast<const zv::Error *>(&e))
        TrataErroArquivo(erro->message(), Pasta);
    else
        TrataErroArquivo(QString::fromLocal8Bit(e.what()), Pasta);
}

// A folder containing "A:", in any case, gets the disk message whatever the error text says.
// Otherwise the text, trimmed and upper-cased, is compared against two exact error strings, and
// each match gets its own box. Any other text is thrown as a new zv::Error with the same message,
// so callers must be ready to catch it.
void TFuncoesJanela::TrataErroArquivo(const QString &mensagem, const QString &Pasta)
{
    if (Pasta.toUpper().contains(QLatin1String("A:"))) {
        zv::showMessage(nullptr,
                        QStringLiteral("Certifique-se de que o Disquete está no Drive, não está cheio e não está "
                                       "corrompido"),
                        QStringLiteral("Validação Disquete"));
        return;
    }
    const QString codigo = mensagem.trimmed().toUpper();
    if (codigo == QLatin1String("I/O ERROR 86")) {
        zv::showMessage(nullptr,
                        QStringLiteral("A pasta indicada não está acessível ou você não possui permissão para "
                                       "acessa-la"),
                        QStringLiteral("Validação Local"));
    } else if (codigo == QLatin1String("I/O ERROR 32")) {
        zv::showMessage(nullptr,
                        QStringLiteral("O Arquivo já está sendo Utilizado por Outro Aplicativo\rO Layout não pode "
                                       "ser Gerado"),
                        QStringLiteral("Validação Local"));
    } else {
        throw zv::Error(mensagem);
    }
}

QImage TFuncoesJanela::JpgToBmp(const QString &cImage)
{
    return paraBitmap(cImage, "JPEG");
}

QImage TFuncoesJanela::PngToBmp(const QString &cImage)
{
    return paraBitmap(cImage, "PNG");
}

// Picks the loader by the lower-cased suffix: "photo.JPG" gives ".jpg" and goes to JpgToBmp. BMP
// files load as they are, without the white compositing. A file with no suffix shows "[]" in the
// box. Unsupported types show an information box and return std::nullopt instead of throwing, but
// load failures still throw.
std::optional<QImage> TFuncoesJanela::AnyToBmp(const QString &cImage)
{
    const QString suffix = QFileInfo(cImage).suffix();
    const QString ext = suffix.isEmpty() ? QString() : u'.' + suffix.toLower();
    if (ext == QLatin1String(".jpg") || ext == QLatin1String(".jpeg"))
        return JpgToBmp(cImage);
    if (ext == QLatin1String(".png"))
        return PngToBmp(cImage);
    if (ext == QLatin1String(".bmp")) {
        QImage bmp;
        if (!bmp.load(cImage, "BMP"))
            throw zv::Error(QStringLiteral("Não foi possível carregar a imagem \"%1\"").arg(cImage));
        return bmp;
    }
    zv::showMessage(nullptr,
                    QStringLiteral("Tipo de Imagem não Suportado [") + ext +
                        QStringLiteral("].\r\rTipos Suportados (bmp/jpg/png)"),
                    QStringLiteral("Validação"), zv::MessageIcon::Information);
    return std::nullopt;
}

// Puts the window at the origin and stretches its outer size to the work area's right and bottom
// edges, so it covers everything from (0,0) to those edges. A work area at y=40 with height 1000
// gives an outer height of 1040. Nothing happens when no screen is available.
void TFuncoesJanela::FormSize(QWidget *Form)
{
    const QRect area = workArea(Form);
    if (!area.isValid())
        return;
    Form->move(0, 0);
    // Right and bottom edges, as the desktop reports them (one past the last pixel).
    setOuterSize(Form, area.x() + area.width(), area.y() + area.height());
}

// Computes the final top-left from the work area and the window's frame size: 7 px from the left
// or right edge, 5 px from the top or bottom, or centred. A 1920-wide area and an 800-wide frame
// give a centred left of 560. With Efeito, and unless both axes are centred, the window first
// slides one pixel per event-loop pass from where it is, disabled meanwhile. The last move always
// lands on the computed point.
void TFuncoesJanela::FormPos(QWidget *Form, THorizontal Horz, TVertical Vert, bool Efeito)
{
    const QRect area = workArea(Form);
    const QRect janela = Form->frameGeometry();
    const int direita = area.x() + area.width();
    const int rodape = area.y() + area.height();

    int left = 7;
    if (Horz == horCentro)
        left = (area.width() - janela.width()) / 2;
    else if (Horz == horDireita)
        left = direita - janela.width() - 7;
    int top = 5;
    if (Vert == verCentro)
        top = (area.height() - janela.height()) / 2;
    else if (Vert == verRodape)
        top = rodape - janela.height() - 5;

    if (Efeito && !(Horz == horCentro && Vert == verCentro)) {
        Form->setEnabled(false);
        // Re-enables the window on every way out of this block.
        const auto reabilita = qScopeGuard([Form] { Form->setEnabled(true); });
        Form->repaint();
        int x = janela.x();
        int y = janela.y();
        // An axis counts as arrived when it is centred, when top or left has reached coordinate 0,
        // or when bottom or right has reached the computed target. The slide stops only when both
        // axes have arrived.
        auto chegou = [&] {
            const bool vertical = Vert == verCentro || (Vert == verTopo && y <= 0) || (Vert == verRodape && y >= top);
            const bool horizontal =
                Horz == horCentro || (Horz == horEsquerda && x <= 0) || (Horz == horDireita && x >= left);
            return vertical && horizontal;
        };
        while (!chegou()) {
            if (Vert == verTopo && y > 0)
                --y;
            else if (Vert == verRodape && y < top)
                ++y;
            if (Horz == horEsquerda && x > 0)
                --x;
            else if (Horz == horDireita && x < left)
                ++x;
            Form->move(x, y);
            // Let the window show each step; no user input meanwhile.
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        }
    }
    Form->move(left, top);
}

// Always steps the counter up once first, then walks it until the pointer is in the requested
// state. From 0 with Show false it goes 0→1→0→-1 and returns true; from -1 with Show true the
// first step reaches 0 and returns true. The loops make the returned check true on exit.
bool TFuncoesJanela::MostraMouse(bool Show)
{
    int contador = contaCursor(true);
    if (Show) {
        while (contador < 0)
            contador = contaCursor(true);
        return contador >= 0;
    }
    while (contador >= 0)
        contador = contaCursor(false);
    return contador < 0;
}
