/*
 * Checks the lists that offer goods and other entries for typed text, and the goods a user has
 * picked, against rows the tests write with plain SQL. The tests change the set through db() first
 * and then read it through lookuplists or pickedgoods, comparing displayed texts, order and row
 * limits. They also lean on items the fixture already holds, such as 13 (0101), 14 (0102) and 21
 * (0201), so a change to those breaks the expectations here.
 */
#include "billframe/editor/LookupLists.h"
#include "billframe/editor/PickedGoods.h"
#include "tests/billframe/BillFixture.h"

namespace {

class LookupListsTest : public BillFixture {};

TEST_F(LookupListsTest, GoodsListCarriesTheWholeCurrentStock)
{
    // The unit price is worked out from the stock row: 10 / 3 is listed as 3.33, rounded to two
    // places.
    db().execute(QStringLiteral("UPDATE tblTimeStock SET fqty = 3, famount = 10 WHERE fitemid = 13"));
    // An item with no stock row at all must still be listed, with zeros for quantity, price and
    // amount.
    db().execute(QStringLiteral("DELETE FROM tblTimeStock WHERE fitemid = 14"));
    const QList<QStringList> rows = lookuplists::goodsWithStock(db(), QStringLiteral("010"), 0, 2);
    ASSERT_GE(rows.size(), 2);
    EXPECT_EQ(rows.at(0).mid(0, 2), (QStringList{QStringLiteral("0101"), QStringLiteral("贴片电阻")}));
    EXPECT_EQ(rows.at(0).mid(4), (QStringList{QStringLiteral("3"), QStringLiteral("3.33"), QStringLiteral("10")}));
    EXPECT_EQ(rows.at(1).at(0), QStringLiteral("0102"));
    EXPECT_EQ(rows.at(1).mid(4), (QStringList{QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0")}));
    for (const QStringList& row : rows)
        EXPECT_TRUE(row.at(0).contains(QStringLiteral("010")) || row.at(1).contains(QStringLiteral("010")));
}

TEST_F(LookupListsTest, ListsHoldAtMostThirtyInNumberOrderAndTakeTypedCharactersLiterally)
{
    // Forty entries, Z00 to Z39, exceed the limit of thirty. The padding to two digits makes text
    // order equal number order; unpadded, Z10 would come before Z2.
    for (int i = 0; i < 40; ++i)
        db().execute(QStringLiteral("INSERT INTO tblItem (fitemid, fitemclassid, fnumber, fname, fisdetail, fislock) "
                                    "VALUES (?, 2, ?, ?, 1, 0)"),
                     {900 + i, QStringLiteral("Z%1").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("供应商%1").arg(i)});
    const QList<QStringList> rows = lookuplists::entries(db(), 1, 2, QStringLiteral("Z"));
    ASSERT_EQ(rows.size(), lookuplists::MaxRows);
    EXPECT_EQ(rows.first().at(0), QStringLiteral("Z00"));
    EXPECT_EQ(rows.last().at(0), QStringLiteral("Z29"));
    // The quote would end an SQL literal if the text were pasted in as typed; taken literally, it
    // matches no entry.
    EXPECT_TRUE(lookuplists::entries(db(), 1, 2, QStringLiteral("Z_'")).isEmpty());
    EXPECT_EQ(lookuplists::popupHeadings(1, 3).size(), 7);
    EXPECT_EQ(lookuplists::popupHeadings(2, 3).size(), 2);
}

// The characters LIKE and string literals treat specially match themselves, and only
// themselves, on a file as on a server.
TEST_F(LookupListsTest, TypedEscapesAndWildcardsMatchThemselves)
{
    const QStringList numbers = {QStringLiteral("Y!1"), QStringLiteral("Y\\1"), QStringLiteral("Y%1"), QStringLiteral("Y_1"),
                                 QStringLiteral("Y!!%1")};
    for (int i = 0; i < numbers.size(); ++i)
        db().execute(QStringLiteral("INSERT INTO tblItem (fitemid, fitemclassid, fnumber, fname, fisdetail, fislock) "
                                    "VALUES (?, 2, ?, '供应商', 1, 0)"),
                     {950 + i, numbers.at(i)});
    // As a wildcard, Y% or Y_ would list all five numbers instead of one. Results come in number
    // order: Y!!%1 precedes Y!1 because '!' sorts before '1'.
    const QList<std::pair<QString, QStringList>> cases = {
        {QStringLiteral("!"), {QStringLiteral("Y!!%1"), QStringLiteral("Y!1")}},
        {QStringLiteral("!!"), {QStringLiteral("Y!!%1")}},
        {QStringLiteral("!%"), {QStringLiteral("Y!!%1")}},
        {QStringLiteral("\\"), {QStringLiteral("Y\\1")}},
        {QStringLiteral("Y%"), {QStringLiteral("Y%1")}},
        {QStringLiteral("Y_"), {QStringLiteral("Y_1")}},
    };
    for (const auto& [typed, found] : cases) {
        QStringList listed;
        for (const QStringList& row : lookuplists::entries(db(), 1, 2, typed))
            listed << row.at(0);
        EXPECT_EQ(listed, found) << typed.toStdString();
    }
}

TEST_F(LookupListsTest, PickedGoodsComeInPickOrderWithTheirMasterValues)
{
    // User 2's row lies between the two of user 1 and must not appear. Item 21 is picked before
    // 13, so sorting by item id or number would fail the checks below.
    db().execute(QStringLiteral("INSERT INTO tblItemInput (fuserid, fitemid, fqty) VALUES (1, 21, 5), (2, 13, 1), (1, 13, 2)"));
    const QList<PickedGood> goods = pickedgoods::read(db(), QStringLiteral("1"));
    ASSERT_EQ(goods.size(), 2);
    EXPECT_EQ(goods.at(0).number, QStringLiteral("0201"));
    EXPECT_EQ(goods.at(0).qty, 5);
    EXPECT_EQ(goods.at(1).number, QStringLiteral("0101"));
    EXPECT_DOUBLE_EQ(goods.at(1).inPrice, 0.02);
    EXPECT_EQ(goods.at(1).fields[5], QStringLiteral("1900-01-01"));
}

} // namespace
