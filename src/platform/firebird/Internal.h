#pragma once

// Private to the layer: status handling, owning pointers over the OO API and text encoding.

#include "platform/firebird/Client.h"
#include "platform/firebird/Error.h"

#include <firebird/Interface.h>

#include <QByteArray>
#include <QString>

#include <memory>

namespace zv::fb::detail {

Error errorFromStatus(const Client &client, Firebird::IStatus *status);

// Runs f(status) and turns a client-library failure into zv::fb::Error with the server's text.
template <class F>
auto call(const Client &client, F &&f)
{
    Firebird::ThrowStatusWrapper st(client.master()->getStatus());
    struct Dispose {
        Firebird::ThrowStatusWrapper &s;
        ~Dispose() { s.dispose(); }
    } dispose{st};
    try {
        return f(&st);
    } catch (const Firebird::FbException &e) {
        throw errorFromStatus(client, e.getStatus());
    }
}

template <class T>
struct Releaser {
    void operator()(T *p) const noexcept { p->release(); }
};
// Reference-counted interfaces: released on destruction.
template <class T>
using Ref = std::unique_ptr<T, Releaser<T>>;

struct XpbDisposer {
    void operator()(Firebird::IXpbBuilder *p) const noexcept { p->dispose(); }
};
using Xpb = std::unique_ptr<Firebird::IXpbBuilder, XpbDisposer>;

Xpb makeXpb(const Client &client, unsigned kind);
void addString(const Client &client, Firebird::IXpbBuilder *xpb, unsigned char tag, const QString &value);

// Encoding of the attachment's character set (text in messages travels in it).
class TextCodec {
public:
    enum class Kind { Utf8, Win1252, Latin1, Octets };
    static TextCodec forCharsetName(const QString &name);
    static TextCodec forCharsetId(unsigned id, const TextCodec &connection);
    // Known ids of the common character sets, or -1.
    static int idOfName(const QString &name);

    QByteArray encode(const QString &text) const;
    QString decode(const char *data, qsizetype size) const;
    Kind kind() const { return m_kind; }

private:
    Kind m_kind = Kind::Utf8;
};

// Firebird's day zero is 17 November 1858; ours is 30 December 1899.
constexpr int kIscDateOffset = 15018;
constexpr qint64 kIscTimeUnitsPerDay = 864000000; // 1/10000 s

double dayNumberFromIsc(int iscDate, unsigned iscTime);
void iscFromDayNumber(double dayNumber, int &iscDate, unsigned &iscTime);

} // namespace zv::fb::detail
