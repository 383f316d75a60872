#include "SelfReportFixture.h"
#include "common/PasswordHash.h"

#include "modules/selfreport/frmReportFind.h"
#include "modules/selfreport/frmReportPro.h"
#include "platform/db/AccountSetLock.h"
#include "platform/db/DbError.h"
#include "platform/db/server/SharedConnections.h"
#include "platform/report/DefaultTemplates.h"
#include "platform/report/Report.h"
#include "platform/report/TemplateIo.h"
#include "tests/support/OperatorLogIn.h"
#include "tests/support/OtherProgram.h"
#include "tests/support/ServerRole.h"

#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QThread>
#include <QTimer>

namespace {

using selfreport::state;
using testing_support::OtherProgram;

const QString kReadsOnly = QStringLiteral("自定义报表只能查询数据");
const QString kCancelled = QStringLiteral("报表已取消运行");

// The advisory locks the program takes on a server: the writers' turn, the writers' turn at
// the end of work side by side, the presence of a logged-in program, a costing run.
constexpr qint64 kWriterKey = 0x50656c76616e;
constexpr qint64 kTurnKey = 0x50656c76616f;
constexpr qint64 kPresenceKey = 0x50726573;
constexpr qint64 kCostingKey = 0x4669666f;

#define PELVAN_SERVER_SET_ONLY()                                                                   \
    do {                                                                                           \
        if (!onServer())                                                                           \
            GTEST_SKIP() << "calls of a server's functions";                                       \
    } while (false)

// Reports run by an operator with a server's least rights, or by whoever the set's owner is:
// whatever their SQL calls, they only read.
class HarmlessReportTest : public SelfReportFixture {
protected:
    // The role each report runs as is the test's: the owner's unless a case names another.
    bool ownersWork() const override { return true; }
    qint64 report(const QString& sql)
    {
        state().lngCurrentReportId = addReport(QStringLiteral("查询"), sql, rk::TemplateIo::toJson(rk::DefaultTemplates::userReport()));
        return state().lngCurrentReportId;
    }
    // What running the report `sql` from its window came to.
    struct Outcome {
        bool previewed = false;
        QStringList messages;
    };
    Outcome run(const QString& sql)
    {
        report(sql);
        frmReportFind window;
        Outcome outcome;
        prompts.clear();
        prompts.onDialog(QStringLiteral("rkPreviewDialog"), [&](QDialog&) {
            outcome.previewed = true;
            return int(QDialog::Rejected);
        });
        window.cmdXPOK_Click();
        outcome.messages = prompts.messages();
        // The preview's answer, left unused by a refused run.
        prompts.clear();
        return outcome;
    }
    // The report is refused before it runs, naming `function`.
    void expectRefused(const QString& sql, const QString& function)
    {
        const Outcome outcome = run(sql);
        EXPECT_FALSE(outcome.previewed) << sql.toStdString();
        ASSERT_EQ(outcome.messages.size(), 1) << sql.toStdString() << "\n" << outcome.messages.join(QLatin1Char('\n')).toStdString();
        const QString& text = outcome.messages.first();
        EXPECT_TRUE(text.startsWith(kReadsOnly)) << sql.toStdString() << "\n" << text.toStdString();
        EXPECT_TRUE(text.contains(function)) << sql.toStdString() << "\n" << text.toStdString();
    }
    // The sessions of other programs on the set.
    QStringList otherSessions()
    {
        return db().texts(QStringLiteral("SELECT pid::text FROM pg_stat_activity WHERE datname = current_database() "
                                         "AND pid <> pg_backend_pid() ORDER BY pid"));
    }
    // Whether the other sessions come to `expected` within a few seconds: a closed
    // connection's server process ends a moment after. The program's own work connection,
    // kept for its session, is let go first: only the reports' must end by themselves.
    bool otherSessionsCome(const QStringList& expected)
    {
        db::SharedConnections::closeAll();
        QElapsedTimer waited;
        waited.start();
        while (otherSessions() != expected && waited.elapsed() < 5000)
            QThread::msleep(20);
        return otherSessions() == expected;
    }
};

TEST_F(HarmlessReportTest, AReportThatWouldEndOtherSessionsIsRefusedAndTheyGoOn)
{
    PELVAN_SERVER_SET_ONLY();
    // Every program connects as one role, as the shop's set-up has it: a session may end the
    // others of its own role.
    testing_support::ServerRole clerk;
    clerk.letInto(setPath());
    const QString clerkSet = clerk.uriFor(setPath());
    state().connection.filePath = clerkSet;
    // The other program's operator, who logs in before it claims the set, as a program does.
    const QString password = QStringLiteral("仓库2024");
    const QString stored = password::hash(password);
    db().execute(QStringLiteral("INSERT INTO tblUser (fuserid, fusername, fpassword, fusertype) VALUES (72, '仓管员', ?, 0)"), {stored});
    OtherProgram other([&](const OtherProgram::Say& say) {
        QString error;
        const db::ConnectionPtr working = db::Connection::open(clerkSet, &error);
        if (working)
            testing_support::logInThroughFunctions(*working, 72, stored, password);
        const std::unique_ptr<db::AccountSetLock> inUse =
            working ? db::AccountSetLock::take(clerkSet, db::AccountSetLock::Kind::Shared, &error) : nullptr;
        say(inUse && working ? QByteArrayLiteral("logged in") : error.toUtf8());
        for (;;)
            ::pause();
    });
    ASSERT_EQ(other.next(), QByteArrayLiteral("logged in"));
    // Its claim's connection and its working one; the set-up's own are on their way out.
    QStringList before = otherSessions();
    QElapsedTimer settled;
    settled.start();
    while (before.size() != 2 && settled.elapsed() < 5000) {
        QThread::msleep(20);
        before = otherSessions();
    }
    ASSERT_EQ(before.size(), 2);

    for (const QString& sql : {QStringLiteral("select count(pg_terminate_backend(pid)) from pg_stat_activity "
                                              "where pid <> pg_backend_pid() and datname = current_database() and usename = current_user"),
                               QStringLiteral("select pid, \"pg_catalog\".\"pg_cancel_backend\"(pid) as c from pg_stat_activity "
                                              "where usename = current_user")})
        expectRefused(sql, sql.contains(QLatin1String("terminate")) ? QStringLiteral("pg_terminate_backend") : QStringLiteral("pg_cancel_backend"));
    EXPECT_TRUE(otherSessionsCome(before)) << otherSessions().join(QLatin1Char(' ')).toStdString() << " instead of "
                                           << before.join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM pg_locks WHERE locktype = 'advisory' AND granted AND objid = ? "
                                         "AND database = (SELECT oid FROM pg_database WHERE datname = current_database())"),
                          {kPresenceKey}).toInt(), 1)
        << "the other program's claim on the set";
}

TEST_F(HarmlessReportTest, AReportTakesNoneOfTheProgramsLocks)
{
    PELVAN_SERVER_SET_ONLY();
    testing_support::ServerRole clerk;
    clerk.letInto(setPath());
    state().connection.filePath = clerk.uriFor(setPath());
    // Another computer watches the advisory locks the reports' role holds while they run.
    const QString set = setPath();
    OtherProgram watcher([&](const OtherProgram::Say& say) {
        const db::ConnectionPtr c = db::Connection::open(set);
        say("watching");
        for (;;) {
            const QStringList held = c->texts(QStringLiteral(
                "SELECT DISTINCT ((l.classid::bigint << 32) | l.objid::bigint)::text FROM pg_locks AS l "
                "JOIN pg_stat_activity AS a ON a.pid = l.pid WHERE l.locktype = 'advisory' AND l.granted "
                "AND l.database = (SELECT oid FROM pg_database WHERE datname = current_database()) AND a.usename = ?"),
                {clerk.name()});
            for (const QString& key : held)
                say("held " + key.toUtf8());
            QThread::msleep(10);
        }
    });
    ASSERT_EQ(watcher.next(), QByteArrayLiteral("watching"));

    const struct {
        const char* sql;
        qint64 key;
        const char* function;
    } cases[] = {
        {"select pg_advisory_lock(%1)::text as a, pg_sleep(1)::text as b", kWriterKey, "pg_advisory_lock"},
        {"select pg_try_advisory_lock(%1) as a, pg_sleep(1)::text as b", kPresenceKey, "pg_try_advisory_lock"},
        {"select \"pg_advisory_xact_lock\"(%1)::text as a, pg_sleep(1)::text as b", kTurnKey, "pg_advisory_xact_lock"},
        {"select * from (select PG_CATALOG.PG_ADVISORY_LOCK(%1)) as t(a), pg_sleep(1) as s", kCostingKey, "pg_advisory_lock"},
        {"select x.a from (values (1)) v, lateral (select pg_try_advisory_lock(%1) as a) as x where pg_sleep(1) is not null",
         kPresenceKey, "pg_sleep"},
        // The set's own functions that take the same locks are no reading either.
        {"select api.claim('shared') as a, pg_sleep(1)::text as b where %1 > 0", kPresenceKey, "claim"},
        {"select api.take_turn(false)::text as a, pg_sleep(1)::text as b where %1 > 0", kWriterKey, "take_turn"},
    };
    for (const auto& c : cases)
        expectRefused(QString::fromLatin1(c.sql).arg(c.key), QString::fromLatin1(c.function));

    const QList<QByteArray> seen = watcher.rest();
    EXPECT_TRUE(seen.isEmpty()) << seen.join(' ').toStdString();
    // Another program still logs in and is the set's one writer at once.
    QString why;
    EXPECT_TRUE(db::AccountSetLock::take(setPath(), db::AccountSetLock::Kind::Shared, &why)) << why.toStdString();
}

TEST_F(HarmlessReportTest, AReportReadsNoServerFilesAndChangesNoServerSettingsWhoeverRunsIt)
{
    PELVAN_SERVER_SET_ONLY();
    const struct {
        const char* sql;
        const char* function;
    } cases[] = {
        {"select pg_read_file('/etc/passwd') as t", "pg_read_file"},
        {"select f from pg_ls_dir('.') as f", "pg_ls_dir"},
        {"select pg_reload_conf() as r", "pg_reload_conf"},
        {"select lo_import('/etc/passwd') as o", "lo_import"},
        {"select set_config('default_transaction_read_only', 'off', false) as s", "set_config"},
        {"select query_to_xml('select pg_terminate_backend(pg_backend_pid())', true, true, '') as x", "query_to_xml"},
        {"select nextval(pg_get_serial_sequence('tblitem', 'fitemid')) as n", "nextval"},
        {"select fname from tblItem where fnumber = (select string_agg(f, ',') from pg_ls_dir('.') as f);  -- 完", "pg_ls_dir"},
    };
    testing_support::ServerRole clerk;
    clerk.letInto(setPath());
    // The set's own role, the server's superuser on a throwaway server, and a clerk.
    for (const QString& as : {setPath(), clerk.uriFor(setPath())}) {
        state().connection.filePath = as;
        for (const auto& c : cases)
            expectRefused(QString::fromLatin1(c.sql), QString::fromLatin1(c.function));
    }
}

TEST_F(HarmlessReportTest, TheWizardRefusesToSaveAReportThatCallsBeyondReading)
{
    PELVAN_SERVER_SET_ONLY();
    const QString file = folder() + QStringLiteral("/通用.grf");
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(rk::TemplateIo::toJson(rk::DefaultTemplates::userReport()));
    out.close();
    for (const char* sql : {"select pg_terminate_backend(pid) from pg_stat_activity", "select pg_read_file('/etc/passwd')",
                            "select pg_advisory_lock(1)"}) {
        prompts.clear();
        state().intReportEditMode = 0;
        frmReportPro editor;
        editor.nameBox()->setText(QStringLiteral("越权"));
        editor.sqlBox()->setPlainText(QString::fromLatin1(sql));
        editor.fileBox()->setText(file);
        EXPECT_FALSE(editor.save()) << sql;
        ASSERT_EQ(prompts.messages().size(), 1) << sql;
        EXPECT_TRUE(prompts.lastMessage().startsWith(kReadsOnly)) << sql << prompts.lastMessage().toStdString();
    }
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM tblSelfReport")).toInt(), 0);
}

TEST_F(HarmlessReportTest, ReportsThatOnlyReadRunAsBeforeOnAServer)
{
    PELVAN_SERVER_SET_ONLY();
    testing_support::ServerRole clerk;
    clerk.letInto(setPath());
    state().connection.filePath = clerk.uriFor(setPath());
    const QStringList sql = {
        QStringLiteral("select random() as r, clock_timestamp() as t, now() as n, count(*) over () as c from tblItem"),
        QStringLiteral("select total(fqty) as q, string_agg(fMemory) as s, isnull(max(fbatchno), '') as m from icstockbillentry"),
        QStringLiteral("select i.fnumber, row_number() over (order by i.fnumber desc) as n from tblItem as i "
                       "where i.fnumber in (select fnumber from tblItem where fnumber like '0%') order by 1 desc;"),
        QStringLiteral("select g, (g, 1) < (2, 2) as lt, nullif(g, 1) is distinct from 2 as d from generate_series(1, 3) as g -- 完"),
        QStringLiteral("select application_name from pg_stat_activity where pid = pg_backend_pid()"),
    };
    for (const QString& text : sql) {
        const Outcome outcome = run(text);
        EXPECT_TRUE(outcome.previewed) << text.toStdString();
        EXPECT_TRUE(outcome.messages.isEmpty()) << text.toStdString() << "\n" << outcome.messages.join(QLatin1Char('\n')).toStdString();
    }
    // Each run's connection closed with it.
    EXPECT_TRUE(otherSessionsCome({})) << otherSessions().join(QLatin1Char(' ')).toStdString();
}

// A report that runs for a minute or so: every pair of a long run of numbers.
QString longReport(bool onServer)
{
    return onServer ? QStringLiteral("select count(*) as n from generate_series(1, 40000) as a, generate_series(1, 40000) as b "
                                     "where a + b = 3")
                    : QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n where i < 20000) "
                                     "select count(*) as n from n as a, n as b where a.i + b.i = 3");
}

TEST_F(HarmlessReportTest, ALongReportIsCancelledWithItsButtonWhileTheWindowGoesOnPainting)
{
    report(longReport(onServer()));
    frmReportFind window;
    window.show();
    QDialog* shown = nullptr;
    QElapsedTimer sinceCancel;
    int ticks = 0;
    // The test's own timer runs while the report does: the window's thread is free.
    QTimer watch;
    watch.setInterval(50);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        ++ticks;
        auto* dialog = window.findChild<QDialog*>(QStringLiteral("WaitDialog"));
        if (!dialog || !dialog->isVisible() || shown)
            return;
        shown = dialog;
        EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);
        EXPECT_TRUE(dialog->findChild<QLabel*>() != nullptr);
        sinceCancel.start();
        dialog->findChild<QPushButton*>(QStringLiteral("cmdCancel"))->click();
    });
    watch.start();
    window.cmdXPOK_Click();
    watch.stop();
    ASSERT_TRUE(shown) << "no dialog offered 取消";
    EXPECT_LT(sinceCancel.elapsed(), 5000);
    EXPECT_GT(ticks, 5);
    ASSERT_EQ(prompts.messages().size(), 1);
    EXPECT_TRUE(prompts.lastMessage().startsWith(kCancelled)) << prompts.lastMessage().toStdString();
    EXPECT_FALSE(window.report());
    EXPECT_NE(window.result(), QDialog::Accepted);
    EXPECT_FALSE(window.findChild<QDialog*>(QStringLiteral("WaitDialog")));

    if (onServer()) {
        // The server stopped the query, and its session ended with the run.
        EXPECT_TRUE(otherSessionsCome({})) << otherSessions().join(QLatin1Char(' ')).toStdString();
    }

    // The next run of the same window goes ahead.
    prompts.clear();
    bool previewed = false;
    prompts.onDialog(QStringLiteral("rkPreviewDialog"), [&](QDialog&) {
        previewed = true;
        return int(QDialog::Rejected);
    });
    db().execute(QStringLiteral("UPDATE tblSelfReport SET fsql = 'select 1 as n' WHERE noid = ?"), {state().lngCurrentReportId});
    frmReportFind again;
    again.cmdXPOK_Click();
    EXPECT_TRUE(previewed);
}

} // namespace
