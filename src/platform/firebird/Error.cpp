/*
 * Keeps the message in the base error and the status codes alongside.
 */
#include "platform/firebird/Error.h"

namespace zv::fb {

Error::Error(QString message, QList<qint64> codes) : zv::Error(std::move(message)), m_codes(std::move(codes)) {}

} // namespace zv::fb
