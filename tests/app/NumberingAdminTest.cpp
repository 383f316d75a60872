/*
 * Drives the windows for freed bill numbers and for number formats through their grids and click
 * handlers, then compares the grid with the tables and with the numbers that billnumbering hands
 * out. Moving a freed number changes only the order of reuse, while deleting it removes its row
 * from tblBillNoAdd. Format edits stay in the grid until cmdXPOK_Click writes them to
 * tblMaxBillNo. Row 0 of a grid is its header, so data starts at row 1 and rowCount() is one more
 * than the number of entries.
 */
#include "MainWindowFixture.h"

#include "app/admin/NumberingAdmin.h"
#include "app/admin/frmBillNoManage.h"
#include "app/admin/frmLossBillNo.h"
#include "billframe/store/BillNumbering.h"
#include "platform/ui/grid/SpreadGrid.h"
#include "tests/support/InjectedFault.h"

namespace {

class NumberingAdminTest : public MainWindowFixture {
protected:
    // Sorted by key and not by order of reuse, so the result stays equal across a move and changes
    // only when an entry is added, deleted or rewritten.
    QList<QVariantList> gapRows()
    {
        return db().query(QStringLiteral("SELECT ftypeid, finterid, fbillnumber FROM tblBillNoAdd ORDER BY ftypeid, finterid")).rows();
    }
};

// The list shows the order in which the numbers are reused; a move changes that order and
// never which number an entry stands for.
TEST_F(NumberingAdminTest, LostNumbersOfTwoKindsWithOneKeyStayApart)
{
    // Key 7 occurs in kinds 1 and 3, so a move or deletion that looked at finterid alone would
    // also hit the other kind's entry.
    db().execute(QStringLiteral("INSERT INTO tblBillNoAdd (ftypeid, finterid, fbillnumber) VALUES "
                                "(1, 7, 'RK7'), (1, 9, 'RK9'), (3, 7, 'LL7'), (3, 8, 'LL8')"));
    const QList<QVariantList> stored = gapRows();
    frmLossBillNo w;
    ASSERT_EQ(w.fps1()->rowCount(), 5);
    EXPECT_EQ(w.fps1()->text(1, 2), QStringLiteral("RK7"));
    EXPECT_FALSE(w.fps1()->text(1, 1).isEmpty());

    // Down on kind 1's first entry: RK9 is now offered first; kind 3 is untouched.
    w.fps1()->setActiveCell(1, 1, ui::Notify::No);
    w.MenuDown_Click();
    // The active row follows the moved entry, so a second click moves the same number on.
    EXPECT_EQ(w.fps1()->activeRow(), 2);
    EXPECT_EQ(w.fps1()->text(1, 2), QStringLiteral("RK9"));
    EXPECT_EQ(w.fps1()->text(2, 2), QStringLiteral("RK7"));
    EXPECT_EQ(gapRows(), stored);
    EXPECT_EQ(billnumbering::freedNumbers(db(), 1).value(0), 9);
    EXPECT_EQ(billnumbering::freedNumbers(db(), 3).value(0), 7);
    // Across the border of two kinds nothing moves.
    w.MenuDown_Click();
    // Row 2 is now the last entry of kind 1 and row 3 the first of kind 3, so the move is refused
    // and the active row stays.
    EXPECT_EQ(w.fps1()->activeRow(), 2);
    EXPECT_EQ(billnumbering::freedNumbers(db(), 3).value(0), 7);

    w.fps1()->setActiveCell(1, 1, ui::Notify::No);
    prompts.answer(ui::Answer::No);
    w.MenuEditDel_Click();
    EXPECT_EQ(gapRows().size(), 4);
    prompts.answer(ui::Answer::Yes);
    w.MenuEditDel_Click();
    // After the move row 1 shows RK9, so key 9 must go. Deleting by the stored order would have
    // removed key 7 instead.
    EXPECT_EQ(gapRows(), (QList<QVariantList>{{1, 7, QStringLiteral("RK7")}, {3, 7, QStringLiteral("LL7")},
                                              {3, 8, QStringLiteral("LL8")}}));
    EXPECT_EQ(w.fps1()->rowCount(), 4);
    EXPECT_EQ(w.fps1()->text(1, 2), QStringLiteral("RK7"));
    EXPECT_EQ(billnumbering::freedNumbers(db(), 1).value(0), 7);

    // Up on the first row does nothing; an empty list does nothing either.
    w.MenuUp_Click();
    EXPECT_EQ(gapRows().size(), 3);
}

// Two moves of one entry, then a number freed afterwards: the next bills take the numbers in
// the order the reopened list shows, each the number its entry names.
TEST_F(NumberingAdminTest, TheNextBillsTakeTheFreedNumbersInTheListsOrder)
{
    db().execute(QStringLiteral("UPDATE tblMaxBillNo SET fPreLetter = 'RK序号', flength = 4 WHERE fTypeId = 1"));
    db().execute(QStringLiteral("INSERT INTO tblBillNoAdd (ftypeid, finterid, fbillnumber) VALUES "
                                "(1, 3, 'RK0003'), (1, 7, 'RK0007'), (1, 9, 'RK0009')"));
    {
        frmLossBillNo w;
        // The two moves carry 3 to the end: 3, 7, 9 becomes 7, 3, 9 and then 7, 9, 3. The window
        // is destroyed at the end of the block, so the order must outlive it.
        w.fps1()->setActiveCell(1, 1, ui::Notify::No);
        w.MenuDown_Click();
        w.MenuDown_Click();
        EXPECT_EQ(w.fps1()->activeRow(), 3);
    }
    db().execute(QStringLiteral("INSERT INTO tblBillNoAdd (ftypeid, finterid, fbillnumber) VALUES (1, 5, 'RK0005')"));
    frmLossBillNo reopened;
    QStringList shown;
    for (int row = 1; row < reopened.fps1()->rowCount(); ++row)
        shown << reopened.fps1()->text(row, 2);
    // The later freed 5 comes second, neither at the end nor in its place by size. What matters is
    // that the list and the numbering agree on this order.
    EXPECT_EQ(shown, (QStringList{QStringLiteral("RK0007"), QStringLiteral("RK0005"), QStringLiteral("RK0009"),
                                  QStringLiteral("RK0003")}));
    QStringList taken;
    QString serial;
    for (int bill = 0; bill < 4; ++bill) {
        taken << billnumbering::getBillNo(db(), 1, QDate(2024, 5, 1), 0, true, serial);
        // Uses up the number just given, so that the next call goes on to the following entry.
        // toLongLong() drops leading zeros, so a serial of 0007 finds key 7.
        db().execute(QStringLiteral("DELETE FROM tblBillNoAdd WHERE ftypeid = 1 AND finterid = ?"), {serial.toLongLong()});
    }
    EXPECT_EQ(taken, shown);
}

TEST_F(NumberingAdminTest, NumberFormatsAreSavedTogetherOrNotAtAll)
{
    frmBillNoManage w;
    ASSERT_EQ(w.fps1()->rowCount(), 4);
    EXPECT_EQ(w.fps1()->id(2, 1), QStringLiteral("3"));
    // The format loses its outer spaces when saved, whereas the name in column 5 keeps them. A
    // name of spaces alone still counts as missing, as row 3 shows.
    w.fps1()->setText(1, 2, QStringLiteral("  IN年序号 "));
    w.fps1()->setText(1, 3, QStringLiteral("41"));
    w.fps1()->setText(1, 5, QStringLiteral(" 采购单 "));
    w.fps1()->setText(2, 5, QStringLiteral("领料单"));
    w.fps1()->setText(3, 5, QStringLiteral("  "));
    w.cmdXPOK_Click();
    EXPECT_EQ(prompts.lastMessage(), QStringLiteral("请输入单据名称"));
    EXPECT_EQ(w.fps1()->activeRow(), 3);
    w.fps1()->setText(3, 5, QStringLiteral("盘点"));

    {
        // Only the update of kind 5 fails, so the unchanged name of kind 1 shows that no part of
        // the save remains. The fault ends with the block, and the same grid edits are then saved
        // by a second click.
        const testing_support::InjectedFault fault(db(), QStringLiteral("tblMaxBillNo"), QStringLiteral("UPDATE"),
                                                   QStringLiteral("NEW.fTypeId = 5"), QStringLiteral("disk full"));
        w.cmdXPOK_Click();
        EXPECT_TRUE(prompts.lastMessage().startsWith(QStringLiteral("单据编号保存失败")));
        EXPECT_EQ(db().scalar(QStringLiteral("SELECT fNewBillName FROM tblMaxBillNo WHERE fTypeId = 1")).toString(),
                  QStringLiteral("采购入库单"));
    }
    w.cmdXPOK_Click();
    EXPECT_EQ(prompts.lastMessage(), QStringLiteral("数据保存成功!"));
    EXPECT_EQ(db().query(QStringLiteral("SELECT fPreLetter, fbillno, fNewBillName FROM tblMaxBillNo WHERE fTypeId = 1")).rows().first(),
              (QVariantList{QStringLiteral("IN年序号"), 41, QStringLiteral(" 采购单 ")}));
    // at(2) counts from zero without a header, so it is the grid's row 3.
    EXPECT_EQ(NumberingAdmin::formats(db()).at(2).name, QStringLiteral("盘点"));
}

// Setting the counter back never makes the next bill repeat a stored number: the numbers
// stored bills carry are passed over.
TEST_F(NumberingAdminTest, ACounterSetBackPassesOverTheNumbersInUse)
{
    const db::Recordset third = db().query(QStringLiteral("SELECT fdate, fbillno FROM icstockbill "
                                                          "WHERE ftrantype = 1 AND fBillNumber = '0003'"));
    ASSERT_EQ(third.recordCount(), 1);
    // Numbering for the stored bill's own date keeps any date part of the number equal to that of
    // the stored one.
    const QDate date = QDate::fromString(third.text(QStringLiteral("fdate")), Qt::ISODate);
    const QString stored = third.text(QStringLiteral("fbillno"));

    frmBillNoManage w;
    ASSERT_EQ(w.fps1()->id(1, 1), QStringLiteral("1"));
    w.fps1()->setText(1, 3, QStringLiteral("2"));
    w.cmdXPOK_Click();
    ASSERT_EQ(prompts.lastMessage(), QStringLiteral("数据保存成功!"));
    QString serial;
    // A counter of 2 leads back to 0003, which a stored bill carries, so 0004 is next. chopped(4)
    // cuts off the old four-digit serial and leaves the prefix to compare with.
    EXPECT_EQ(billnumbering::getBillNo(db(), 1, date, 0, false, serial), QString(stored.chopped(4) + QStringLiteral("0004")));
    EXPECT_EQ(serial, QStringLiteral("0004"));
}

} // namespace
