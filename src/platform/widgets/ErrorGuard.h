#pragma once

#include <QApplication>
#include <QString>

#include <exception>
#include <functional>
#include <utility>

class QWidget;

namespace zv {

// The application's title: the caption of its standard error box. Kept apart from Qt's display
// name, which the desktop would append to every window caption.
void setApplicationTitle(const QString &title);
QString applicationTitle();

// The application's standard error box: what no handler catches ends here.
void showErrorBox(QWidget *parent, const QString &text);
// How an escaped exception is worded for the user (the application's language); an empty
// function restores the exception's own text. Returns the previous one.
using ErrorTextHandler = std::function<QString(const std::exception_ptr &)>;
ErrorTextHandler setErrorTextHandler(ErrorTextHandler handler);
// The user's text of an exception, through that handler.
QString userErrorText(const std::exception_ptr &error);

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
