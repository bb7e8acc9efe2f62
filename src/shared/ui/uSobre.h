#pragma once

#include "shared/ui/uDMBPL.h"

#include <QDialog>

class QFrame;
class QLabel;
class QPushButton;

// The About box: product picture, module name and version, the maker's contact lines and the
// system's name. Created by the caller, shown modally and released after. The report generator's
// box has no server line, names its version label `Version` and puts the contact lines in a
// bevelled box.
class TfSobre : public QDialog {
    Q_OBJECT
public:
    // arquivoPrograma names the program file shown; empty means the running program.
    explicit TfSobre(QWidget *owner = nullptr, TVarianteBPL variante = TVarianteBPL::Backup,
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

    TVarianteBPL FVariante;
    QString FArquivoPrograma;
    int FUScript = 0;
    QString FVersaoYuxServidor;
    bool FCentralizado = false;
};
