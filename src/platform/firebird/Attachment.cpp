/*
 * Wraps the Firebird attachment and transaction interfaces in move-only owners, each with an Impl
 * that holds a Ref to the interface and the Client that loaded it. connect and create build a DPB
 * from ConnectionParams, attach through the client's provider and store the character set, its
 * codec and its id in the Impl. startTransaction builds a TPB and hands the Client pointer to the
 * new Transaction. Commit, rollback, detach and drop move the Ref out of the Impl before calling
 * the server, so the object counts as ended even when the call throws; destructors and move
 * assignments end whatever is still live and drop any errors.
 */
#include "platform/firebird/Attachment.h"

#include "platform/firebird/AttachmentImpl.h"
#include "platform/firebird/Statement.h"

#include <QScopeGuard>
#include <QtEndian>

namespace zv::fb {

using namespace detail;

// Only the server part is trimmed; e.g. server " host/3050 " with database "emp.fdb" gives
// "host/3050:emp.fdb", and a blank server gives "emp.fdb" unchanged.
QString connectionString(const QString &server, const QString &database)
{
    const QString s = server.trimmed();
    return s.isEmpty() ? database : s + u':' + database;
}

// ---- Transaction -------------------------------------------------------------------------

Transaction::Transaction(std::unique_ptr<Impl> impl) : d(std::move(impl)) {}
Transaction::Transaction(Transaction &&other) noexcept = default;
// A still-active transaction is rolled back before the other's Impl is taken, with errors
// swallowed because the operator is noexcept; the moved-from object is left with a null d and
// reports inactive.
Transaction &Transaction::operator=(Transaction &&other) noexcept
{
    if (this != &other) {
        if (isActive()) {
            try {
                rollback();
            } catch (...) {
            }
        }
        d = std::move(other.d);
    }
    return *this;
}

Transaction::~Transaction()
{
    if (isActive()) {
        try {
            rollback();
        } catch (...) {
            // The connection may be gone; the reference is released below in any case.
        }
    }
}

bool Transaction::isActive() const
{
    // False after a move (null d) and after commit or rollback (null tra).
    return d && d->tra;
}

namespace {

void requireActive(const Transaction &t)
{
    if (!t.isActive())
        throw Error(QStringLiteral("The transaction is not active"));
}

} // namespace

void Transaction::commit()
{
    requireActive(*this);
    // A failed commit leaves nothing to roll back later: the interface is only released.
    Ref<Firebird::ITransaction> tra = std::move(d->tra);
    call(*d->client, [&](auto *st) { tra->commit(st); });
    (void)tra.release(); // a successful commit releases the interface
}

void Transaction::commitRetaining()
{
    requireActive(*this);
    // Unlike commit, the interface stays in d->tra, so the transaction remains active and can
    // still be committed or rolled back.
    call(*d->client, [&](auto *st) { d->tra->commitRetaining(st); });
}

void Transaction::rollback()
{
    requireActive(*this);
    // As in commit, the Ref leaves d before the call, so a rollback that throws, e.g. from the
    // destructor, is never tried again.
    Ref<Firebird::ITransaction> tra = std::move(d->tra);
    call(*d->client, [&](auto *st) { tra->rollback(st); });
    (void)tra.release();
}

Firebird::ITransaction *Transaction::handle() const
{
    return d ? d->tra.get() : nullptr;
}

// ---- Attachment --------------------------------------------------------------------------

Attachment::Attachment(std::unique_ptr<Impl> impl) : d(std::move(impl)) {}
Attachment::Attachment(Attachment &&other) noexcept = default;
// Mirrors Transaction's move assignment: a live attachment is detached first, errors swallowed,
// then the other's Impl is taken.
Attachment &Attachment::operator=(Attachment &&other) noexcept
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

Attachment::~Attachment()
{
    if (isAttached()) {
        try {
            detach();
        } catch (...) {
        }
    }
}

namespace {

Xpb makeDpb(Client &client, const ConnectionParams &p)
{
    // Empty fields are left out of the DPB, so the library or server default applies; each string
    // goes in as UTF-8 bytes through addString.
    Xpb dpb = makeXpb(client, Firebird::IXpbBuilder::DPB);
    if (!p.user.isEmpty())
        addString(client, dpb.get(), isc_dpb_user_name, p.user);
    if (!p.password.isEmpty())
        addString(client, dpb.get(), isc_dpb_password, p.password);
    if (!p.charset.isEmpty())
        addString(client, dpb.get(), isc_dpb_lc_ctype, p.charset);
    if (!p.role.isEmpty())
        addString(client, dpb.get(), isc_dpb_sql_role_name, p.role);
    return dpb;
}

std::unique_ptr<Attachment::Impl> makeImpl(Client &client, const ConnectionParams &p, Firebird::IAttachment *att)
{
    // The charset is stored trimmed and upper-cased; e.g. " utf8" becomes "UTF8" with a Utf8 codec
    // and id 4, while an unlisted name gets the Utf8 codec and id -1.
    auto impl = std::make_unique<Attachment::Impl>();
    impl->client = &client;
    impl->att.reset(att);
    impl->charset = p.charset.trimmed().toUpper();
    impl->codec = TextCodec::forCharsetName(impl->charset);
    impl->charsetId = TextCodec::idOfName(impl->charset);
    return impl;
}

} // namespace

Attachment Attachment::connect(Client &client, const ConnectionParams &params)
{
    Xpb dpb = makeDpb(client, params);
    // If building the DPB throws, the guard below does not exist yet, so the hook runs only once
    // an attach has been attempted.
    const QByteArray cs = connectionString(params.server, params.database).toUtf8();
    // A failed attempt may have installed the library's handlers too (a local path loads the
    // embedded engine).
    const auto rearm = qScopeGuard([] { Client::attached(); });
    auto *att = call(client, [&](auto *st) {
        const unsigned len = dpb->getBufferLength(st);
        const unsigned char *buf = dpb->getBuffer(st);
        return client.provider()->attachDatabase(st, cs.constData(), len, buf);
    });
    // The guard fires as this returns or throws, so on success the hook runs after the Attachment
    // has been built.
    return Attachment(makeImpl(client, params, att));
}

Attachment Attachment::create(Client &client, const ConnectionParams &params, int pageSize)
{
    // The DPB is the one connect uses plus page size and dialect 3; the charset is added again as
    // isc_dpb_set_db_charset so it also becomes the new database's default.
    Xpb dpb = makeDpb(client, params);
    call(client, [&](auto *st) {
        dpb->insertInt(st, isc_dpb_page_size, pageSize);
        dpb->insertInt(st, isc_dpb_sql_dialect, 3);
    });
    if (!params.charset.isEmpty())
        addString(client, dpb.get(), isc_dpb_set_db_charset, params.charset);
    const QByteArray cs = connectionString(params.server, params.database).toUtf8();
    // A failed attempt may have installed the library's handlers too (a local path loads the
    // embedded engine).
    const auto rearm = qScopeGuard([] { Client::attached(); });
    auto *att = call(client, [&](auto *st) {
        const unsigned len = dpb->getBufferLength(st);
        const unsigned char *buf = dpb->getBuffer(st);
        return client.provider()->createDatabase(st, cs.constData(), len, buf);
    });
    return Attachment(makeImpl(client, params, att));
}

bool Attachment::isAttached() const
{
    return d && d->att;
}

namespace {

void requireAttached(const Attachment &a)
{
    if (!a.isAttached())
        throw Error(QStringLiteral("The database is not attached"));
}

} // namespace

void Attachment::detach()
{
    requireAttached(*this);
    // A failed detach (the server is gone) is not tried again by the destructor: the interface is
    // only released.
    Ref<Firebird::IAttachment> att = std::move(d->att);
    call(*d->client, [&](auto *st) { att->detach(st); });
    (void)att.release(); // a successful detach releases the interface
}

void Attachment::drop()
{
    requireAttached(*this);
    Ref<Firebird::IAttachment> att = std::move(d->att);
    call(*d->client, [&](auto *st) { att->dropDatabase(st); });
    (void)att.release();
}

Transaction Attachment::startTransaction(const TransactionOptions &options)
{
    requireAttached(*this);
    // With default options the TPB is version3, write, read_committed, rec_version, wait; snapshot
    // replaces the read_committed pair with concurrency, and readOnly and wait switch to read and
    // nowait.
    std::vector<unsigned char> tpb{isc_tpb_version3,
                                   static_cast<unsigned char>(options.readOnly ? isc_tpb_read : isc_tpb_write)};
    if (options.snapshot) {
        tpb.push_back(isc_tpb_concurrency);
    } else {
        tpb.push_back(isc_tpb_read_committed);
        tpb.push_back(isc_tpb_rec_version);
    }
    tpb.push_back(static_cast<unsigned char>(options.wait ? isc_tpb_wait : isc_tpb_nowait));
    // The new Transaction keeps only the Client pointer, not a reference to this Attachment.
    auto *tra = call(*d->client, [&](auto *st) { return d->att->startTransaction(st, unsigned(tpb.size()), tpb.data()); });
    auto impl = std::make_unique<Transaction::Impl>();
    impl->client = d->client;
    impl->tra.reset(tra);
    return Transaction(std::move(impl));
}

void Attachment::execute(Transaction &tx, const QString &sql)
{
    Statement s = prepare(tx, sql);
    s.execute(tx);
}

void Attachment::executeAndCommit(const QString &sql)
{
    // If execute throws, tx is destroyed during unwinding and its destructor rolls back.
    Transaction tx = startTransaction();
    execute(tx, sql);
    tx.commit();
}

QStringList Attachment::attachedUserNames()
{
    requireAttached(*this);
    // The reply is a run of entries, each an item byte, a little-endian 16-bit length and that
    // many bytes, ended by isc_info_end or isc_info_truncated.
    const unsigned char items[] = {isc_info_user_names, isc_info_end};
    // The buffer grows fourfold while the reply is truncated: 4 KiB, 16 KiB, 64 KiB and on; 16 MiB
    // still retries, so the eighth attempt, 64 MiB, is the last and its names are returned even if
    // truncated.
    for (int size = 4096;; size *= 4) {
        QByteArray buf(size, '\0');
        auto *out = reinterpret_cast<unsigned char *>(buf.data());
        call(*d->client, [&](auto *st) { d->att->getInfo(st, sizeof items, items, unsigned(size), out); });
        QStringList names;
        bool truncated = false;
        int pos = 0;
        while (pos < size) {
            const unsigned char item = out[pos++];
            if (item == isc_info_end)
                break;
            if (item == isc_info_truncated) {
                truncated = true;
                break;
            }
            // An entry too short to hold its length ends the parse with the names gathered so far.
            if (pos + 2 > size)
                break;
            const int len = qFromLittleEndian<quint16>(out + pos);
            pos += 2;
            if (item == isc_info_user_names && len > 0 && pos + len <= size) {
                // The first byte inside an entry is the name's length, capped at len - 1 to stay
                // inside the entry; e.g. len 6 with a length byte of 9 reads 5 bytes.
                const int nameLen = qMin<int>(out[pos], len - 1);
                names.append(QString::fromUtf8(reinterpret_cast<const char *>(out + pos + 1), nameLen));
            }
            pos += len;
        }
        if (!truncated || size > (1 << 24))
            return names;
    }
}

int Attachment::otherAttachmentCount()
{
    // E.g. three names give 2; an empty list gives 0.
    return qMax(0, int(attachedUserNames().size()) - 1);
}

QString Attachment::charset() const
{
    return d ? d->charset : QString();
}

Client &Attachment::client() const
{
    // Needs d to be set, so only valid on an attachment that has not been moved from.
    return *d->client;
}

Firebird::IAttachment *Attachment::handle() const
{
    return d ? d->att.get() : nullptr;
}

int countOtherAttachments(Client &client, const ConnectionParams &params)
{
    // If counting throws, a detach is tried with its own error dropped and the counting error is
    // rethrown; on success a failing detach throws instead of returning n.
    Attachment a = Attachment::connect(client, params);
    int n = 0;
    try {
        n = a.otherAttachmentCount();
    } catch (...) {
        try {
            a.detach();
        } catch (...) {
        }
        throw;
    }
    a.detach();
    return n;
}

} // namespace zv::fb
