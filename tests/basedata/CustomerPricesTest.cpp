// A customer's price list typed in its window: goods by code, a price each. What cannot stand
// is refused by name and leaves the stored list as it was.
#include "basedata/CustomerPriceList.h"
#include "basedata/frmCustomerPrices.h"
#include "platform/ui/grid/SpreadGrid.h"
#include "platform/ui/grid/SpreadView.h"
#include "tests/support/LoggedInFixture.h"

#include <QTest>

using basedata::frmCustomerPrices;
namespace prices = basedata::CustomerPriceList;

namespace {

constexpr qint64 Customer = 48;

class CustomerPricesTest : public testing_support::LoggedInFixture {
protected:
    // Reads the database, not the window, so it shows what was really saved.
    QList<prices::Entry> stored() { return prices::read(db(), Customer); }
};

TEST_F(CustomerPricesTest, TypedListIsStoredByCodeAndRefusalsNameTheRow)
{
    // Typed out of code order with a blank row between: the blank one must be skipped, and 0101
    // must come back before 0105.
    const struct { const char* code; const char* price; } rows[] = {{"0105", "6.5"}, {"", ""}, {"0101", "0.04"}};
    {
        // The inner block destroys the window before the stored list is read.
        frmCustomerPrices window(db(), Customer, QStringLiteral("北京智联科技有限公司"));
        int row = 1;
        for (const auto& r : rows) {
            window.grid()->setText(row, frmCustomerPrices::CodeCol, QString::fromUtf8(r.code));
            // The row moves on only here, after both cells of the entry are set.
            window.grid()->setText(row++, frmCustomerPrices::PriceCol, QString::fromUtf8(r.price));
        }
        ASSERT_TRUE(window.saveList()) << prompts.messages().join(u'|').toStdString();
    }
    // Ids and names were never typed; they follow from the codes.
    const QList<prices::Entry> first{{13, QStringLiteral("0101"), QStringLiteral("贴片电阻"), 0.04},
                                     {17, QStringLiteral("0105"), QStringLiteral("单片机"), 6.5}};
    EXPECT_EQ(stored(), first);
    // The neighbouring customer must not receive the list.
    EXPECT_TRUE(prices::read(db(), Customer + 1).isEmpty());

    const struct { const char* code; const char* price; const char* refusal; } refused[] = {
        {"9999", "1", "货品代码“9999”不存在，请改正后再保存。"},
        {"0105", "2", "货品“0105”在价格表中有两行，请删去一行后再保存。"},
        {"0102", "", "请输入货品“0102”的销售单价（不小于0）后再保存。"},
    };
    // Each case gets a new window loaded with the two stored entries, so row 3 is the first free
    // one. 0105 therefore clashes with row 2, and an empty price is refused rather than read as 0.
    for (const auto& r : refused) {
        frmCustomerPrices window(db(), Customer, QStringLiteral("北京智联科技有限公司"));
        EXPECT_EQ(window.grid()->text(2, frmCustomerPrices::NameCol), QStringLiteral("单片机"));
        window.grid()->setText(3, frmCustomerPrices::CodeCol, QString::fromUtf8(r.code));
        window.grid()->setText(3, frmCustomerPrices::PriceCol, QString::fromUtf8(r.price));
        EXPECT_FALSE(window.saveList());
        EXPECT_EQ(prompts.lastMessage(), QString::fromUtf8(r.refusal));
        // One bad row stops the whole save, and the entries stored earlier stay.
        EXPECT_EQ(stored(), first);
    }
}

// A goods code typed and left by Enter shows the goods' name in its row at once; a code of no
// goods item leaves the name empty.
TEST_F(CustomerPricesTest, ATypedCodeShowsItsGoodsName)
{
    frmCustomerPrices window(db(), Customer, QStringLiteral("北京智联科技有限公司"));
    window.show();
    window.activateWindow();
    // Key events need an active window, so the test stops here if it never becomes one.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    const struct { int row; const char* code; const char* name; } rows[] = {{1, "0105", "单片机"}, {2, "9999", ""}};
    for (const auto& r : rows) {
        ASSERT_TRUE(window.grid()->setActiveCell(r.row, frmCustomerPrices::CodeCol));
        QTest::keyClicks(window.grid()->view(), QString::fromUtf8(r.code));
        // Return ends the cell's editing. Nothing is saved, so the name has to come from leaving
        // the cell, not from saveList().
        QTest::keyClick(window.grid()->view(), Qt::Key_Return);
        EXPECT_EQ(window.grid()->text(r.row, frmCustomerPrices::NameCol), QString::fromUtf8(r.name)) << r.code;
    }
}

} // namespace
