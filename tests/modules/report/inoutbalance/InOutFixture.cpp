/*
 * Fills the test database with the warehouses, categories, goods and bills the stock reports are
 * tested on, and turns a grid row into one string that can be compared. SetUp clears the ground
 * and adds two warehouses; a test then adds its own records or calls handWorkedBook for the shared
 * example. That book closes January halfway through, so January's bills are entered before the
 * close and February's after it.
 */
#include "tests/modules/report/inoutbalance/InOutFixture.h"

#include "common/stockbooks/PeriodClose.h"
#include "platform/ui/grid/FlexGrid.h"

namespace reporttest {

// Hidden columns are left out, so a place in the string is not a column number. An empty cell
// still leaves its bar: "68||||28" has three blank cells between the figures.
QString InOutFixture::rowText(const ui::FlexGrid& grid, int row)
{
    QStringList cells;
    for (int c = 0; c < grid.columnCount(); ++c)
        if (!grid.isColumnHidden(c))
            cells << grid.text(row, c);
    return cells.join(QLatin1Char('|'));
}

void InOutFixture::SetUp()
{
    ReportFixture::SetUp();
    // Item ids outside this list are not cleared from tblItem, so a test that adds goods or
    // categories under another id has to extend it.
    db().executeScript(QStringLiteral("DELETE FROM tblStockBal; DELETE FROM tblItem WHERE fitemclassid IN (3, 4) OR fitemid IN (1, 2, 3, 100, 101); "
                                      "DELETE FROM tblStock;"));
    db().execute(QStringLiteral("INSERT INTO tblStock (fitemid, fnumber, fname) VALUES (201, '01', '一号库'), (202, '02', '二号库')"));
}

void InOutFixture::addCategory(int id, const QString& name, const QString& nbNumber, int depth)
{
    db().execute(QStringLiteral("INSERT INTO tblItem (fitemid, fnumber, fname, fitemclassid, fparentid, fisdetail, fdepth, fNBNumber) "
                                "VALUES (?, ?, ?, 3, 0, 0, ?, ?)"),
                 {id, QStringLiteral("C%1").arg(id), name, depth, nbNumber});
}

void InOutFixture::addGoods(int id, const QString& code, const QString& nbNumber, const QString& model)
{
    // addItem comes first because the UPDATE of the model needs its icitem row. The tblItem row
    // then places the goods in the category tree through nbNumber; the depth stays 3 even for A02,
    // which hangs directly under the top category.
    addItem(id, code, 5, 50);
    db().execute(QStringLiteral("UPDATE icitem SET fmodel = ? WHERE fitemid = ?"), {model, id});
    db().execute(QStringLiteral("INSERT INTO tblItem (fitemid, fnumber, fname, fitemclassid, fparentid, fisdetail, fdepth, fNBNumber) "
                                "VALUES (?, ?, ?, 3, 0, 1, 3, ?)"),
                 {id, code, QString(QStringLiteral("物料") + code), nbNumber});
}

void InOutFixture::addStockBill(int id, int kind, const QString& date, int stock1, const QList<Line>& lines, int checked,
                                int stock2, int red)
{
    // The UPDATE finds the bill by the id addBill has just stored.
    addBill(id, kind, date, lines);
    db().execute(QStringLiteral("UPDATE icstockbill SET fstockid1 = ?, fstockid2 = ?, fstatus = ?, frob = ? WHERE finterid = ?"),
                 {stock1, stock2, checked, red, id});
}

void InOutFixture::handWorkedBook()
{
    addCategory(100, QStringLiteral("原料"), QStringLiteral(".100."), 1);
    addCategory(101, QStringLiteral("钢材"), QStringLiteral(".100.101."), 2);
    addGoods(1, QStringLiteral("A01"), QStringLiteral(".100.101.1."));
    addGoods(2, QStringLiteral("A02"), QStringLiteral(".100.2."));
    db().execute(QStringLiteral("INSERT INTO tblStockBal (fitemid, fqty, fprice, famount) VALUES (1, 10, 10, 100), (2, 5, 10, 50)"));
    addStockBill(1, 1, QStringLiteral("2026-01-10"), 201, {{1, 20, 11, 220}, {2, 10, 10, 100}});
    addStockBill(2, 3, QStringLiteral("2026-01-20"), 201, {{1, 8, 10, 80}});
    db().execute(QStringLiteral("UPDATE tblSystemInfo SET fvalue = '2026' WHERE ftypeid = 4"));
    db().execute(QStringLiteral("UPDATE tblSystemInfo SET fvalue = '1' WHERE ftypeid = 5"));
    // An empty string means the close succeeded. A01 goes into February with 10 + 20 - 8 = 22
    // worth 100 + 220 - 80 = 240, and A02 with 5 + 10 = 15 worth 150.
    ASSERT_EQ(PeriodClose::close(db(), {2026, 1}), QString());
    addStockBill(3, 1, QStringLiteral("2026-02-03"), 201, {{1, -2, 11, -22}}, 1, 0, 1);
    addStockBill(4, 5, QStringLiteral("2026-02-05"), 201, {{1, 3, 10, 30}, {2, -1, 10, -10}});
    addStockBill(5, 9, QStringLiteral("2026-02-10"), 201, {{1, 4, 10, 40}}, 1, 202);
    addStockBill(6, 1, QStringLiteral("2026-02-12"), 201, {{1, 100, 10, 1000}});
    db().execute(QStringLiteral("UPDATE icstockbill SET fcancellation = 1 WHERE finterid = 6"));
    addStockBill(7, 3, QStringLiteral("2026-02-15"), 201, {{2, 6, 10, 60}}, 0);
    addStockBill(8, 1, QStringLiteral("2026-02-20"), 202, {{1, 5, 12, 60}});
}

} // namespace reporttest
