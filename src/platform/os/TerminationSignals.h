#pragma once

#include <QObject>

#include <functional>

namespace zv::os {

// Ends the application's event loop on SIGTERM, SIGINT or SIGHUP, so that a logout or a kill
// closes the program as its window would. Call again after a database client library has
// installed handlers of its own.
void quitOnTerminationSignals();

// Replaces what a termination signal does (default: quit the event loop); the handler runs on
// the application's thread. Install the signal handlers with quitOnTerminationSignals().
void setTerminationHandler(std::function<void()> handler);

} // namespace zv::os
