#pragma once

#include <QString>
#include <QStringList>

#include <memory>

namespace Firebird {
class IAttachment;
class ITransaction;
} // namespace Firebird

namespace zv::fb {

class Client;
class Statement;

// Where and as whom to attach. `server` is "host", "host/port" or empty (the path alone is then
// handed to the client library).
struct ConnectionParams {
    QString server;
    QString database;
    QString user;
    QString password;
    QString charset; // empty: none sent (the server's default, NONE)
    QString role;
};

// "server:database", or the database alone when there is no server.
QString connectionString(const QString &server, const QString &database);

struct TransactionOptions {
    bool readOnly = false;
    bool wait = true; // wait for locks instead of failing at once
    bool snapshot = false; // every statement sees the database as it was when the transaction began
};

// A read-committed (or snapshot) transaction. Rolled back on destruction unless committed or rolled back.
class Transaction {
public:
    Transaction(Transaction &&other) noexcept;
    Transaction &operator=(Transaction &&other) noexcept;
    ~Transaction();

    bool isActive() const;
    void commit();
    void commitRetaining();
    void rollback();

    Firebird::ITransaction *handle() const;

private:
    friend class Attachment;
    struct Impl;
    explicit Transaction(std::unique_ptr<Impl> d);
    std::unique_ptr<Impl> d;
};

// One database attachment. Detached on destruction (errors ignored there; call detach() to see
// them). Statements and transactions must not outlive their attachment.
class Attachment {
public:
    static Attachment connect(Client &client, const ConnectionParams &params);
    // Creates the database (dialect 3; `charset` becomes its default character set too).
    static Attachment create(Client &client, const ConnectionParams &params, int pageSize = 8192);

    Attachment(Attachment &&other) noexcept;
    Attachment &operator=(Attachment &&other) noexcept;
    ~Attachment();

    bool isAttached() const;
    void detach();
    // Drops the database and ends the attachment.
    void drop();

    Transaction startTransaction(const TransactionOptions &options = {});
    Statement prepare(Transaction &tx, const QString &sql);
    // Runs a statement without parameters or results (DDL, simple DML).
    void execute(Transaction &tx, const QString &sql);
    // DDL and DML in a transaction of their own, committed.
    void executeAndCommit(const QString &sql);

    // User names of every attachment to this database, the own one included (one per attachment).
    QStringList attachedUserNames();
    // The other attachments: the list above minus the own one, never below 0.
    int otherAttachmentCount();

    QString charset() const;
    Client &client() const;
    Firebird::IAttachment *handle() const;

    struct Impl; // internal

private:
    friend class Statement;
    explicit Attachment(std::unique_ptr<Impl> d);
    std::unique_ptr<Impl> d;
};

// Connects with `params`, counts the other attachments and detaches, also on failure.
int countOtherAttachments(Client &client, const ConnectionParams &params);

} // namespace zv::fb
