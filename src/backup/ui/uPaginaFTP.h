#pragma once

#include <QWidget>

#include <functional>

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

    // "Adicionar": the operator picks files for the list, starting where the backups are.
    void EscolherArquivos();
    void DefinirPastaInicial(std::function<QString()> pasta) { FPastaInicial = std::move(pasta); }
    // Adds files to the list (dropped on the window).
    void AdicionarArquivos(const QStringList &arquivos);
    QStringList Arquivos() const;

private slots:
    void btnRemoverFTPClick();
    void btnLimparFTPClick();
    void lbxFTPClick();

private:
    // "Remover" needs a selected file, "Limpar" any file.
    void AtualizaBotoesFTP();

    QPushButton *FbtnAddFTP = nullptr;
    QPushButton *FbtnRemoverFTP = nullptr;
    QPushButton *FbtnLimparFTP = nullptr;
    QLineEdit *FedtPastaFTPVarios = nullptr;
    QListWidget *FlbxFTP = nullptr;
    std::function<QString()> FPastaInicial;
};
