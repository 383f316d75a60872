// A module built from nothing but a profile: four query boxes, signed quantity, price and
// amount, lines priced at the stock unit cost, signs kept on loading. Its editor, query
// dialog and journal work without any code of their own.
#include "billframe/editor/HeadLookup.h"
#include "billframe/journal/BillQuery.h"
#include "billframe/journal/frmMainBillFind.h"
#include "billframe/journal/frmMainBillResult.h"
#include "platform/ui/input/CodeCombo.h"
#include "platform/ui/input/DatePicker.h"
#include "platform/ui/grid/FlexGrid.h"
#include "tests/billframe/BillFixture.h"

#include <QLabel>
#include <QLineEdit>

namespace {

// Column numbers of the editor's grid fps1, as typeInCell and number() take them; a layout that
// orders its columns otherwise needs these changed with it.
constexpr int Code = 1, Qty = 6, Price = 7, Amount = 8;

BillProfile fixtureProfile()
{
    JournalProfile journal;
    journal.periodKey = QStringLiteral("T9");
    journal.lockColumnsKey = QStringLiteral("T9");
    journal.widthSuffix = QStringLiteral("T");
    journal.boxes = {
        {QStringLiteral("货品代码："), 3, false, QStringLiteral("fitemidnumber")},
        {QStringLiteral("货品名称："), 3, true, QStringLiteral("fitemidname")},
        {QStringLiteral("规格型号："), 0, false, QStringLiteral("fmodel")},
        {QStringLiteral("备注："), 0, false, QStringLiteral("fmemory")},
    };
    // Designated initializers must follow the order in which BillProfile declares its members.
    // Kind 5 is also written out in the ftrantype checks below, so they change together.
    return BillProfile{.kind = 5,
                       .signedRoles = {ColumnRoles::Quantity, ColumnRoles::Price, ColumnRoles::Amount},
                       .linePrice = BillProfile::LinePrice::StockCostAlways,
                       .refusesEmptyQuantity = false,
                       .loadKeepsSigns = true,
                       .journal = journal};
}

class FourthProfileTest : public BillFixture {
protected:
    void SetUp() override
    {
        BillFixture::SetUp();
        counting.start();
    }
    // GoogleTest builds a new fixture object for each test, so no test sees module state left by
    // another.
    BillModuleState counting{fixtureProfile()};
};

TEST_F(FourthProfileTest, EditorSignsItsLinesAndPricesThemAtStockCost)
{
    const StockPosting::Level before = StockPosting::current(db()).value(13);
    // The expected price divides by this quantity, so an item without stock has to stop the test
    // here.
    ASSERT_GT(before.qty, 0);
    qint64 saved = 0;
    {
        frmMainBill editor(counting);
        showEditor(editor);
        EXPECT_EQ(editor.windowTitle(), QStringLiteral("新增盘点单"));
        editor.headLookup(1)->setEntry(QStringLiteral("52"), QStringLiteral("01"), QStringLiteral("仓库"));
        // The price is checked before a quantity is typed: choosing the item alone brings in the
        // stock's amount divided by its quantity. With -2 typed afterwards, the amount is -2 times
        // that cost, hence below zero.
        typeInCell(editor, 1, Code, QStringLiteral("0101"));
        EXPECT_DOUBLE_EQ(editor.fps1->number(1, Price), before.amount / before.qty);
        typeInCell(editor, 1, Qty, QStringLiteral("-2"));
        EXPECT_EQ(editor.fps1->number(1, Qty), -2);
        EXPECT_LT(editor.fps1->number(1, Amount), 0);
        editor.MenuSave_Click();
        ASSERT_TRUE(editor.saveSucceeded()) << prompts.messages().join(u'|').toStdString();
        saved = editor.billId();
    }
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT ftrantype FROM icstockbill WHERE finterid = ?"), {saved}).toInt(), 5);
    // The typed sign reaches the stock, so -2 lowers it by 2; the level kept must also equal the
    // one rebuilt.
    EXPECT_EQ(StockPosting::current(db()).value(13).qty, before.qty - 2);
    EXPECT_EQ(StockPosting::current(db()), StockPosting::rebuild(db()));

    frmMainBill loaded(counting, EditorOpening{.mode = EditorOpening::Modify, .billId = saved});
    EXPECT_EQ(loaded.fps1->number(1, Qty), -2);
    // This window is never shown, so isVisible would be false in any case; isVisibleTo tells
    // whether the image itself is hidden.
    EXPECT_FALSE(loaded.ImgRed->isVisibleTo(&loaded));
}

TEST_F(FourthProfileTest, QueryDialogHasItsFourBoxesAndNoDirectionList)
{
    frmMainBillFind find(counting, counting.profile.journal);
    ASSERT_EQ(find.txt.size(), 4);
    EXPECT_EQ(find.ImgSeek.size(), 4);
    EXPECT_FALSE(find.PC[4]->isVisibleTo(&find));
    find.txt[3]->setText(QStringLiteral("x"));
    const QueryConditions c = find.conditions();
    // Only the last box holds text, yet the three empty ones keep their places in the conditions.
    EXPECT_EQ(c.boxes.size(), 4);
    EXPECT_EQ(c.direction, int(QueryConditions::All));
}

TEST_F(FourthProfileTest, JournalListsTheKindsBills)
{
    const int stored = db().scalar(QStringLiteral("SELECT count(*) FROM icstockbill WHERE ftrantype = 5")).toInt();
    // Without a stored bill, an empty journal would pass the comparison at the end.
    ASSERT_GT(stored, 0);
    QStringList listed;
    prompts.onDialog(QStringLiteral("frmMainBillFind"), [](QDialog& d) {
        auto& find = static_cast<frmMainBillFind&>(d);
        find.PC[1]->setCurrentIndex(3);   // 全部
        // The start is moved far back so that the date range does not leave out older bills.
        find.dtp[0]->setDate(QDate(2000, 1, 1));
        find.cmdXPOK_Click();
        return find.result();
    });
    prompts.onDialog(QStringLiteral("frmMainBillResult"), [&](QDialog& d) {
        auto& journal = static_cast<frmMainBillResult&>(d);
        listed = journal.billIds();
        EXPECT_EQ(journal.windowTitle(), QStringLiteral("盘点单"));
        return int(QDialog::Rejected);
    });
    // Both dialog answers must be registered before this call, which runs them; the second fills
    // `listed` by reference before the comparison.
    openBillQuery(counting, 0);
    EXPECT_EQ(listed.size(), stored);
}

} // namespace
