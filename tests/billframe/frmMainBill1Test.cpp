/*
 * Opens the bill viewer on bills already in the database and compares what it shows with what the
 * database holds. A test finds a bill of the kind it needs, changes its rows by SQL where the case
 * asks for it, and then builds the viewer, which loads the bill while it is constructed. Expected
 * titles, numbers and quantities are mostly read back through queries and BillLayout, so those
 * checks hold for whichever bill was found.
 */
#include "billframe/editor/frmMainBill1.h"
#include "common/Session.h"
#include "platform/ui/input/DatePicker.h"
#include "platform/ui/grid/SpreadGrid.h"
#include "tests/support/LoggedInFixture.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

namespace {

class frmMainBill1Test : public testing_support::LoggedInFixture {
protected:
    // min() over no matching rows gives NULL, which reads as 0, so a result above 0 means a bill
    // was found. The text in extra goes straight after the kind's placeholder and must start with
    // AND; it can bring no placeholder of its own, since kind is the one bound value.
    qint64 firstBill(int kind, const QString& extra = QString())
    {
        return db().scalar(QStringLiteral("SELECT min(h.finterid) FROM icstockbill AS h JOIN icstockbillentry AS e ON e.finterid = h.finterid "
                                          "WHERE h.ftrantype = ? ") + extra, {kind}).toLongLong();
    }
    static QStringList captions(const frmMainBill1& viewer)
    {
        QStringList shown;
        for (int col = 1; col < viewer.fps1->columnCount(); ++col)
            if (!viewer.fps1->isColumnHidden(col))
                shown << viewer.fps1->text(0, col);
        return shown;
    }
    static int columnOfRole(const frmMainBill1& viewer, int role)
    {
        // 0 means that no column of the layout has the role.
        for (const BillColumn& c : viewer.layout().columns)
            if (c.role == role)
                return c.col;
        return 0;
    }
};

// A second showing builds only its own bill's kind, never the columns of the bill before.
TEST_F(frmMainBill1Test, EachShowingTakesItsOwnBillsLayout)
{
    const qint64 inbound = firstBill(1);
    const qint64 outbound = firstBill(3);
    ASSERT_GT(inbound, 0);
    ASSERT_GT(outbound, 0);
    frmMainBill1 first(db(), inbound);
    ASSERT_TRUE(first.isLoaded());
    frmMainBill1 second(db(), outbound);
    ASSERT_TRUE(second.isLoaded());
    EXPECT_EQ(second.billKind(), 3);
    EXPECT_EQ(second.fps1->columnCount(), BillLayout::read(db(), 3).gridColumnCount() + 1);
    EXPECT_EQ(second.td.size(), BillLayout::read(db(), 3).lookupFields.size());
    EXPECT_NE(captions(first), captions(second));
    EXPECT_EQ(second.windowTitle(), db().scalar(QStringLiteral("SELECT fNewBillName FROM tblMaxBillNo WHERE ftypeid = 3")).toString()
                                         + QStringLiteral("查看"));
    EXPECT_EQ(second.txtBillNo->text(), db().scalar(QStringLiteral("SELECT fbillno FROM icstockbill WHERE finterid = ?"), {outbound}).toString());
    EXPECT_TRUE(second.fps1->isReadOnly());
    second.show();   // the title is as wide as its whole text
    EXPECT_GE(second.lblTitle->width(), second.lblTitle->fontMetrics().horizontalAdvance(second.lblTitle->text()));
}

TEST_F(frmMainBill1Test, AStockCountLossShowsWithItsSign)
{
    const qint64 bill = firstBill(5, QStringLiteral("AND e.fqty < 0"));
    ASSERT_GT(bill, 0);
    const double stored = db().scalar(QStringLiteral("SELECT fqty FROM icstockbillentry WHERE finterid = ? AND fqty < 0 ORDER BY forderid"), {bill}).toDouble();
    const int entry = db().scalar(QStringLiteral("SELECT forderid FROM icstockbillentry WHERE finterid = ? AND fqty < 0 ORDER BY forderid"), {bill}).toInt();
    // Counting the lines up to and including this one gives its grid row: a loss that is third by
    // forderid counts 3, and row 0 holds the captions.
    const int rowIndex = db().scalar(QStringLiteral("SELECT count(*) FROM icstockbillentry WHERE finterid = ? AND forderid <= ?"), {bill, entry}).toInt();
    frmMainBill1 viewer(db(), bill);
    ASSERT_TRUE(viewer.isLoaded());
    const int qtyCol = columnOfRole(viewer, ColumnRoles::Quantity);
    ASSERT_GT(qtyCol, 0);
    EXPECT_DOUBLE_EQ(viewer.fps1->number(rowIndex, qtyCol), stored);
}

TEST_F(frmMainBill1Test, ARedInboundBillShowsPositiveNumbersInRed)
{
    const qint64 bill = firstBill(1);
    db().execute(QStringLiteral("UPDATE icstockbill SET frob = 1, fstatus = 1 WHERE finterid = ?"), {bill});
    // -abs() makes the stored figures negative whatever sign they had, so a positive number in the
    // grid shows that the viewer turned it round.
    db().execute(QStringLiteral("UPDATE icstockbillentry SET fqty = -abs(fqty), famount = -abs(famount) WHERE finterid = ?"), {bill});
    frmMainBill1 viewer(db(), bill);
    ASSERT_TRUE(viewer.isLoaded());
    EXPECT_GT(viewer.fps1->number(1, columnOfRole(viewer, ColumnRoles::Quantity)), 0);
    EXPECT_FALSE(viewer.ImgRed->isHidden());
    EXPECT_FALSE(viewer.ImgCheck->isHidden());
}

TEST_F(frmMainBill1Test, AnUnknownBillGivesAMessage)
{
    frmMainBill1 viewer(db(), 987654);
    EXPECT_FALSE(viewer.isLoaded());
    EXPECT_TRUE(prompts.lastMessage().contains(QStringLiteral("987654")));
}

} // namespace
