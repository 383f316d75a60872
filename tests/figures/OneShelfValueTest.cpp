// One value for one shelf: with all kinds kept, 即时库存 按仓库显示, 收发存汇总表 of a warehouse
// and the month's close value each warehouse's stock alike, on a file and on a server set.
#include "common/stockbooks/PeriodClose.h"
#include "common/stockbooks/StockRebuild.h"
#include "modules/currentstock/TimeStockQuery.h"
#include "modules/report/inoutbalance/InOutSummary.h"
#include "platform/db/SqlFunctions.h"
#include "tests/support/LoggedInFixture.h"

namespace {

constexpr qint64 kDefaultStock = 1;
const PeriodClose::Period January{2024, 1};

// Warehouses 01 (the default), 02 and 03, the set started in January 2024, and three goods:
// - G1 bought 2 at 180.00 into 01 and 2 at 185.00 into 02; 1 sold from 01 at a cost of 185.00.
//   The company keeps 3 for 545.00, 181.666… a unit: 01 holds 1, 181.67; 02, the heaviest,
//   holds 2 and takes the rest, 363.33. (What 01's lines leave, 360.00 - 185.00 = 175.00, is
//   below every cost it paid: the difference is the revaluation.)
// - G2 bought 1 at 30.00 into 01, 1 at 30.00 into 02 and 1 at 40.00 into 03: 3 for 100.00, a
//   third each, 33.33; the three weigh the same, so 01, the lowest id, takes 33.34.
// - G3 bought 1 at 10.00 into 02 and sold from there at a cost of 9.00: no units are left
//   and 1.00 is; it rests on 01, the default warehouse, which held none.
class OneShelfValueTest : public testing_support::LoggedInFixture {
protected:
    void adjustSession(Session& s) override
    {
        s.gDefaultStockId = kDefaultStock;
        s.intZeroNumber = 2;
    }

    void SetUp() override
    {
        LoggedInFixture::SetUp();
        storeDefaultWarehouse();
        for (const char* table : {"icstockbillentry", "icstockbill", "tblStockBal", "tblFifoLayer", "tblTimeStock", "icitem", "tblStock"})
            db().execute(QStringLiteral("DELETE FROM %1").arg(QLatin1String(table)));
        db().execute(QStringLiteral("INSERT INTO tblStock (fitemid, fnumber, fname) VALUES (1, '01', '一号库'), (2, '02', '二号库'), "
                                    "(3, '03', '三号库')"));
        for (int item : {1, 2, 3})
            db().execute(QStringLiteral("INSERT INTO icitem (fitemid, fnumber, fname, funit, funitid) VALUES (?, ?, ?, '个', 3)"),
                         {item, QStringLiteral("G%1").arg(item), QStringLiteral("货品%1").arg(item)});
        for (const auto& [row, value] : {std::pair{1, 2024}, {2, 1}, {4, 2024}, {5, 1}}) {
            db().execute(QStringLiteral("DELETE FROM tblSystemInfo WHERE ftypeid = ?"), {row});
            db().execute(QStringLiteral("INSERT INTO tblSystemInfo (ftypeid, fname, fvalue) VALUES (?, '', ?)"),
                         {row, QString::number(value)});
        }
        bill(1, 1, 3, 1, 2, 360);
        bill(1, 1, 4, 2, 2, 370);
        bill(4, 1, 10, 1, 1, 185);
        bill(1, 2, 5, 1, 1, 30);
        bill(1, 2, 5, 2, 1, 30);
        bill(1, 2, 5, 3, 1, 40);
        bill(1, 3, 6, 2, 1, 10);
        bill(4, 3, 8, 2, 1, 9);
        StockRebuild::rebuild(db(), {}, kDefaultStock);
    }

    // A checked bill of `kind` on January `day` in `warehouse`, one line of `item`.
    void bill(int kind, int item, int day, int warehouse, double qty, double amount)
    {
        const qint64 id = db().scalar(QStringLiteral("SELECT coalesce(max(finterid), 0) + 1 FROM icstockbill")).toLongLong();
        db().execute(QStringLiteral("INSERT INTO icstockbill (finterid, fbillno, fdate, fyear, fperiod, ftrantype, fstatus, "
                                    "fcancellation, frob, fOperator, fstockid1) VALUES (?, ?, ?, 2024, 1, ?, 1, 0, 0, 1, ?)"),
                     {id, QStringLiteral("T%1").arg(id), QDate(2024, 1, day).toString(Qt::ISODate), kind, warehouse});
        db().execute(QStringLiteral("INSERT INTO icstockbillentry (finterid, fentryid, forderid, fitemid, fqty, fPrice, famount, funitid) "
                                    "VALUES (?, 1, 1, ?, ?, ?, ?, 3)"),
                     {id, item, qty, amount / qty, amount});
    }

    static QString figure(const QString& cell) { return QString::number(QString(cell).remove(QLatin1Char(',')).toDouble()); }

    // 即时库存 按仓库显示: "item warehouse qty value".
    QStringList shelves()
    {
        QStringList rows;
        for (const TimeStockRow& row : TimeStockQuery::perWarehouse(program()))
            rows << QStringLiteral("%1 %2 %3 %4").arg(row.itemNumber, row.stockName).arg(row.qty).arg(db::roundHalfAway(row.amount, 2));
        return rows;
    }

    // 收发存汇总表 of each warehouse for `month` of 2024: "item warehouse" and the columns asked for.
    QStringList reported(int month, const QList<int>& columns)
    {
        QStringList rows;
        for (const QString& warehouse : {QStringLiteral("01"), QStringLiteral("02"), QStringLiteral("03")}) {
            inoutsummary::Query query;
            query.begin = QDate(2024, month, 1);
            query.end = query.begin.addMonths(1).addDays(-1);
            query.quantityDecimals = 2;
            query.warehouse = warehouse;
            for (const inoutsummary::Row& row : inoutsummary::read(program(), query)) {
                if (row.kind != inoutsummary::RowKind::Item)
                    continue;
                QStringList cells{row.cells.at(inoutsummary::Code), warehouse};
                for (int column : columns)
                    cells << figure(row.cells.at(column));
                rows << cells.join(QLatin1Char(' '));
            }
        }
        rows.sort();
        return rows;
    }

    // January's closing rows: "item warehouse qty value".
    QStringList closed()
    {
        QStringList rows;
        for (const QVariantList& r : db().query(QStringLiteral(
                 "SELECT i.fnumber, s.fnumber, round(total(b.fqty), 6), round(total(b.famount), 6) FROM tblStockBal AS b "
                 "JOIN icitem AS i ON i.fitemid = b.fitemid JOIN tblStock AS s ON s.fitemid = b.fstockid "
                 "WHERE b.ftypeid = 2 AND b.fyear = 2024 AND b.fperiod = 1 GROUP BY i.fnumber, s.fnumber ORDER BY i.fnumber, s.fnumber")).rows())
            rows << QStringLiteral("%1 %2 %3 %4").arg(r.at(0).toString(), r.at(1).toString()).arg(r.at(2).toDouble()).arg(r.at(3).toDouble());
        return rows;
    }
};

TEST_F(OneShelfValueTest, TheListTheReportAndTheCloseValueEachShelfAlike)
{
    using namespace inoutsummary;
    EXPECT_EQ(shelves(), (QStringList{"G1 一号库 1 181.67", "G1 二号库 2 363.33", "G2 一号库 1 33.34", "G2 三号库 1 33.33",
                                      "G2 二号库 1 33.33"}));
    // What came in and went out stay the lines' amounts; the closing is the shelf's value.
    EXPECT_EQ(reported(1, {Qty1, Amount1, Qty2, Amount2, Qty3, Amount3, Qty4, Amount4}),
              (QStringList{"G1 01 0 0 2 360 1 185 1 181.67", "G1 02 0 0 2 370 0 0 2 363.33", "G2 01 0 0 1 30 0 0 1 33.34",
                           "G2 02 0 0 1 30 0 0 1 33.33", "G2 03 0 0 1 40 0 0 1 33.33", "G3 02 0 0 1 10 1 9 0 0"}));

    ASSERT_EQ(PeriodClose::close(program(), January, kDefaultStock), QString());
    EXPECT_EQ(closed(), (QStringList{"G1 01 1 181.67", "G1 02 2 363.33", "G2 01 1 33.34", "G2 02 1 33.33", "G2 03 1 33.33",
                                     "G3 01 0 1", "G3 02 0 0"}));
    // February opens each shelf where January closed it; G3's 1.00 opens in 01, which lists
    // nothing of it, having moved none.
    EXPECT_EQ(reported(2, {Qty1, Amount1}), (QStringList{"G1 01 1 181.67", "G1 02 2 363.33", "G2 01 1 33.34", "G2 02 1 33.33",
                                                         "G2 03 1 33.33", "G3 02 0 0"}));
}

} // namespace
