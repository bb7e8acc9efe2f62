#pragma once

#include <QDateTime>
#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

// Countdown before a requested shutdown; "Cancelar" keeps the computer on.
class TfDesligarComputador : public QDialog {
    Q_OBJECT
public:
    explicit TfDesligarComputador(QWidget *owner = nullptr);

    void setMinutos(int minutos);
    int Minutos() const { return FMinutos; }

    // One second of the countdown; public so that tests can drive it without waiting.
    void Timer1Timer();
    void BitBtn1Click();

    QLabel *Label1;
    QLabel *Label2;
    QLabel *Label3;
    QLabel *Label4;
    QLabel *Label5;
    QProgressBar *pgbr;
    QPushButton *BitBtn1;
    QTimer *Timer1;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void FormShow();

    int FMinutos = 0;
    QDateTime ini;
    QDateTime fim;
};

// End of every run: nothing when no shutdown was asked for; at once for a delay of 0 or less;
// otherwise the countdown, shown modally over the owner.
void ChecaDesligar(QWidget *owner, bool desligar, int esperarMinutos);
