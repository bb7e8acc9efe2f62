#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

// The destination folder page: the folder field, its chooser and the default-folder buttons.
class TPaginaPastas : public QWidget {
    Q_OBJECT
public:
    explicit TPaginaPastas(QWidget *parent = nullptr);

    QLabel *lbBackup() const { return FlbBackup; }
    QLabel *Label12() const { return FLabel12; }
    QLineEdit *edtDestino() const { return FedtDestino; }
    QToolButton *SpeedButton1() const { return FSpeedButton1; }
    QPushButton *btnRestaurarPastaPadrao() const { return FbtnRestaurarPastaPadrao; }
    QPushButton *btnSalvarPastaPadrao() const { return FbtnSalvarPastaPadrao; }

    // The chooser of a restore: the operator picks a backup file, starting in `pasta`; a file on
    // the network is refused. Returns the file taken (also shown here), or empty.
    QString EscolherFonte(const QString &pasta);
    // The chooser of a backup: the operator picks the destination folder (a floppy is warned
    // about but taken). It opens in the folder shown, else in `pastaPadrao`.
    void EscolherPasta(const QString &pastaPadrao);

private:
    QLabel *FlbBackup = nullptr;
    QLabel *FLabel12 = nullptr;
    QLineEdit *FedtDestino = nullptr;
    QToolButton *FSpeedButton1 = nullptr;
    QPushButton *FbtnRestaurarPastaPadrao = nullptr;
    QPushButton *FbtnSalvarPastaPadrao = nullptr;
};
