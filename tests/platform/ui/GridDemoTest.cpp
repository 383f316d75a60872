// Builds a bill-like grid with its totals row and a two-header-row report list, as windows
// will, and saves screenshots for review in ui-screenshots/ in the build folder.
#include "platform/ui/grid/FlexGrid.h"
#include "platform/ui/grid/GridLink.h"
#include "platform/ui/grid/SpreadGrid.h"
#include "platform/ui/grid/SpreadView.h"
#include "ShownWindow.h"

#include <QDir>
#include <QScrollBar>
#include <gtest/gtest.h>

namespace {

using ui::CellFormat;

// PELVAN_SCREENSHOT_DIR comes from the build and has to be a string literal. mkpath(".") makes the
// folder with any missing parents and accepts one that exists. A folder that cannot be written
// shows up in the caller, where save() returns false and fails the test.
QString screenshotPath(const QString& name)
{
    QDir dir(QStringLiteral(PELVAN_SCREENSHOT_DIR));
    dir.mkpath(QStringLiteral("."));
    return dir.filePath(name);
}

TEST(GridDemoTest, billLinesWithTotalsRow)
{
    ShownWindow window(QSize(560, 300));
    auto* lines = window.add(new ui::SpreadGrid);
    auto* totals = window.add(new ui::SpreadGrid);
    window.layout()->setSpacing(0);
    const QStringList heads{"代码", "名称", "规格型号", "单位", "数量", "单价", "金额", "备注"};
    // Column 0 is the row header, so the eight headings take columns 1 to 8 and the count is 9.
    lines->setColumnCount(int(heads.size()) + 1);
    lines->setRowCount(12);
    for (int c = 1; c <= heads.size(); ++c) {
        lines->setText(0, c, heads[c - 1]);
        lines->setColumnWidth(c, c == 2 ? 12 : 8);
    }
    lines->setColumnWidth(0, 3);
    lines->setColumnFormat(1, CellFormat::editableList({}, true));
    lines->setColumnFormat(5, CellFormat::number(2, 0.0));
    lines->setColumnFormat(6, CellFormat::number(2));
    lines->setColumnFormat(7, CellFormat::money(2));
    // Letters count columns from 1 and # is the row itself: E is column 5, the quantity, and F is
    // column 6, the price. Row 3 gives 15 * 236.5 = 3547.5, shown as 3547.50.
    lines->setColumnFormula(7, QStringLiteral("E#*F#"));
    for (int c : {2, 3, 4})
        lines->setColumnLocked(c, true);
    const QList<QStringList> rows{{"A01", "螺丝 M6", "M6×20", "个", "1200", "0.35"},
                                  {"A02", "六角螺母", "M6", "个", "800", "0.12"},
                                  {"B11", "钢板", "2mm", "张", "15", "236.5"}};
    // Each list has six cells, which leaves column 7 to the formula; the + 1 steps over the header
    // row and the row header column.
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows[r].size(); ++c)
            lines->setText(r + 1, c + 1, rows[r][c]);
    lines->setRowBackground(2, QColor(188, 244, 254));

    // Linked before the totals' formats are set, because the totals grid is given no column count
    // of its own and takes its columns from the lines. Declared after the window, the link also
    // goes before it when the test ends.
    ui::GridLink link(lines, totals);
    totals->setRowCount(2);
    totals->setFixedHeight(totals->view()->rowHeight(0) + 4);
    totals->setColumnFormat(5, CellFormat::number(2));
    totals->setColumnFormat(7, CellFormat::money(2));
    totals->setText(1, 0, QStringLiteral("合计"));
    // 1200 + 800 + 15 = 2015; the amount below is 420 + 96 + 3547.5 = 4063.5.
    totals->setNumber(1, 5, 2015);
    totals->setNumber(1, 7, lines->number(1, 7) + lines->number(2, 7) + lines->number(3, 7));
    lines->setFrozenColumns(2);
    ASSERT_TRUE(window.showActive());
    lines->setActiveCell(2, 5, ui::Notify::No);
    // Scrolled after the active cell is set, so that a move of that cell cannot change the left
    // column checked below.
    lines->setLeftColumn(5);

    EXPECT_EQ(lines->text(3, 7), QStringLiteral("3547.50"));
    EXPECT_EQ(totals->leftColumn(), 5);
    EXPECT_TRUE(window.grab().save(screenshotPath(QStringLiteral("bill-lines.png"))));
}

TEST(GridDemoTest, reportListWithTwoHeaderRows)
{
    ShownWindow window(QSize(620, 260));
    auto* list = window.add(new ui::FlexGrid);
    list->setColumnCount(9);
    list->setFixedRows(2);
    const QStringList top{"", "代码", "名称", "入库", "入库", "入库", "出库", "出库", "结存"};
    const QStringList bottom{"", "代码", "名称", "数量", "单价", "金额", "数量", "金额", "结存"};
    for (int c = 0; c < top.size(); ++c) {
        list->setText(0, c, top[c]);
        list->setText(1, c, bottom[c]);
        list->setMergeDown(c, true);
    }
    // Only the top row merges across: 入库 spans columns 3 to 5 and 出库 columns 6 and 7, above their
    // own captions in row 1. Columns with the same caption in both rows merge down instead.
    list->setMergeAcross(0, true);
    list->setColumnHidden(0, true);
    for (int c : {3, 4, 5, 6, 7, 8})
        list->setColumnFormat(c, c == 4 ? QStringLiteral("#,###.##") : QStringLiteral("#,###0.00"));
    list->setRowHeightTwips(0, 410);
    list->setRowHeightTwips(1, 410);
    list->setMinRowHeightTwips(310);
    list->beginBulk();
    list->appendRow(QStringLiteral("1\tA01\t螺丝 M6\t1200\t0.35\t420\t300\t105\t900"));
    list->appendRow(QStringLiteral("2\tA02\t六角螺母\t800\t0.12\t96\t0\t0\t800"));
    // The returned row is 4, after two header rows and two lines; it is kept so that the colour
    // and border land on the total. Its 516 is 420 + 96.
    const int total = list->appendRow(QStringLiteral("\t合计\t\t2000\t\t516\t300\t105\t1700"));
    list->endBulk();
    list->setRowBackground(total, QColor(251, 233, 138));
    list->setRowBorder(total, ui::RowBorder{QColor(Qt::gray), false, true, false, true, false, false});
    list->setMultiSelect(true);
    list->selectRow(2, true);
    ASSERT_TRUE(window.showActive());

    EXPECT_EQ(list->headerSpan(0, 3), QRect(3, 0, 3, 1));
    EXPECT_EQ(list->headerSpan(0, 1), QRect(1, 0, 1, 2));
    EXPECT_EQ(list->displayText(total, 5), QStringLiteral("516.00"));
    EXPECT_TRUE(window.grab().save(screenshotPath(QStringLiteral("report-list.png"))));
}

TEST(GridDemoTest, propertySheetWhileChoosingFromAList)
{
    ShownWindow window(QSize(360, 220));
    auto* sheet = window.add(new ui::SpreadGrid);
    sheet->setColumnCount(3);
    sheet->setRowCount(6);
    sheet->setRowHeaderVisible(false);
    sheet->setText(0, 1, QStringLiteral("属性"));
    sheet->setText(0, 2, QStringLiteral("值"));
    sheet->setColumnWidth(1, 12);
    sheet->setColumnWidth(2, 22);
    sheet->setColumnLocked(1, true);
    const QStringList labels{"标题", "显示", "对齐", "宽度", "格式"};
    for (int r = 1; r <= labels.size(); ++r)
        sheet->setText(r, 1, labels[r - 1]);
    sheet->setText(1, 2, QStringLiteral("数量"));
    // Formats go on cell by cell because the values in column 2 are of a different kind from row
    // to row.
    sheet->setCellFormat(2, 2, CellFormat::check(QStringLiteral("显示")));
    sheet->setText(2, 2, QStringLiteral("1"));
    sheet->setCellFormat(3, 2, CellFormat::list({"左", "居中", "右"}));
    sheet->setComboIndex(3, 2, 2);
    sheet->setCellFormat(4, 2, CellFormat::number(2, 0.0, 100.0));
    sheet->setText(4, 2, QStringLiteral("15.83"));
    sheet->setCellFormat(5, 2, CellFormat::editableList({"#,###.##", "#,###"}, true));
    ASSERT_TRUE(window.showActive());
    sheet->setFocus();
    sheet->setActiveCell(3, 2, ui::Notify::No);

    // Making the list cell active must not change the choice it holds.
    EXPECT_EQ(sheet->comboIndex(3, 2), 2);
    EXPECT_TRUE(window.grab().save(screenshotPath(QStringLiteral("property-sheet.png"))));
}

} // namespace
