#pragma once

#include <QPointer>
#include <QString>

class QToolButton;
class QWidget;

// One window of the window bar: its toggle button and the code that picks the button's icon.
class TYUXJanelaItem {
public:
    // The button belongs to `owner` until the entry frees it.
    explicit TYUXJanelaItem(QWidget *owner);
    ~TYUXJanelaItem();
    TYUXJanelaItem(const TYUXJanelaItem &) = delete;
    TYUXJanelaItem &operator=(const TYUXJanelaItem &) = delete;

    // Icon index of a window-kind code: M 0, C 1, R 2, V 3, anything else 4 (case-sensitive).
    static int IndiceIcone(const QString &codigo);

    QWidget *Form() const { return FForm; }
    void SetForm(QWidget *form) { FForm = form; }
    QToolButton *Botao() const { return FBotao; }
    QString Codigo() const { return FCodigo; }

    void SetCaption(const QString &caption);
    void SetDica(const QString &dica);
    void SetCodigo(const QString &codigo);
    // Places the button at the end of the strip's row.
    void SetBarra(QWidget *barra);

    // Restores a minimised window and brings it to the front.
    void Ativa();

private:
    QPointer<QWidget> FForm; // empty once the window is gone, however it went
    QPointer<QToolButton> FBotao;
    QString FCodigo;
};
