#include "support/TestServers.h"

#include <QtGlobal>

// Linked into the tests that need the harness: its DISPLAY must be in the environment before the
// test's application object connects to a display.
namespace {
void loadAtStart()
{
    zvtest::loadHarnessEnvironment();
}
} // namespace
Q_CONSTRUCTOR_FUNCTION(loadAtStart)
