/*
 * Turns SIGTERM, SIGINT and SIGHUP into work on the Qt event loop. The signal handler writes the
 * signal number into one end of a local socket pair. A socket notifier on the other end reads it
 * on the application's thread, then runs the installed handler or quits. The pair and the notifier
 * are made by the first successful call, and later calls only re-install the three handlers.
 */
#include "platform/os/TerminationSignals.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace zv::os {

namespace {

int g_pipe[2] = {-1, -1};

std::function<void()> &handlerSlot()
{
    static std::function<void()> h;
    return h;
}

void onSignal(int sig)
{
    const char c = char(sig);
    // The write end is non-blocking, so when the socket is full the byte is dropped instead of
    // stalling inside the handler.
    [[maybe_unused]] auto n = ::write(g_pipe[1], &c, 1);
}

} // namespace

void quitOnTerminationSignals()
{
    if (g_pipe[0] < 0) {
        if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_pipe) != 0)
            return;
        ::fcntl(g_pipe[1], F_SETFL, O_NONBLOCK);
        auto *notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, QCoreApplication::instance());
        QObject::connect(notifier, &QSocketNotifier::activated, notifier, [] {
            char c;
            [[maybe_unused]] auto n = ::read(g_pipe[0], &c, 1);
            if (handlerSlot())
                handlerSlot()();
            else
                QCoreApplication::quit();
        });
    }
    struct sigaction sa = {};
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    for (int sig : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(sig, &sa, nullptr);
}

void setTerminationHandler(std::function<void()> handler)
{
    handlerSlot() = std::move(handler);
}

} // namespace zv::os
