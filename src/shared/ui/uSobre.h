#pragma once

#include <QDialog>

class QFrame;
class QLabel;
class QPushButton;

// Which program's About box: the report generator's box has no server line, names its version
// label `Version` and puts the contact lines in a bevelled box.
enum class TVarianteSobre { Backup, GeradorRelatorios };

// The About box: product picture, module name and version, the maker's contact lines and the
// system's name. Created by the caller, shown modally and released after.
class TfSobre : public QDialog {
    Q_OBJECT
public:
    // arquivoPrograma names the program file shown; empty means the running program.
    explicit TfSobre(QWidget *owner = nullptr, TVarianteSobre variante = TVarianteSobre::Backup,
                     const QString &arquivoPrograma = QString());

    void SetUltimoScript(int Value);
    void SetVersaoYuxServidor(const QString &Value);
    int UltimoScript() const { return FUScript; }
    QString VersaoYuxServidor() const { return FVersaoYuxServidor; }

    QFrame *Panel1;
    QLabel *ProgramIcon;
    QLabel *lbProductName;
    QLabel *lbVersaoModulo = nullptr; // backup tool
    QLabel *Version = nullptr;        // report generator
    QLabel *lbScript;
    QLabel *lbYuxServidor = nullptr;  // backup tool
    QFrame *Bevel1 = nullptr;         // report generator
    QLabel *Label4;
    QLabel *Label1;
    QLabel *Label3;
    QLabel *Label2;
    QLabel *lbSistemaOperacional;
    QPushButton *OKButton;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void FormCreate();

    TVarianteSobre FVariante;
    QString FArquivoPrograma;
    int FUScript = 0;
    QString FVersaoYuxServidor;
    bool FCentralizado = false;
};
