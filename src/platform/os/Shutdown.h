#pragma once

#include <memory>

namespace zv::os {

// Powers the machine off. The one real executor asks the login manager; tests and demos install
// their own so nothing they run can ever switch the machine off.
class ShutdownExecutor {
public:
    virtual ~ShutdownExecutor() = default;
    // Returns whether the request was accepted.
    virtual bool powerOff(bool force) = 0;
};

// The login manager (logind over the system bus). Refuses while ZV_NO_POWEROFF is set.
class LogindShutdownExecutor : public ShutdownExecutor {
public:
    bool powerOff(bool force) override;
};

ShutdownExecutor &shutdownExecutor();
// Replaces the executor; returns the previous one.
std::unique_ptr<ShutdownExecutor> setShutdownExecutor(std::unique_ptr<ShutdownExecutor> executor);

} // namespace zv::os
