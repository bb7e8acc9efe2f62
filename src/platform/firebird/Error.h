#pragma once

#include "platform/core/Error.h"

#include <QList>

namespace zv::fb {

// A failure reported by the client library or the server. The message is the server's own text
// (one status entry per line); codes() holds the status vector's error codes in order.
class Error : public zv::Error {
public:
    explicit Error(QString message, QList<qint64> codes = {});
    const QList<qint64> &codes() const noexcept { return m_codes; }
    bool hasCode(qint64 code) const noexcept { return m_codes.contains(code); }

private:
    QList<qint64> m_codes;
};

} // namespace zv::fb
