#pragma once

#include <QString>

namespace zv::os {

// Login name of the account running the process; empty when the system does not say.
QString currentUserName();
// The account's domain: for a local account the computer's name.
QString currentUserDomain();

} // namespace zv::os
