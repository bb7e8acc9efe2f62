/*
 * Drives the server's services manager through the client library: attach() connects with a user
 * name and password, startBackup or startRestore sends one action block, and readLine or readAll
 * polls that action's text output. Calls must come in that order: attach, one start, read lines
 * until readLine returns false, then detach or let the destructor do it. Every client call goes
 * through detail::call with the Client stored at attach time, so that Client must outlive the
 * Service.
 */
#include "platform/firebird/Service.h"

#include "platform/firebird/Internal.h"

#include <QScopeGuard>
#include <QtEndian>

namespace zv::fb {

using namespace detail;

// `buffer` receives each 16384-byte query reply in readLine; `svc` owns the attached interface.
struct Service::Impl {
    Client *client = nullptr;
    Ref<Firebird::IService> svc;
    QByteArray buffer = QByteArray(16384, '\0');
};

Service::Service(std::unique_ptr<Impl> impl) : d(std::move(impl)) {}
Service::Service(Service &&other) noexcept = default;
// The current connection is detached before the other one is taken over, and its errors are
// swallowed as in the destructor.
Service &Service::operator=(Service &&other) noexcept
{
    if (this != &other) {
        if (isAttached()) {
            try {
                detach();
            } catch (...) {
            }
        }
        d = std::move(other.d);
    }
    return *this;
}

Service::~Service()
{
    if (isAttached()) {
        try {
            detach();
        } catch (...) {
        }
    }
}

Service Service::attach(Client &client, const ServiceParams &params)
{
    Xpb spb = makeXpb(client, Firebird::IXpbBuilder::SPB_ATTACH);
    addString(client, spb.get(), isc_spb_user_name, params.user);
    addString(client, spb.get(), isc_spb_password, params.password);
    const QString server = params.server.trimmed();
    // A server "host" gives "host:service_mgr"; an empty or blank server gives "service_mgr" on
    // this computer.
    const QByteArray name = (server.isEmpty() ? QStringLiteral("service_mgr") : server + QStringLiteral(":service_mgr")).toUtf8();
    // A failed attempt may have installed the library's handlers too.
    const auto rearm = qScopeGuard([] { Client::attached(); });
    auto *svc = call(client, [&](auto *st) {
        const unsigned len = spb->getBufferLength(st);
        const unsigned char *buf = spb->getBuffer(st);
        return client.provider()->attachServiceManager(st, name.constData(), len, buf);
    });
    auto impl = std::make_unique<Impl>();
    impl->client = &client;
    impl->svc.reset(svc);
    return Service(std::move(impl));
}

bool Service::isAttached() const
{
    return d && d->svc;
}

void Service::detach()
{
    if (!isAttached())
        return;
    // Taken out first: a failed detach (the connection is gone) must not be tried again by the
    // destructor, which would detach a broken handle a second time. The interface is then only
    // released.
    Ref<Firebird::IService> svc = std::move(d->svc);
    call(*d->client, [&](auto *st) { svc->detach(st); });
    (void)svc.release(); // a successful detach releases the interface
}

namespace {

// Sends an already built start block; the action then runs in the server and its output is read
// with readLine.
void start(Client &client, Firebird::IService *svc, Firebird::IXpbBuilder *spb)
{
    call(client, [&](auto *st) {
        const unsigned len = spb->getBufferLength(st);
        const unsigned char *buf = spb->getBuffer(st);
        svc->start(st, len, buf);
    });
}

} // namespace

void Service::startBackup(const QString &database, const QString &backupFile, bool verbose)
{
    if (!isAttached())
        throw Error(QStringLiteral("The services manager is not attached"));
    Client &c = *d->client;
    Xpb spb = makeXpb(c, Firebird::IXpbBuilder::SPB_START);
    // The action tag goes into the block first and its arguments follow it.
    call(c, [&](auto *st) { spb->insertTag(st, isc_action_svc_backup); });
    addString(c, spb.get(), isc_spb_dbname, database);
    addString(c, spb.get(), isc_spb_bkp_file, backupFile);
    if (verbose)
        call(c, [&](auto *st) { spb->insertTag(st, isc_spb_verbose); });
    start(c, d->svc.get(), spb.get());
}

void Service::startRestore(const QString &backupFile, const QString &database, RestoreMode mode, bool verbose,
                           int pageSize, int pageBuffers)
{
    if (!isAttached())
        throw Error(QStringLiteral("The services manager is not attached"));
    Client &c = *d->client;
    Xpb spb = makeXpb(c, Firebird::IXpbBuilder::SPB_START);
    call(c, [&](auto *st) { spb->insertTag(st, isc_action_svc_restore); });
    addString(c, spb.get(), isc_spb_bkp_file, backupFile);
    addString(c, spb.get(), isc_spb_dbname, database);
    call(c, [&](auto *st) {
        if (pageSize > 0)
            spb->insertInt(st, isc_spb_res_page_size, pageSize);
        if (pageBuffers > 0)
            spb->insertInt(st, isc_spb_res_buffers, pageBuffers);
        // isc_spb_options carries a single choice here: replace an existing database, or create
        // one and fail if it exists.
        spb->insertInt(st, isc_spb_options, mode == RestoreMode::Replace ? isc_spb_res_replace : isc_spb_res_create);
        if (verbose)
            spb->insertTag(st, isc_spb_verbose);
    });
    start(c, d->svc.get(), spb.get());
}

bool Service::readLine(QString &line)
{
    if (!isAttached())
        return false;
    // Each reply is an item byte, a two-byte little-endian length and the text. For example, a
    // line item followed by 0x05 0x00 means a 5-byte line. A zero length marks the end of the
    // output.
    const unsigned char items[] = {isc_info_svc_line};
    auto *out = reinterpret_cast<unsigned char *>(d->buffer.data());
    const int size = int(d->buffer.size());
    for (;;) {
        call(*d->client, [&](auto *st) { d->svc->query(st, 0, nullptr, sizeof items, items, unsigned(size), out); });
        int pos = 0;
        bool notReady = false;
        while (pos < size && out[pos] != isc_info_end) {
            const unsigned char item = out[pos++];
            if (item == isc_info_svc_line) {
                const int len = qFromLittleEndian<quint16>(out + pos);
                pos += 2;
                if (len == 0)
                    return false; // the end of the output
                // The server ends its lines with blanks and line breaks.
                line = QString::fromUtf8(reinterpret_cast<const char *>(out + pos), qMin(len, size - pos)).trimmed();
                return true;
            }
            // Data that is not ready or a truncated reply makes the outer loop query again instead
            // of returning.
            if (item == isc_info_data_not_ready || item == isc_info_truncated) {
                notReady = true;
                break;
            }
            break; // unknown item: stop parsing this reply
        }
        if (!notReady)
            return false;
    }
}

// Stops at the first false from readLine; an exception from readLine or onLine leaves the loop and
// propagates to the caller.
void Service::readAll(const std::function<void(const QString &)> &onLine)
{
    QString line;
    while (readLine(line))
        onLine(line);
}

} // namespace zv::fb
