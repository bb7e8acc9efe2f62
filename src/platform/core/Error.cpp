/*
 * Turns a captured exception into user text: an Error's message, a standard exception's what() as
 * local 8-bit text, else a fixed fallback.
 */
#include "platform/core/Error.h"

namespace zv {

Error::Error(QString message) : m_message(std::move(message)), m_utf8(m_message.toUtf8()) {}

QString errorMessage(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const Error &e) {
        return e.message();
    } catch (const std::exception &e) {
        return QString::fromLocal8Bit(e.what());
    } catch (...) {
        return QStringLiteral("Erro desconhecido");
    }
}

} // namespace zv
