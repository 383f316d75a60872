/*
 * Exercises a search field with a drop-down list, the list panel on its own and a combo box whose
 * rows carry extra cells, mostly with simulated keys and clicks in a shown window. Much of it is
 * about focus: the search field keeps it while its list is open, browsed or clicked. That field
 * leaves the rows and the checking to its window through signals, whose handlers answer through a
 * bool pointer. Such a handler must therefore run during the emit; a queued one would answer too
 * late.
 */
#include "platform/ui/input/CodeCombo.h"
#include "platform/ui/input/ListPopup.h"
#include "platform/ui/input/SearchCombo.h"
#include "ShownWindow.h"

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTableWidget>
#include <gtest/gtest.h>

namespace {

using ui::SearchCombo;

// A bill head: a supplier lookup field between two plain boxes. The window's part is played
// by the handlers below: list on typing, refuse unknown numbers on leaving.
class SearchComboTest : public ::testing::Test {
protected:
    // The focus is set only after the window is active, since widgets of an inactive window do not
    // get it; the tests rely on starting in the combo's line edit.
    void SetUp() override
    {
        // The order of adding is also the tab order, so moving on from the combo leads to `after`.
        before = window.add(new QLineEdit);
        combo = window.add(new SearchCombo);
        after = window.add(new QLineEdit);
        combo->setHeadings({"搜索", "代码", "名称"});
        // Column 0 holds the search text that fill() puts in each row; it is data for the window,
        // not for the user.
        combo->setListColumnHidden(0, true);
        // Listens to the release, not the press, because by then the line edit already holds the
        // typed character that fill() searches for.
        QObject::connect(combo, &SearchCombo::keyReleased, combo, [this](int key, Qt::KeyboardModifiers) {
            // Keys outside printable ASCII must not refill the list: releasing Down would lose the
            // current row, and releasing Escape would reopen the list it had just closed.
            if (key < Qt::Key_Space || key > Qt::Key_AsciiTilde)
                return;
            fill();
            if (!combo->isOpen())
                combo->open();
        });
        // An empty field may be left, and so may a text starting with a capital S; the comparison
        // is case-sensitive, so "s01" would be refused although fill() finds it.
        QObject::connect(combo, &SearchCombo::validating, combo, [this](bool* cancel) {
            ++validations;
            *cancel = !combo->text().isEmpty() && !combo->text().startsWith(QLatin1Char('S'));
        });
        ASSERT_TRUE(window.showActive());
        combo->setFocus();
        ASSERT_EQ(QApplication::focusWidget(), combo->lineEdit());
    }

    void fill()
    {
        // Rows are replaced, not added to, on each key. "s0" leaves S01 and S02, since S10 does
        // not contain it; an empty text lists all three.
        combo->clearRows();
        for (const char* number : {"S01", "S02", "S10"})
            if (QString::fromLatin1(number).contains(combo->text().trimmed(), Qt::CaseInsensitive))
                combo->addRow({combo->text(), QString::fromLatin1(number), QStringLiteral("供应商")});
    }

    ShownWindow window;
    QLineEdit* before = nullptr;
    SearchCombo* combo = nullptr;
    QLineEdit* after = nullptr;
    // Counts every request, refused or not.
    int validations = 0;
};

TEST_F(SearchComboTest, typingGoesOnWhileTheListShows)
{
    QTest::keyClicks(combo->lineEdit(), QStringLiteral("s0"));
    EXPECT_TRUE(combo->isOpen());
    EXPECT_EQ(QApplication::focusWidget(), combo->lineEdit());
    EXPECT_EQ(combo->rowCount(), 2);
    QTest::keyClicks(combo->lineEdit(), QStringLiteral("2"));
    EXPECT_EQ(combo->text(), QStringLiteral("s02"));
    EXPECT_EQ(combo->rowCount(), 1);
    EXPECT_EQ(combo->cell(0, 1), QStringLiteral("S02"));
    EXPECT_TRUE(combo->list()->table()->isColumnHidden(0));
}

TEST_F(SearchComboTest, keysMoveInTheListWithoutTakingTheFocus)
{
    QTest::keyClicks(combo->lineEdit(), QStringLiteral("S"));
    ASSERT_EQ(combo->rowCount(), 3);
    // Filling and opening select nothing, so the first Down lands on row 0 and the second on row
    // 1.
    EXPECT_EQ(combo->currentRow(), -1);
    QTest::keyClick(combo->lineEdit(), Qt::Key_Down);
    QTest::keyClick(combo->lineEdit(), Qt::Key_Down);
    EXPECT_EQ(combo->currentRow(), 1);
    // Page Down stops at the last row instead of running past it.
    QTest::keyClick(combo->lineEdit(), Qt::Key_PageDown);
    EXPECT_EQ(combo->currentRow(), 2);
    QTest::keyClick(combo->lineEdit(), Qt::Key_Up);
    EXPECT_EQ(combo->currentRow(), 1);
    EXPECT_EQ(QApplication::focusWidget(), combo->lineEdit());
    QTest::keyClick(combo->lineEdit(), Qt::Key_Escape);
    EXPECT_FALSE(combo->isOpen());
}

TEST_F(SearchComboTest, aClickedRowIsChosenAndTheFocusStays)
{
    QSignalSpy chosen(combo, &SearchCombo::rowChosen);
    QSignalSpy left(combo, &SearchCombo::focusLeft);
    QTest::keyClicks(combo->lineEdit(), QStringLiteral("S"));
    QTableWidget* table = combo->list()->table();
    // Column 1, because a hidden column has no rectangle to click; the result is in the viewport's
    // coordinates, so the click goes to the viewport.
    const QRect row2 = table->visualRect(table->model()->index(2, 1));
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, row2.center());
    ASSERT_EQ(chosen.count(), 1);
    EXPECT_EQ(chosen.at(0).at(0).toInt(), 2);
    EXPECT_FALSE(combo->isOpen());
    EXPECT_EQ(QApplication::focusWidget(), combo->lineEdit());
    // Choosing from the list must not count as leaving the field, or the window would judge a
    // half-typed number.
    EXPECT_EQ(validations, 0);
    EXPECT_EQ(left.count(), 0);
}

TEST_F(SearchComboTest, refusedValidationKeepsTheFocusAndTheText)
{
    QSignalSpy left(combo, &SearchCombo::focusLeft);
    QSignalSpy entered(combo, &SearchCombo::focusEntered);
    QTest::keyClicks(combo->lineEdit(), QStringLiteral("x9"));
    after->setFocus();
    EXPECT_EQ(validations, 1);
    QCoreApplication::processEvents();   // the focus comes back before further input
    EXPECT_EQ(QApplication::focusWidget(), combo->lineEdit());
    EXPECT_EQ(combo->text(), QStringLiteral("x9"));
    // A refused leave is reported neither as leaving nor as entering again, so the window's
    // handlers see one unbroken stay.
    EXPECT_EQ(left.count(), 0);
    EXPECT_EQ(entered.count(), 0);

    combo->setText(QStringLiteral("S01"));
    QTest::keyClick(combo->lineEdit(), Qt::Key_Return);   // Enter moves on as Tab does
    EXPECT_EQ(QApplication::focusWidget(), after);
    // One refusal for "x9" and one pass for "S01"; only the pass emits focusLeft.
    EXPECT_EQ(validations, 2);
    EXPECT_EQ(left.count(), 1);
}

TEST_F(SearchComboTest, openingCanBeRefusedForAPicker)
{
    QSignalSpy opening(combo, &SearchCombo::opening);
    bool refuse = true;
    // `refuse` is captured by reference, so the change further down reaches this same handler.
    QObject::connect(combo, &SearchCombo::opening, combo, [&](bool* cancel) { *cancel = refuse; });
    QTest::keyClick(combo->lineEdit(), Qt::Key_F4);
    QTest::keyClick(combo->lineEdit(), Qt::Key_Down, Qt::AltModifier);
    // Both F4 and Alt+Down ask first, and a refused request is still announced, which lets a
    // window show a picker of its own instead.
    EXPECT_EQ(opening.count(), 2);
    EXPECT_FALSE(combo->isOpen());
    refuse = false;
    QTest::keyClick(combo->lineEdit(), Qt::Key_F4);
    EXPECT_TRUE(combo->isOpen());
}

TEST_F(SearchComboTest, windowKeyHandlersComeFirst)
{
    QList<int> keys;
    // A key marked as handled stops here; one that is not goes on to the line edit, so A is both
    // recorded and typed.
    QObject::connect(combo, &SearchCombo::keyPressed, combo, [&](int key, Qt::KeyboardModifiers, bool* handled) {
        keys << key;
        *handled = key == Qt::Key_F7;
    });
    QTest::keyClick(combo->lineEdit(), Qt::Key_F7);
    QTest::keyClick(combo->lineEdit(), Qt::Key_A);
    EXPECT_EQ(keys, (QList<int>{Qt::Key_F7, Qt::Key_A}));
    EXPECT_EQ(combo->text(), QStringLiteral("a"));
}

TEST_F(SearchComboTest, looksShowHeadingsOrOneRow)
{
    QTest::keyClicks(combo->lineEdit(), QStringLiteral("S"));
    EXPECT_FALSE(combo->list()->table()->horizontalHeader()->isHidden());
    const int searchHeight = combo->list()->height();
    // The look changes while the list is open and must take effect at once, without closing it:
    // the headings go and the height shrinks.
    combo->setLook(SearchCombo::Look::Collapsed);
    EXPECT_TRUE(combo->list()->table()->horizontalHeader()->isHidden());
    EXPECT_LT(combo->list()->height(), searchHeight);
    EXPECT_EQ(combo->list()->parentWidget(), &window);   // a child of the window, not a popup
}

TEST(ListPopupTest, choosesByClickOrEnterAndTakesNoFocus)
{
    ShownWindow window;
    auto* edit = window.add(new QLineEdit);
    auto* popup = new ui::ListPopup(&window);
    popup->setHeadings({"代码", "名称", "规格"});
    popup->setRows({{"A01", "螺丝", "M6"}, {"A02", "螺母", "M6"}});
    ASSERT_TRUE(window.showActive());
    edit->setFocus();
    // The width is not in pixels: 3645 comes out as 243, fifteen to the pixel.
    popup->showBelow(QRect(10, 10, 80, 20), 3645);
    EXPECT_TRUE(popup->isVisible());
    EXPECT_EQ(popup->width(), 243);
    EXPECT_EQ(popup->y(), 30);   // right under the cell
    EXPECT_EQ(QApplication::focusWidget(), edit);
    EXPECT_EQ(popup->cell(1, 1), QStringLiteral("螺母"));

    QSignalSpy chosen(popup, &ui::ListPopup::chosen);
    QTableWidget* table = popup->table();
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualRect(table->model()->index(1, 0)).center());
    // Unlike the search field's list, this panel lets a click move the focus to its table.
    EXPECT_EQ(QApplication::focusWidget(), table);   // the grid's focus-out checks for this
    popup->selectRow(0);
    QTest::keyClick(table, Qt::Key_Return);
    // The click and Return make two; selectRow() only moves the selection and announces no choice.
    ASSERT_EQ(chosen.count(), 2);
    EXPECT_EQ(chosen.at(0).at(0).toInt(), 1);
    EXPECT_EQ(chosen.at(1).at(0).toInt(), 0);
    // The result says whether the list used the key, so the owner can treat a refused one as
    // typing.
    EXPECT_TRUE(popup->handleKey(Qt::Key_Down));
    EXPECT_EQ(popup->selectedRow(), 1);
    EXPECT_FALSE(popup->handleKey(Qt::Key_A));
    popup->clear();
    EXPECT_EQ(popup->selectedRow(), -1);
}

TEST(ListPopupTest, showsEightWholeRowsHeadingsAndWholeColumnsWhereverItOpens)
{
    ShownWindow window(QSize(640, 320));
    auto* popup = new ui::ListPopup(&window);
    popup->setHeadings({"代码", "名称", "规格型号"});
    QList<QStringList> rows;
    // Forty rows are more than the list shows at once, so a vertical scroll bar takes part of the
    // width; the long names make the columns wider than the width asked for.
    for (int i = 0; i < 40; ++i)
        rows << QStringList{QStringLiteral("01%1").arg(i, 2, 10, QLatin1Char('0')),
                            QStringLiteral("铝合金外壳散热组件%1").arg(i), QStringLiteral("PCB-A01 100x80mm")};
    popup->setRows(rows);
    ASSERT_TRUE(window.showActive());
    QTableWidget* table = popup->table();
    // The second cell ends at 220 in a window asked to be 320 high, which leaves about 100 pixels
    // below it. The list must then find its room elsewhere, still inside the window and clear of
    // the cell.
    for (const QRect cell : {QRect(10, 10, 80, 20), QRect(10, 200, 80, 20)}) {
        SCOPED_TRACE(cell.y());
        popup->showBelow(cell, 1000);
        EXPECT_FALSE(table->horizontalHeader()->isHidden());
        EXPECT_FALSE(table->horizontalScrollBar()->isVisible());
        EXPECT_GE(table->viewport()->height(), 8 * table->rowHeight(0)) << "eight whole rows";
        int needed = 0;
        // QTableView makes sizeHintForColumn() protected while its base class has it public, hence
        // the base pointer.
        const QAbstractItemView* view = table;
        for (int col = 0; col < table->columnCount(); ++col) {
            EXPECT_GE(table->columnWidth(col), view->sizeHintForColumn(col)) << col;
            needed += view->sizeHintForColumn(col);
        }
        // Measured on the viewport, which excludes the scroll bar; the table's own width would
        // hide a covered last column.
        EXPECT_GE(table->viewport()->width(), needed) << "the scroll bar covers no column";
        EXPECT_TRUE(window.rect().contains(popup->geometry()));
        EXPECT_FALSE(popup->geometry().intersects(cell)) << "the list never covers its cell";
    }
}

TEST(CodeComboTest, rowsCarryCellsBehindTheShownOne)
{
    // The first cell is the item's text and the others travel with it unseen, here the first and
    // last day of the period.
    ui::CodeCombo combo;
    combo.addRow({"本月", "2024-03-01", "2024-03-31"});
    combo.addRow({"本年", "2024-01-01", "2024-12-31"});
    EXPECT_EQ(combo.itemText(1), QStringLiteral("本年"));
    EXPECT_EQ(combo.cell(1, 2), QStringLiteral("2024-12-31"));
    // A row that does not exist reads as an empty text.
    EXPECT_EQ(combo.cell(5, 0), QString());
    combo.setCurrentIndex(0);
    EXPECT_EQ(combo.currentCell(1), QStringLiteral("2024-03-01"));
    // Finds a row by one of its unseen cells and makes it current; the result tells whether there
    // was such a row.
    EXPECT_TRUE(combo.selectByCell(1, QStringLiteral("2024-01-01")));
    EXPECT_EQ(combo.currentIndex(), 1);
    EXPECT_FALSE(combo.selectByCell(1, QStringLiteral("none")));
    combo.clearRows();
    EXPECT_EQ(combo.count(), 0);
}

} // namespace
