// Settings a server keeps for a role or a database that change what a statement means, how a
// commit is kept, how the planner plans or whether a session outlives a refusal (settings a
// clerk may make on the clerks' own role): whichever is set on the clerks' role or on the set's
// database, the program's saves, look-ups and reports give what they give without it, planned as
// without it, a save is answered only once it is on the server's disk, and a refused statement
// leaves the session open.
#include "billframe/editor/LookupLists.h"
#include "common/stockbooks/InitialStock.h"
#include "modules/selfreport/KeySubstitution.h"
#include "modules/selfreport/ReportRun.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/SetName.h"
#include "tests/app/ClerkBill.h"
#include "tests/support/AccountSetFixture.h"
#include "tests/support/ClerkOperator.h"

namespace {

// A report as an operator writes it: backslashes in its strings, a float, an interval, bytes,
// a comparison with NULL, a number in the locale's format, and a typed value between quotes.
const char* kReport =
    "SELECT fnumber, fname, 'a\\b' AS t, fname = NULL AS n, 0.1::float8 * 3 AS f, interval '1 day 26 hours 3 minutes' AS i, "
    "'\\x00ff'::bytea AS b, to_char(1234.5, '9G999D9') AS c FROM tblItem WHERE fitemid >= 9001 AND fname <> '@名称' "
    "ORDER BY fnumber";

class RoleSettingsTest : public testing_support::AccountSetFixture {
protected:
    void SetUp() override
    {
        AccountSetFixture::SetUp();
        if (!onServer())
            GTEST_SKIP() << "role and database settings are the server's";
        clerk = std::make_unique<testing_support::ClerkOperator>(db(), setPath());
        // The operator may write receipts (A01).
        clerk->logInWith({11});
        // Goods whose numbers and names hold what LIKE and string literals treat specially.
        const QList<QVariantList> goods = {{9001, QStringLiteral("Z\\9"), QStringLiteral("a\\b%c")},
                                           {9002, QStringLiteral("Z_9"), QStringLiteral("x_y!z")},
                                           {9003, QStringLiteral("Z!9"), QStringLiteral("p%q'r")}};
        for (const QVariantList& item : goods) {
            db().execute(QStringLiteral("INSERT INTO tblItem (fitemid, fnumber, fname, fitemclassid, fparentid, fisdetail) "
                                        "VALUES (?, ?, ?, 3, 0, 1)"), item);
            db().execute(QStringLiteral("INSERT INTO icitem (fitemid, fnumber, fname) VALUES (?, ?, ?)"), item);
        }
    }

    void TearDown() override
    {
        clerk.reset();
        AccountSetFixture::TearDown();
    }

    static QStringList texts(const QList<QVariantList>& rows)
    {
        QStringList out;
        for (const QVariantList& row : rows)
            for (const QVariant& value : row)
                out << (value.typeId() == QMetaType::QByteArray ? QString::fromLatin1(value.toByteArray().toHex()) : value.toString());
        return out;
    }
    static QStringList texts(const QList<QStringList>& rows)
    {
        QStringList out;
        for (const QStringList& row : rows)
            out << row;
        return out;
    }

    // The goods looked up by texts LIKE takes specially.
    static QStringList lookedUp(db::Connection& c)
    {
        QStringList out;
        for (const QString& typed : {QStringLiteral("\\"), QStringLiteral("%"), QStringLiteral("_"), QStringLiteral("!")}) {
            out << texts(lookuplists::goodsWithStock(c, typed, 2, 2)) << texts(lookuplists::entries(c, 1, 3, typed));
            for (const InitialStock::Row& row : InitialStock::load(c, typed))
                out << row.number;
        }
        return out;
    }

    // How the session's planner weighs and chooses its plans, and the memory it gives them.
    static QString plannerSettings(db::Connection& c)
    {
        return c.scalar(QStringLiteral("SELECT string_agg(name || '=' || setting, ',' ORDER BY name) FROM pg_settings "
                                       "WHERE name LIKE 'enable\\_%' OR name IN ('work_mem', 'hash_mem_multiplier', "
                                       "'plan_cache_mode', 'from_collapse_limit', 'join_collapse_limit', 'geqo_threshold', "
                                       "'seq_page_cost', 'random_page_cost', 'cpu_tuple_cost', 'cpu_index_tuple_cost', "
                                       "'cpu_operator_cost', 'effective_cache_size', 'idle_session_timeout', 'array_nulls')"))
            .toString();
    }

    // Whether a statement the server refuses leaves the session as it was.
    static QString sessionAfterARefusal(db::Connection& c)
    {
        const QVariant before = c.scalar(QStringLiteral("SELECT pg_backend_pid()"));
        try {
            c.query(QStringLiteral("SELECT 1 / 0"));
        } catch (const db::DbError&) {
        }
        return c.scalar(QStringLiteral("SELECT pg_backend_pid()")) == before ? QStringLiteral("the same session")
                                                                            : QStringLiteral("a new session");
    }

    // What a clerk's new session gives, its operator logged in as the program logs in: how its
    // commits are kept, a saved bill as read back, the goods looked up by texts LIKE takes
    // specially, and a report with a typed value.
    QStringList clerksWork() const
    {
        QString error;
        const db::ConnectionPtr c = db::Connection::open(clerk->set(), &error);
        if (!c)
            return {error};
        QStringList out;
        try {
            clerk->logInOn(*c);
            out << c->scalar(QStringLiteral("SELECT current_setting('synchronous_commit')")).toString();
            const SaveResult saved = clerkbill::save(*c);
            if (!saved.saved())
                return out << saved.refusal->text;
            out << texts(c->query(QStringLiteral("SELECT b.fdate, e.fqty, e.fPrice, e.famount FROM icstockbill AS b "
                                                 "JOIN icstockbillentry AS e ON e.finterid = b.finterid WHERE b.finterid = ?"),
                                  {saved.billId}).rows());
            out << lookedUp(*c);
            ReportKey key;
            key.fkey = QStringLiteral("@名称");
            key.fFieldType = ReportKey::Text;
            const QString literal = *keysubstitution::literalFor(key, QStringLiteral("it's \\' tricky"), &error);
            out << texts(reportrun::run(*c, keysubstitution::substitute(QString::fromUtf8(kReport), {{key.fkey, literal}})).rows());
            out << plannerSettings(*c) << sessionAfterARefusal(*c);
        } catch (const db::DbError& e) {
            out << e.message();
        } catch (const std::runtime_error& e) {
            out << QString::fromUtf8(e.what());
        }
        return out;
    }

    static void serverAdmin(const QString& sql) { testing_support::serverAdministrator().executeScript(sql); }

    std::unique_ptr<testing_support::ClerkOperator> clerk;
};

TEST_F(RoleSettingsTest, NoSettingOfTheClerksRoleOrTheDatabaseChangesWhatTheProgramDoes)
{
    const QStringList expected = clerksWork();
    ASSERT_GE(expected.size(), 2);
    EXPECT_EQ(expected.first(), QStringLiteral("on")) << "a commit is answered once it is on the disk";
    EXPECT_EQ(expected.at(1), QStringLiteral("2024-05-14")) << expected.join(QLatin1Char('|')).toStdString();

    struct Setting {
        const char* name;
        const char* value;
    };
    // Each set to a value other than the server's default; the locales are those every
    // server has.
    const Setting settings[] = {
        {"synchronous_commit", "off"},          {"standard_conforming_strings", "off"}, {"escape_string_warning", "off"},
        {"bytea_output", "escape"},             {"extra_float_digits", "-15"},          {"IntervalStyle", "sql_standard"},
        {"default_transaction_isolation", "serializable"}, {"default_transaction_deferrable", "on"},
        {"row_security", "off"},                {"check_function_bodies", "off"},       {"xmloption", "document"},
        {"client_min_messages", "error"},       {"lc_messages", "C"},                   {"lc_monetary", "C"},
        {"lc_numeric", "C"},                    {"timezone_abbreviations", "India"},    {"temp_buffers", "800kB"},
        {"work_mem", "64kB"},                   {"session_replication_role", "replica"}, {"transform_null_equals", "on"},
        {"exit_on_error", "on"},                {"enable_indexscan", "off"},            {"enable_seqscan", "off"},
        {"enable_nestloop", "off"},             {"enable_hashjoin", "off"},             {"plan_cache_mode", "force_generic_plan"},
        {"join_collapse_limit", "1"},           {"random_page_cost", "1000000"},        {"cpu_operator_cost", "1000"},
        {"effective_cache_size", "8kB"},        {"hash_mem_multiplier", "1"},           {"idle_session_timeout", "1s"},
        {"array_nulls", "off"},                 {"client_min_messages", "debug5"},
    };
    const QStringList holders = {QStringLiteral("ROLE ") + db::Connection::quoteName(clerk->role()),
                                 QStringLiteral("DATABASE ") + db::Connection::quoteName(db::SetName::databaseOf(setPath()))};
    for (const Setting& setting : settings) {
        for (const QString& holder : holders) {
            SCOPED_TRACE(QStringLiteral("ALTER %1 SET %2 = %3").arg(holder, QLatin1String(setting.name), QLatin1String(setting.value)).toStdString());
            serverAdmin(QStringLiteral("ALTER %1 SET %2 = '%3'").arg(holder, QLatin1String(setting.name), QLatin1String(setting.value)));
            const QStringList found = clerksWork();
            serverAdmin(QStringLiteral("ALTER %1 RESET %2").arg(holder, QLatin1String(setting.name)));
            EXPECT_EQ(found, expected) << found.join(QLatin1Char('|')).toStdString();
        }
    }
}

// The program's own statements read the same in a session that reads strings the old way,
// however it came to: none of them writes a backslash in a literal.
TEST_F(RoleSettingsTest, TheProgramsLookUpsReadTheSameWhereStringsAreReadTheOldWay)
{
    const db::ConnectionPtr c = db::Connection::open(clerk->set());
    ASSERT_TRUE(c);
    const QStringList expected = lookedUp(*c);
    c->execute(QStringLiteral("SET standard_conforming_strings = off"));
    ASSERT_EQ(c->scalar(QStringLiteral("SELECT current_setting('standard_conforming_strings')")).toString(), QStringLiteral("off"));
    try {
        EXPECT_EQ(lookedUp(*c), expected);
    } catch (const db::DbError& e) {
        ADD_FAILURE() << e.message().toStdString();
    }
}

} // namespace
