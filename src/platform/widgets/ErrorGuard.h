#pragma once

#include <QApplication>
#include <QString>

#include <functional>
#include <utility>

class QWidget;

namespace zv {

// The application's standard error box: what no handler catches ends here.
void showErrorBox(QWidget *parent, const QString &text);
// Tests replace the box (a modal box would block them); an empty function restores it.
void setErrorBoxHandler(std::function<void(const QString &)> handler);

// Runs f; an exception becomes the standard error box. Every slot, timer handler and event
// override that can fail goes through here, so Qt's event loop never sees an exception.
void guarded(QWidget *parent, const std::function<void()> &f);

// Connects a signal to a handler of the window that runs through the guard.
template <typename Sender, typename Signal, typename Window>
void connectGuarded(Sender *sender, Signal signal, Window *window, void (Window::*handler)())
{
    QObject::connect(sender, signal, window, [window, handler] { guarded(window, [&] { (window->*handler)(); }); });
}

// Safety net for handlers that forgot the guard.
class GuardedApplication : public QApplication {
public:
    GuardedApplication(int &argc, char **argv) : QApplication(argc, argv) {}
    bool notify(QObject *receiver, QEvent *event) override;
};

} // namespace zv
