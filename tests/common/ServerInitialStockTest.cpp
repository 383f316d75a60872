// 初始数据 saved on a server set by a clerk's program once logged in, on a clerks' role that may
// only read the stock: through the set's function, for an operator with the right W03, it keeps
// the rows, the stock and the stock per warehouse the program's SQL keeps in a file twin.
#include "common/stockbooks/InitialStock.h"
#include "tests/support/ClerkTwinFixture.h"

namespace {

const QStringList kStock{QStringLiteral("tblstockbal"), QStringLiteral("tbltimestock"), QStringLiteral("tblwarehousestock")};
constexpr qint64 A = 24;
constexpr qint64 B = 25;
constexpr int kDefault = 52;   // 原料仓, the set's default warehouse
constexpr int kOther = 53;
constexpr int kW03 = 53;       // the right to enter the initial stock, by the template's id
constexpr int kE04 = 185;      // and to see what goods cost, which the stock's value is

class ServerInitialStockTest : public testing_support::ClerkTwinFixture {
protected:
    ServerInitialStockTest() : ClerkTwinFixture(kStock) {}

    // No stock at all, in a set that keeps all its kinds with 原料仓 as its default warehouse.
    static void empty(db::Connection& c)
    {
        for (const char* table : {"tblStockBal", "tblTimeStock", "tblWarehouseStock"})
            c.execute(QStringLiteral("DELETE FROM %1").arg(QLatin1String(table)));
        c.execute(QStringLiteral("DELETE FROM tblSystemInfo WHERE ftypeid = 47"));
        c.execute(QStringLiteral("INSERT INTO tblSystemInfo (ftypeid, fvalue) VALUES (47, ?)"), {QString::number(kDefault)});
    }

    // An item's stock, company-wide: units and value.
    QVariantList stockOf(qint64 item)
    {
        return asClerk->query(QStringLiteral("SELECT fqty, famount FROM tblTimeStock WHERE fitemid = ?"), {item}).row(0);
    }
};

// Worked by hand: A opens with 10 at 125.00 in no warehouse, which is 原料仓; B with 1 at 0.10 in
// the other warehouse and 2 at 0.20 in 原料仓, whose sum in binary is 0.30000000000000004 and
// is kept as 0.3. Then A moves to the other warehouse, 6 at 60.60: 原料仓 keeps 0 of A and the
// company 6 at 60.6. Then B is given one row of 3 for 0.30 in the other warehouse alone.
TEST_F(ServerInitialStockTest, TheRowsAndTheStockAreKeptAsInTheFile)
{
    clerk->logInWith({kW03, kE04});
    for (db::Connection* c : {&db(), file.get()})
        empty(*c);
    using R = InitialStock::Row;
    const struct {
        const char* what;
        QList<R> rows;
        QVariantList a, b;   // each item's units and value after the save
    } steps[] = {
        {"A in no warehouse, B in two",
         {R{.itemId = A, .qty = 10, .price = 12.5, .amount = 125, .memo = QStringLiteral("盘点")},
          R{.itemId = B, .qty = 1, .price = 0.1, .amount = 0.1, .warehouse = kOther},
          R{.itemId = B, .qty = 2, .price = 0.1, .amount = 0.2, .warehouse = kDefault}},
         {10.0, 125.0}, {3.0, 0.3}},
        {"A moved to the other warehouse", {R{.itemId = A, .qty = 6, .price = 10.1, .amount = 60.6, .warehouse = kOther}},
         {6.0, 60.6}, {3.0, 0.3}},
        {"B in one warehouse", {R{.itemId = B, .qty = 3, .price = 0.1, .amount = 0.3, .warehouse = kOther}}, {6.0, 60.6}, {3.0, 0.3}},
    };
    for (const auto& step : steps) {
        InitialStock::save(*asClerk, step.rows);
        InitialStock::save(*file, step.rows, kDefault);
        const QStringList differ = differences(kStock);
        EXPECT_TRUE(differ.isEmpty()) << step.what << ": " << differ.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(stockOf(A), step.a) << step.what;
        EXPECT_EQ(stockOf(B), step.b) << step.what;
    }
    EXPECT_EQ(asClerk->query(QStringLiteral("SELECT fitemid, fstockid, fqty FROM tblWarehouseStock ORDER BY fitemid, fstockid")).rows(),
              (QList<QVariantList>{{A, kDefault, 0.0}, {A, kOther, 6.0}, {B, kDefault, 0.0}, {B, kOther, 3.0}}));
}

} // namespace
