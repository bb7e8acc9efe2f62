#pragma once

#include <QObject>

namespace zv::os {

// Ends the application's event loop on SIGTERM, SIGINT or SIGHUP, so that a logout or a kill
// closes the program as its window would. Call again after a database client library has
// installed handlers of its own.
void quitOnTerminationSignals();

} // namespace zv::os
