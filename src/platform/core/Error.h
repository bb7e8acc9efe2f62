#pragma once

#include <QByteArray>
#include <QString>
#include <exception>

namespace zv {

// The one exception type of the project: it carries the text shown to the user.
class Error : public std::exception {
public:
    explicit Error(QString message);
    const QString &message() const noexcept { return m_message; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};

// The user text of any exception: an Error's message, a standard exception's what().
QString errorMessage(const std::exception_ptr &error);

} // namespace zv
