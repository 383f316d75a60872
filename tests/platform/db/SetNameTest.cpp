#include "platform/db/server/ServerDialect.h"
#include "platform/db/server/ServerPasswords.h"
#include "platform/db/SetName.h"

#include <gtest/gtest.h>

namespace {

TEST(SetName, OnlyTheTwoSchemesNameAServer)
{
    for (const char* name : {"postgresql://host/db", "postgres:///db?host=/run/pg"})
        EXPECT_TRUE(db::SetName::isServer(QString::fromUtf8(name))) << name;
    for (const char* name : {"/home/a/账套.qv", "./postgresql://x", "postgresql:x.qv", "POSTGRESQL://host/db", ""})
        EXPECT_FALSE(db::SetName::isServer(QString::fromUtf8(name))) << name;
}

TEST(SetName, TheServerDialogsFieldsMakeAUriLibpqReads)
{
    const struct {
        const char* host;
        const char* port;
        const char* database;
        const char* role;
        const char* uri;
    } cases[] = {
        {"", "", "账套", "", "postgresql:///%E8%B4%A6%E5%A5%97"},
        {"db.shop.lan", "5433", "books", "clerk", "postgresql://clerk@db.shop.lan:5433/books"},
        {"/run/postgresql", "", "books", "", "postgresql:///books?host=%2Frun%2Fpostgresql"},
        {"::1", "", "books", "", "postgresql://[::1]/books"},
        {" host ", " 5432 ", " a b ", "x@y", "postgresql://x%40y@host:5432/a%20b"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(db::SetName::serverUri(QString::fromUtf8(c.host), QString::fromUtf8(c.port), QString::fromUtf8(c.database),
                                         QString::fromUtf8(c.role)),
                  QString::fromUtf8(c.uri));
}

// The server dialog shows what the current name holds, in the URI's authority or in its options.
TEST(SetName, PartsAreReadWhereverTheUriHoldsThem)
{
    const struct {
        const char* uri;
        const char* host;
        const char* port;
        const char* database;
        const char* role;
    } cases[] = {
        {"postgresql://clerk@db.shop.lan:5433/books", "db.shop.lan", "5433", "books", "clerk"},
        {"postgresql://x%40y@host:5432/a%20b", "host", "5432", "a b", "x@y"},
        {"postgresql:///shop2?host=%2Ftmp%2Fpgs&port=5460&user=postgres", "/tmp/pgs", "5460", "shop2", "postgres"},
        {"postgres://[::1]/%E8%B4%A6%E5%A5%97", "::1", "", "账套", ""},
        {"postgresql://", "", "", "", ""},
        {"postgresql://h/b?nosuchoption=1", "", "", "", ""},   // libpq cannot read it
    };
    for (const auto& c : cases) {
        const db::SetName::ServerParts parts = db::SetName::partsOf(QString::fromUtf8(c.uri));
        EXPECT_EQ(parts.host, QString::fromUtf8(c.host)) << c.uri;
        EXPECT_EQ(parts.port, QString::fromUtf8(c.port)) << c.uri;
        EXPECT_EQ(parts.database, QString::fromUtf8(c.database)) << c.uri;
        EXPECT_EQ(parts.role, QString::fromUtf8(c.role)) << c.uri;
    }
}

// A primary and its standby make one URI libpq tries in turn for the server that takes writes;
// read back, it gives each server with its own port, whichever way the URI lists them.
TEST(SetName, APrimaryAndItsStandbyMakeOneUriAndAreReadBack)
{
    using db::SetName::Server;
    const struct {
        const char* current;
        QList<Server> servers;
        const char* uri;
    } cases[] = {
        {"", {{"db1.shop.lan", "5432"}, {"db2.shop.lan", "5433"}},
         "postgresql://clerk@db1.shop.lan:5432,db2.shop.lan:5433/shop?target_session_attrs=read-write"},
        // A blank port is libpq's default for that server alone.
        {"", {{"db1", ""}, {"db2", "5433"}}, "postgresql://clerk@db1,db2:5433/shop?target_session_attrs=read-write"},
        {"", {{"::1", "5432"}, {"10.0.0.2", ""}}, "postgresql://clerk@[::1]:5432,10.0.0.2/shop?target_session_attrs=read-write"},
        // The name's TLS settings stay, its own choice of server gives way, its password goes.
        {"postgresql://clerk:pw@db1/shop?sslmode=verify-full&target_session_attrs=any", {{"db1", ""}, {"db2", ""}},
         "postgresql://clerk@db1,db2/shop?target_session_attrs=read-write&sslmode=verify-full"},
        // Socket folders stand in the options.
        {"", {{"/run/a", "5460"}, {"/run/b", "5461"}},
         "postgresql://clerk@/shop?host=%2Frun%2Fa%2C%2Frun%2Fb&port=5460%2C5461&target_session_attrs=read-write"},
        // One server is the URI the dialog always made, whatever the name held.
        {"postgresql://clerk@db1,db2/shop?target_session_attrs=read-write", {{"db1", "5432"}},
         "postgresql://clerk@db1:5432/shop?target_session_attrs=read-write"},
    };
    for (const auto& c : cases) {
        const QString uri = db::SetName::withServers(QString::fromUtf8(c.current), c.servers, QStringLiteral("shop"),
                                                     QStringLiteral("clerk"));
        EXPECT_EQ(uri, QString::fromUtf8(c.uri)) << c.uri;
        const QList<Server> back = db::SetName::serversOf(uri);
        ASSERT_EQ(back.size(), c.servers.size()) << c.uri;
        for (qsizetype i = 0; i < back.size(); ++i) {
            EXPECT_EQ(back.at(i).host, c.servers.at(i).host) << c.uri;
            EXPECT_EQ(back.at(i).port, c.servers.at(i).port) << c.uri;
        }
        EXPECT_EQ(db::SetName::partsOf(uri).database, QStringLiteral("shop")) << c.uri;
    }
    // A port written once stands for every server.
    const QList<Server> shared = db::SetName::serversOf(QStringLiteral("postgresql:///shop?host=db1,db2&port=5433"));
    ASSERT_EQ(shared.size(), 2);
    EXPECT_EQ(shared.at(1).port, QStringLiteral("5433"));
}

TEST(SetName, AnOptionIsReadAsLibpqReadsIt)
{
    const QString uri = QStringLiteral("postgresql://clerk@h/books?sslmode=verify-full&sslrootcert=%2Fhome%2Fa%2Fca%20shop.crt");
    EXPECT_EQ(db::SetName::optionOf(uri, QStringLiteral("sslrootcert")), QStringLiteral("/home/a/ca shop.crt"));
    EXPECT_EQ(db::SetName::optionOf(uri, QStringLiteral("sslmode")), QStringLiteral("verify-full"));
    EXPECT_EQ(db::SetName::optionOf(uri, QStringLiteral("sslcert")), QString());
    EXPECT_EQ(db::SetName::optionOf(QStringLiteral("postgresql://h/b?nosuchoption=1"), QStringLiteral("nosuchoption")), QString());
    // A folder of a Chinese user's home, escaped or written as it is: libpq reads UTF-8 bytes.
    for (const QString& written : {QStringLiteral("postgresql://h/b?sslrootcert=%2Fhome%2F%E5%BC%A0%E4%B8%89%2Fca.crt"),
                                   QStringLiteral("postgresql://h/b?sslrootcert=/home/张三/ca.crt")})
        EXPECT_EQ(db::SetName::optionOf(written, QStringLiteral("sslrootcert")), QStringLiteral("/home/张三/ca.crt"))
            << written.toStdString();
    const db::SetName::ServerParts parts = db::SetName::partsOf(QStringLiteral("postgresql:///账套?host=%2Frun%2F%E5%BA%97"));
    EXPECT_EQ(parts.host, QStringLiteral("/run/店"));
    EXPECT_EQ(parts.database, QStringLiteral("账套"));
}

TEST(SetName, AnotherDatabaseKeepsTheServerRoleAndOptions)
{
    const QString uri = QStringLiteral("postgresql://clerk@h:5433/books?host=/tmp/s&user=postgres");
    EXPECT_EQ(db::SetName::databaseOf(uri), QStringLiteral("books"));
    EXPECT_EQ(db::SetName::withDatabase(uri, QStringLiteral("books2027")),
              QStringLiteral("postgresql://clerk@h:5433/books2027?host=/tmp/s&user=postgres"));
    EXPECT_EQ(db::SetName::databaseOf(QStringLiteral("postgresql://h")), QString());
    EXPECT_EQ(db::SetName::withDatabase(QStringLiteral("postgresql://h"), QStringLiteral("x")), QStringLiteral("postgresql://h/x"));
}

// A password written in a server's URI is taken out wherever the URI holds it; what is left
// names the same server, port, database and role, with the same options.
TEST(SetName, APasswordIsTakenOutOfTheNameAndNothingElse)
{
    const struct {
        const char* name;
        const char* kept;
        const char* password;
    } cases[] = {
        {"postgresql://clerk:s3cret@db.shop.lan:5433/books", "postgresql://clerk@db.shop.lan:5433/books", "s3cret"},
        {"postgresql://clerk@db.shop.lan/books?password=s3cret&sslmode=verify-full",
         "postgresql://clerk@db.shop.lan/books?sslmode=verify-full", "s3cret"},
        {"postgresql:///shop2?host=%2Ftmp%2Fpgs&port=5460&user=postgres&password=p%26w%20x",
         "postgresql://postgres@:5460/shop2?host=%2Ftmp%2Fpgs", "p&w x"},
        {"postgresql://clerk:pw@h1:5432,h2:5433/books", "postgresql://clerk@/books?host=h1%2Ch2&port=5432%2C5433", "pw"},
        {"postgres://[::1]:5432/%E8%B4%A6%E5%A5%97?password=x", "postgresql://[::1]:5432/%E8%B4%A6%E5%A5%97", "x"},
        // Nothing to take out: the name stays exactly as written.
        {"postgresql://clerk:@h/books", "postgresql://clerk:@h/books", ""},
        {"postgresql://clerk@h/books?sslmode=require", "postgresql://clerk@h/books?sslmode=require", ""},
        {"/home/a/clerk:pw@x.qv", "/home/a/clerk:pw@x.qv", ""},
        // libpq cannot read it and opens nothing; the password is cut out of the text all the same.
        {"postgresql://clerk:s3cret@h/b?nosuchoption=1&password=s3cret", "postgresql://clerk@h/b?nosuchoption=1", ""},
    };
    for (const auto& c : cases) {
        const QString name = QString::fromUtf8(c.name);
        QString password;
        const QString kept = db::SetName::withoutPassword(name, &password);
        EXPECT_EQ(kept, QString::fromUtf8(c.kept)) << c.name;
        EXPECT_EQ(password, QString::fromUtf8(c.password)) << c.name;
        EXPECT_EQ(db::SetName::withoutPassword(kept), kept) << c.name;
        const db::SetName::ServerParts before = db::SetName::partsOf(name);
        const db::SetName::ServerParts after = db::SetName::partsOf(kept);
        EXPECT_EQ(after.host, before.host) << c.name;
        EXPECT_EQ(after.port, before.port) << c.name;
        EXPECT_EQ(after.database, before.database) << c.name;
        EXPECT_EQ(after.role, before.role) << c.name;
    }
}

// The name the program keeps opens with the password for this run alone.
TEST(SetName, APasswordTakenOutIsKeptInMemoryForTheNameWithoutIt)
{
    const QString kept = db::ServerPasswords::keptFrom(QStringLiteral("postgresql://keeper:s3cret@h/books"));
    EXPECT_EQ(kept, QStringLiteral("postgresql://keeper@h/books"));
    EXPECT_EQ(db::ServerPasswords::forSet(kept), QStringLiteral("s3cret"));
    EXPECT_EQ(db::ServerPasswords::keptFrom(QStringLiteral("/home/a/keeper:pw@x.qv")), QStringLiteral("/home/a/keeper:pw@x.qv"));
}

TEST(ServerDialect, RewritesOnlyWhatTheServerReadsOtherwise)
{
    const struct {
        const char* sql;
        const char* server;
    } cases[] = {
        {"SELECT a FROM t WHERE b = ? AND c LIKE ?", "SELECT a FROM t WHERE b = $1 AND c ILIKE $2"},
        // Literals and comments stay as written, placeholders in them included.
        {"SELECT '?', \"fPrice\" FROM t -- like ?\nWHERE x = ?", "SELECT '?', \"fprice\" FROM t -- like ?\nWHERE x = $1"},
        {"SELECT 'it''s ? LIKE' || ? FROM temp.wa", "SELECT 'it''s ? LIKE' || $1 FROM pg_temp.wa"},
        {"CREATE TABLE x (id INTEGER PRIMARY KEY AUTOINCREMENT, n TEXT COLLATE NOCASE, v REAL, b BLOB, "
         "p INTEGER REFERENCES y (id))",
         "CREATE TABLE x (id integer GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY, n citext, v double precision, b bytea, "
         "p INTEGER)"},
        {"CREATE TABLE k (a TEXT NOT NULL PRIMARY KEY, b INTEGER) WITHOUT ROWID;", "CREATE TABLE k (a TEXT NOT NULL PRIMARY KEY, b INTEGER);"},
        // Outside a table's definition a collation and a reference are the query's own.
        {"SELECT 1 FROM t WHERE n = ? COLLATE NOCASE", "SELECT 1 FROM t WHERE n = $1 COLLATE NOCASE"},
        {"SELECT group_concat(a, '') FROM t", "SELECT string_agg(a, '') FROM t"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(db::ServerDialect::translate(QString::fromUtf8(c.sql)), QString::fromUtf8(c.server)) << c.sql;
}

TEST(ServerDialect, CountsTheStatementsThatDoSomething)
{
    EXPECT_EQ(db::ServerDialect::statements(QStringLiteral("select 1; delete from t")).size(), 2);
    EXPECT_EQ(db::ServerDialect::statements(QStringLiteral("select ';' ; ;\n-- x;\n")).size(), 1);
    EXPECT_TRUE(db::ServerDialect::statements(QStringLiteral(" ; -- nothing")).isEmpty());
}

} // namespace

// A "/" or "@" written as it stands in a password after the role makes libpq read part of it as
// the server or the database: the password is cut out whole, not kept, and the name left is the
// one the person meant.
TEST(SetName, APasswordWithAnUnescapedSlashOrAtIsCutOutWholeAndNotKept)
{
    const struct {
        const char* name;
        const char* kept;
    } miswritten[] = {
        {"postgresql://slash:p/ss@host/shop", "postgresql://slash@host/shop"},
        {"postgresql://at:p@ss@host/shop", "postgresql://at@host/shop"},
        {"postgres://both:a@b/c@host:5433/shop?sslmode=require", "postgres://both@host:5433/shop?sslmode=require"},
        // A "?" or "&" makes a name libpq cannot read; the password is cut out to the last "@",
        // or to the next option libpq knows.
        {"postgresql://p_r3:ab?cd/ef@host/shop", "postgresql://p_r3@host/shop"},
        {"postgresql://p_r1:Ab@12?xy@host/shop", "postgresql://p_r1@host/shop"},
        {"postgresql://p_r2@host/shop?password=Am&p=x10", "postgresql://p_r2@host/shop"},
        {"postgresql://p_r2@host/shop?connect_timeout=5&password=Am&p=x10&sslmode=require",
         "postgresql://p_r2@host/shop?connect_timeout=5&sslmode=require"},
    };
    for (const auto& c : miswritten) {
        const QString name = QString::fromUtf8(c.name);
        EXPECT_TRUE(db::SetName::hasMiswrittenPassword(name)) << c.name;
        QString password;
        EXPECT_EQ(db::SetName::withoutPassword(name, &password), QString::fromUtf8(c.kept)) << c.name;
        EXPECT_EQ(password, QString()) << c.name;
        const QString kept = db::ServerPasswords::keptFrom(name);
        EXPECT_EQ(kept, QString::fromUtf8(c.kept)) << c.name;
        EXPECT_EQ(db::ServerPasswords::forSet(kept), QString()) << c.name;
    }
    for (const char* wellWritten : {"postgresql://clerk:p%2Fss%40x@h/books", "postgresql://clerk@h/books", "postgresql://h:5432/books",
                                    "/home/a/clerk:p/ss@x.qv"})
        EXPECT_FALSE(db::SetName::hasMiswrittenPassword(QString::fromUtf8(wellWritten))) << wellWritten;
}
