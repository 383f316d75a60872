/*
 * Checks routines that several windows share: finding an item by its code, picking a batch,
 * keeping grid column widths and turning cell texts into values. The first three run on the bill
 * fixture's account set: a case writes the rows it needs through db(), calls the routine and reads
 * back the result, the grid or the table. The batch picker and the width routines are handed no
 * connection, so they depend on the fixture having made the set ready. The conversions need no set
 * and are plain tests.
 */
#include "common/CellConversion.h"
#include "common/listwindow/GridWidths.h"
#include "common/windows/frmBatchno.h"
#include "common/mdlStock.h"
#include "platform/db/DbError.h"
#include "platform/ui/grid/FlexGrid.h"
#include "tests/billframe/BillFixture.h"

#include <QLineEdit>
#include <cmath>

namespace {

using SharedModuleRoutinesTest = BillFixture;

TEST_F(SharedModuleRoutinesTest, CheckItemNumberFindsDetailRowsThatAreNotLocked)
{
    // Only some of the extra fields are filled, so that the checks below also show what the others
    // read as: fE1 gives 0 and fG1 1900-01-01. fH holds an id, 43, and comes back as that item's
    // name.
    db().execute(QStringLiteral("UPDATE icitem SET fA = 'a', fD = 2.5, fF = '2024-01-02', fH = 43 WHERE fitemid = 13"));
    db().execute(QStringLiteral("UPDATE tblItem SET fislock = 1 WHERE fitemid = 14"));
    db().execute(QStringLiteral("INSERT INTO tblSubType (fitemid, fitemclassid, fnumber, fname) VALUES (900, 100, 'K1', '快递')"));
    struct Case {
        int kind, classId;
        QString code;
        bool found;
        QString id;
    };
    // The class decides what a code means: 01 is a category in class 3 but item 43 in class 2.
    // Kind 2 looks in tblSubType, where k1 finds K1 whatever the case.
    const Case cases[] = {
        {1, 3, QStringLiteral("0101"), true, QStringLiteral("13")},
        {1, 3, QStringLiteral("0102"), false, QString()},   // locked goods
        {1, 3, QStringLiteral("01"), false, QString()},     // a category
        {1, 2, QStringLiteral("01"), true, QStringLiteral("43")},
        {1, 2, QStringLiteral("9'9"), false, QString()},    // quotes are plain text
        {2, 100, QStringLiteral("k1"), true, QStringLiteral("900")},
    };
    for (const Case& c : cases) {
        FoundItem found;
        // The marker shows that a failed lookup leaves the caller's id as it was and does not
        // clear it.
        found.fitemid = QStringLiteral("old");
        EXPECT_EQ(mdlStock::checkItemNumber(db(), c.kind, c.classId, c.code, found), c.found) << c.code.toStdString();
        EXPECT_EQ(found.fitemid, c.found ? c.id : QStringLiteral("old"));
    }
    FoundItem goods;
    ASSERT_TRUE(mdlStock::checkItemNumber(db(), 1, 3, QStringLiteral("0101"), goods));
    EXPECT_EQ(goods.fname, QStringLiteral("贴片电阻"));
    EXPECT_EQ(goods.fUnit, QStringLiteral("个"));
    EXPECT_EQ(goods.fInPrice, QStringLiteral("0.02"));
    EXPECT_EQ(goods.fA1, QStringLiteral("a"));
    EXPECT_EQ(goods.fD1, QStringLiteral("2.5"));
    EXPECT_EQ(goods.fE1, QStringLiteral("0"));
    EXPECT_EQ(goods.fG1, QStringLiteral("1900-01-01"));
    EXPECT_EQ(goods.fHName1, QStringLiteral("深圳华强电子有限公司"));

    // A lookup of another class leaves the goods values of the last goods lookup.
    ASSERT_TRUE(mdlStock::checkItemNumber(db(), 1, 4, QStringLiteral("01"), goods));
    EXPECT_EQ(goods.fname, QStringLiteral("原料仓"));
    EXPECT_EQ(goods.fUnit, QStringLiteral("个"));
    // An unknown kind throws, unlike an unknown code, which only returns false.
    EXPECT_THROW(mdlStock::checkItemNumber(db(), 3, 3, QStringLiteral("0101"), goods), db::DbError);
}

TEST_F(SharedModuleRoutinesTest, BatchPickerListsSearchesAndChooses)
{
    db().execute(QStringLiteral("DELETE FROM tblTimeStock WHERE fitemid = 13"));
    db().execute(QStringLiteral("INSERT INTO tblTimeStock (fitemid, fqty, famount, fbatchno, funitid) VALUES (13, 5, 1, 'B-7', 2)"));
    // The index goes before the second insert so that goods 13 can have three stock rows, one for
    // each batch.
    db().execute(QStringLiteral("DROP INDEX ux_tblTimeStock_fitemid"));
    db().execute(QStringLiteral("INSERT INTO tblTimeStock (fitemid, fqty, famount, fbatchno) VALUES (13, 1, 1, 'A-1'), (13, 3000000.0, 1, 'C-9x')"));
    frmBatchno picker(QStringLiteral("13"));
    ui::FlexGrid* grid = picker.grid();
    // Three batches and the heading row. B-7 was inserted first yet stands in row 2, since the
    // list is ordered by batch number.
    ASSERT_EQ(grid->rowCount(), 4);
    EXPECT_EQ(grid->text(2, 0), QStringLiteral("B-7"));
    EXPECT_EQ(grid->text(2, 2), QStringLiteral("个"));
    EXPECT_EQ(grid->text(3, 3), QStringLiteral("3000000"));
    picker.searchBox()->setText(QStringLiteral("9x"));
    // Setting the text is enough to search, and it matches inside a number: 9x finds C-9x. A
    // search without a match leaves the row where it was, so the click below still takes C-9x.
    EXPECT_EQ(grid->currentRow(), 3);
    picker.searchBox()->setText(QStringLiteral("none"));
    EXPECT_EQ(grid->currentRow(), 3);
    picker.vsf1_Click();
    EXPECT_EQ(picker.pickedBatch(), QStringLiteral("C-9x"));

    frmBatchno empty(QStringLiteral("999"));
    EXPECT_EQ(empty.grid()->rowCount(), 1);
    // With only the heading row there is nothing to choose, and the click leaves the picked batch
    // empty.
    empty.vsf1_Click();
    EXPECT_EQ(empty.pickedBatch(), QString());
}

TEST_F(SharedModuleRoutinesTest, ColumnWidthsArePresetThenSavedAndRestored)
{
    ui::FlexGrid grid;
    grid.setColumnCount(3);
    for (int c = 0; c < 3; ++c)
        grid.setColumnWidthTwips(c, 1000 + c * 100);
    const QString key = QStringLiteral("frmMainBillResult1C");
    EXPECT_FALSE(gridwidths::getWidth(key, grid, 1));
    EXPECT_FALSE(gridwidths::getWidth(key, grid, 1));
    // The first call finds no widths and stores the grid's own; after two calls there are three
    // rows, one for each column, not six.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM t_GS_tableInfo WHERE ftablename = ? AND ftype = 0"), {key}).toInt(), 3);

    grid.setColumnWidthTwips(1, 2500);
    EXPECT_TRUE(gridwidths::saveWidth(key, grid, 1));
    ui::FlexGrid fewer;
    fewer.setColumnCount(2);
    // Three widths are stored but this grid has two columns; the one left over does no harm.
    EXPECT_TRUE(gridwidths::getWidth(key, fewer, 1));
    EXPECT_EQ(fewer.columnWidthTwips(1), 2500);
    // The last argument picks the set of widths: 1 the saved ones, 0 the presets. The preset of
    // column 1, 1000 + 1 * 100 = 1100, outlives the saving of 2500.
    EXPECT_TRUE(gridwidths::getWidth(key, grid, 0));
    EXPECT_EQ(grid.columnWidthTwips(1), 1100);
}

TEST(ConvertingCellTextsTest, TextsToValues)
{
    struct Case {
        QString text;
        qint32 number;
        double value;
    };
    // Halves go to the even neighbour, so 12.5 gives 12 and 13.5 gives 14. Blank text counts as 0.
    const Case cases[] = {{QStringLiteral("   "), 0, 0}, {QStringLiteral(" 12.5 "), 12, 12.5}, {QStringLiteral("12.6"), 13, 12.6},
                          {QStringLiteral("13.5"), 14, 13.5}, {QStringLiteral("-3"), -3, -3}};
    for (const Case& c : cases) {
        EXPECT_EQ(cellconv::changeToNumber(c.text), c.number) << c.text.toStdString();
        EXPECT_EQ(cellconv::changeToFloat(c.text), c.value);
    }
    EXPECT_EQ(cellconv::changeToString(QStringLiteral("  a b  ")), QStringLiteral("a b"));
    EXPECT_THROW(cellconv::changeToFloat(QStringLiteral("1x")), cellconv::TypeMismatch);
}

// Every text reads as the locale-free reading of Qt reads it, plain decimals and other forms
// alike: to the nearest double, where the last digits decide it, or refused.
TEST(ConvertingCellTextsTest, TextsReadAsQtReadsThem)
{
    // 9007199254740993 is 2^53 + 1, halfway between two doubles, so it shows how a tie is rounded.
    // 1e400 is too large for a double, and the last text is in full-width digits.
    const char* texts[] = {"0.1", "-0.5", "007", "-0", "5.", ".5", "-.25", "123456789012345678901234567890",
                           "0.30000000000000004441", "9007199254740993", "2.2250738585072011e-308", "1e3", "+4.5", "1E-2",
                           "-", ".", "-.", "1.2.3", "--1", "1-", "1e400", "inf", "nan", "0x10", "1,5", "１２"};
    for (const char* text : texts) {
        const QString given = QString::fromUtf8(text);
        bool ok = false;
        const double expected = given.toDouble(&ok);
        // Qt reads inf and nan as valid numbers, so ok alone would not do: a cell must refuse
        // them.
        if (ok && std::isfinite(expected))
            EXPECT_EQ(cellconv::changeToFloat(given), expected) << text;
        else
            EXPECT_THROW(cellconv::changeToFloat(given), cellconv::TypeMismatch) << text;
    }
}

} // namespace
