/*
 * Drives FlexGrid through its own calls, its Qt view and its model, and pins the rules that
 * windows rely on. Texts are stored raw and formatted only for display, sizes go in and out in
 * twips, and grid rows count the header rows while view and model rows start below them. The
 * fixture gives one header row and six data rows; tests that click, press keys or measure against
 * the viewport show the window first. The row source tests use PagedRows, which logs what the grid
 * asks for, so that they can tell which rows were read.
 */
#include "platform/ui/grid/FlexGrid.h"

#include "platform/ui/grid/FlexModel.h"
#include "platform/ui/grid/FlexView.h"
#include "platform/ui/grid/RowSource.h"
#include "ShownWindow.h"

#include <QAbstractItemModelTester>
#include <QHeaderView>
#include <QSet>
#include <QSignalSpy>
#include <gtest/gtest.h>
#include <memory>
#include <tuple>

namespace {

using ui::FlexGrid;

// A journal-like list: one header row, column 0 holds the key, six data rows.
class FlexGridTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        grid = window.add(new FlexGrid);
        grid->setColumnCount(5);
        for (int c = 0; c < 5; ++c)
            grid->setText(0, c, QStringLiteral("列%1").arg(c));
        // appendRow() splits its text at tabs, one field a column, and the closing tab leaves
        // column 4 empty. Row 3 becomes "3", "B3", "3001.5", "名称3" and "", as 3 * 1000.5 is
        // 3001.5.
        for (int r = 1; r <= 6; ++r)
            grid->appendRow(QStringLiteral("%1\tB%1\t%2\t名称%1\t").arg(r).arg(r * 1000.5));
    }

    bool show() { return window.showActive(); }
    // The view has no rows for the header, so fixedRows() is taken off first: grid row 4 is model
    // row 3. The point is the middle of column 1 in viewport coordinates; callers show the window
    // first so that the rows are laid out.
    QPoint rowPoint(int row) const
    {
        return grid->view()->visualRect(grid->model()->index(row - grid->fixedRows(), 1)).center();
    }
    void clickRow(int row, Qt::KeyboardModifiers m = {})
    {
        QTest::mouseClick(grid->view()->viewport(), Qt::LeftButton, m, rowPoint(row));
    }

    ShownWindow window;
    FlexGrid* grid = nullptr;
    QAbstractItemModelTester* tester = nullptr;
};

TEST_F(FlexGridTest, rowsCountTheHeaderAndTextsStayAsStored)
{
    EXPECT_EQ(grid->rowCount(), 7);
    EXPECT_EQ(grid->fixedRows(), 1);
    EXPECT_EQ(grid->text(0, 2), QStringLiteral("列2"));
    EXPECT_EQ(grid->text(3, 2), QStringLiteral("3001.5"));
    // A format touches displayText() only. text() must go on giving 3001.5, or code that reads
    // numbers back would meet the thousands comma. The heading in the same column is not
    // formatted.
    grid->setColumnFormat(2, QStringLiteral("#,###0.00"));
    EXPECT_EQ(grid->text(3, 2), QStringLiteral("3001.5"));
    EXPECT_EQ(grid->displayText(3, 2), QStringLiteral("3,001.50"));
    EXPECT_EQ(grid->displayText(0, 2), QStringLiteral("列2"));
    EXPECT_EQ(grid->columnFormat(2), QStringLiteral("#,###0.00"));

    // Rows 0 to 5 are left after the removal, so the appended one is row 6. Its text has six
    // fields for five columns: the fifth, "v", lands in column 4 and "extra" has no column to go
    // to.
    grid->removeRow(1);
    EXPECT_EQ(grid->text(1, 1), QStringLiteral("B2"));
    EXPECT_EQ(grid->appendRow(QStringLiteral("x\ty\tz\tw\tv\textra")), 6);
    EXPECT_EQ(grid->text(6, 4), QStringLiteral("v"));
    grid->setRowCount(grid->fixedRows());
    EXPECT_EQ(grid->rowCount(), 1);
    EXPECT_EQ(grid->text(0, 1), QStringLiteral("列1"));
}

// A data row keeps its cells packed; writing one cell leaves its neighbours as they were.
TEST_F(FlexGridTest, writingOneCellKeepsTheOthers)
{
    // The writes build on each other in row 1, so each expected row also holds the results of the
    // cases before it. A text with a tab inside must stay in one cell although appendRow() splits
    // at tabs; the last case then replaces that text.
    const struct {
        int col;
        QString text;
        QStringList row;
    } cases[] = {
        {1, QStringLiteral("长名称"), {"1", "长名称", "1000.5", "名称1", ""}},
        {4, QStringLiteral("末"), {"1", "长名称", "1000.5", "名称1", "末"}},
        {0, QString(), {"", "长名称", "1000.5", "名称1", "末"}},
        {2, QStringLiteral("a\tb"), {"", "长名称", "a\tb", "名称1", "末"}},
        {3, QStringLiteral("x"), {"", "长名称", "a\tb", "x", "末"}},
        {2, QStringLiteral("c"), {"", "长名称", "c", "x", "末"}},
    };
    for (const auto& c : cases) {
        grid->setText(1, c.col, c.text);
        QStringList row;
        for (int col = 0; col < grid->columnCount(); ++col)
            row << grid->text(1, col);
        EXPECT_EQ(row, c.row) << c.col;
        EXPECT_EQ(grid->text(2, 1), QStringLiteral("B2"));
    }
    // This row has one field for five columns. Writing column 3 has to fill the gap, so that
    // column 2 still reads empty and "d" does not slide to the left.
    grid->appendRow(QStringLiteral("only"));
    grid->setText(7, 3, QStringLiteral("d"));
    EXPECT_EQ(grid->text(7, 0), QStringLiteral("only"));
    EXPECT_EQ(grid->text(7, 2), QString());
    EXPECT_EQ(grid->text(7, 3), QStringLiteral("d"));
}

// General goes by the cell's content: the name in column 3 goes left, the 1000.5 in column 2 goes
// right. Codes 1, 4 and 7 place both alike; 0 gives General, and so does 9, a code with no
// alignment of its own.
TEST_F(FlexGridTest, alignmentCodesAndGeneralAlignment)
{
    struct Case { int code; ui::Align align; Qt::Alignment text, number; };
    const Qt::Alignment v = Qt::AlignVCenter;
    for (const Case& c : {Case{1, ui::Align::Left, Qt::AlignLeft | v, Qt::AlignLeft | v},
                          Case{4, ui::Align::Center, Qt::AlignHCenter | v, Qt::AlignHCenter | v},
                          Case{7, ui::Align::Right, Qt::AlignRight | v, Qt::AlignRight | v},
                          Case{0, ui::Align::General, Qt::AlignLeft | v, Qt::AlignRight | v},
                          Case{9, ui::Align::General, Qt::AlignLeft | v, Qt::AlignRight | v}}) {
        EXPECT_EQ(ui::alignFromCode(c.code), c.align) << c.code;
        grid->setColumnAlign(3, c.align);
        grid->setColumnAlign(2, c.align);
        EXPECT_EQ(grid->alignment(1, 3), c.text) << c.code;
        EXPECT_EQ(grid->alignment(1, 2), c.number) << c.code;
    }
    // The loop leaves the column on General, yet the heading is centred: headings follow
    // setHeaderAlign(), not setColumnAlign().
    EXPECT_EQ(grid->alignment(0, 3), Qt::AlignHCenter | v);
    grid->setHeaderAlign(3, ui::Align::Left);
    EXPECT_EQ(grid->alignment(0, 3), Qt::AlignLeft | v);
}

TEST_F(FlexGridTest, headerMergesAcrossAndDown)
{
    grid->setColumnCount(7);
    grid->setFixedRows(2);
    const QStringList top{"", "代码", "入库", "入库", "入库", "出库", "说明"};
    const QStringList bottom{"", "代码", "数量", "单价", "金额", "出库", "备注"};
    for (int c = 0; c < 7; ++c) {
        grid->setText(0, c, top[c]);
        grid->setText(1, c, bottom[c]);
        grid->setMergeDown(c, true);
    }
    grid->setMergeAcross(0, true);
    // A span is QRect(column, row, columns, rows). Asking from either end of 入库 gives columns 2 to
    // 4, three wide; 代码 stands in both rows of column 1 and spans two rows; 说明 and 备注 differ, so
    // column 6 stays split; row 3 is data and stands alone.
    struct Case { int row, col; QRect span; };
    for (const Case& c : {Case{0, 2, QRect(2, 0, 3, 1)}, Case{0, 4, QRect(2, 0, 3, 1)}, Case{1, 3, QRect(3, 1, 1, 1)},
                          Case{0, 1, QRect(1, 0, 1, 2)}, Case{1, 1, QRect(1, 0, 1, 2)}, Case{1, 5, QRect(5, 0, 1, 2)},
                          Case{0, 6, QRect(6, 0, 1, 1)}, Case{3, 2, QRect(2, 3, 1, 1)}})
        EXPECT_EQ(grid->headerSpan(c.row, c.col), c.span) << c.row << "," << c.col;

    grid->setColumnHidden(3, true);   // a hidden column does not split the caption
    EXPECT_EQ(grid->headerSpan(0, 2), QRect(2, 0, 3, 1));
    grid->setMergeAcross(0, false);
    grid->setMergeDown(1, false);
    EXPECT_EQ(grid->headerSpan(0, 2), QRect(2, 0, 1, 1));
    EXPECT_EQ(grid->headerSpan(1, 1), QRect(1, 1, 1, 1));
}

TEST_F(FlexGridTest, hiddenRowsAndColumnsStayReadable)
{
    grid->setRowHidden(2, true);
    grid->setColumnHidden(0, true);
    // Read through the TableText base, as code that knows nothing of the widget would: rows and
    // texts keep their numbers as if nothing were hidden.
    const ui::TableText& table = *grid;
    EXPECT_TRUE(table.isRowHidden(2));
    EXPECT_TRUE(table.isColumnHidden(0));
    EXPECT_TRUE(grid->view()->isRowHidden(1));
    EXPECT_EQ(table.text(2, 0), QStringLiteral("2"));
    EXPECT_EQ(table.rowCount(), 7);
    EXPECT_EQ(table.columnCount(), 5);

    grid->beginBulk();   // a refill shows every new row again
    grid->setRowCount(1);
    for (int r = 0; r < 4; ++r)
        grid->appendRow(QString::number(r));
    grid->endBulk();
    // A hidden flag that outlived its row would hide an unrelated new one. Grid and view are asked
    // separately; grid row 2 is view row 1.
    EXPECT_FALSE(grid->view()->isRowHidden(1));
    EXPECT_FALSE(grid->isRowHidden(2));
}

TEST_F(FlexGridTest, rowStylesAndFixedColour)
{
    const ui::RowBorder totals{QColor(Qt::gray), false, true, false, true, false, false};
    grid->setRowBackground(6, QColor(251, 233, 138));
    grid->setRowBorder(6, totals);
    grid->setRowBorder(0, totals);
    EXPECT_EQ(grid->rowBackground(6), QColor(251, 233, 138));
    EXPECT_EQ(grid->rowBorder(6), totals);
    EXPECT_EQ(grid->rowBorder(0), totals);
    EXPECT_FALSE(grid->rowBorder(5).any());
    // Fixed rows have a colour of their own until setFixedBackground() replaces it; a data cell
    // with none set gives an invalid QColor.
    EXPECT_EQ(grid->cellBackground(0, 1), QColor(174, 198, 230));
    grid->setFixedBackground(Qt::white);
    EXPECT_EQ(grid->cellBackground(0, 1), QColor(Qt::white));
    EXPECT_FALSE(grid->cellBackground(1, 1).isValid());
    EXPECT_EQ(grid->model()->data(grid->model()->index(5, 2), ui::FlexModel::BorderRole).value<ui::RowBorder>(), totals);
}

TEST_F(FlexGridTest, widthsRoundTripInTwips)
{
    QSignalSpy resized(grid, &FlexGrid::columnResized);
    grid->setColumnWidthTwips(1, 1905);
    grid->setColumnWidthTwips(2, 2820);
    grid->setFrozenColumns(1);
    // Scrolling hides the sections that are passed, and Qt gives a hidden section a size of 0, so
    // the width has to be kept apart from the header. The scrolling must not count as a resize
    // either: the signal count stays at the two calls above.
    grid->setLeftColumn(3);   // column 2 scrolled out keeps its width
    EXPECT_EQ(grid->columnWidthTwips(1), 1905);
    EXPECT_EQ(grid->columnWidthTwips(2), 2820);
    const ui::ColumnWidths& widths = *grid;
    EXPECT_EQ(widths.columnCount(), 5);
    EXPECT_EQ(resized.count(), 2);

    grid->view()->horizontalHeader()->resizeSection(1, 100);   // an operator's drag
    EXPECT_EQ(grid->columnWidthTwips(1), 1500);
    EXPECT_EQ(resized.count(), 3);
    // 15 twips make a pixel here, as the 100 px drag reading 1500 shows. 410 / 15 is 27.33: the
    // header is 27 px high, but the 410 comes back unrounded.
    grid->setRowHeightTwips(0, 410);
    EXPECT_EQ(grid->rowHeightTwips(0), 410);
    EXPECT_EQ(grid->view()->horizontalHeader()->height(), 27);
}

// A cut text widens its column while the grid has room; a wide text in a narrow grid takes
// only what is left, and columns that show their texts keep their widths.
TEST_F(FlexGridTest, columnsFitTheirTextsAsFarAsTheGridAllows)
{
    window.resize(900, 300);
    ASSERT_TRUE(show());
    const QFontMetrics metrics(grid->view()->font());
    const auto px = [&](int c) { return grid->view()->columnWidth(c); };
    grid->setColumnHidden(0, true);
    grid->setText(2, 1, QStringLiteral("RK26121300001"));
    grid->setText(3, 3, QStringLiteral("上海市浦东新区某某五金机电有限公司"));
    for (int c = 1; c < 5; ++c)
        grid->setColumnWidthTwips(c, 600);
    // 600 twips are 40 px, too narrow for the long texts above; 3000 are 200 px, more than column
    // 4 needs with its empty cells and short heading, so fitting has to leave it alone.
    grid->setColumnWidthTwips(4, 3000);
    grid->fitColumnsToContents();
    EXPECT_GE(px(1), metrics.horizontalAdvance(QStringLiteral("RK26121300001")));
    EXPECT_GE(px(2), metrics.horizontalAdvance(QStringLiteral("6003")));
    EXPECT_GE(px(3), metrics.horizontalAdvance(QStringLiteral("上海市浦东新区某某五金机电有限公司")));
    EXPECT_EQ(grid->columnWidthTwips(4), 3000) << "a column wide enough stays as it is";

    // Too little room for every text: the columns share it and still fit the grid.
    for (int c = 1; c < 5; ++c)
        grid->setColumnWidthTwips(c, 600);
    grid->setColumnWidthTwips(4, 9000);
    // Columns 1 to 3 are back at 40 px each and column 4 takes 600, so this is the width that
    // fitting may hand out. Without any, the checks on the shares would mean nothing.
    const int room = grid->view()->viewport()->width() - 3 * px(1) - px(4);
    ASSERT_GT(room, 0);
    grid->fitColumnsToContents();
    EXPECT_GT(px(3), px(1) - 1);
    EXPECT_LE(px(1) + px(2) + px(3) + px(4), grid->view()->viewport()->width());
    EXPECT_EQ(grid->columnWidthTwips(4), 9000);
}

// Sized to their texts, columns narrow as well as widen: to a data text or to a heading
// longer than the data; a grid too narrow for them all scrolls instead of cutting any.
TEST_F(FlexGridTest, columnsSizedToTheirTextsShowEveryTextWhole)
{
    window.resize(300, 300);
    ASSERT_TRUE(show());
    const QFontMetrics metrics(grid->view()->font());
    const QFontMetrics headings(grid->view()->horizontalHeader()->fontMetrics());
    grid->setColumnHidden(0, true);
    grid->setText(0, 4, QStringLiteral("一个很长的列标题文字"));
    grid->setText(2, 3, QStringLiteral("上海市浦东新区某某五金机电有限公司"));
    // 4000 twips are 266 px, far more than "B6" needs, and 600 are 40 px, too few for the long
    // name: one column has to shrink and the other to grow in the same call.
    grid->setColumnWidthTwips(1, 4000);
    grid->setColumnWidthTwips(3, 600);
    grid->sizeColumnsToTexts();
    const auto px = [&](int c) { return grid->view()->columnWidth(c); };
    EXPECT_GE(px(1), metrics.horizontalAdvance(QStringLiteral("B6")));
    EXPECT_LT(px(1), metrics.horizontalAdvance(QStringLiteral("B6")) + 20) << "a wide column narrows to its text";
    EXPECT_GE(px(2), metrics.horizontalAdvance(QStringLiteral("6003")));
    EXPECT_GE(px(3), metrics.horizontalAdvance(QStringLiteral("上海市浦东新区某某五金机电有限公司")));
    EXPECT_GE(px(4), headings.horizontalAdvance(QStringLiteral("一个很长的列标题文字")));
    EXPECT_TRUE(grid->isColumnHidden(0));
    EXPECT_GT(px(1) + px(2) + px(3) + px(4), grid->view()->viewport()->width()) << "none is squeezed to fit the grid";
}

// Fitting goes on after the first fit: rows that come later and a window that grows later get
// their texts whole, headings included, within the grid's width; a column the operator drags
// keeps its width from then on.
TEST_F(FlexGridTest, fittedColumnsFollowLaterRowsAndWidthsUntilTheOperatorDragsOne)
{
    window.resize(300, 300);
    ASSERT_TRUE(show());
    const QFontMetrics metrics(grid->view()->font());
    const QFontMetrics headings(grid->view()->horizontalHeader()->fontMetrics());
    const auto px = [&](int c) { return grid->view()->columnWidth(c); };
    const auto shownWidth = [&] { return px(1) + px(2) + px(3) + px(4); };
    grid->setColumnHidden(0, true);
    grid->setText(0, 4, QStringLiteral("一个很长的列标题文字"));
    for (int c = 1; c < 5; ++c)
        grid->setColumnWidthTwips(c, 600);
    // The only call to fit in this test; the later changes of width have to follow from it.
    grid->fitColumnsToContents();
    const QString code = QStringLiteral("RK26121300001");
    const QString firm = QStringLiteral("上海市浦东新区某某五金机电有限公司");
    grid->appendRow(QStringLiteral("7\t%1\t1\t%2\t").arg(code, firm));
    // Runs pending events before measuring, so that a refit left to the event loop has taken
    // place.
    QCoreApplication::processEvents();
    EXPECT_LE(shownWidth(), grid->view()->viewport()->width()) << "too narrow for every text: the columns share the room";
    EXPECT_LT(px(3), metrics.horizontalAdvance(firm));

    window.resize(1200, 300);   // a window manager maximising the window after it showed
    QCoreApplication::processEvents();
    EXPECT_GE(px(1), metrics.horizontalAdvance(code));
    EXPECT_GE(px(3), metrics.horizontalAdvance(firm));
    EXPECT_GE(px(4), headings.horizontalAdvance(QStringLiteral("一个很长的列标题文字")));
    EXPECT_LE(shownWidth(), grid->view()->viewport()->width());

    const int codeWidth = px(1);
    grid->view()->horizontalHeader()->resizeSection(3, 50);   // an operator's drag
    // Both texts are longer than those before and the window grows too, so a grid still fitting
    // would widen columns 1 and 3. Column 1 was not the one dragged, yet it must keep its width:
    // the drag ends the fitting for it as well.
    grid->appendRow(QStringLiteral("8\t%1XX\t2\t%2有限公司\t").arg(code, firm));
    window.resize(1300, 300);
    QCoreApplication::processEvents();
    EXPECT_EQ(px(3), 50);
    EXPECT_EQ(px(1), codeWidth) << "the operator's widths stand";
}

TEST_F(FlexGridTest, multiSelectionByClickCtrlAndShift)
{
    grid->setMultiSelect(true);
    ASSERT_TRUE(show());
    clickRow(2);
    clickRow(4, Qt::ControlModifier);
    EXPECT_EQ(grid->selectedRows(), (QList<int>{2, 4}));
    clickRow(2, Qt::ControlModifier);
    EXPECT_EQ(grid->selectedRows(), (QList<int>{4}));
    // A plain click replaces the selection and sets the row that Shift extends from, so 4 and then
    // Shift on 6 give 4, 5 and 6.
    clickRow(4);
    clickRow(6, Qt::ShiftModifier);   // from the row clicked last
    EXPECT_EQ(grid->selectedRows(), (QList<int>{4, 5, 6}));
    clickRow(1);
    EXPECT_EQ(grid->selectedRows(), (QList<int>{1}));
    EXPECT_EQ(grid->currentRow(), 1);
    // selectRow() changes one row and leaves the others: 1 stays selected beside 3 until its own
    // call takes it out.
    grid->selectRow(3, true);
    EXPECT_TRUE(grid->isRowSelected(3));
    grid->selectRow(1, false);
    EXPECT_EQ(grid->selectedRows(), (QList<int>{3}));

    grid->setMultiSelect(false);
    clickRow(2);
    clickRow(5, Qt::ControlModifier);
    EXPECT_EQ(grid->selectedRows(), (QList<int>{5}));
}

TEST_F(FlexGridTest, currentAndTopRowRestoreAPosition)
{
    QSignalSpy current(grid, &FlexGrid::currentRowChanged);
    grid->beginBulk();
    for (int r = 0; r < 200; ++r)
        grid->appendRow(QStringLiteral("k\t%1").arg(r));
    grid->endBulk();
    ASSERT_TRUE(show());
    // The list now has rows 0 to 206. The top row is set before the current one; 125 lies just
    // below 120, so making it current should not scroll the list.
    grid->setTopRow(120);
    grid->setCurrentRow(125);
    EXPECT_EQ(grid->topRow(), 120);
    EXPECT_EQ(grid->currentRow(), 125);
    EXPECT_TRUE(grid->isRowSelected(125));
    EXPECT_EQ(current.last().at(0).toInt(), 125);
    grid->setCurrentRow(130, false);
    EXPECT_FALSE(grid->isRowSelected(130));
}

TEST_F(FlexGridTest, windowHooksSeeKeysClicksAndMenus)
{
    ASSERT_TRUE(show());
    QList<int> keys;
    // The hook says through handled whether the grid may still act on the key. Return is kept from
    // the grid; Down is let through and moves the current row from 2 to 3.
    QObject::connect(grid, &FlexGrid::keyPressed, grid, [&](int key, Qt::KeyboardModifiers, bool* handled) {
        keys << key;
        *handled = key == Qt::Key_Return;
    });
    QSignalSpy doubled(grid, &FlexGrid::doubleClicked);
    QSignalSpy menu(grid, &FlexGrid::contextMenuRequested);
    grid->setCurrentRow(2);
    grid->setFocus();
    QTest::keyClick(grid->view(), Qt::Key_Return);
    QTest::keyClick(grid->view(), Qt::Key_Down);
    EXPECT_EQ(keys, (QList<int>{Qt::Key_Return, Qt::Key_Down}));
    EXPECT_EQ(grid->currentRow(), 3);
    QTest::mouseDClick(grid->view()->viewport(), Qt::LeftButton, {}, rowPoint(4));
    ASSERT_EQ(doubled.count(), 1);
    EXPECT_EQ(doubled.at(0), (QList<QVariant>{4, 1}));
    // Raises the view's signal directly instead of sending an event. It carries a viewport point,
    // and the grid has to pass on the global one, which is what a popup menu is placed by.
    Q_EMIT grid->view()->customContextMenuRequested(rowPoint(4));
    ASSERT_EQ(menu.count(), 1);
    EXPECT_EQ(menu.at(0).at(0).toPoint(), grid->view()->viewport()->mapToGlobal(rowPoint(4)));
}

// A list whose key columns are hidden, set to a row before it is shown, steps on from that
// row by the arrow keys, up as well as down.
TEST_F(FlexGridTest, arrowsStepFromARowSetWhileTheKeyColumnsAreHidden)
{
    for (int col : {0, 1})
        grid->setColumnHidden(col, true);
    // Only the first pass sets the row before the window is up; the second finds it shown already.
    // The last row steps up and the first steps down, so the key has somewhere to go.
    for (const auto& [from, key, to] : {std::tuple{6, Qt::Key_Up, 5}, std::tuple{1, Qt::Key_Down, 2}}) {
        grid->setCurrentRow(from);
        ASSERT_TRUE(show());
        grid->setFocus();
        QTest::keyClick(grid->view(), key);
        EXPECT_EQ(grid->currentRow(), to) << "from row " << from;
        // Arrow keys start from the view's current index, so that has to lie in a column that
        // shows.
        EXPECT_FALSE(grid->isColumnHidden(grid->view()->currentIndex().column()));
    }
}

TEST_F(FlexGridTest, frozenColumnsCountAfterColumnZero)
{
    grid->setColumnCount(12);
    for (int c = 0; c < 12; ++c)
        grid->setColumnWidthTwips(c, 1500);
    ASSERT_TRUE(show());
    // Freezing 2 keeps columns 1 and 2 beside column 0, which stays as well. With 7 as the left
    // column, 3 to 6 are scrolled out by hiding their sections.
    grid->setFrozenColumns(2);
    grid->setLeftColumn(7);
    const QHeaderView* header = grid->view()->horizontalHeader();
    for (int c : {0, 1, 2, 7})
        EXPECT_FALSE(header->isSectionHidden(c)) << c;
    for (int c : {3, 4, 5, 6})
        EXPECT_TRUE(header->isSectionHidden(c)) << c;
    QTest::keyClick(grid->view(), Qt::Key_Left);
    EXPECT_EQ(grid->leftColumn(), 6);
    EXPECT_EQ(grid->frozenColumns(), 2);
}

TEST(FlexModelTest, staysConsistentThroughFillsAndResets)
{
    FlexGrid grid;
    // Does most of the checking: it listens to the model's signals and tests its counts and
    // indexes as they change. In Fatal mode a breach ends the whole test program through qFatal()
    // instead of failing one expectation.
    QAbstractItemModelTester tester(grid.model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    grid.setColumnCount(4);
    for (int r = 0; r < 20; ++r)
        grid.appendRow(QStringLiteral("%1\ta\tb").arg(r));
    grid.removeRow(3);
    grid.setRowBackground(4, Qt::red);
    grid.setRowHidden(5, true);
    // The refill follows a removed, a coloured and a hidden row, so state kept by row has to go
    // with the old rows. The steps after it change the shape again: more header rows, fewer
    // columns, then fewer rows.
    grid.beginBulk();
    grid.setRowCount(1);
    for (int r = 0; r < 500; ++r)
        grid.appendRow(QString::number(r));
    grid.endBulk();
    grid.setFixedRows(2);
    grid.setColumnCount(2);
    grid.setRowCount(10);
    grid.setText(4, 1, QStringLiteral("x"));
    EXPECT_EQ(grid.rowCount(), 10);
    EXPECT_EQ(grid.text(4, 1), QStringLiteral("x"));
}

TEST(FlexGridVolumeTest, hundredThousandRowsFillAndReachTheLastRow)
{
    ShownWindow window;
    auto* grid = window.add(new FlexGrid);
    grid->setColumnCount(8);
    grid->setColumnFormat(4, QStringLiteral("#,###0.00"));
    ASSERT_TRUE(window.showActive());
    const ui::RowBorder sides{QColor(Qt::gray), true, false, true, true, false, false};
    grid->beginBulk();
    for (int r = 0; r < 100000; ++r) {
        // Column 4 holds r * 0.5. The last row, r = 99999 at grid row 100000, gets 49999.5 and
        // shows 49,999.50.
        const int row = grid->appendRow(QStringLiteral("%1\t%1\tA%1\t名称\t%2\t个\t\t").arg(r).arg(r * 0.5));
        grid->setRowBorder(row, sides);
        if (r % 7 == 0)
            grid->setRowBackground(row, QColor(251, 233, 138));
    }
    grid->endBulk();
    grid->setTopRow(99999);
    grid->setCurrentRow(100000);
    EXPECT_EQ(grid->rowCount(), 100001);
    EXPECT_EQ(grid->currentRow(), 100000);
    // Row 99999 has one row below it and cannot come to the top of a taller view; the top stops
    // where the last page fills it. 99900 leaves room for about a hundred shown rows.
    EXPECT_GE(grid->topRow(), 99900);
    EXPECT_EQ(grid->displayText(100000, 4), QStringLiteral("49,999.50"));
    EXPECT_EQ(grid->rowBorder(77777), sides);
}

// Rows "<i>\tC<i>\t<i/4>" of a list too long to fill, with the pages the grid asked for; rows
// listed in `gone` read as no longer there.
class PagedRows : public ui::RowSource {
public:
    explicit PagedRows(int rows) : m_rows(rows) {}
    int count() const override { return m_rows; }
    // Gives one text for every row asked for. A row in gone yields an empty string in its place,
    // as leaving it out would shift the texts after it to the wrong rows. Rows count from 0 here,
    // without the grid's header.
    QStringList rows(int first, int count) override
    {
        reads << qMakePair(first, count);
        QStringList texts;
        for (int i = first; i < first + count; ++i)
            texts << (gone.contains(i) ? QString() : QStringLiteral("%1\tC%1\t%2").arg(i).arg(i * 0.25, 0, 'f', 2));
        return texts;
    }

    QList<QPair<int, int>> reads;   // first row, count
    QSet<int> gone;

private:
    int m_rows;
};

TEST(FlexGridSourceTest, rowsAreCountedAtOnceAndReadOnlyWhereShownOrAskedFor)
{
    ShownWindow window;
    auto* grid = window.add(new FlexGrid);
    grid->setColumnCount(3);
    auto source = std::make_shared<PagedRows>(100000);
    grid->model()->setRowSource(source);
    EXPECT_EQ(grid->rowCount(), 100001);
    EXPECT_TRUE(source->reads.isEmpty()) << "nothing is read before it is shown";

    ASSERT_TRUE(window.showActive());
    grid->setFocus();
    grid->setCurrentRow(1);
    QTest::keyClick(grid->view(), Qt::Key_End, Qt::ControlModifier);
    QCoreApplication::processEvents();
    EXPECT_EQ(grid->currentRow(), 100000);
    // Grid row 100000 is source row 99999, as the header is row 0. Grid row 50000 is source row
    // 49999, and 49999 * 0.25 is 12499.75.
    EXPECT_EQ(grid->text(100000, 1), QStringLiteral("C99999"));
    EXPECT_EQ(grid->text(50000, 2), QStringLiteral("12499.75"));
    ASSERT_FALSE(source->reads.isEmpty());
    // The page size is left to the grid: a read passes if it lies in the first or last 1000 rows
    // or takes in source row 49999, which text() asked for above. A grid that read its way down to
    // the end would fail.
    for (const auto& [first, count] : std::as_const(source->reads)) {
        const bool start = first + count <= 1000;
        const bool end = first >= 99000;
        const bool asked = first <= 49999 && 49999 < first + count;
        EXPECT_TRUE(start || end || asked) << "rows " << first << " to " << first + count - 1 << " were read";
    }
}

TEST(FlexGridSourceTest, rowsKeepTheirTextsThroughRemovalsWritesAndAppends)
{
    FlexGrid grid;
    QAbstractItemModelTester tester(grid.model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    grid.setColumnCount(3);
    auto source = std::make_shared<PagedRows>(1000);
    source->gone = {700};
    grid.model()->setRowSource(source);
    // Grid row 1 was source row 0; after the removal grid row n is source row n, so row 500 reads
    // C500 and the last row, 999, reads C999.
    grid.removeRow(1);                       // the source's first row, before anything is read
    EXPECT_EQ(grid.text(1, 1), QStringLiteral("C1"));
    EXPECT_EQ(grid.text(500, 1), QStringLiteral("C500"));
    EXPECT_EQ(grid.text(999, 1), QStringLiteral("C999"));
    EXPECT_EQ(grid.text(700, 1), QString()) << "a row that is no longer there reads empty";
    // Writing one cell of a row that came from the source must keep its other texts.
    grid.setText(10, 2, QStringLiteral("x"));
    EXPECT_EQ(grid.text(10, 1), QStringLiteral("C10"));
    EXPECT_EQ(grid.text(10, 2), QStringLiteral("x"));
    EXPECT_EQ(grid.appendRow(QStringLiteral("new\tN")), 1000);
    EXPECT_EQ(grid.text(1000, 1), QStringLiteral("N"));
    EXPECT_EQ(grid.text(999, 1), QStringLiteral("C999"));
}

TEST(FlexGridSourceTest, emptyingTheGridLetsTheSourceGo)
{
    FlexGrid grid;
    grid.setColumnCount(2);
    auto source = std::make_shared<PagedRows>(10);
    // Watches the source without keeping it alive. The move below gives up the test's own
    // reference, so expired() tells whether the grid let go of the last one.
    const std::weak_ptr<PagedRows> watch = source;
    grid.model()->setRowSource(std::move(source));
    EXPECT_EQ(grid.text(5, 1), QStringLiteral("C4"));
    grid.setRowCount(grid.fixedRows());
    EXPECT_EQ(grid.rowCount(), grid.fixedRows());
    EXPECT_TRUE(watch.expired());
}

} // namespace
