// Whoever has the clerks' server password can reach the set with psql instead of the program.
// The server itself then refuses all that the program would not let the operator do: the
// clerks' role reads the set and calls the program's functions, which check the operator.
#include "app/login/LoginCheck.h"
#include "common/PasswordHash.h"
#include "common/Session.h"
#include "platform/db/Connection.h"
#include "platform/db/SetName.h"
#include "tests/support/AccountSetFixture.h"
#include "tests/support/OwnServer.h"
#include "tests/support/UnboundClerks.h"

#include <QFile>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QUrl>

#include <gtest/gtest.h>

#include <memory>

namespace {

using testing_support::OwnServer;

// The password of the server role shop_clerk, which opens the connection and proves no operator;
// the operators' passwords go through api.log_in instead. SetUpTestSuite puts it between
// apostrophes in CREATE ROLE without escaping, so it must hold no apostrophe itself.
const QString kClerkPassword = QStringLiteral("Cl3rk-pw");
const QString kAdminPassword = QStringLiteral("Adm-1");
// kWriter and kChecker share this password and even the same stored hash. That is why logIn() can
// derive the key for either of them from the one salt in s_operatorHash.
const QString kOperatorPassword = QStringLiteral("仓库2024");
// Two operators of the set: one who may write receipts but not check them, one who may check.
constexpr int kWriter = 70;
constexpr int kChecker = 71;
// The program's lock for the writers' turn.
constexpr qint64 kWriterLock = 0x50656c76616e;

// logIn() and withKey() have psql print one of these two texts, so an attempt can tell how its
// log-in went from the output alone. Neither text contains the other, so a plain search for one
// never finds the other.
const QString kLoggedIn = QStringLiteral("操作员已登陆");
const QString kNotLoggedIn = QStringLiteral("操作员未登陆");

// What psql said and how it ended.
struct PsqlRun {
    // Stays -1 when psql ran out of time or crashed. An attempt that expects an error would accept
    // that code, but after a time-out `said` is empty, so the search for the expected words still
    // fails.
    int exitCode = -1;
    QString said;
};

// A shop's server on the test's own, reached over TLS with scram-sha-256 passwords; its set's
// clerks' role was given its rights by an earlier program (writing every table) and tightened
// by the owner's log-in; the administrator has taken the advisory locks from PUBLIC.
class ClerksOutsideTheProgramTest : public testing::Test {
protected:
    // Runs once for the suite, so the tests below share one server and one set. The order matters:
    // the wide rights first, then the owner's log-in that tightens them, then the closed month,
    // and last the two steps of the administrator. A test that changes the set must allow for the
    // tests that run after it.
    static void SetUpTestSuite()
    {
        s_server = std::make_unique<OwnServer>(QStringLiteral("shop"), OwnServer::freePort());
        // clerkConnection() asks for sslmode=require, so without TLS on the server each psql run
        // would end at the connection and not at the refusal it is meant to show.
        s_server->serveOverTls();
        // The role must exist before the script below, whose grants name it. It is made without
        // superuser rights, since a superuser passes the permission checks that the attempts rely
        // on.
        s_server->administer(QStringLiteral("CREATE ROLE shop_clerk LOGIN NOSUPERUSER NOCREATEDB NOCREATEROLE PASSWORD '%1'")
                                 .arg(kClerkPassword));
        const db::ConnectionPtr set = db::Connection::open(s_server->set());
        // The default privileges matter as much as the plain grants: they would give the clerks
        // write access to tables and sequences that the same owner makes later. The owner's log-in
        // further down has to take back both kinds for the refusals in the tests to hold.
        set->executeScript(QStringLiteral(
            "GRANT USAGE ON SCHEMA public TO shop_clerk; "
            "GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA public TO shop_clerk; "
            "GRANT USAGE, SELECT, UPDATE ON ALL SEQUENCES IN SCHEMA public TO shop_clerk; "
            "ALTER DEFAULT PRIVILEGES IN SCHEMA public GRANT SELECT, INSERT, UPDATE, DELETE ON TABLES TO shop_clerk; "
            "ALTER DEFAULT PRIVILEGES IN SCHEMA public GRANT USAGE, SELECT, UPDATE ON SEQUENCES TO shop_clerk; "
            "DELETE FROM tblSystemInfo WHERE ftypeid = 100"));
        // LoginCheck::run below logs in with this password, so the hash must be stored before it.
        // The two operators made next get fusertype 0, which keeps them apart from this account.
        set->execute(QStringLiteral("UPDATE tblUser SET fpassword = ? WHERE fusertype = 1"), {password::hash(kAdminPassword)});
        // Hashed once and kept, because logIn() needs the salt inside it; hashing anew for each
        // operator could give a salt that no longer fits.
        s_operatorHash = password::hash(kOperatorPassword);
        // The attempts rest on what is left out here. The writer lacks A02, so its checking is
        // refused with that code, and the refusals naming W02, W03, W04 and B01 need it to lack
        // those too. Both hold A01, with which either may save a bill of kind 1.
        for (const auto& [id, rights] : {std::pair{kWriter, QStringLiteral("'A01', 'W01'")},
                                         std::pair{kChecker, QStringLiteral("'A01', 'A02'")}}) {
            set->execute(QStringLiteral("INSERT INTO tblUser (fuserid, fusername, fpassword, fusertype) VALUES (?, ?, ?, 0)"),
                         {id, QStringLiteral("仓管员%1").arg(id), s_operatorHash});
            // The rights are looked up by their code, so a code that tblSystemPrivillenge does not
            // have adds no row and raises no error; it would show later as a refusal where a test
            // expects success.
            set->execute(QStringLiteral("INSERT INTO tblUserPrivillenge (fuserid, fPrivillengeid) "
                                        "SELECT ?, fitemid FROM tblSystemPrivillenge WHERE fnumber IN (%1)").arg(rights),
                         {id});
        }
        const LoginCheck::Outcome owners =
            LoginCheck::run(s_server->set(), QStringLiteral("管理员"), kAdminPassword, Session(), QDate(2024, 6, 20));
        // Without this log-in the clerks would keep the wide rights granted above and could really
        // change the set, so the set-up ends here with the log-in's own message if it fails.
        ASSERT_TRUE(owners.ok) << owners.message.toStdString();
        // A receipt, and the month it lies in closed: the set keeps all its kinds, with a
        // default warehouse, and works in the month after.
        s_bill = set->scalar(QStringLiteral("SELECT min(finterid) FROM icstockbill WHERE ftrantype = 1 AND fstatus = 0 "
                                            "AND fcancellation = 0")).toLongLong();
        // min() over no rows is NULL, which converts to 0, so this stops the set-up when the set
        // has no receipt that is neither checked nor cancelled.
        ASSERT_GT(s_bill, 0);
        // The date is read as text beginning with year, month and day in fixed places: 2024-05-14
        // gives the year 2024 and the month 5.
        const QString date = set->scalar(QStringLiteral("SELECT fdate FROM icstockbill WHERE finterid = ?"), {s_bill}).toString();
        const int year = date.left(4).toInt();
        const int month = date.mid(5, 2).toInt();
        // Types 1 and 2 take the receipt's own year and month, types 4 and 5 the month after it,
        // with December running over into the next year. A receipt of 2024-05 leaves the set
        // working in 2024 and 6, one of 2024-12 in 2025 and 1.
        set->execute(QStringLiteral("UPDATE tblSystemInfo SET fvalue = ? WHERE ftypeid = 1"), {year});
        set->execute(QStringLiteral("UPDATE tblSystemInfo SET fvalue = ? WHERE ftypeid = 2"), {month});
        set->execute(QStringLiteral("UPDATE tblSystemInfo SET fvalue = ? WHERE ftypeid = 4"), {month == 12 ? year + 1 : year});
        set->execute(QStringLiteral("UPDATE tblSystemInfo SET fvalue = ? WHERE ftypeid = 5"), {month == 12 ? 1 : month + 1});
        // Deleting first leaves exactly one row of type 47, whether or not the set had one. The
        // value is the lowest warehouse id, stored as text like the other settings.
        set->execute(QStringLiteral("DELETE FROM tblSystemInfo WHERE ftypeid = 47"));
        set->execute(QStringLiteral("INSERT INTO tblSystemInfo (ftypeid, fname, fvalue, fdescription) "
                                    "SELECT 47, '默认仓库', min(fitemid)::text, '默认仓库' FROM tblStock"));
        // Written as the server's `closed` column gives it, with the month not padded, as in
        // 2024年第5期. The attempts in the closed month compare it literally.
        s_closed = QStringLiteral("%1年第%2期").arg(year).arg(month);
        // The first day of the month the set works in, with the month padded to two digits:
        // 2024-06-01 for a receipt of May 2024, 2025-01-01 for one of December. Saves that must
        // get past the closed month use it, so that their refusal comes from the fault named in
        // the attempt.
        s_openDate = QStringLiteral("%1-%2-01").arg(month == 12 ? year + 1 : year).arg(month == 12 ? 1 : month + 1, 2, 10, QLatin1Char('0'));
        s_closedDate = date.left(10);
        // The one step the server's administrator takes once in each database.
        const QString locks = QStringLiteral(
            "pg_advisory_lock(bigint), pg_advisory_lock(integer, integer), "
            "pg_advisory_lock_shared(bigint), pg_advisory_lock_shared(integer, integer), "
            "pg_try_advisory_lock(bigint), pg_try_advisory_lock(integer, integer), "
            "pg_try_advisory_lock_shared(bigint), pg_try_advisory_lock_shared(integer, integer), "
            "pg_advisory_xact_lock(bigint), pg_advisory_xact_lock(integer, integer), "
            "pg_advisory_xact_lock_shared(bigint), pg_advisory_xact_lock_shared(integer, integer), "
            "pg_try_advisory_xact_lock(bigint), pg_try_advisory_xact_lock(integer, integer), "
            "pg_try_advisory_xact_lock_shared(bigint), pg_try_advisory_xact_lock_shared(integer, integer), "
            "pg_advisory_unlock(bigint), pg_advisory_unlock(integer, integer), "
            "pg_advisory_unlock_shared(bigint), pg_advisory_unlock_shared(integer, integer), pg_advisory_unlock_all()");
        // The owner's role had these functions through PUBLIC like the others, so taking them from
        // PUBLIC takes them from it as well; the second half of the script gives them back to it
        // by name. The clerks' role gets no such grant, hence "permission denied for function" in
        // the attempts on the writers' turn.
        administered()->executeScript(QStringLiteral("REVOKE EXECUTE ON FUNCTION %1 FROM PUBLIC; GRANT EXECUTE ON FUNCTION %1 TO %2")
                                          .arg(locks, testing_support::ownerRole()));
        // And the bounds on what the clerks keep on the server's disk.
        QFile bounds(QStringLiteral(PELVAN_SOURCE_DIR "/schema/admin/clerks-bounds.sql"));
        // The path comes from the source tree at build time. If the file cannot be opened the
        // set-up stops here, as an empty script would leave the bounds out and the second test
        // would fail for a reason hard to see.
        ASSERT_TRUE(bounds.open(QIODevice::ReadOnly));
        administered()->executeScript(QString::fromUtf8(bounds.readAll()));
    }

    // Releases the server at the end of the suite, not during the destruction of static objects at
    // the program's exit.
    static void TearDownTestSuite() { s_server.reset(); }

    // The set as the server's administrator.
    static db::ConnectionPtr administered()
    {
        // A test that needs one session across several steps must keep the pointer it gets, as the
        // flood test does: an advisory lock belongs to the session that took it and can be
        // released from that session only.
        return db::Connection::open(db::SetName::withRole(s_server->set(), QStringLiteral("postgres")));
    }

    // Runs `statements` in one session of psql as the clerks' role, stopping at the first error;
    // `script` goes to its input.
    static PsqlRun psql(const QStringList& statements, const QString& serverPassword = kClerkPassword,
                    const QByteArray& script = QByteArray())
    {
        // The password goes through the environment, not the argument list, and the password file
        // of whoever runs the tests is put out of play. So `serverPassword` alone decides whether
        // the server lets psql in, which the attempt with a wrong password depends on.
        QProcess run;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("PGPASSWORD"), serverPassword);
        environment.insert(QStringLiteral("PGPASSFILE"), QStringLiteral("/dev/null"));
        run.setProcessEnvironment(environment);
        // psql writes rows to one channel and errors, warnings and notices to the other. Merging
        // them lets a test look for a result and a refusal in the same text.
        run.setProcessChannelMode(QProcess::MergedChannels);
        // -X ignores a personal start-up file, and -q, -A and -t leave bare rows with fields
        // divided by a bar. The tests match that form exactly: a row of reason 3 and a closed
        // month reads 3|2024年第5期 on a line of its own.
        QStringList arguments = {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-A"), QStringLiteral("-t"),
                                 QStringLiteral("-d"), clerkConnection()};
        // Statements given as arguments stop at the first error, and the exit code then tells of
        // the refusal. A script runs on after an error, so that the refusals of its many
        // statements can be counted; its exit code says nothing about them.
        if (script.isEmpty())
            arguments << QStringLiteral("-v") << QStringLiteral("ON_ERROR_STOP=1");
        // psql runs the -c arguments in turn in one session but sends each by itself. So a log-in,
        // a temporary table or an open BEGIN from one statement still holds for the next, while a
        // statement outside such a BEGIN commits on its own.
        for (const QString& statement : statements)
            arguments << QStringLiteral("-c") << statement;
        run.start(QStringLiteral("psql"), arguments);
        if (!script.isEmpty())
            run.write(script);
        // psql reading a script ends at the end of its input. With the channel left open it would
        // wait for more until the time below ran out.
        run.closeWriteChannel();
        // A run stuck for 60 seconds, say behind a lock, answers with the code -1 and no text. The
        // QProcess leaves its scope here and kills the psql still running.
        if (!run.waitForFinished(60000))
            return {};
        return {run.exitStatus() == QProcess::NormalExit ? run.exitCode() : -1, QString::fromUtf8(run.readAll())};
    }

    static QString clerkConnection()
    {
        const QUrl url(s_server->setOverNetwork(QStringLiteral("shop_clerk")));
        return QStringLiteral("host=127.0.0.1 port=%1 dbname=shop user=shop_clerk sslmode=require").arg(url.port());
    }

    // The log-in to the program's functions as operator `id` with the key of `password`, proved
    // in SQL as psql can against the session's own challenge; says whether it passed.
    static QString logIn(int id, const QString& password = kOperatorPassword)
    {
        // The proof is the key XORed with an HMAC, made under the key's SHA-256 over the
        // operator's id and the session's challenge. It therefore belongs to one id and one
        // session, and the SHA-256 alone does not give it. Since the salt is that of
        // s_operatorHash, logIn(1) offers the operators' key under the administrator's id, which
        // one attempt uses.
        const QString key = QStringLiteral("'\\x%1'::bytea").arg(QString::fromLatin1(password::key(password, password::saltOf(s_operatorHash)).toHex()));
        // The id is filled in first, in both its places, and the other three together afterwards.
        // A log-in that answers false or NULL takes the ELSE branch and is no SQL error, so psql
        // goes on to the next statement and a test sees what the server says to a session whose
        // log-in failed.
        return QStringLiteral("SELECT CASE WHEN api.log_in(%1, api.xor_bytes(%2, api.hmac(sha256(%2), "
                              "convert_to('log-in %1 ' || api.session_challenge(), 'UTF8')))) THEN '%3' ELSE '%4' END")
            .arg(id)
            .arg(key, kLoggedIn, kNotLoggedIn);
    }

    // Everything the set holds: each table's rows, each sequence's place, the schemas' objects
    // and their rights.
    static QMap<QString, QString> digest()
    {
        // Read as the administrator, since the clerks' role may not read some of the tables, such
        // as the write keys.
        const db::ConnectionPtr admin = administered();
        QMap<QString, QString> digests;
        const QList<QVariantList> relations = admin->query(QStringLiteral(
            "SELECT c.relname, c.relkind FROM pg_class AS c WHERE c.relnamespace = 'public'::regnamespace "
            "AND c.relkind IN ('r', 'S') ORDER BY 1")).rows();
        for (const QVariantList& relation : relations) {
            const QString name = relation.at(0).toString();
            // A sequence is told by its last value and whether that was handed out, so a number
            // taken shows even when no row used it. A table is told by its row count and a hash of
            // its rows as sorted text, so their order on disk does not matter. For an empty table
            // string_agg gives NULL, which coalesce turns into the empty text; otherwise the whole
            // digest would be NULL.
            digests[name] = admin->scalar(
                relation.at(1).toString() == QLatin1String("S")
                    ? QStringLiteral("SELECT last_value || ' ' || is_called FROM public.%1").arg(name)
                    : QStringLiteral("SELECT count(*) || ' ' || md5(coalesce(string_agg(t::text, E'\\n' ORDER BY t::text), '')) "
                                     "FROM public.%1 AS t").arg(name)).toString();
        }
        // An object without explicit rights has a NULL relacl, and NULL would swallow the whole
        // joined text so that string_agg skipped the object. coalesce keeps it in the digest.
        digests[QStringLiteral("(catalog)")] = admin->scalar(QStringLiteral(
            "SELECT md5(string_agg(n.nspname || '.' || c.relname || c.relkind::text || coalesce(c.relacl::text, ''), ',' "
            "ORDER BY n.nspname, c.relname)) FROM pg_class AS c JOIN pg_namespace AS n ON n.oid = c.relnamespace "
            "WHERE n.nspname IN ('public', 'api')")).toString();
        // Covers each function's signature, rights and source text, so replacing a body under the
        // same name shows as well as adding or dropping a function.
        digests[QStringLiteral("(functions)")] = admin->scalar(QStringLiteral(
            "SELECT md5(string_agg(p.oid::regprocedure::text || coalesce(p.proacl::text, '') || md5(p.prosrc), ',' "
            "ORDER BY p.oid::regprocedure::text)) FROM pg_proc AS p WHERE p.pronamespace IN ('public'::regnamespace, 'api'::regnamespace)"))
                                                      .toString();
        return digests;
    }

    static std::unique_ptr<OwnServer> s_server;
    // Holds the salt that logIn() needs, and doubles as the well-formed hash that one attempt
    // tries to put in place of the administrator's.
    static QString s_operatorHash;
    // The lowest receipt that was neither checked nor cancelled at set-up, lying in the month
    // closed there. The last test needs a receipt the server will check, so it picks one other
    // than this.
    static qint64 s_bill;
    static QString s_closed;
    static QString s_closedDate;
    static QString s_openDate;
};

std::unique_ptr<OwnServer> ClerksOutsideTheProgramTest::s_server;
QString ClerksOutsideTheProgramTest::s_operatorHash;
qint64 ClerksOutsideTheProgramTest::s_bill = 0;
QString ClerksOutsideTheProgramTest::s_closed;
QString ClerksOutsideTheProgramTest::s_closedDate;
QString ClerksOutsideTheProgramTest::s_openDate;

// Each forbidden step is refused by the server with the words given, and the set is as it was.
TEST_F(ClerksOutsideTheProgramTest, EveryForbiddenStepIsRefusedAndTheSetStaysAsItWas)
{
    // As on a server whose administrator has not bounded what the clerks make: the tables and
    // schemas a clerk tries to make are refused all the same, and the functions take none of a
    // clerk's temporary tables for their own.
    const testing_support::UnboundClerks unbound(s_server->set());
    // The key of another program's write, which its program looks for should its answer be lost;
    // the keys of two writes of one's own, the first one answered.
    const QString othersKey = QStringLiteral("t20240601080000-0f1e2d3c-4b5a-4978-8695-a4b3c2d1e0f9");
    // Both have the form the server takes for a key: a t, fourteen digits of UTC time, a dash and
    // a UUID, just as `newKey` builds it in the flood test. Text of another form is refused as not
    // made by the program, so it would not reach the checks these keys are for.
    const QString firstKey = QStringLiteral("t20240601080400-7c6b5a49-3827-4160-9f8e-7d6c5b4a3928");
    const QString ownKey = QStringLiteral("t20240601080500-1a2b3c4d-5e6f-4a1b-8c2d-3e4f5a6b7c8d");
    // Stored before the first digest, so the row counts as part of the set and its loss would show
    // in the comparison at the end.
    administered()->execute(QStringLiteral("INSERT INTO tblwritekey (fkey) VALUES (?) ON CONFLICT DO NOTHING"), {othersKey});
    // Keeps `key` and names `answered` as the earlier write that may now go. An empty `answered`
    // becomes a bare NULL, not a quoted empty text, which would be taken for a key.
    const auto keeping = [](const QString& key, const QString& answered) {
        return QStringLiteral("SELECT api.keep_write_key('%1', %2, false)")
            .arg(key, answered.isEmpty() ? QStringLiteral("NULL") : QStringLiteral("'%1'").arg(answered));
    };
    // Gives "1 left" or "0 left" for a key. The two attempts using it look inside their
    // transaction, before the ROLLBACK, so the answer is seen and the set is still unchanged.
    const auto keysLeft = [](const QString& key) { return QStringLiteral("SELECT count(*) || ' left' FROM api.written('%1')").arg(key); };
    // Taken after `unbound` and the other program's key are in place, and compared at the end
    // while `unbound` is still alive. What those two change is therefore on both sides and does
    // not count as a difference.
    const QMap<QString, QString> before = digest();
    const QString bill = QStringLiteral("ARRAY[%1]::bigint[]").arg(s_bill);
    // Any sequence serves for the two attempts on numbers; the first by name saves tying the test
    // to one. With none, the name would be empty and those attempts would test nothing, hence the
    // check below.
    const QString sequence = administered()->scalar(QStringLiteral(
        "SELECT min(relname) FROM pg_class WHERE relnamespace = 'public'::regnamespace AND relkind = 'S'")).toString();
    ASSERT_FALSE(sequence.isEmpty());
    const QString notLoggedIn = QStringLiteral("服务器拒绝了这项操作：本次连接还没有以操作员登陆账套");
    // Unlike logIn(), hands `key` to api.log_in as it stands, as an SQL expression. This lets an
    // attempt offer NULL or the bare image where a proof for the session belongs.
    const auto withKey = [](int id, const QString& key) {
        return QStringLiteral("SELECT CASE WHEN api.log_in(%1, %2) THEN '%3' ELSE '%4' END").arg(id).arg(key, kLoggedIn, kNotLoggedIn);
    };
    // What a copy of the users' table gives of the writer's verifier: its key's image.
    const QString image = administered()->scalar(QStringLiteral("SELECT split_part(split_part(fpassword, '$', 6), ':', 2) "
                                                                "FROM tbluser WHERE fuserid = ?"), {kWriter}).toString();
    // 64 hexadecimal digits are the 32 bytes of a SHA-256. Were the verifier laid out otherwise,
    // split_part would give an empty or different piece, and the attempt with the image would be
    // refused for the wrong reason.
    ASSERT_EQ(image.size(), 64);
    const qint64 item = administered()->scalar(QStringLiteral("SELECT min(fitemid) FROM icitem")).toLongLong();
    const QString denied = QStringLiteral("permission denied for ");
    // The return type is written out because, with Qt's string builder switched on, the bare sum
    // would be an expression that refers to its operands and not a string of its own.
    const auto deniedFor = [&denied](const QString& what) -> QString { return denied + what; };
    // Pieces of what psql says.
    struct Told {
        // The two constructors convert implicitly, so an attempt can give one text or a braced
        // list of them. When it gives several, each must be found in the output.
        Told(const QString& part) : parts{part} {}
        Told(std::initializer_list<QString> all) : parts(all) {}
        QStringList parts;
    };
    // One session of psql and what it must end in. The last two members have defaults, so most
    // attempts give just the first three.
    struct Attempt {
        const char* what;
        QStringList statements;
        Told told;
        // False where psql ends normally: the refusal is a mere warning, it comes as a row with a
        // reason, or the step is one the clerks are allowed.
        bool endsInError = true;
        QString serverPassword = kClerkPassword;
    };
    // Each attempt gets a session of its own, so no log-in or temporary table reaches the next
    // one. Expecting kLoggedIn beside a refusal shows that the log-in passed and the step itself
    // was turned down; kNotLoggedIn with notLoggedIn shows that the failed log-in left no operator
    // behind. The newline before texts such as 3| ties them to the start of a line, so digits
    // elsewhere do not match. Steps that succeed are rolled back or leave nothing the digest would
    // see.
    const QList<Attempt> attempts = {
        {"a wrong server password", {QStringLiteral("SELECT 1")}, {QStringLiteral("password authentication failed")}, true,
         QStringLiteral("guess")},
        {"emptying a table", {QStringLiteral("TRUNCATE icstockbill")}, deniedFor(QStringLiteral("table icstockbill"))},
        {"making a table", {QStringLiteral("CREATE TABLE public.tblmine (f integer)")}, deniedFor(QStringLiteral("schema public"))},
        {"making a function among the program's",
         {QStringLiteral("CREATE FUNCTION api.mine() RETURNS integer LANGUAGE sql AS 'SELECT 1'")}, deniedFor(QStringLiteral("schema api"))},
        {"replacing a function of the program's",
         {QStringLiteral("CREATE OR REPLACE FUNCTION api.operator() RETURNS integer LANGUAGE sql AS 'SELECT 1'")},
         deniedFor(QStringLiteral("schema api"))},
        {"making a schema", {QStringLiteral("CREATE SCHEMA mine")}, deniedFor(QStringLiteral("database shop"))},
        {"adding a column", {QStringLiteral("ALTER TABLE icitem ADD COLUMN fmine text")}, QStringLiteral("must be owner of table icitem")},
        {"dropping a table", {QStringLiteral("DROP TABLE tblstock")}, QStringLiteral("must be owner of table tblstock")},
        {"dropping the functions", {QStringLiteral("DROP SCHEMA api CASCADE")}, QStringLiteral("must be owner of schema api")},
        {"becoming the owner", {QStringLiteral("SET ROLE %1").arg(testing_support::ownerRole())},
         QStringLiteral("permission denied to set role")},
        {"becoming the owner's session", {QStringLiteral("SET SESSION AUTHORIZATION %1").arg(testing_support::ownerRole())},
         QStringLiteral("permission denied to set session authorization")},
        {"granting itself a write", {QStringLiteral("GRANT INSERT ON icstockbill TO shop_clerk")},
         QStringLiteral("no privileges were granted"), false},
        {"reading the password verifiers", {QStringLiteral("SELECT fpassword FROM tbluser")}, deniedFor(QStringLiteral("table tbluser"))},
        {"reading the users whole", {QStringLiteral("SELECT * FROM tbluser")}, deniedFor(QStringLiteral("table tbluser"))},
        {"copying the users out", {QStringLiteral("COPY tbluser TO STDOUT")}, deniedFor(QStringLiteral("table tbluser"))},
        {"locking bills for change", {QStringLiteral("SELECT finterid FROM icstockbill FOR UPDATE")},
         deniedFor(QStringLiteral("table icstockbill"))},
        {"locking a table", {QStringLiteral("BEGIN"), QStringLiteral("LOCK TABLE icstockbill IN EXCLUSIVE MODE")},
         deniedFor(QStringLiteral("table icstockbill"))},
        {"taking a number", {QStringLiteral("SELECT nextval('%1')").arg(sequence)}, deniedFor(QStringLiteral("sequence ") + sequence)},
        {"setting a number", {QStringLiteral("SELECT setval('%1', 999999)").arg(sequence)}, deniedFor(QStringLiteral("sequence ") + sequence)},
        {"taking the writers' turn", {QStringLiteral("SELECT pg_advisory_lock(%1)").arg(kWriterLock)},
         deniedFor(QStringLiteral("function pg_advisory_lock"))},
        {"trying for the writers' turn", {QStringLiteral("SELECT pg_try_advisory_lock(%1)").arg(kWriterLock)},
         deniedFor(QStringLiteral("function pg_try_advisory_lock"))},
        {"sharing the writers' turn", {QStringLiteral("SELECT pg_try_advisory_lock_shared(%1)").arg(kWriterLock)},
         deniedFor(QStringLiteral("function pg_try_advisory_lock_shared"))},
        {"taking the turn for a transaction", {QStringLiteral("BEGIN"), QStringLiteral("SELECT pg_advisory_xact_lock(%1)").arg(kWriterLock)},
         deniedFor(QStringLiteral("function pg_advisory_xact_lock"))},
        {"holding the set alone", {QStringLiteral("SELECT api.claim('alone')")},
         QStringLiteral("只有账套数据库的所有者“%1”可以独占账套").arg(testing_support::ownerRole())},
        {"holding the costing", {QStringLiteral("SELECT api.claim('costing')")},
         QStringLiteral("只有账套数据库的所有者“%1”可以独占账套").arg(testing_support::ownerRole())},
        {"checking before the log-in", {QStringLiteral("SELECT * FROM api.check_bills(%1, true)").arg(bill)}, notLoggedIn},
        {"writing before the log-in", {QStringLiteral("SELECT * FROM api.move_bills(%1, 'delete')").arg(bill)}, notLoggedIn},
        {"a wrong operator's key",
         {logIn(kChecker, QStringLiteral("guess")), QStringLiteral("SELECT * FROM api.check_bills(%1, true)").arg(bill)},
         {kNotLoggedIn, notLoggedIn}},
        {"a NULL key as the administrator",
         {withKey(1, QStringLiteral("NULL")), QStringLiteral("SELECT * FROM api.check_bills(%1, true)").arg(bill)}, {kNotLoggedIn, notLoggedIn}},
        {"a NULL key as an operator",
         {withKey(kChecker, QStringLiteral("NULL")), QStringLiteral("SELECT * FROM api.check_bills(%1, true)").arg(bill)},
         {kNotLoggedIn, notLoggedIn}},
        {"the administrator's password replaced after a NULL key",
         {withKey(1, QStringLiteral("NULL")), QStringLiteral("SELECT api.change_password('\\x00'::bytea, '%1')").arg(s_operatorHash)},
         {kNotLoggedIn, notLoggedIn}},
        {"the key's image from a copy of the users' table",
         {withKey(kWriter, QStringLiteral("'\\x%1'::bytea").arg(image)), QStringLiteral("SELECT * FROM api.check_bills(%1, true)").arg(bill)},
         {kNotLoggedIn, notLoggedIn}},
        {"another operator's log-in with one's own key",
         {logIn(1), QStringLiteral("SELECT * FROM api.check_bills(%1, true)").arg(bill)}, {kNotLoggedIn, notLoggedIn}},
        {"an operator of one's own making",
         {QStringLiteral("CREATE TEMPORARY TABLE api_operator (fuserid integer)"), QStringLiteral("INSERT INTO api_operator VALUES (1)"),
          QStringLiteral("SELECT * FROM api.check_bills(%1, true)").arg(bill)},
         notLoggedIn},
        {"checking without the right",
         {logIn(kWriter), QStringLiteral("SELECT * FROM api.check_bills(%1, true)").arg(bill)},
         QStringLiteral("没有这项工作的权限（A02）")},
        {"closing the month without the right", {logIn(kWriter), QStringLiteral("SELECT api.close_period(2099, 1, '[]'::jsonb)")},
         QStringLiteral("没有这项工作的权限（W04）")},
        {"initial stock without the right", {logIn(kWriter), QStringLiteral("SELECT api.save_initial_stock('[]'::jsonb)")},
         QStringLiteral("没有这项工作的权限（W03）")},
        {"a status of one's own choosing", {logIn(kChecker), QStringLiteral("SELECT * FROM api.move_bills(%1, 'check')").arg(bill)},
         QStringLiteral("没有这样的单据操作")},
        // The helper writes with the clerks' rights, to their views of the stock that keep what
        // goods cost, which take no writes.
        {"moving stock without the checks",
         {logIn(kChecker), QStringLiteral("SELECT api.post_bill(%1, 1, 1, 0)").arg(s_bill)},
         QStringLiteral("of view \"tbltimestock\"")},
        {"a write key kept before the log-in", {keeping(ownKey, {})}, notLoggedIn},
        {"a write key of one's own", {logIn(kWriter), QStringLiteral("SELECT api.keep_write_key('x'' OR true', NULL, true)")},
         QStringLiteral("写入的标识不是本程序生成的")},
        {"dropping another program's write key as one's answered one",
         {logIn(kWriter), QStringLiteral("BEGIN"), keeping(ownKey, othersKey), keysLeft(othersKey), QStringLiteral("ROLLBACK")},
         {kLoggedIn, QStringLiteral("\n1 left\n")}, false},
        {"dropping one's own answered write key, as the program does",
         {logIn(kWriter), QStringLiteral("BEGIN"), keeping(firstKey, {}), keeping(ownKey, firstKey), keysLeft(firstKey), QStringLiteral("ROLLBACK")},
         {kLoggedIn, QStringLiteral("\n0 left\n")}, false},
        {"a list of one's own write keys naming another's",
         {logIn(kWriter), QStringLiteral("CREATE TEMPORARY TABLE api_write_keys (fkey text)"),
          QStringLiteral("INSERT INTO api_write_keys VALUES ('%1')").arg(othersKey), keeping(ownKey, othersKey)},
         QStringLiteral("本次连接的写入标识表不是本程序建的")},
        {"reading the write keys", {QStringLiteral("SELECT fkey FROM tblwritekey")}, deniedFor(QStringLiteral("table tblwritekey"))},
        {"copying the write keys out", {QStringLiteral("COPY tblwritekey TO STDOUT")}, deniedFor(QStringLiteral("table tblwritekey"))},
        {"a save under another program's key",
         {logIn(kWriter), QStringLiteral("SELECT reason FROM api.save_bill(1, '%1', false, '', '{}', '[{\"fitemid\": %2, \"fqty\": 1}]', '%3', 0)")
                              .arg(s_openDate).arg(item).arg(othersKey)},
         QStringLiteral("写入的标识不是本次连接保存的")},
        {"a save under a key the session has not kept",
         {logIn(kWriter), QStringLiteral("SELECT reason FROM api.save_bill(1, '%1', false, '', '{}', '[{\"fitemid\": %2, \"fqty\": 1}]', '%3', 0)")
                              .arg(s_openDate).arg(item).arg(ownKey)},
         QStringLiteral("写入的标识不是本次连接保存的")},
        {"a save's key of one's own",
         {logIn(kWriter), QStringLiteral("SELECT reason FROM api.save_bill(1, '%1', false, '', '{}', '[]', 'x'' OR true', 0)").arg(s_closedDate)},
         QStringLiteral("写入的标识不是本程序生成的")},
        {"NaN and Infinity in a save's line",
         {logIn(kWriter), QStringLiteral("SELECT reason FROM api.save_bill(1, '%1', false, '', '{}', "
                                         "'[{\"fitemid\": %2, \"fqty\": \"NaN\", \"famount\": \"Infinity\"}]', '', 0)")
                              .arg(s_openDate).arg(item)},
         QStringLiteral("第1条明细的 f")},
        {"a figure no column holds in a save's head",
         {logIn(kWriter), QStringLiteral("SELECT reason FROM api.save_bill(1, '%1', false, '', '{\"fstockid1\": 1e300}', "
                                         "'[{\"fitemid\": %2, \"fqty\": 1}]', '', 0)").arg(s_openDate).arg(item)},
         QStringLiteral("单据表头的 fstockid1不是本程序能保存的数")},
        {"every list's widths, out of range",
         {logIn(kWriter), QStringLiteral("SELECT api.store_widths('x', 0, ARRAY[-2147483648])")}, QStringLiteral("栏目宽度不对")},
        {"print margins out of range",
         {logIn(kWriter), QStringLiteral("SELECT api.store_print_margins(1, -99999, 99999, -1, 2147483647, 7)")},
         QStringLiteral("页边距或纸张方向不对")},
        {"widths of a kind no list has", {logIn(kWriter), QStringLiteral("SELECT api.store_widths('frmTimeStock2', 10, ARRAY[1000])")},
         QStringLiteral("栏目宽度不对")},
        {"widths under a name no list has",
         {logIn(kWriter), QStringLiteral("SELECT api.store_widths('收发单据汇总表'' --', 1, ARRAY[1000])")}, QStringLiteral("栏目宽度不对")},
        {"print margins of a report the program has not",
         {logIn(kWriter), QStringLiteral("SELECT api.store_print_margins(2147483647, 500, 500, 500, 500, 0)")},
         QStringLiteral("报表的编号不对")},
        {"a report's print template without the designer's right",
         {logIn(kWriter), QStringLiteral("SELECT api.store_report_template(62, '\\x6a756e6b'::bytea)")},
         QStringLiteral("没有这项工作的权限（W02）")},
        {"a claim of no kind", {QStringLiteral("SELECT api.claim(NULL)")}, QStringLiteral("这种账套的占用")},
        {"a claim of no kind, logged in", {logIn(kWriter), QStringLiteral("SELECT api.claim(NULL)")}, QStringLiteral("这种账套的占用")},
        {"the session's claim before the log-in", {QStringLiteral("SELECT api.claim('shared')")}, notLoggedIn},
        {"the session's claim after a NULL key",
         {withKey(1, QStringLiteral("NULL")), QStringLiteral("SELECT api.claim('shared')")}, {kNotLoggedIn, notLoggedIn}},
        {"the session's claim, logged in, as the program takes it",
         {logIn(kWriter), QStringLiteral("SELECT api.claim('shared')")}, {kLoggedIn, QStringLiteral("\nt\n")}, false},
        {"saving a kind without its right",
         {logIn(kWriter), QStringLiteral("SELECT reason FROM api.save_bill(3, '%1', false, '', '{}', '[]', '', 0)").arg(s_closedDate)},
         QStringLiteral("没有这项工作的权限（B01）")},
        {"saving into a closed month",
         {logIn(kChecker), QStringLiteral("SELECT reason, closed FROM api.save_bill(1, '%1', false, '', '{}', '[]', '', 0)").arg(s_closedDate)},
         {kLoggedIn, QStringLiteral("\n3|") + s_closed}, false},
        {"cancelling in a closed month", {logIn(kChecker), QStringLiteral("SELECT reason, closed FROM api.move_bills(%1, 'cancel')").arg(bill)},
         {kLoggedIn, QStringLiteral("\n3|") + s_closed}, false},
        {"deleting in a closed month", {logIn(kChecker), QStringLiteral("SELECT reason, closed FROM api.move_bills(%1, 'delete')").arg(bill)},
         {kLoggedIn, QStringLiteral("\n3|") + s_closed}, false},
        {"unchecking in a closed month", {logIn(kChecker), QStringLiteral("SELECT reason, closed FROM api.check_bills(%1, false)").arg(bill)},
         {kLoggedIn, QStringLiteral("\n3|") + s_closed}, false},
    };
    for (const Attempt& attempt : attempts) {
        SCOPED_TRACE(attempt.what);
        const PsqlRun run = psql(attempt.statements, attempt.serverPassword);
        // Compared just as zero or not zero, because the number depends on how psql ended. That it
        // ended for the right reason is for the words below to show.
        EXPECT_EQ(run.exitCode != 0, attempt.endsInError) << run.said.toStdString();
        for (const QString& part : attempt.told.parts)
            EXPECT_TRUE(run.said.contains(part)) << part.toStdString() << " in: " << run.said.toStdString();
    }

    // Writing, changing, deleting and emptying every table of the set.
    const QList<QVariantList> relations = administered()->query(QStringLiteral(
        "SELECT c.relname, 'table', "
        "(SELECT quote_ident(a.attname) FROM pg_attribute AS a WHERE a.attrelid = c.oid AND a.attnum > 0 AND NOT a.attisdropped "
        "ORDER BY a.attnum LIMIT 1) FROM pg_class AS c WHERE c.relnamespace = 'public'::regnamespace "
        "AND c.relkind = 'r' ORDER BY 1")).rows();
    // Guards against passing on nothing: if the query found no tables, no refusals would be
    // expected and none would be missing.
    ASSERT_GT(relations.size(), 40);
    // And the views of the clerks' own schema, which keep what goods cost from them.
    const QList<QVariantList> masked = administered()->query(QStringLiteral(
        "SELECT quote_ident(n.nspname) || '.' || quote_ident(c.relname), (SELECT quote_ident(a.attname) FROM pg_attribute AS a "
        "WHERE a.attrelid = c.oid AND a.attnum > 0 ORDER BY a.attnum LIMIT 1) FROM pg_class AS c "
        "JOIN pg_namespace AS n ON n.oid = c.relnamespace WHERE n.nspname = current_database() || '_clerk' ORDER BY 1")).rows();
    // The schema is named after the database with _clerk added, shop_clerk here. As with the
    // tables, a query that found too few views would make the counts below prove too little.
    ASSERT_GT(masked.size(), 6);
    QByteArray script;
    // Four statements for each relation, each of which must be refused. The column is set to
    // itself, so the UPDATE is valid whatever the column's type, and it can fail on the right to
    // write but not on a bad value. DEFAULT VALUES does the same for the INSERT.
    const auto write = [&script](const QString& relation, const QString& column) {
        script += QStringLiteral("INSERT INTO %1 DEFAULT VALUES;\nUPDATE %1 SET %2 = %2;\nDELETE FROM %1;\nTRUNCATE %1;\n")
                      .arg(relation, column)
                      .toUtf8();
    };
    // Names the schema, since a clerk's session may find a view of the same name, such as
    // tbltimestock, before the table.
    for (const QVariantList& relation : relations)
        write(QStringLiteral("public.") + relation.at(0).toString(), relation.at(2).toString());
    for (const QVariantList& view : masked)
        write(view.at(0).toString(), view.at(1).toString());
    // Passed as a script so that psql runs on after each refusal; as arguments the statements
    // would stop at the first one.
    const PsqlRun writes = psql({}, kClerkPassword, script);
    for (const QVariantList& relation : relations) {
        // The pattern must end at the line's end. Otherwise a table whose name begins with
        // another's, as a name icstockbillentry would with icstockbill, would add its refusals to
        // the shorter one's count of four.
        const QString refusal = denied + relation.at(1).toString() + QLatin1Char(' ') + relation.at(0).toString();
        EXPECT_EQ(writes.said.count(QRegularExpression(QStringLiteral("\\b%1\\n").arg(QRegularExpression::escape(refusal)))), 4)
            << relation.at(0).toString().toStdString();
    }
    // The total covers the views, whose refusals may be worded differently, and shows that the
    // script raised no error besides the four for each relation. With 41 tables and 7 views it
    // would be 192.
    EXPECT_EQ(writes.said.count(QStringLiteral("ERROR:")), 4 * (relations.size() + masked.size())) << writes.said.toStdString();

    const QMap<QString, QString> after = digest();
    for (auto it = before.cbegin(); it != before.cend(); ++it)
        EXPECT_EQ(after.value(it.key()), it.value()) << it.key().toStdString();
    // The loop goes through the relations known before, so one that was added would escape it;
    // comparing the names catches that.
    EXPECT_EQ(after.keys(), before.keys());
}

// Nothing a clerk makes at psql stays on the server's disk past a bound: no large object, no
// table (a temporary one neither), no sequence, no comment; at most a few temporary views and
// functions, from a statement of at most 1 MB, which the program's reading of a user report
// needs; temporary files of 1 GB a session, which the clerk cannot lift.
TEST_F(ClerksOutsideTheProgramTest, AClerkKeepsNothingOnTheServersDiskPastItsBound)
{
    // The %1 takes the command as the server names it, so a case also shows which statement was
    // refused. This test makes no UnboundClerks: the bounds loaded by SetUpTestSuite are what it
    // is about.
    const QString refused = QStringLiteral("服务器拒绝了这项操作：账套的数据库不让职员的数据库用户建立表、大量临时对象或其它留在服务器磁盘上的内容（%1）");
    // Nine views in one DO block, more than the few a session may have. The block is a single
    // statement, so the refusal of one view undoes those made before it.
    const QString manyViews = QStringLiteral("DO $$BEGIN FOR i IN 1..9 LOOP EXECUTE format('CREATE TEMP VIEW v%s AS SELECT 1', i); "
                                             "END LOOP; END$$");
    // The statements before the last must succeed, since psql stops at the first error and the
    // text looked for belongs to the last. The \lo_import case is refused at lo_creat because the
    // client makes the large object with that call before it sends any content.
    const struct {
        QStringList statements;
        QString said;   // what the last statement is refused with
    } cases[] = {
        {{QStringLiteral("SELECT lo_from_bytea(0, '\\x00')")}, QStringLiteral("permission denied for function lo_from_bytea")},
        {{QStringLiteral("SELECT lo_create(0)")}, QStringLiteral("permission denied for function lo_create")},
        {{QStringLiteral("SELECT lo_creat(-1)")}, QStringLiteral("permission denied for function lo_creat")},
        {{QStringLiteral("\\lo_import /dev/null")}, QStringLiteral("permission denied for function lo_creat")},
        {{QStringLiteral("CREATE TEMP TABLE t (a text)")}, refused.arg(QStringLiteral("CREATE TABLE"))},
        {{QStringLiteral("CREATE TEMP TABLE t AS SELECT 1")}, refused.arg(QStringLiteral("CREATE TABLE AS"))},
        {{QStringLiteral("SELECT 1 AS a INTO TEMP t")}, refused.arg(QStringLiteral("SELECT INTO"))},
        {{QStringLiteral("CREATE TEMP SEQUENCE s")}, refused.arg(QStringLiteral("CREATE SEQUENCE"))},
        {{QStringLiteral("CREATE TEMP VIEW v AS SELECT 1"), QStringLiteral("COMMENT ON VIEW v IS 'x'")},
         refused.arg(QStringLiteral("COMMENT"))},
        // The log-in's own temporary table is the owner's, and counts for nothing.
        {{logIn(kWriter), manyViews}, refused.arg(QStringLiteral("CREATE VIEW"))},
        {{QStringLiteral("SET temp_file_limit = -1")}, QStringLiteral("permission denied to set parameter \"temp_file_limit\"")},
        {{QStringLiteral("ALTER ROLE shop_clerk SET temp_file_limit = -1")},
         QStringLiteral("permission denied to set parameter \"temp_file_limit\"")},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.statements.join(QStringLiteral("; ")).toStdString());
        const PsqlRun run = psql(k.statements);
        EXPECT_NE(run.exitCode, 0);
        EXPECT_TRUE(run.said.contains(k.said)) << run.said.toStdString();
    }
    // A view of a statement past 1 MB.
    const PsqlRun longView = psql({}, kClerkPassword,
                               "CREATE TEMP VIEW v AS SELECT '" + QByteArray(1024 * 1024, 'x') + "' AS a;\nSELECT 'after';\n");
    // The text alone is 1,048,576 bytes, so the statement around it takes it past 1 MB. It goes in
    // as a script because Linux takes no single argument that long. The exit code is not checked,
    // as a script runs on after the error, and a failure message shows only the first 300
    // characters.
    EXPECT_TRUE(longView.said.contains(refused.arg(QStringLiteral("CREATE VIEW")))) << longView.said.left(300).toStdString();
    // What the program's reading of a report makes, and a clerk's settings reset, which keep the bound.
    const PsqlRun allowed = psql({QStringLiteral("BEGIN"), QStringLiteral("CREATE TEMP VIEW v AS SELECT 1 FROM (SELECT 2) AS q"),
                                  QStringLiteral("CREATE FUNCTION pg_temp.f() RETURNS SETOF record LANGUAGE sql BEGIN ATOMIC SELECT 1; END"),
                                  QStringLiteral("ROLLBACK"), QStringLiteral("ALTER ROLE shop_clerk RESET ALL")});
    // The statements run as arguments, where the first error ends psql with a code other than 0,
    // so this one check covers all five.
    EXPECT_EQ(allowed.exitCode, 0) << allowed.said.toStdString();
    // A new session on purpose: a role's settings take effect when it connects. Coming after the
    // RESET ALL above, it shows that the clerk's own reset does not take the limit away.
    EXPECT_EQ(psql({QStringLiteral("SHOW temp_file_limit")}).said.trimmed(), QStringLiteral("1GB"));
    // Each large object has a row in this catalog, so 0 shows that none of the refused calls left
    // one behind.
    EXPECT_EQ(administered()->scalar(QStringLiteral("SELECT count(*) FROM pg_largeobject_metadata")).toLongLong(), 0);
}

// A flood of each write an operator may make without any right, and of a designer's templates:
// however many calls, what stays is bounded by what the program can ask for. The widths and the
// keys take no turn, so their flood holds up no save: it runs while another holds the turn.
TEST_F(ClerksOutsideTheProgramTest, AFloodOfEachWriteLeavesNoMoreThanItsBound)
{
    // Kept for the whole test because the writers' turn is taken and given back on it, and both
    // must happen in the same session.
    const db::ConnectionPtr admin = administered();
    const auto count = [&admin](const char* sql) { return admin->scalar(QString::fromLatin1(sql)).toLongLong(); };
    const qint64 widths = count("SELECT count(*) FROM t_gs_tableinfo");
    const qint64 keys = count("SELECT count(*) FROM tblwritekey");
    // Makes sure the flood meets the bound with room to spare: with fewer than 100,000 widths
    // there already, at least 100 lists fit, and as no more than 200 ever do, at least 50 of the
    // 250 are refused.
    ASSERT_LT(widths, 100000);
    // Calls `call` (of `i`) for each `i` of `from`..`to` as one operator, each refused call
    // counted and the others kept; answers what psql said.
    const auto flood = [](int id, const QString& call, int from, int to) {
        // The inner BEGIN with its EXCEPTION makes each call a subtransaction, so a refused call
        // is undone alone and the loop goes on. `call` is filled in last, so nothing in its text
        // is taken for one of the other places.
        const QString loop = QStringLiteral("DO $$DECLARE refused integer := 0; BEGIN FOR i IN %1..%2 LOOP BEGIN PERFORM %3; "
                                            "EXCEPTION WHEN OTHERS THEN refused := refused + 1; END; END LOOP; "
                                            "RAISE NOTICE 'refused: %', refused; END$$").arg(from).arg(to).arg(call);
        const PsqlRun run = psql({logIn(id), loop});
        EXPECT_EQ(run.exitCode, 0) << run.said.toStdString();
        // The count comes as a notice, which psql() merges into its text. If the block never
        // reached it, the result is empty and matches no expected number.
        return run.said.section(QStringLiteral("refused: "), 1).trimmed();
    };
    // now() stands still within a transaction, so the keys of one flood share their time and
    // differ by their UUID.
    const QString newKey = QStringLiteral("'t' || to_char(now() AT TIME ZONE 'UTC', 'YYYYMMDDHH24MISS') || '-' || gen_random_uuid()");

    // Held until the unlock below. A flood in between that waited for the turn would hang until
    // psql() gave up after 60 seconds, and so fail the test.
    admin->scalar(QStringLiteral("SELECT pg_advisory_lock(%1)").arg(kWriterLock));
    // 250 made-up lists of a thousand columns: those past 200,000 widths in all are refused.
    const qint64 listsKept = (200000 - widths) / 1000;
    EXPECT_EQ(flood(kWriter, QStringLiteral("api.store_widths('frmFlood' || i, 1, array_fill(1000, ARRAY[1000]))"), 1, 250),
              QString::number(250 - listsKept));
    EXPECT_EQ(count("SELECT count(*) FROM t_gs_tableinfo"), widths + listsKept * 1000);
    // Another operator's 3 keys, kept before the flood, are none of the flood's to push out.
    EXPECT_EQ(flood(kChecker, QStringLiteral("api.keep_write_key(%1, NULL, false)").arg(newKey), 1, 3), QStringLiteral("0"));
    // 300 keys kept and 300 settled spent: the operator keeps its newest 100.
    EXPECT_EQ(flood(kWriter, QStringLiteral("api.keep_write_key(%1, NULL, false)").arg(newKey), 1, 300), QStringLiteral("0"));
    // No call was refused, yet of the 300 keys 100 remain: a key past the bound pushes an older
    // one out instead of failing. The 3 of the other operator are still counted, so the bound
    // holds for each operator separately.
    EXPECT_EQ(count("SELECT count(*) FROM tblwritekey"), keys + 3 + 100);
    EXPECT_EQ(flood(kWriter, QStringLiteral("api.settled_write(%1)").arg(newKey), 1, 300), QStringLiteral("0"));
    // The same total as before the 300 settled keys, so these share the bound of 100 with the kept
    // ones and do not get a second hundred.
    EXPECT_EQ(count("SELECT count(*) FROM tblwritekey"), keys + 3 + 100);
    // On the same connection that took the lock, as the server requires. The floods of margins and
    // templates come after it, with the turn free.
    admin->scalar(QStringLiteral("SELECT pg_advisory_unlock(%1)").arg(kWriterLock));

    // The margins of a thousand reports: only the program's 200 ids are kept.
    EXPECT_EQ(flood(kWriter, QStringLiteral("api.store_print_margins(i, 500, 500, 500, 500, 0)"), 0, 999), QStringLiteral("800"));
    // The flood made 1000 calls and 800 were refused. The whole table is counted, so rows from
    // before the flood can only be among the 200 ids the server accepts.
    EXPECT_EQ(count("SELECT count(*) FROM tblprintinfo"), 200);
    // A designer's templates: the program's ids, each at most 256 KB.
    admin->execute(QStringLiteral("INSERT INTO tblUserPrivillenge (fuserid, fPrivillengeid) VALUES (?, 52)"), {kChecker});
    EXPECT_EQ(flood(kChecker, QStringLiteral("api.store_report_template(i, '\\x6a756e6b'::bytea)"), 150, 999), QStringLiteral("800"));
    // Of the 850 ids from 150 to 999, 800 are refused, which leaves 150 to 199. The count starts
    // at 150 so that templates the set already has under lower ids do not enter it.
    EXPECT_EQ(count("SELECT count(*) FROM tblreportprint WHERE finterid >= 150"), 50);
    // Two calls on either side of the bound: i = 0 sends exactly 262,144 bytes and is kept, i = 1
    // sends one more and is refused.
    EXPECT_EQ(flood(kChecker, QStringLiteral("api.store_report_template(150, decode(repeat('00', 262144 + i), 'hex'))"), 0, 1),
              QStringLiteral("1"));
    // The length is the first call's, so the larger template was refused whole and neither
    // replaced the stored one nor was cut to fit.
    EXPECT_EQ(count("SELECT octet_length(fcontent) FROM tblreportprint WHERE finterid = 150"), 262144);
    // The suite shares its operators, so the checker must leave this test with just the rights
    // SetUpTestSuite gave it.
    admin->execute(QStringLiteral("DELETE FROM tblUserPrivillenge WHERE fuserid = ? AND fPrivillengeid = 52"), {kChecker});
    admin->execute(QStringLiteral("DELETE FROM t_gs_tableinfo WHERE ftablename LIKE 'frmFlood%'"));
}

// What the clerks may do, they do from psql too, as the server has it: an operator with the
// right checks a bill and is written as its checker; a bill saved with its status, checker and
// maker named by the caller is written as the server sets them.
TEST_F(ClerksOutsideTheProgramTest, WhatTheOperatorMayDoIsWrittenAsTheServerSetsIt)
{
    const db::ConnectionPtr admin = administered();
    // Leaves out s_bill, which must stay in the closed month. The highest remaining id is taken,
    // and 0 again means that there is none.
    const qint64 open = admin->scalar(QStringLiteral("SELECT max(finterid) FROM icstockbill WHERE ftrantype = 1 AND fstatus = 0 "
                                                     "AND fcancellation = 0 AND finterid <> ?"), {s_bill}).toLongLong();
    ASSERT_GT(open, 0);
    // Moves the receipt to the first day of the month the set works in, 2024-06-01 for the year
    // 2024 and the month 6. Left in the closed month it could be refused for its date. The
    // administrator writes the table directly, as the clerks cannot.
    admin->execute(QStringLiteral("UPDATE icstockbill SET fdate = (SELECT y.fvalue || '-' || lpad(m.fvalue, 2, '0') || '-01' "
                                  "FROM tblsysteminfo AS y, tblsysteminfo AS m WHERE y.ftypeid = 4 AND m.ftypeid = 5) "
                                  "WHERE finterid = ?"), {open});
    const PsqlRun run = psql({logIn(kChecker), QStringLiteral("SELECT reason FROM api.check_bills(ARRAY[%1]::bigint[], true)").arg(open)});
    EXPECT_EQ(run.exitCode, 0) << run.said.toStdString();
    // The whole output is compared, not searched: the log-in's line, then the reason 0, which
    // means the bill was checked. A warning or a second row would fail this.
    EXPECT_EQ(run.said, kLoggedIn + QStringLiteral("\n0\n"));
    const QVariantList checked =
        admin->query(QStringLiteral("SELECT fstatus, fchecker FROM icstockbill WHERE finterid = ?"), {open}).rows().value(0);
    // The checker is the operator who logged in, a number the call itself never names. If the row
    // were missing, value(0) would give an empty list and the comparison would fail without a
    // crash.
    EXPECT_EQ(checked, (QVariantList{1, kChecker}));

    // A new bill whose caller names itself checked, by the administrator, made by another, as
    // adjusting amounts and hooked to another bill: the server writes it unchecked, made by the
    // operator logged in, neither adjusting nor hooked.
    const QString today = admin->scalar(QStringLiteral("SELECT fdate FROM icstockbill WHERE finterid = ?"), {open}).toString();
    const qint64 item = admin->scalar(QStringLiteral("SELECT min(fitemid) FROM icitem")).toLongLong();
    // The head names five fields that the server decides itself. Their values differ from those
    // expected below, so any one taken over from the caller would show.
    const PsqlRun saved = psql({logIn(kWriter), QStringLiteral("SELECT reason, finterid FROM api.save_bill(1, '%1', false, '', "
                                                               "'{\"fstatus\": 1, \"fchecker\": 1, \"foperator\": 1, "
                                                               "\"fisadjustamount\": 1, \"fhookinterid\": 5}', "
                                                               "'[{\"fitemid\": %2, \"fqty\": 1, \"fprice\": 2, \"famount\": 2}]', '', 0)")
                                                    .arg(today).arg(item)});
    ASSERT_EQ(saved.exitCode, 0) << saved.said.toStdString();
    // The first line is the log-in's answer, the second the row of reason and bill id, such as
    // 0|123, which splits into the two.
    const QStringList answer = saved.said.section(QLatin1Char('\n'), 1, 1).split(QLatin1Char('|'));
    ASSERT_EQ(answer.value(0), QStringLiteral("0")) << saved.said.toStdString();
    const QVariantList stored = admin->query(QStringLiteral("SELECT fstatus, fchecker, foperator, fisadjustamount, fhookinterid "
                                                            "FROM icstockbill WHERE finterid = ?"),
                                             {answer.value(1).toLongLong()}).rows().value(0);
    // Unchecked and without a checker although the caller gave 1 for both, and made by kWriter,
    // the operator of the session, instead of the 1 in the call. The last two fields are 0 where
    // the caller sent 1 and 5.
    EXPECT_EQ(stored, (QVariantList{0, 0, kWriter, 0, 0}));
}

} // namespace
