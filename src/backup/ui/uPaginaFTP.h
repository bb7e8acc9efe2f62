#pragma once

#include <QWidget>

class QLineEdit;
class QListWidget;
class QPushButton;

// The upload page: the files sent to the support server and the folder they go to.
class TPaginaFTP : public QWidget {
    Q_OBJECT
public:
    explicit TPaginaFTP(QWidget *parent = nullptr);

    QPushButton *btnAddFTP() const { return FbtnAddFTP; }
    QPushButton *btnRemoverFTP() const { return FbtnRemoverFTP; }
    QPushButton *btnLimparFTP() const { return FbtnLimparFTP; }
    QLineEdit *edtPastaFTPVarios() const { return FedtPastaFTPVarios; }
    QListWidget *lbxFTP() const { return FlbxFTP; }

private:
    QPushButton *FbtnAddFTP = nullptr;
    QPushButton *FbtnRemoverFTP = nullptr;
    QPushButton *FbtnLimparFTP = nullptr;
    QLineEdit *FedtPastaFTPVarios = nullptr;
    QListWidget *FlbxFTP = nullptr;
};
