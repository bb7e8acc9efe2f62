#pragma once

#include <QWidget>

class QLabel;
class QPlainTextEdit;
class QProgressBar;

// The run log page, with the progress bar and its label.
class TPaginaMsg : public QWidget {
    Q_OBJECT
public:
    explicit TPaginaMsg(QWidget *parent = nullptr);

    QPlainTextEdit *Log() const { return FLog; }
    QLabel *lbZip() const { return FlbZip; }
    QProgressBar *pgbrGeral() const { return FpgbrGeral; }

    // One line (or several, split at carriage returns) at the end of the run log.
    void AdicionaLog(const QString &linha);
    // The progress bar with its label, shown while packing, extracting or uploading.
    void MostrarProgresso(bool visivel);
    void DefinirProgresso(qint64 posicao, qint64 maximo);
    void TextoProgresso(const QString &texto);

private:
    QPlainTextEdit *FLog = nullptr;
    QLabel *FlbZip = nullptr;
    QProgressBar *FpgbrGeral = nullptr;
};
