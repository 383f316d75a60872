/*
 * Checks that GridLink keeps a grid of lines and its totals grid in step: left column, frozen
 * columns, widths and hidden columns. The fixture sets up columns on the lines alone and links the
 * two; the tests then change one grid and compare the other. Scrolling goes by whole columns,
 * hiding the sections that are passed, so shown sections and their x positions are compared.
 * Header sections count from 0 where grid columns count from 1.
 */
#include "platform/ui/grid/GridLink.h"

#include "platform/ui/grid/SpreadGrid.h"
#include "platform/ui/grid/SpreadView.h"
#include "ShownWindow.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

using ui::SpreadGrid;

// Twelve columns of 10 characters in a window that shows about five of them.
class GridLinkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        lines = window.add(new SpreadGrid);
        totals = window.add(new SpreadGrid);
        lines->setColumnCount(13);
        lines->setRowCount(30);
        for (int c = 0; c < 13; ++c) {
            lines->setColumnWidth(c, c == 0 ? 3 : 10);
            lines->setText(0, c, QString::number(c));
        }
        // Linked before the totals grid has rows; only its row count is set afterwards, since its
        // columns come from the lines.
        link = new ui::GridLink(lines, totals);
        totals->setRowCount(2);
        ASSERT_TRUE(window.showActive());
    }

    // Columns whose header section is on screen, in order.
    static QList<int> shownColumns(const SpreadGrid* grid)
    {
        const QHeaderView* header = grid->view()->horizontalHeader();
        QList<int> shown;
        // A section counts as shown once its left edge is inside the viewport, so the last one
        // listed may be cut. Column 0 is the row header and has no section.
        for (int s = 0; s < header->count(); ++s)
            if (!header->isSectionHidden(s) && header->sectionViewportPosition(s) < grid->view()->viewport()->width())
                shown << s + 1;
        return shown;
    }

    static int xOf(const SpreadGrid* grid, int col)
    {
        return grid->view()->horizontalHeader()->sectionViewportPosition(col - 1);
    }

    ShownWindow window{QSize(560, 320)};
    SpreadGrid* lines = nullptr;
    SpreadGrid* totals = nullptr;
    ui::GridLink* link = nullptr;
};

TEST_F(GridLinkTest, frozenColumnsStayWhileTheLeftColumnMoves)
{
    lines->setFrozenColumns(2);
    EXPECT_EQ(totals->frozenColumns(), 2);
    const int frozenX = xOf(lines, 2);
    QSignalSpy moved(lines, &SpreadGrid::leftColumnChanged);

    // Behind two frozen columns the left column starts at 3, hence the signal's 3 and 6, old and
    // new.
    lines->setLeftColumn(6);
    EXPECT_EQ(shownColumns(lines).mid(0, 3), (QList<int>{1, 2, 6}));
    EXPECT_EQ(xOf(lines, 2), frozenX);
    EXPECT_EQ(moved.at(0), (QList<QVariant>{3, 6}));
    EXPECT_EQ(lines->view()->horizontalScrollBar()->value(), 0);
    EXPECT_FALSE(lines->isColumnHidden(4));   // scrolled out is not hidden

    lines->view()->columnBar()->setValue(3);   // the bar counts sections
    EXPECT_EQ(lines->leftColumn(), 4);
    EXPECT_EQ(totals->leftColumn(), 4);

    // The left column stays 4, so columns 1 and 2, no longer frozen, go out of view.
    lines->setFrozenColumns(0);
    EXPECT_EQ(totals->frozenColumns(), 0);
    EXPECT_EQ(shownColumns(lines).first(), 4);
}

TEST_F(GridLinkTest, totalsFollowTheLinesBothWays)
{
    lines->setLeftColumn(5);
    EXPECT_EQ(totals->leftColumn(), 5);
    totals->setLeftColumn(8);
    EXPECT_EQ(lines->leftColumn(), 8);
    EXPECT_EQ(shownColumns(totals).first(), shownColumns(lines).first());
    for (int c : shownColumns(lines))
        EXPECT_EQ(xOf(totals, c), xOf(lines, c)) << c;
}

TEST_F(GridLinkTest, widthsAndHiddenColumnsAreCopied)
{
    lines->setColumnWidth(3, 15.83);
    lines->setColumnHidden(5, true);
    EXPECT_DOUBLE_EQ(totals->columnWidth(3), 15.83);
    EXPECT_TRUE(totals->isColumnHidden(5));
    lines->view()->horizontalHeader()->resizeSection(0, 150);   // as an operator's drag
    EXPECT_EQ(totals->view()->horizontalHeader()->sectionSize(0), 150);
    EXPECT_EQ(totals->view()->verticalHeader()->width(), lines->view()->verticalHeader()->width());
    EXPECT_TRUE(totals->isRowHeaderVisible());
    EXPECT_TRUE(totals->isRowHidden(0));   // the totals grid shows no header row
}

TEST_F(GridLinkTest, movingTheActiveCellScrollsByWholeColumns)
{
    lines->setFrozenColumns(1);
    lines->setFocus();
    lines->setActiveCell(1, 1, ui::Notify::No);
    // Eight steps from column 1 reach 9, beyond what the window shows, so the grid has to scroll
    // until that cell is whole in view.
    for (int i = 0; i < 8; ++i)
        QTest::keyClick(lines->view(), Qt::Key_Right);
    EXPECT_EQ(lines->activeCol(), 9);
    EXPECT_TRUE(shownColumns(lines).contains(9));
    const QRect cell = lines->view()->gridCellRect(1, 9);
    EXPECT_LE(cell.right(), lines->view()->viewport()->width());
    EXPECT_GT(lines->leftColumn(), 2);
    EXPECT_EQ(totals->leftColumn(), lines->leftColumn());

    // Seven steps back end at 2, the first column after the frozen one, which has to become the
    // left column again.
    for (int i = 0; i < 7; ++i)
        QTest::keyClick(lines->view(), Qt::Key_Left);
    EXPECT_EQ(lines->activeCol(), 2);
    EXPECT_EQ(lines->leftColumn(), 2);
    EXPECT_EQ(shownColumns(lines).mid(0, 2), (QList<int>{1, 2}));
}

} // namespace
