/*
 * Pins down how a spreadsheet-like model stores, formats, computes and announces its cells,
 * addressed by grid numbers in which row 0 and column 0 hold the headings. Each test gets a fresh
 * model with a consistency checker attached, writes through the grid calls, then reads back either
 * the stored cell or what a view would see through data, headerData and flags. The order of writes
 * matters in many tests, since formats, formulas and locks act both on contents already there and
 * on later writes.
 */
#include "platform/ui/grid/SpreadModel.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

using ui::CellData;
using ui::CellFormat;
using ui::SpreadModel;

class SpreadModelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        model.setGridRows(6);
        model.setGridColumns(7);
    }

    SpreadModel model;
    // Declared after the model, so it is built after it and destroyed before it. Being attached
    // before SetUp, it also checks the resizing there, and an inconsistency ends the run at once.
    QAbstractItemModelTester tester{&model, QAbstractItemModelTester::FailureReportingMode::Fatal};
};

TEST_F(SpreadModelTest, gridNumberingMapsToModelIndexes)
{
    // The heading row and column are not part of the Qt model: 6 by 7 in the grid is 5 by 6 here,
    // and grid cell (2, 3) is index (1, 2).
    EXPECT_EQ(model.rowCount(), 5);
    EXPECT_EQ(model.columnCount(), 6);
    model.setText(0, 3, QStringLiteral("数量"));
    model.setText(2, 0, QStringLiteral("合计"));
    model.setText(2, 3, QStringLiteral("x"));
    EXPECT_EQ(model.headerData(2, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("数量"));
    EXPECT_EQ(model.headerData(1, Qt::Vertical, Qt::DisplayRole).toString(), QStringLiteral("合计"));
    // Section 2 is grid row 3, which has no heading text, so its grid number is shown.
    EXPECT_EQ(model.headerData(2, Qt::Vertical, Qt::DisplayRole).toString(), QStringLiteral("3"));
    EXPECT_EQ(model.data(model.index(1, 2)).toString(), QStringLiteral("x"));
    EXPECT_EQ(model.indexAt(2, 3), model.index(1, 2));
}

TEST_F(SpreadModelTest, rowMovesCarryTextCodeAndId)
{
    model.setCell(1, 1, CellData{"A01", "A01", "7"});
    model.setCell(2, 1, CellData{"B02", "B02", "9"});
    model.setId(2, 0, QStringLiteral("entry-2"));

    // The id sits in the heading column, so the swap has to carry column 0 as well as the data
    // columns.
    model.swapGridRows(1, 2);
    EXPECT_EQ(model.cell(1, 1), (CellData{"B02", "B02", "9"}));
    EXPECT_EQ(model.cell(1, 0).id, QStringLiteral("entry-2"));

    // The blank row pushes B02 to row 2 and A01 to row 3, so removing row 2 afterwards brings A01
    // back up to it.
    model.insertGridRow(1);
    EXPECT_EQ(model.gridRows(), 7);
    EXPECT_EQ(model.cell(1, 1), CellData{});
    EXPECT_EQ(model.cell(2, 1), (CellData{"B02", "B02", "9"}));
    EXPECT_EQ(model.lastDataRow(), 3);

    model.removeGridRow(2);
    EXPECT_EQ(model.cell(2, 1), (CellData{"A01", "A01", "7"}));
    EXPECT_EQ(model.gridRows(), 6);

    model.insertGridRow(model.gridRows());   // at the end
    EXPECT_EQ(model.gridRows(), 7);
    // Shrinking to 3 keeps rows 0 to 2. The rows gained by growing again are blank and do not
    // count for lastDataRow.
    model.setGridRows(3);
    model.setGridRows(9);
    EXPECT_EQ(model.cell(2, 1), (CellData{"A01", "A01", "7"}));
    EXPECT_EQ(model.lastDataRow(), 2);
}

TEST_F(SpreadModelTest, swappingColumnsKeepsColumnSettings)
{
    model.setColumnFormat(2, CellFormat::number(2));
    model.setText(1, 1, QStringLiteral("名称"));
    model.setText(1, 2, QStringLiteral("3"));
    // Contents change places but the number format stays with column 2. The name that lands there
    // is no number and is kept as written.
    model.swapGridColumns(1, 2);
    EXPECT_EQ(model.cell(1, 1).text, QStringLiteral("3.00"));
    EXPECT_EQ(model.cell(1, 2).text, QStringLiteral("名称"));
    EXPECT_EQ(model.format(1, 2).kind, ui::CellKind::Number);
}

TEST_F(SpreadModelTest, numericCellsKeepTheFullValueAndACanonicalText)
{
    struct Case { CellFormat format; QString written; QString text; QString shown; };
    // The stored text is normalised to the format's decimals without grouping: 1,234.567 becomes
    // 1234.57, and -3.5 goes to -4 rather than -3. Grouping commas, the percent sign and the check
    // caption appear only in what is shown. Text that does not parse stays as it is.
    const QList<Case> cases{
        {CellFormat::number(2), "12.5", "12.50", "12.50"},
        {CellFormat::number(2), "1,234.567", "1234.57", "1234.57"},
        {CellFormat::number(0), "-3.5", "-4", "-4"},
        {CellFormat::money(2), "1234.5", "1234.50", "1,234.50"},
        {CellFormat::percent(), "17", "17", "17%"},
        {CellFormat::number(2), "", "", ""},
        {CellFormat::number(2), "abc", "abc", "abc"},
        {CellFormat::date(), "2024-03-05 10:00:00", "2024-03-05", "2024-03-05"},
        {CellFormat::text(), "12.5", "12.5", "12.5"},
        {CellFormat::check(QStringLiteral("显示")), "1", "1", "显示"},
    };
    for (const Case& c : cases) {
        model.setCellFormat(1, 1, c.format);
        model.setText(1, 1, c.written);
        EXPECT_EQ(model.cell(1, 1).text, c.text) << c.written.toStdString();
        EXPECT_EQ(model.data(model.indexAt(1, 1)).toString(), c.shown) << c.written.toStdString();
    }
    model.setCellFormat(1, 1, CellFormat::number(2));
    model.setNumber(1, 1, 1.0 / 3.0);
    EXPECT_EQ(model.cell(1, 1).text, QStringLiteral("0.33"));
    EXPECT_DOUBLE_EQ(*model.value(1, 1), 1.0 / 3.0);
    // An empty cell has no value at all, which differs from holding 0.
    model.setText(1, 1, QString());
    EXPECT_FALSE(model.value(1, 1).has_value());
}

TEST_F(SpreadModelTest, changingAColumnToNumbersReformatsItsTexts)
{
    model.setText(1, 4, QStringLiteral("3"));
    model.setText(2, 4, QStringLiteral("x"));
    model.setColumnFormat(4, CellFormat::number(2));
    EXPECT_EQ(model.cell(1, 4).text, QStringLiteral("3.00"));
    EXPECT_EQ(model.cell(2, 4).text, QStringLiteral("x"));
}

TEST_F(SpreadModelTest, formulaFollowsItsInputsAndKeepsFullPrecision)
{
    model.setColumnFormat(5, CellFormat::money(2));
    // Letters count grid columns from A as 1, so C is column 3 and D column 4; # stands for the
    // row being computed.
    model.setColumnFormula(5, QStringLiteral("C#*D#"));
    EXPECT_EQ(model.cell(1, 5).text, QString());   // empty inputs, empty amount

    model.setText(1, 3, QStringLiteral("3"));
    // One filled input is enough to compute, with the empty one taken as 0: 3 * 0 gives 0.00.
    EXPECT_EQ(model.cell(1, 5).text, QStringLiteral("0.00"));
    model.setNumber(1, 4, 1.0 / 3.0);
    // The product uses the full third; a rounded 0.33 would give 0.99.
    EXPECT_EQ(model.cell(1, 5).text, QStringLiteral("1.00"));
    EXPECT_DOUBLE_EQ(*model.value(1, 5), 1.0);
    EXPECT_EQ(model.cell(2, 5).text, QString());   // other rows untouched

    model.setText(1, 5, QStringLiteral("99"));      // typed into the formula cell: stays
    EXPECT_EQ(model.cell(1, 5).text, QStringLiteral("99.00"));
    // A change of input recomputes the row and replaces the typed 99: 6 * 1/3 is 2.00.
    model.setText(1, 3, QStringLiteral("6"));
    EXPECT_EQ(model.cell(1, 5).text, QStringLiteral("2.00"));
    model.clear(1, 3, 1, 4);
    EXPECT_EQ(model.cell(1, 5).text, QString());
}

TEST_F(SpreadModelTest, chainedFormulasAndOutOfGridColumns)
{
    model.setColumnFormula(5, QStringLiteral("C#*D#"));
    model.setColumnFormula(6, QStringLiteral("E#/2"));
    model.setText(1, 3, QStringLiteral("4"));
    model.setText(1, 4, QStringLiteral("5"));
    // Column 5 becomes 4 * 5 = 20, and that result in turn feeds column 6: 20 / 2 = 10.
    EXPECT_EQ(model.cell(1, 6).text, QStringLiteral("10"));

    model.setColumnFormula(2, QStringLiteral("C#+Z#"));   // Z is column 26: outside this grid
    model.setText(1, 2, QStringLiteral("kept"));
    model.setText(1, 3, QStringLiteral("1"));
    // A formula that refers to a column beyond the grid writes nothing, even when its other input
    // changes.
    EXPECT_EQ(model.cell(1, 2).text, QStringLiteral("kept"));

    EXPECT_EQ(model.cell(1, 6).text, QStringLiteral("2.5"));
    // Removing the formula leaves its last result in place; were it still active, 8 * 5 / 2 would
    // show 20.
    model.setColumnFormula(6, QString());
    model.setText(1, 3, QStringLiteral("8"));
    EXPECT_EQ(model.cell(1, 6).text, QStringLiteral("2.5"));
}

TEST_F(SpreadModelTest, listIndexFollowsTheText)
{
    model.setColumnFormat(2, CellFormat::list({"等于", "大于", "小于"}));
    model.setText(1, 2, QStringLiteral("大于"));
    EXPECT_EQ(model.comboIndex(1, 2), 1);
    model.setComboIndex(1, 2, 2);
    EXPECT_EQ(model.cell(1, 2).text, QStringLiteral("小于"));
    // Index -1 means no choice and empties the text.
    model.setComboIndex(1, 2, -1);
    EXPECT_EQ(model.cell(1, 2).text, QString());
    EXPECT_EQ(model.comboIndex(1, 2), -1);

    model.setListItems(2, 2, {"甲", "乙"});   // one cell's own items; the column keeps its own
    model.setComboIndex(2, 2, 1);
    EXPECT_EQ(model.cell(2, 2).text, QStringLiteral("乙"));
    EXPECT_EQ(model.format(3, 2).items.size(), 3);
}

TEST_F(SpreadModelTest, locksAndBackgroundsInOrderOfPrecedence)
{
    const QColor row(188, 244, 254);
    const QColor cell(Qt::yellow);
    model.setRowBackground(1, row);
    model.setCellBackground(1, 2, cell);
    model.setColumnLocked(3, true);
    model.setCellLocked(1, 4, true);
    // A cell's own setting wins over its column's, so this cell stays open in a locked column.
    model.setCellLocked(2, 3, false);

    EXPECT_EQ(model.background(1, 1), row);
    EXPECT_EQ(model.background(1, 2), cell);
    // The lock colour covers the row's colour, whether the lock comes from the column or from the
    // cell.
    EXPECT_EQ(model.background(1, 3), QColor(244, 244, 217));
    EXPECT_EQ(model.background(1, 4), QColor(244, 244, 217));
    EXPECT_FALSE(model.isLocked(2, 3));
    EXPECT_FALSE(model.flags(model.indexAt(1, 3)) & Qt::ItemIsEditable);
    EXPECT_TRUE(model.flags(model.indexAt(1, 1)) & Qt::ItemIsEditable);

    // Cells locked earlier take the new colour too.
    model.setLockColor(Qt::gray);
    EXPECT_EQ(model.data(model.indexAt(1, 3), Qt::BackgroundRole).value<QColor>(), QColor(Qt::gray));
}

TEST_F(SpreadModelTest, clearingEmptiesTextCodeAndIdButKeepsFormats)
{
    model.setColumnFormat(2, CellFormat::check());
    model.setCell(1, 2, CellData{"1", "c", "i"});
    model.setCell(0, 2, CellData{"头", "fName", "1"});
    // Starting at (1, 1) spares the headings, so the code in row 0 survives.
    model.clear(1, 1, model.gridRows() - 1, model.gridColumns() - 1);
    EXPECT_EQ(model.cell(1, 2), CellData{});
    EXPECT_EQ(model.cell(0, 2).code, QStringLiteral("fName"));
    EXPECT_EQ(model.format(1, 2).kind, ui::CellKind::Check);
}

TEST_F(SpreadModelTest, programWritesNotifyViewsOfTheCellOnly)
{
    QSignalSpy changed(&model, &SpreadModel::dataChanged);
    model.setText(3, 2, QStringLiteral("x"));
    // Stops the test here if no signal came, because the next line reads the first one.
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).toModelIndex(), model.indexAt(3, 2));
}

} // namespace
