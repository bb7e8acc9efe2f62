/*
 * Tests the Firebird client layer directly against a live server: loading the client library,
 * creating and attaching to databases, typed statement parameters and columns, charset conversion,
 * server error text, counting attachments, the attach hook, and backup and restore through
 * services. Most tests create a fresh database with `newDatabase`. Data-driven tests that keep a
 * static path create the database on their first data row and reuse it for later rows.
 * `serverText` is a one-shot helper that returns the first column of the first row as text. The
 * returning test leaves its transaction uncommitted, and the row count of zero that follows shows
 * that the work is gone.
 */
#include "platform/core/DayNumber.h"
#include "platform/core/Decimal.h"
#include "platform/firebird/Attachment.h"
#include "platform/firebird/Client.h"
#include "platform/firebird/Error.h"
#include "platform/firebird/Internal.h"
#include "platform/firebird/Service.h"
#include "platform/firebird/Statement.h"
#include "support/TestServers.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTest>

#include <list>
#include <optional>

using namespace zv::fb;

namespace {

// The charset defaults to UTF8. The attachment-count test passes an empty charset.
ConnectionParams params(const zvtest::FirebirdServer &s, const QString &db, const QString &charset = QStringLiteral("UTF8"))
{
    return ConnectionParams{s.serverText(), db, s.user, s.password, charset, {}};
}

Client &client(const zvtest::FirebirdServer &s)
{
    return Client::load(s.clientLib);
}

// A fresh database in a folder the server may write.
QString newDatabase(const zvtest::FirebirdServer &s, const QString &name, const QString &charset = QStringLiteral("UTF8"))
{
    // Each database gets its own folder named after it, so the name "typed" gives
    // "<folder>/typed.fdb".
    const QString path = s.makeFolder(name) + u'/' + name + QStringLiteral(".fdb");
    Attachment a = Attachment::create(client(s), params(s, path, charset));
    a.detach();
    return path;
}

QString serverText(Attachment &a, const QString &sql)
{
    Transaction tx = a.startTransaction();
    Statement st = a.prepare(tx, sql);
    st.execute(tx);
    // Returns "<no row>" for an empty result, so a comparison fails showing a visible value
    // instead of an empty string. The transaction is never committed and ends with the function.
    if (!st.next())
        return QStringLiteral("<no row>");
    return st.toText(0);
}

} // namespace

class tst_FirebirdLayer : public QObject {
    Q_OBJECT
private slots:
    void missingLibraryIsAnError()
    {
        try {
            // Loading a library that does not exist throws an Error whose message names the path.
            Client::load(QStringLiteral("/nonexistent/libfbclient.so.2"));
            QFAIL("no error");
        } catch (const Error &e) {
            QVERIFY2(e.message().contains(QLatin1String("/nonexistent/libfbclient.so.2")), qPrintable(e.message()));
        }
    }

    void numericsRoundTripExactly_data()
    {
        // Each row's text must match the server's own varchar cast of the stored value exactly, so
        // every value has four decimals. The rows cover a large value, a negative one near the
        // 64-bit limit, a fraction and zero.
        QTest::addColumn<QString>("text"); // NUMERIC(18,4) value as the server writes it
        QTest::newRow("large") << QStringLiteral("12345678901234.5678");
        QTest::newRow("negative") << QStringLiteral("-922337203685477.5807");
        QTest::newRow("tenth") << QStringLiteral("0.1000");
        QTest::newRow("zero") << QStringLiteral("0.0000");
    }
    void numericsRoundTripExactly()
    {
        ZV_REQUIRE_SERVER(fb, firebirdServer);
        QFETCH(QString, text);
        // The static path means the database is created on the first data row only. The "recreate
        // table" on the next statement then gives each row an empty table t.
        static QString db;
        if (db.isEmpty())
            db = newDatabase(fb, QStringLiteral("numeric"));
        Attachment a = Attachment::connect(client(fb), params(fb, db));
        a.executeAndCommit(QStringLiteral("recreate table t (n numeric(18,4), m numeric(9,2), i bigint)"));
        // `fromString` returns an optional, which is dereferenced directly because every data row
        // is valid text.
        const zv::Decimal value = *zv::Decimal::fromString(text);
        {
            Transaction tx = a.startTransaction();
            Statement ins = a.prepare(tx, QStringLiteral("insert into t (n, m, i) values (?, ?, ?)"));
            QCOMPARE(ins.parameterCount(), 3);
            ins.setDecimal(0, value);
            ins.setDecimal(1, zv::Decimal(-12345, 2));
            // The smallest 64-bit value checks that BIGINT keeps its full range.
            ins.setInt64(2, std::numeric_limits<qint64>::min());
            ins.execute(tx);
            tx.commit();
        }
        Transaction tx = a.startTransaction();
        Statement sel = a.prepare(tx, QStringLiteral("select n, m, i, cast(n as varchar(30)) from t"));
        sel.execute(tx);
        QVERIFY(sel.next());
        QCOMPARE(sel.column(0).type, ColumnType::Decimal);
        // The NUMERIC(18,4) column reports type Decimal with scale 4.
        QCOMPARE(sel.column(0).scale, 4);
        QCOMPARE(sel.toDecimal(0).toString(), text);
        QCOMPARE(sel.toText(3), text); // what the server stored, not a double's neighbour
        QCOMPARE(sel.toDecimal(1), zv::Decimal(-12345, 2));
        // -12345 units at scale 2 read back as the text "-123.45" from the NUMERIC(9,2) column.
        QCOMPARE(sel.toText(1), QStringLiteral("-123.45"));
        QCOMPARE(sel.toInt64(2), std::numeric_limits<qint64>::min());
        QVERIFY(!sel.next());
    }

    void typedValuesAndNullsRoundTrip()
    {
        ZV_REQUIRE_SERVER(fb, firebirdServer);
        const QString db = newDatabase(fb, QStringLiteral("typed"));
        Attachment a = Attachment::connect(client(fb), params(fb, db));
        a.executeAndCommit(QStringLiteral(
            "create table t (id integer, s smallint, d double precision, f float, dt date, tm time, ts timestamp,"
            " c char(10), v varchar(20), b boolean, tb blob sub_type text)"));
        // Day numbers are doubles. The same value feeds the DATE, TIME and TIMESTAMP parameters,
        // and each column keeps only its part of the value. The second value, far in the past, is
        // written to row 3.
        const double when = zv::toDayNumber(QDateTime(QDate(2024, 1, 31), QTime(15, 30, 45, 250)));
        const double early = zv::toDayNumber(QDateTime(QDate(1899, 12, 29), QTime(6, 0)));
        {
            Transaction tx = a.startTransaction();
            Statement ins = a.prepare(tx, QStringLiteral("insert into t values (?,?,?,?,?,?,?,?,?,?,?)"));
            ins.setInt64(0, 1);
            ins.setInt64(1, -7);
            ins.setDouble(2, 0.1);
            ins.setDouble(3, 1.5);
            ins.setDayNumber(4, when);
            ins.setDayNumber(5, when);
            ins.setDayNumber(6, when);
            ins.setText(7, QStringLiteral("ab"));
            ins.setText(8, QStringLiteral("ação  "));
            ins.setBool(9, true);
            ins.setText(10, QStringLiteral("texto € longo"));
            ins.execute(tx);
            // `clearParameters` leaves every parameter null, so row 2 sets only id. Row 3 then
            // adds id and ts on top of that cleared state.
            ins.clearParameters();
            ins.setInt64(0, 2);
            ins.execute(tx); // every other column NULL
            ins.setInt64(0, 3);
            ins.setDayNumber(6, early);
            ins.execute(tx);
            tx.commit();
        }
        Transaction tx = a.startTransaction();
        Statement sel = a.prepare(tx, QStringLiteral("select * from t order by id"));
        QVERIFY(sel.isQuery());
        QCOMPARE(sel.columnCount(), 11);
        QCOMPARE(sel.columnIndex(QStringLiteral("tb")), 10);
        sel.execute(tx);
        QVERIFY(sel.next());
        QCOMPARE(sel.toInt64(1), qint64(-7));
        QCOMPARE(sel.toDouble(2), 0.1);
        QCOMPARE(sel.toDouble(3), 1.5);
        QCOMPARE(sel.column(4).type, ColumnType::Date);
        // A DATE column drops the time of day, so the comparison is against the truncated day
        // number.
        QCOMPARE(sel.toDayNumber(4), std::trunc(when));
        // TIME and TIMESTAMP keep the milliseconds, 250 here.
        QCOMPARE(zv::fromDayNumber(sel.toDayNumber(5)).time(), QTime(15, 30, 45, 250));
        QCOMPARE(zv::fromDayNumber(sel.toDayNumber(6)), QDateTime(QDate(2024, 1, 31), QTime(15, 30, 45, 250)));
        QCOMPARE(sel.toText(7), QStringLiteral("ab"));      // CHAR padding dropped
        QCOMPARE(sel.toText(8), QStringLiteral("ação  "));  // VARCHAR kept as stored
        QCOMPARE(sel.toBool(9), true);
        QCOMPARE(sel.toText(10), QStringLiteral("texto € longo"));
        QVERIFY(sel.next());
        for (int i = 1; i < sel.columnCount(); ++i)
            QVERIFY2(sel.isNull(i), qPrintable(sel.column(i).alias));
        QVERIFY(!sel.isNull(0));
        QVERIFY(sel.next());
        QCOMPARE(zv::fromDayNumber(sel.toDayNumber(6)), QDateTime(QDate(1899, 12, 29), QTime(6, 0)));
        QVERIFY(!sel.next());
    }

    void returningRowAndUncommittedWorkIsRolledBack()
    {
        ZV_REQUIRE_SERVER(fb, firebirdServer);
        const QString db = newDatabase(fb, QStringLiteral("returning"));
        Attachment a = Attachment::connect(client(fb), params(fb, db));
        a.executeAndCommit(QStringLiteral("create table t (id integer, v varchar(10))"));
        {
            Transaction tx = a.startTransaction();
            // An INSERT with RETURNING does not count as a query, yet it yields one row through
            // `next`.
            Statement ins = a.prepare(tx, QStringLiteral("insert into t values (?, ?) returning id * 2, v"));
            QVERIFY(!ins.isQuery());
            ins.setText(0, QStringLiteral("21")); // text into an integer parameter: the server converts
            ins.setText(1, QStringLiteral("x"));
            ins.execute(tx);
            QVERIFY(ins.next());
            QCOMPARE(ins.toInt64(0), qint64(42));
            QCOMPARE(ins.toText(1), QStringLiteral("x"));
            QVERIFY(!ins.next());
            // no commit: the transaction ends with the scope
        }
        // The count of 0 shows that the uncommitted insert was discarded.
        QCOMPARE(serverText(a, QStringLiteral("select count(*) from t")), QStringLiteral("0"));
    }

    void blobOfOneMegabyteRoundTrips()
    {
        ZV_REQUIRE_SERVER(fb, firebirdServer);
        const QString db = newDatabase(fb, QStringLiteral("blob"));
        Attachment a = Attachment::connect(client(fb), params(fb, db));
        a.executeAndCommit(QStringLiteral("create table t (id integer, b blob sub_type 0, tb blob sub_type text)"));
        // The blob is 1 MiB plus 17 bytes, so its size is not a round multiple. Seed 42 makes the
        // bytes repeat from run to run.
        QByteArray bytes(1024 * 1024 + 17, Qt::Uninitialized);
        QRandomGenerator gen(42);
        for (char &c : bytes)
            c = char(gen.bounded(256));
        // Each 'ç' takes two bytes in UTF-8, so the text blob holds 80003 bytes.
        const QString longText = QString(40000, u'ç') + QStringLiteral("fim");
        {
            Transaction tx = a.startTransaction();
            Statement ins = a.prepare(tx, QStringLiteral("insert into t values (1, ?, ?)"));
            ins.setBytes(0, bytes);
            ins.setText(1, longText);
            ins.execute(tx);
            tx.commit();
        }
        Transaction tx = a.startTransaction();
        Statement sel = a.prepare(tx, QStringLiteral("select b, tb, octet_length(b) from t"));
        sel.execute(tx);
        QVERIFY(sel.next());
        QCOMPARE(sel.toInt64(2), qint64(bytes.size()));
        QVERIFY(sel.toBytes(0) == bytes);
        QCOMPARE(sel.toText(1), longText);
    }

    void textTravelsInTheConnectionCharset_data()
    {
        QTest::addColumn<QString>("dbCharset");
        QTest::addColumn<QString>("connCharset");
        // 0 means the byte count is not checked. With WIN1252 storage each character takes one
        // byte, so octet_length equals the character count.
        QTest::addColumn<int>("bytesPerChar"); // as stored by the server
        QTest::newRow("UTF8 over UTF8") << QStringLiteral("UTF8") << QStringLiteral("UTF8") << 0;
        QTest::newRow("WIN1252 over UTF8") << QStringLiteral("WIN1252") << QStringLiteral("UTF8") << 1;
        QTest::newRow("WIN1252 over WIN1252") << QStringLiteral("WIN1252") << QStringLiteral("WIN1252") << 1;
    }
    void textTravelsInTheConnectionCharset()
    {
        ZV_REQUIRE_SERVER(fb, firebirdServer);
        QFETCH(QString, dbCharset);
        QFETCH(QString, connCharset);
        QFETCH(int, bytesPerChar);
        const QString path = fb.makeFolder(QStringLiteral("text")) + QStringLiteral("/text.fdb");
        const QString text = QStringLiteral("Ação Çé € ‘x’");
        // The optional lets the working attachment be created after the scope in which the
        // creating attachment lives.
        std::optional<Attachment> a;
        {
            ConnectionParams p = params(fb, path, dbCharset);
            p.charset.clear(); // the database's charset here; the connection's below
            Attachment c = Attachment::create(client(fb), p);
            // Setting the database's default character set makes the columns of the table created
            // next use it.
            c.executeAndCommit(QStringLiteral("alter database set default character set %1").arg(dbCharset));
        }
        a.emplace(Attachment::connect(client(fb), params(fb, path, connCharset)));
        a->executeAndCommit(QStringLiteral("create table t (v varchar(40), c char(20), tb blob sub_type text)"));
        {
            Transaction tx = a->startTransaction();
            Statement ins = a->prepare(tx, QStringLiteral("insert into t values (?, ?, ?)"));
            ins.setText(0, text);
            ins.setText(1, text);
            ins.setText(2, text);
            ins.execute(tx);
            tx.commit();
        }
        Transaction tx = a->startTransaction();
        // The WHERE parameter is encoded in the connection charset too, so a match also shows that
        // the stored text and the parameter convert alike.
        Statement sel = a->prepare(tx, QStringLiteral("select v, c, tb, char_length(v), octet_length(v) from t where v = ?"));
        sel.setText(0, text);
        sel.execute(tx);
        QVERIFY(sel.next());
        QCOMPARE(sel.toText(0), text);
        QCOMPARE(sel.toText(1), text);
        QCOMPARE(sel.toText(2), text);
        QCOMPARE(sel.toInt64(3), qint64(text.size()));
        if (bytesPerChar == 1)
            QCOMPARE(sel.toInt64(4), qint64(text.size()));
    }

    void win1252CodecCoversTheHighRange()
    {
        // `text` and `bytes` are parallel tables: each character in `text` corresponds to the byte
        // at the same position in `bytes`.
        const auto codec = zv::fb::detail::TextCodec::forCharsetName(QStringLiteral("win1252"));
        const QString text = QStringLiteral("€‘’“”–—ŠšŒœŸ çãÇ");
        const QByteArray bytes("\x80\x91\x92\x93\x94\x96\x97\x8a\x9a\x8c\x9c\x9f \xe7\xe3\xc7");
        QCOMPARE(codec.encode(text), bytes);
        QCOMPARE(codec.decode(bytes.constData(), bytes.size()), text);
        // A character that the charset cannot represent encodes as '?'.
        QCOMPARE(codec.encode(QStringLiteral("日")), QByteArray("?"));
    }

    void failuresCarryTheServerText_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<QString>("expected");
        // The expected strings are substrings of the server's own messages. Every error must also
        // carry status codes and must not end with a newline.
        QTest::newRow("wrong password") << "password" << "Your user name and password are not defined";
        QTest::newRow("missing database") << "missing" << "No such file or directory";
        QTest::newRow("bad sql") << "sql" << "Token unknown";
    }
    void failuresCarryTheServerText()
    {
        ZV_REQUIRE_SERVER(fb, firebirdServer);
        QFETCH(QString, what);
        QFETCH(QString, expected);
        static QString db;
        if (db.isEmpty())
            db = newDatabase(fb, QStringLiteral("errors"));
        try {
            if (what == u"password") {
                ConnectionParams p = params(fb, db);
                p.password = QStringLiteral("wrong");
                Attachment::connect(client(fb), p);
            } else if (what == u"missing") {
                // The path lies under a folder that does not exist.
                Attachment::connect(client(fb), params(fb, fb.dataDir + QStringLiteral("/nothing/here.fdb")));
            } else {
                Attachment a = Attachment::connect(client(fb), params(fb, db));
                // The keyword is misspelled so that the server rejects the statement while parsing
                // it.
                a.executeAndCommit(QStringLiteral("selec 1 from rdb$database"));
            }
            QFAIL("no error");
        } catch (const Error &e) {
            QVERIFY2(e.message().contains(expected), qPrintable(e.message()));
            QVERIFY(!e.codes().isEmpty());
            QVERIFY(!e.message().endsWith(u'\n'));
        }
    }

    void attachedUsersCountsOthersOnly_data()
    {
        QTest::addColumn<int>("others");
        QTest::newRow("none") << 0;
        QTest::newRow("one") << 1;
        QTest::newRow("three") << 3;
    }
    void attachedUsersCountsOthersOnly()
    {
        ZV_REQUIRE_SERVER(fb, firebirdServer);
        QFETCH(int, others);
        static QString db;
        if (db.isEmpty())
            db = newDatabase(fb, QStringLiteral("users"));
        // `std::list` never relocates its elements, so each Attachment stays in place while the
        // others are added.
        std::list<Attachment> open;
        for (int i = 0; i < others; ++i)
            open.push_back(Attachment::connect(client(fb), params(fb, db)));
        // The result equals `others`, which shows that the counting attachment does not count
        // itself.
        QCOMPARE(countOtherAttachments(client(fb), params(fb, db, QString())), others);
        Attachment own = Attachment::connect(client(fb), params(fb, db));
        // The new attachment sees `others + 1` names, its own included, all under the test user.
        QCOMPARE(own.attachedUserNames().size(), qsizetype(others + 1));
        QVERIFY(own.attachedUserNames().contains(fb.user));
    }

    void attachHookRunsAfterAttaching()
    {
        ZV_REQUIRE_SERVER(fb, firebirdServer);
        int calls = 0;
        // The hook captures `calls` by reference, so it is cleared on both the normal path and the
        // error path. A later attach would otherwise reach a variable that no longer exists.
        Client::setAttachHook([&] { ++calls; });
        try {
            Service s = Service::attach(client(fb), {fb.serverText(), fb.user, fb.password});
            s.detach();
        } catch (...) {
            Client::setAttachHook({});
            throw;
        }
        Client::setAttachHook({});
        // One service attach calls the hook exactly once.
        QCOMPARE(calls, 1);
    }

    void backupAndRestoreThroughServices_data()
    {
        QTest::addColumn<bool>("verbose");
        QTest::newRow("quiet") << false;
        QTest::newRow("verbose") << true;
    }
    void backupAndRestoreThroughServices()
    {
        ZV_REQUIRE_SERVER(fb, firebirdServer);
        QFETCH(bool, verbose);
        const QString folder = fb.makeFolder(QStringLiteral("svc"));
        const QString db = folder + QStringLiteral("/src.fdb");
        {
            Attachment a = Attachment::create(client(fb), params(fb, db));
            a.executeAndCommit(QStringLiteral("create table t (id integer, name varchar(20))"));
            a.executeAndCommit(QStringLiteral("insert into t values (1, 'um')"));
        }
        const QString bkp = folder + QStringLiteral("/src.fbk");
        const ServiceParams sp{fb.serverText(), fb.user, fb.password};

        QStringList lines;
        {
            Service s = Service::attach(client(fb), sp);
            s.startBackup(db, bkp, verbose);
            s.readAll([&](const QString &l) { lines << l; });
            s.detach();
        }
        QVERIFY(QFile::exists(bkp));
        if (verbose) {
            // Verbose backup output must contain many "gbak:" lines, none of which end in
            // whitespace. Quiet output must be empty.
            QVERIFY(lines.size() > 10);
            QVERIFY(lines.filter(QStringLiteral("gbak:")).size() > 5);
            QVERIFY2(lines.filter(QRegularExpression(QStringLiteral("\\s$"))).isEmpty(), "trailing blanks kept");
        } else {
            QVERIFY2(lines.isEmpty(), qPrintable(lines.join(u'\n')));
        }

        // CreateNewDB into a new file, then refused onto it; Replace overwrites a changed copy.
        const QString copy = folder + QStringLiteral("/copy.fdb");
        auto restore = [&](RestoreMode mode) {
            QStringList out;
            Service s = Service::attach(client(fb), sp);
            s.startRestore(bkp, copy, mode, verbose);
            s.readAll([&](const QString &l) { out << l; });
            s.detach();
            return out;
        };
        const QStringList restoreLines = restore(RestoreMode::CreateNewDB);
        // The restore produces output exactly when it runs in verbose mode.
        QCOMPARE(restoreLines.isEmpty(), !verbose);
        {
            Attachment c = Attachment::connect(client(fb), params(fb, copy));
            QCOMPARE(serverText(c, QStringLiteral("select name from t")), QStringLiteral("um"));
            QCOMPARE(serverText(c, QStringLiteral("select mon$page_size from mon$database")), QStringLiteral("8192"));
            // The copy is changed so that reading "um" after the Replace restore shows the file
            // was really overwritten.
            c.executeAndCommit(QStringLiteral("update t set name = 'mudado'"));
        }
        try {
            restore(RestoreMode::CreateNewDB);
            QFAIL("restored onto an existing file");
        } catch (const Error &e) {
            QVERIFY2(e.message().contains(QLatin1String("already exists")), qPrintable(e.message()));
        }
        restore(RestoreMode::Replace);
        Attachment c = Attachment::connect(client(fb), params(fb, copy));
        QCOMPARE(serverText(c, QStringLiteral("select name from t")), QStringLiteral("um"));
    }

    void backupOfMissingDatabaseFails()
    {
        ZV_REQUIRE_SERVER(fb, firebirdServer);
        const QString folder = fb.makeFolder(QStringLiteral("svcfail"));
        Service s = Service::attach(client(fb), {fb.serverText(), fb.user, fb.password});
        try {
            // The error may come from `startBackup` or later while the output is read, and the
            // loop drains the output until either happens. In both cases the message must name the
            // missing file.
            s.startBackup(folder + QStringLiteral("/none.fdb"), folder + QStringLiteral("/none.fbk"), false);
            QString line;
            while (s.readLine(line)) {
            }
            QFAIL("no error");
        } catch (const Error &e) {
            QVERIFY2(e.message().contains(QLatin1String("none.fdb")), qPrintable(e.message()));
        }
    }

    void serviceLoginFailureCarriesTheServerText()
    {
        ZV_REQUIRE_SERVER(fb, firebirdServer);
        try {
            // A wrong password on a service attach must also produce the server's login message.
            Service::attach(client(fb), {fb.serverText(), fb.user, QStringLiteral("wrong")});
            QFAIL("no error");
        } catch (const Error &e) {
            QVERIFY2(e.message().contains(QLatin1String("Your user name and password are not defined")),
                     qPrintable(e.message()));
        }
    }
};

QTEST_GUILESS_MAIN(tst_FirebirdLayer)
#include "tst_FirebirdLayer.moc"
