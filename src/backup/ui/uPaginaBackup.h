/*
 * Declares the run page: accessors hand out its controls so other code can read and set the
 * options, AtualizaPastaFTP makes the FTP folder follow its box, and two private slots react to
 * clicks on the option boxes.
 */
#pragma once

#include <QWidget>

class QGroupBox;
class QLabel;
class QLineEdit;
class QToolButton;
class TYUXCheckBox;
namespace zv {
class SpinEdit;
}

// The run page: the database and the backup file, and the run's option boxes.
class TPaginaBackup : public QWidget {
    Q_OBJECT
public:
    // All controls are created here; every accessor returns null until construction has finished.
    explicit TPaginaBackup(QWidget *parent = nullptr);

    QLabel *lbBanco() const { return FlbBanco; }
    QLabel *lbArquivo() const { return FlbArquivo; }
    QLineEdit *edtBanco() const { return FedtBanco; }
    QLineEdit *edtArquivo() const { return FedtArquivo; }
    QToolButton *btnNovoBanco() const { return FbtnNovoBanco; }
    QGroupBox *gbOpcoes() const { return FgbOpcoes; }
    QLabel *lbVerbose() const { return FlbVerbose; }
    QLabel *lbZipCheck() const { return FlbZipCheck; }
    QLabel *lbArquivosCheck() const { return FlbArquivosCheck; }
    QLabel *lbDesligar() const { return FlbDesligar; }
    QLabel *lbEsperar() const { return FlbEsperar; }
    QLabel *lbMinutos() const { return FlbMinutos; }
    // The label beside the log box.
    QLabel *Label8() const { return FLabel8; }
    // The label beside the FTP box.
    QLabel *Label6() const { return FLabel6; }
    QLabel *lbPastaFTP() const { return FlbPastaFTP; }
    TYUXCheckBox *ckVerbose() const { return FckVerbose; }
    TYUXCheckBox *ckZIP() const { return FckZIP; }
    TYUXCheckBox *ckArquivos() const { return FckArquivos; }
    TYUXCheckBox *ckDesligar() const { return FckDesligar; }
    TYUXCheckBox *ckLog() const { return FckLog; }
    TYUXCheckBox *ckFTP() const { return FckFTP; }
    zv::SpinEdit *edtEsperar() const { return FedtEsperar; }
    QLineEdit *edtPastaFTP() const { return FedtPastaFTP; }

    // The upload folder can be typed only with "Enviar para FTP" ticked.
    void AtualizaPastaFTP();

private slots:
    // Enables the wait sentence while the shutdown box is ticked; the constructor connects both
    // the shutdown and the log boxes to it.
    void ckDesligarClick();
    // Reapplies the folder rule, and when FTP becomes ticked focuses the folder and unticks the
    // log box.
    void ckFTPClick();

private:
    QLabel *FlbBanco = nullptr;
    QLabel *FlbArquivo = nullptr;
    QLineEdit *FedtBanco = nullptr;
    QLineEdit *FedtArquivo = nullptr;
    QToolButton *FbtnNovoBanco = nullptr;
    QGroupBox *FgbOpcoes = nullptr;
    QLabel *FlbVerbose = nullptr;
    QLabel *FlbZipCheck = nullptr;
    QLabel *FlbArquivosCheck = nullptr;
    QLabel *FlbDesligar = nullptr;
    QLabel *FlbEsperar = nullptr;
    QLabel *FlbMinutos = nullptr;
    QLabel *FLabel8 = nullptr;
    QLabel *FLabel6 = nullptr;
    QLabel *FlbPastaFTP = nullptr;
    TYUXCheckBox *FckVerbose = nullptr;
    TYUXCheckBox *FckZIP = nullptr;
    TYUXCheckBox *FckArquivos = nullptr;
    TYUXCheckBox *FckDesligar = nullptr;
    TYUXCheckBox *FckLog = nullptr;
    TYUXCheckBox *FckFTP = nullptr;
    // Minutes to wait after the backup before shutting down; starts at 10 and is disabled until
    // shutdown is ticked.
    zv::SpinEdit *FedtEsperar = nullptr;
    // Upload folder, editable only while the FTP box is ticked.
    QLineEdit *FedtPastaFTP = nullptr;
};
