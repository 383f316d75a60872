/*
 * Checks how PrintTemplateStore reads and writes design bytes in the two template tables, one for
 * bills and one for reports. The tests save or load through the store, then read the row with the
 * fixture's own SQL, so the store is not checked against itself. They cover existing rows, ids
 * without a row, and saves that the database refuses, and they expect a save to leave no
 * transaction open.
 */
#include "common/PrintTemplateStore.h"
#include "platform/db/DbError.h"
#include "tests/support/InjectedFault.h"
#include "platform/report/TemplateIo.h"
#include "tests/support/AccountSetFixture.h"

namespace {

using PrintTemplateStore::Table;

// The names stay QVariant so that a NULL column can be told from an empty string. A count of 0
// means no row, and the other members then keep their defaults.
struct StoredRow {
    int count = 0;
    QVariant fileName;
    QVariant name;
    QByteArray content;
};

class DesignTemplateStore : public testing_support::AccountSetFixture {
protected:
    StoredRow row(Table table, int id)
    {
        // The tables differ in their key column and in the column of the second name, so each
        // needs a statement of its own.
        const QString sql = table == Table::Bill
                                ? QStringLiteral("SELECT fFileName, fViewName, fcontent FROM tblBillPrint WHERE ftypeid = ?")
                                : QStringLiteral("SELECT fFileName, fReportName, fcontent FROM tblReportPrint WHERE finterid = ?");
        const db::Recordset rs = db().query(sql, {id});
        StoredRow r;
        r.count = rs.recordCount();
        if (r.count > 0) {
            r.fileName = rs.value(0);
            r.name = rs.value(1);
            r.content = rs.value(2).toByteArray();
        }
        return r;
    }
    static QString tableName(Table table)
    {
        return table == Table::Bill ? QStringLiteral("tblBillPrint") : QStringLiteral("tblReportPrint");
    }
};

TEST_F(DesignTemplateStore, StoredContentIsTheRowsBytesAndNothingForAnEmptyOrMissingRow)
{
    // An empty title marks a case where the store must return nothing, whether the row has no
    // content or does not exist.
    struct Case { Table table; int id; QString title; };
    const Case cases[] = {
        {Table::Bill, 1, QStringLiteral("采购入库单")},
        {Table::Bill, 5, QStringLiteral("盘点单")},
        {Table::Report, 62, QStringLiteral("收发单据汇总表")},
        {Table::Report, 60, QStringLiteral("即时库存")},
        {Table::Bill, 4, QStringLiteral("销售出库单")},
        {Table::Bill, 6, QString()},        // row without content
        {Table::Bill, 1000, QString()},
        {Table::Bill, 77, QString()},       // no row
        {Table::Report, 69, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const std::optional<QByteArray> bytes = PrintTemplateStore::storedContent(db(), c.table, c.id);
        ASSERT_EQ(bytes.has_value(), !c.title.isEmpty());
        if (!bytes)
            continue;
        // The bytes are compared before parsing, so a change that still gives valid JSON is caught
        // as well.
        EXPECT_EQ(*bytes, row(c.table, c.id).content);
        const std::optional<rk::Template> t = rk::TemplateIo::fromJson(*bytes, nullptr);
        ASSERT_TRUE(t);
        EXPECT_EQ(t->title, c.title);
    }
}

TEST_F(DesignTemplateStore, SavingReplacesOnlyTheContentOfTheOneRow)
{
    struct Case { Table table; int id; QString fileName; QString name; };
    const Case cases[] = {
        {Table::Bill, 1, QStringLiteral("采购入库单.grf"), QStringLiteral("vGIn")},
        {Table::Bill, 2, QStringLiteral("完工入库单.grf"), QStringLiteral("vGWGIn")},
        {Table::Report, 62, QStringLiteral("收发单据汇总表.grf"), QStringLiteral("收发单据汇总表")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // Taken afresh for each case, since the second case rewrites bill 2, the neighbour of the
        // first.
        const StoredRow neighbour = row(c.table, c.id + 1);
        // The length is given because the text holds a zero byte, where a plain C string would
        // end: 5 + 1 + 6 = 12. The second value is shorter, so leftovers of the first would show.
        for (const QByteArray& bytes : {QByteArray("first\0design", 12), QByteArray("second")}) {
            PrintTemplateStore::saveContent(db(), c.table, c.id, bytes);
            const StoredRow r = row(c.table, c.id);
            EXPECT_EQ(r.count, 1);
            EXPECT_EQ(r.fileName.toString(), c.fileName);
            EXPECT_EQ(r.name.toString(), c.name);
            EXPECT_EQ(r.content, bytes) << "stored byte for byte";
        }
        EXPECT_EQ(row(c.table, c.id + 1).content, neighbour.content);
        EXPECT_EQ(db().transactionDepth(), 0);
    }
}

// Report id 0 is among the cases: it is an ordinary key here, not a mark for "none".
TEST_F(DesignTemplateStore, AnIdWithoutARowGetsOneWithEmptyNames)
{
    for (const auto& [table, id] : {std::pair{Table::Bill, 42}, std::pair{Table::Report, 0}, std::pair{Table::Report, 69}}) {
        SCOPED_TRACE(id);
        PrintTemplateStore::saveContent(db(), table, id, QByteArray("new"));
        const StoredRow r = row(table, id);
        EXPECT_EQ(r.count, 1);
        // The null check is needed on its own, because a null QVariant also converts to an empty
        // string.
        EXPECT_FALSE(r.fileName.isNull());
        EXPECT_EQ(r.fileName.toString(), QString());
        EXPECT_FALSE(r.name.isNull());
        EXPECT_EQ(r.name.toString(), QString());
        EXPECT_EQ(r.content, QByteArray("new"));
    }
}

TEST_F(DesignTemplateStore, AFailedSaveLeavesTheTableAsItWas)
{
    struct Case { Table table; int id; const char* event; };
    // The event follows from the row: ids 3 and 74 are to be updated, while 42 and 69 have no row
    // and are inserted.
    const Case cases[] = {
        {Table::Bill, 3, "UPDATE"},
        {Table::Report, 74, "UPDATE"},
        {Table::Bill, 42, "INSERT"},
        {Table::Report, 69, "INSERT"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // A named object, so the fault lasts through the save and ends with each pass of the loop.
        const testing_support::InjectedFault fault(db(), tableName(c.table), QLatin1String(c.event), QString(),
                                                   QStringLiteral("只读"));
        const StoredRow before = row(c.table, c.id);
        EXPECT_THROW(PrintTemplateStore::saveContent(db(), c.table, c.id, QByteArray("lost")), db::DbError);
        const StoredRow after = row(c.table, c.id);
        // The count would reveal a row left by a failed insert, the content a half-done update.
        EXPECT_EQ(after.count, before.count);
        EXPECT_EQ(after.content, before.content);
        EXPECT_EQ(db().transactionDepth(), 0) << "rolled back";
    }
}

} // namespace
