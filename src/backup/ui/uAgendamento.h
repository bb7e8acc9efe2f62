#pragma once

#include "backup/core/uEdicaoAgenda.h"

#include <QDialog>

class QComboBox;
class QGroupBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;
class TBackupConfig;
namespace zv {
class RadioGroup;
}

// The schedule editor used when the outside one is not installed: days, half-hour slots, start
// mode, folders, the automatic FTP account and the number of archives kept. "Gravar" validates
// ("Validação" box on bad input), saves through the store and sets up the start at log-in.
class TfAgendamento : public QDialog {
    Q_OBJECT
public:
    // `pastaBackups`: where the folder choosers open when the fields are empty.
    TfAgendamento(TBackupConfig &config, const QString &executavel, const QString &pastaBackups = QString(),
                  QWidget *parent = nullptr);

    // The values on screen.
    TEdicaoAgenda Valores() const;
    void MostrarValores(const TEdicaoAgenda &e);
    // What "Gravar" does; true when saved (the dialog is then accepted).
    bool Gravar();

    zv::RadioGroup *rgInicializacao, *rgAplicacao;
    QListWidget *clbSemana, *clbHorarios;
    QLineEdit *edtPastaPadrao, *edtPastaCopia;
    QSpinBox *edtManter;
    QGroupBox *gbFTP;
    QLineEdit *edtFTPServidor, *edtFTPPorta, *edtFTPUsuario, *edtFTPSenha, *edtFTPPasta;
    QLineEdit *edtAlertaServidor, *edtAlertaUsuario, *edtAlertaSenha, *edtAlertaDestino;
    QSpinBox *edtAlertaPorta, *edtAlertaDias;
    QComboBox *cbAlertaTLS;
    QPushButton *btnGravar, *btnCancelar;

private:
    TBackupConfig &FConfig;
    QString FExecutavel;
    QString FPastaBackups;
};
