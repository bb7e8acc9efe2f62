#pragma once

#include <QImage>
#include <QString>

#include <exception>
#include <optional>

class QLineEdit;
class QWidget;

enum THorizontal { horEsquerda, horCentro, horDireita };
enum TVertical { verTopo, verCentro, verRodape };

// The window half of the helper library (TFuncoes keeps the Qt Core operations): placement of
// windows, the pointer, input checks and file errors that answer with a message box, and images
// that tell the user when a type is not supported.
class TFuncoesJanela {
public:
    // Input checks: a refused name shows why and selects the fault.
    static bool ValidaNomeSEFIP(QLineEdit *edtNome);

    // File errors the user can fix become a message box; any other is thrown again.
    static void TrataErroArquivo(const std::exception &e, const QString &Pasta);
    static void TrataErroArquivo(const QString &mensagem, const QString &Pasta);

    // Images: the returned image belongs to the caller; std::nullopt is "no bitmap".
    static QImage JpgToBmp(const QString &cImage);
    static QImage PngToBmp(const QString &cImage);
    static std::optional<QImage> AnyToBmp(const QString &cImage);

    // Windows and the screen.
    static void FormSize(QWidget *Form);
    static void FormPos(QWidget *Form, THorizontal Horz, TVertical Vert, bool Efeito);
    static bool MostraMouse(bool Show);
};

// The report generator's plain-function spelling of the window helper.
inline void FormSize(QWidget *Form)
{
    TFuncoesJanela::FormSize(Form);
}
