#pragma once

#include <QPushButton>

#include <functional>

// Modal results of the frames' buttons, as the codes a QDialog ends with.
enum TModalResult : int {
    mrCancel = 0, // QDialog::Rejected
    mrOk = 1,     // QDialog::Accepted
    mrIgnore = 5,
};

// A frame button with a modal result: a click runs OnClick when the embedding window assigned one;
// otherwise it closes the dialog the frame sits in with ModalResult (outside a dialog it does
// nothing).
class TBotaoFrame : public QPushButton {
    Q_OBJECT
public:
    TBotaoFrame(TModalResult resultado, QWidget *parent = nullptr);

    TModalResult ModalResult;
    std::function<void()> OnClick;

private:
    void Clicar();
};

// Glyphs of the frame buttons.
QIcon GlifoSelecionar();
QIcon GlifoCancelar();
QIcon GlifoFechar();
