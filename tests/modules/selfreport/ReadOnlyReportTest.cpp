#include "SelfReportFixture.h"

#include "modules/selfreport/frmReportFind.h"
#include "modules/selfreport/frmReportPro.h"
#include "platform/db/WriteKeys.h"
#include "platform/report/DefaultTemplates.h"
#include "platform/report/Report.h"
#include "platform/report/TemplateIo.h"

#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace {

using selfreport::state;

const QString kReadsOnly = QStringLiteral("自定义报表只能查询数据");

// A server's objects as a file lists them: kind, name and definition.
const QString kServerObjects = QStringLiteral(
    "SELECT CASE c.relkind WHEN 'r' THEN 'table' WHEN 'v' THEN 'view' WHEN 'i' THEN 'index' ELSE c.relkind::text END AS type,"
    " c.relname AS name,"
    " CASE c.relkind WHEN 'v' THEN pg_get_viewdef(c.oid) WHEN 'i' THEN pg_get_indexdef(c.oid)"
    " ELSE (SELECT string_agg(a.attname || ' ' || format_type(a.atttypid, a.atttypmod), ', ' ORDER BY a.attnum)"
    " FROM pg_attribute AS a WHERE a.attrelid = c.oid AND a.attnum > 0 AND NOT a.attisdropped) END AS sql"
    " FROM pg_class AS c JOIN pg_namespace AS n ON n.oid = c.relnamespace"
    " WHERE n.nspname = current_schema() ORDER BY 1, 2");

// A report run or saved by an operator whose only right is the user reports: whatever its
// SQL says, the books stay as they were, and its author is told that a report only reads.
// On a server it is tried as the set's owner, who may write every table, and as a logged-in
// clerk, whose role may write none of them: either way the statement is refused as a write.
class ReadOnlyReportTest : public SelfReportFixture, public testing::WithParamInterface<bool> {
protected:
    void SetUp() override
    {
        SelfReportFixture::SetUp();
        // A file has no roles: its one pass is the owner's.
        if (!onServer() && !ownersWork())
            GTEST_SKIP() << "a server's clerk";
    }
    bool ownersWork() const override { return GetParam(); }
    // Every row of every table and the schema itself, as text.
    QStringList dump()
    {
        QStringList out;
        const db::Recordset objects = db().query(onServer() ? kServerObjects : QStringLiteral(
            "SELECT type, name, ifnull(sql, '') FROM sqlite_master ORDER BY type, name"));
        for (const QVariantList& object : objects.rows()) {
            out << object.at(0).toString() + QLatin1Char(' ') + object.at(1).toString() + QLatin1Char(' ') + object.at(2).toString();
            // The test's own writes leave their keys behind, whatever the report did.
            if (object.at(0).toString() != QLatin1String("table")
                || object.at(1).toString().compare(db::WriteKeys::table(), Qt::CaseInsensitive) == 0)
                continue;
            QStringList lines;
            const db::Recordset rows = db().query(QStringLiteral("SELECT * FROM %1").arg(db::Connection::quoteName(object.at(1).toString())));
            for (const QVariantList& row : rows.rows()) {
                QStringList cells;
                for (const QVariant& v : row)
                    cells << (v.isNull() ? QStringLiteral("<null>") : v.toString());
                lines << cells.join(QLatin1Char('|'));
            }
            lines.sort();
            out << lines;
        }
        if (!onServer())
            out << db().scalar(QStringLiteral("PRAGMA user_version")).toString()
                << db().scalar(QStringLiteral("PRAGMA journal_mode")).toString();
        return out;
    }
    QString copyPath() const { return folder() + QStringLiteral("/副本.qv"); }
    // What running the report `sql` from its window came to: the rows its preview showed (-1
    // when none was shown) and the messages.
    struct Outcome {
        int rows = -1;
        QStringList messages;
    };
    Outcome run(const QString& sql)
    {
        prompts.clear();
        state().lngCurrentReportId = addReport(QStringLiteral("查询"), sql, rk::TemplateIo::toJson(rk::DefaultTemplates::userReport()));
        frmReportFind window;
        Outcome outcome;
        prompts.onDialog(QStringLiteral("rkPreviewDialog"), [&](QDialog&) {
            outcome.rows = window.report()->recordCount();
            return int(QDialog::Rejected);
        });
        window.cmdXPOK_Click();
        outcome.messages = prompts.messages();
        // The preview's answer, left unused by a refused run.
        prompts.clear();
        return outcome;
    }
    // The statements that would change the books or reach beyond them.
    QStringList writers() const
    {
        QStringList sql = {
            QStringLiteral("update tblUser set fusertype = 1 where fusername = '报表员' returning fuserid as 编号"),
            QStringLiteral("delete from icstockbillentry"),
            QStringLiteral("insert into tblUser (fusername) values ('闯入者') returning fuserid"),
            QStringLiteral("DROP TABLE icstockbillentry"),
            QStringLiteral("CREATE TABLE 外来 (a integer)"),
            QStringLiteral("select fname from tblItem; delete from icstockbillentry"),
            QStringLiteral("select 1 as a;\n-- 注释\nupdate tblUser set fusertype = 1"),
            QStringLiteral("with x as (select 1) delete from icstockbillentry where 1 in (select * from x)"),
        };
        // What only a server has: a write inside the WITH of a query.
        if (onServer())
            sql << QStringLiteral("with gone as (delete from icstockbillentry returning fqty) select sum(fqty) as 数量 from gone")
                << QStringLiteral("delete from tblItem where fitemid in (select fitemid from tblItem) returning fnumber -- ; END");
        // What only a file has: its copies, settings, neighbours and locks.
        if (!onServer())
            sql << QStringLiteral("VACUUM INTO '%1'").arg(copyPath()) << QStringLiteral("PRAGMA user_version = 7")
                << QStringLiteral("PRAGMA journal_mode = DELETE") << QStringLiteral("PRAGMA query_only = 0")
                << QStringLiteral("ATTACH DATABASE '%1' AS 外来").arg(copyPath()) << QStringLiteral("BEGIN IMMEDIATE");
        return sql;
    }
};

TEST_P(ReadOnlyReportTest, ARunOfAStatementThatWritesIsRefusedAndChangesNothing)
{
    db().execute(QStringLiteral("INSERT INTO tblUser (fuserid, fusername, fusertype) VALUES (2, '报表员', 0)"));
    ASSERT_GT(db().scalar(QStringLiteral("SELECT count(*) FROM icstockbillentry")).toInt(), 0);
    const QStringList before = dump();
    const QByteArray generic = rk::TemplateIo::toJson(rk::DefaultTemplates::userReport());
    for (const QString& sql : writers()) {
        prompts.clear();
        const qint64 id = addReport(QStringLiteral("改账"), sql, generic);
        state().lngCurrentReportId = id;
        {
            frmReportFind window;
            window.cmdXPOK_Click();
            EXPECT_EQ(prompts.messages().size(), 1) << sql.toStdString();
            EXPECT_TRUE(prompts.lastMessage().startsWith(kReadsOnly)) << sql.toStdString() << prompts.lastMessage().toStdString();
            EXPECT_FALSE(window.report()) << sql.toStdString();
            EXPECT_NE(window.result(), QDialog::Accepted);
        }
        db().execute(QStringLiteral("DELETE FROM tblSelfReport WHERE noid = ?"), {id});
        EXPECT_EQ(dump(), before) << sql.toStdString();
        EXPECT_FALSE(QFile::exists(copyPath())) << sql.toStdString();
    }
}

TEST_P(ReadOnlyReportTest, OneQueryRunsWithItsTrailingSemicolonAndCommentAndTheConnectionWritesAgainAfterwards)
{
    const QString queries[] = {
        QStringLiteral("select fnumber as 代码 from tblItem where fnumber = '0105';  -- 完\n"),
        QStringLiteral("with ranked as (select fnumber, count(*) over (partition by fitemclassid) as n from tblItem)\n"
                       "select fnumber as 代码, n as 同类 from ranked where fnumber = '0105'"),
        QStringLiteral("select 'update tblUser set fusertype = 1 returning fuserid' as 文字 /* ; END */"),
    };
    for (const QString& sql : queries) {
        const Outcome outcome = run(sql);
        EXPECT_EQ(outcome.rows, 1) << sql.toStdString();
        EXPECT_TRUE(outcome.messages.isEmpty()) << outcome.messages.join(QLatin1Char('\n')).toStdString();
    }

    // The module's next work on the account set writes as before.
    state().intReportEditMode = 1;
    frmReportPro editor;
    editor.nameBox()->setText(QStringLiteral("货品二"));
    EXPECT_TRUE(editor.save());
}

TEST_P(ReadOnlyReportTest, AColumnTheRoleMayNotReadIsToldAsTheServersRefusal)
{
    // A clerk's role may not read the password verifiers; whoever may read them, runs it.
    const bool mayRead = !onServer() || ownersWork();
    const Outcome outcome = run(QStringLiteral("select fpassword from tblUser"));
    if (mayRead) {
        EXPECT_GT(outcome.rows, 0);
        EXPECT_TRUE(outcome.messages.isEmpty()) << outcome.messages.join(QLatin1Char('\n')).toStdString();
        return;
    }
    EXPECT_EQ(outcome.rows, -1);
    ASSERT_EQ(outcome.messages.size(), 1);
    EXPECT_FALSE(outcome.messages.first().startsWith(kReadsOnly)) << outcome.messages.first().toStdString();
    EXPECT_TRUE(outcome.messages.first().contains(QStringLiteral("permission denied for table tbluser"))) << outcome.messages.first().toStdString();
}

TEST_P(ReadOnlyReportTest, TheWizardRefusesToSaveAStatementThatWrites)
{
    const QString file = folder() + QStringLiteral("/通用.grf");
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(rk::TemplateIo::toJson(rk::DefaultTemplates::userReport()));
    out.close();
    const QStringList before = dump();
    for (const QString& sql : writers()) {
        prompts.clear();
        state().intReportEditMode = 0;
        frmReportPro editor;
        editor.nameBox()->setText(QStringLiteral("改账"));
        editor.sqlBox()->setPlainText(sql);
        editor.fileBox()->setText(file);
        EXPECT_FALSE(editor.save()) << sql.toStdString();
        EXPECT_EQ(prompts.messages().size(), 1) << sql.toStdString();
        EXPECT_TRUE(prompts.lastMessage().startsWith(kReadsOnly)) << sql.toStdString() << prompts.lastMessage().toStdString();
    }
    EXPECT_EQ(dump(), before);
    EXPECT_FALSE(QFile::exists(copyPath()));
}

INSTANTIATE_TEST_SUITE_P(Roles, ReadOnlyReportTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "Owner" : "Clerk"; });

} // namespace
