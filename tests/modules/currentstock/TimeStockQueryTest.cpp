/*
 * Checks the stock queries against a real account set: each test writes tblTimeStock through
 * setStock(), sometimes alters goods, categories or warehouses, and compares the rows that
 * perItem() or perWarehouse() returns. Filters come from the category tree, the find boxes or the
 * condition grid, and all of them reach perItem() as an SqlWhere. Items 13, 14, 15 and 21 are the
 * goods 0101, 0102, 0103 and 0201.
 */
#include "billframe/journal/BillCondition.h"
#include "modules/currentstock/TimeStockQuery.h"
#include "platform/db/Connection.h"
#include "tests/modules/currentstock/TimeStockFixture.h"

#include <random>

namespace {

class TimeStockQueryTest : public TimeStockFixture {
protected:
    // Gives the item numbers in the order the query returns them, so a comparison checks order as
    // well as content. The default empty condition filters nothing.
    QStringList codes(const SqlWhere& where = {})
    {
        QStringList list;
        for (const TimeStockRow& row : TimeStockQuery::perItem(db(), where))
            list << row.itemNumber;
        return list;
    }
    // Builds the filter from the query's own column list, so a row naming another column is
    // refused here, before any stock is read.
    SqlWhere conditions(const QList<QueryConditions::Row>& rows)
    {
        return BillCondition(TimeStockQuery::conditionColumns()).grid(rows);
    }
};

TEST_F(TimeStockQueryTest, SumsAgreeWithTheStockTableOnAGeneratedSet)
{
    // The fixed seed gives the same stock on each run, so a failure can be repeated.
    std::mt19937 random(7);
    QList<Stock> stock;
    const db::Recordset items = db().query(QStringLiteral("SELECT fitemid FROM icitem ORDER BY fitemid"));
    // Quantities run from -100 to 399.75 in quarters, so negative stock is covered too: a draw of
    // 1000 gives 1000 / 4 - 100 = 150.
    for (const QVariantList& item : items.rows())
        stock.append({item.at(0).toLongLong(), double(random() % 2000) / 4 - 100, double(random() % 100000) / 100});
    stock.first().qty = 0;   // summed to 0: left out whatever its amount
    setStock(stock);

    const QList<TimeStockRow> rows = TimeStockQuery::perItem(db());
    // The table holds one row per item here, so counting its non-zero rows gives the number of
    // items the query must list.
    const QVariantList sums = db().query(QStringLiteral("SELECT count(*), sum(fqty), sum(famount) FROM tblTimeStock "
                                                       "WHERE fqty <> 0")).row(0);
    ASSERT_EQ(rows.size(), sums.at(0).toInt());
    double qty = 0, amount = 0;
    for (const TimeStockRow& row : rows) {
        qty += row.qty;
        amount += row.amount;
        EXPECT_NE(row.itemId, stock.first().item);
    }
    EXPECT_NEAR(qty, sums.at(1).toDouble(), 1e-6);
    EXPECT_NEAR(amount, sums.at(2).toDouble(), 1e-6);
    QStringList sorted = codes();
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(codes(), sorted);
}

TEST_F(TimeStockQueryTest, RowsOfOneItemAreSummedAndStockWithoutGoodsComesFirst)
{
    // The index has to go before setStock(), which writes items 13 and 14 twice.
    db().execute(QStringLiteral("DROP INDEX ux_tblTimeStock_fitemid"));
    // Item 13 sums to 3 + 2 = 5 for 30 + 25 = 55. Item 14 sums to 1 - 1 = 0 and drops out although
    // 12.5 of amount remains. Item 999 has no goods record, so its number is empty and sorts
    // first.
    setStock({{13, 3, 30}, {13, 2, 25}, {14, 1, 12.5}, {14, -1, 0}, {999, 4, 8}});
    const QList<TimeStockRow> rows = TimeStockQuery::perItem(db());
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows.at(0).itemId, 999);
    EXPECT_TRUE(rows.at(0).itemNumber.isEmpty());
    EXPECT_EQ(rows.at(1).itemNumber, QStringLiteral("0101"));
    EXPECT_EQ(rows.at(1).qty, 5);
    EXPECT_EQ(rows.at(1).amount, 55);
    EXPECT_EQ(rows.at(1).unit, QStringLiteral("个"));
    EXPECT_EQ(rows.at(1).minQty.toDouble(), 500);
}

TEST_F(TimeStockQueryTest, ACategoryListsItsItemsAndThoseOfItsSubcategories)
{
    // 电子元件 (9) gets a subcategory holding 0102; its items start with 01, 五金配件 with 02.
    db().execute(QStringLiteral("INSERT INTO tblItem (fitemid, fnumber, fname, fitemclassid, fparentid, fisdetail, fdepth, "
                                "fNBNumber) VALUES (500, '0199', '贴片', 3, 9, 0, 2, '.9.500.')"));
    // Parent and path are changed together, so both place 0102 under 500 and, through it, under 9.
    db().execute(QStringLiteral("UPDATE tblItem SET fparentid = 500, fNBNumber = '.9.500.14.' WHERE fitemid = 14"));
    setStock({{13, 1, 1}, {14, 2, 2}, {21, 3, 3}, {999, 4, 4}});
    EXPECT_EQ(codes(TimeStockQuery::categoryCondition(db(), 9)), (QStringList{"0101", "0102"}));
    EXPECT_EQ(codes(TimeStockQuery::categoryCondition(db(), 500)), QStringList{"0102"});
    EXPECT_EQ(codes(TimeStockQuery::categoryCondition(db(), 10)), QStringList{"0201"});
    // Item 999 belongs to no category, so it shows up only here, as the fourth row.
    EXPECT_EQ(codes(TimeStockQuery::categoryCondition(db(), 4242)).size(), 4) << "an unknown category lists all";
}

TEST_F(TimeStockQueryTest, FindTextsAndConditionValuesMatchLiterally)
{
    // Each pair tells a literal match from a pattern: read as wildcards, 50% would also find 500电阻
    // and a_b would also find axb.
    db().execute(QStringLiteral("UPDATE icitem SET fname = '50%电阻', fmodel = 'a_b' WHERE fitemid = 13"));
    db().execute(QStringLiteral("UPDATE icitem SET fname = '500电阻', fmodel = 'axb' WHERE fitemid = 14"));
    db().execute(QStringLiteral("UPDATE icitem SET fname = 'O''Brien', fmodel = '' WHERE fitemid = 15"));
    setStock({{13, 1, 1}, {14, 1, 1}, {15, 1, 1}});
    struct Case {
        QString code, name, model;
        QStringList found;
    } cases[] = {
        {"", "50%", "", {"0101"}},
        {"", "", "a_b", {"0101"}},
        {"", "'", "", {"0103"}},
        {"01", "电阻", "", {"0101", "0102"}},
        {"0102", "电阻", "", {"0102"}},
        {"", "", "", {"0101", "0102", "0103"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(codes(TimeStockQuery::findCondition(c.code, c.name, c.model)), c.found) << c.name.toStdString();

    // The column name fills two fields of the row, since these tests need no separate caption.
    const auto row = [](const char* conj, const char* column, const char* kind, const char* op, const char* value) {
        return QueryConditions::Row{QString::fromUtf8(conj), QString::fromUtf8(column), QString::fromUtf8(column),
                                    QString::fromUtf8(kind), QString::fromUtf8(op), QString::fromUtf8(value)};
    };
    EXPECT_EQ(codes(conditions({row("", "fItemName", "2", "包含", "50%")})), QStringList{"0101"});
    EXPECT_EQ(codes(conditions({row("", "fItemName", "2", "等于", "O'Brien")})), QStringList{"0103"});
    // Only a_b contains an underscore. Taken as a wildcard it would match any non-empty model and
    // leave 0103 alone.
    EXPECT_EQ(codes(conditions({row("", "fmodel", "2", "不包含", "_")})), (QStringList{"0102", "0103"}));
    // A number condition without a value must neither fail nor rule out 0102, whose quantity is 1;
    // the second row then narrows the list to it.
    EXPECT_EQ(codes(conditions({row("", "fqty1", "1", "大于", ""), row("与", "fItemNumber", "2", "等于", "0102")})),
              QStringList{"0102"});
    // A column name cannot be bound as a value, so one outside the list has to throw.
    EXPECT_THROW(conditions({row("", "fname; DROP TABLE icitem", "2", "等于", "x")}), std::exception);
}

TEST_F(TimeStockQueryTest, PerWarehouseRowsCarryTheWarehouseName)
{
    db().execute(QStringLiteral("DROP INDEX ux_tblTimeStock_fitemid"));
    const qint64 store = db().scalar(QStringLiteral("SELECT min(fitemid) FROM tblStock")).toLongLong();
    const QString name = db().scalar(QStringLiteral("SELECT fname FROM tblStock WHERE fitemid = ?"), {store}).toString();
    setStock({{13, 3, 30}, {13, 2, 25}});
    // setStock() writes no warehouse, so the row is picked out by its quantity of 3. The other row
    // stays without one, has an empty name and comes first.
    db().execute(QStringLiteral("UPDATE tblTimeStock SET fstockid = ? WHERE fqty = 3"), {store});
    const QList<TimeStockRow> rows = TimeStockQuery::perWarehouse(db());
    ASSERT_EQ(rows.size(), 2);
    EXPECT_TRUE(rows.at(0).stockName.isEmpty());
    EXPECT_EQ(rows.at(0).qty, 2);
    EXPECT_EQ(rows.at(1).stockName, name);
    EXPECT_EQ(rows.at(1).amount, 30);
}

} // namespace
