/*
 * Drives a SpreadGrid through the events an operator would cause and checks three results: the
 * stored text, the active cell and the signals sent. The fixture builds a bill-like grid and a
 * line edit in a shown window for each test, and its helpers send clicks and keys to the grid's
 * view, not to the grid itself. Every leavingCell signal is recorded in a shared list and answered
 * from a shared flag, so a test can inspect or refuse a move. Tests place the active cell silently
 * first, so that only the moves under test are recorded. The model, the number reader and pasting
 * into a line edit are tested without the fixture.
 */
#include "platform/ui/grid/SpreadGrid.h"

#include "platform/ui/grid/GridUnits.h"
#include "platform/ui/input/NumberText.h"
#include "platform/ui/input/SingleLinePaste.h"
#include "platform/ui/prompts/ScriptedPrompts.h"
#include "platform/ui/grid/SpreadModel.h"
#include "platform/ui/grid/SpreadView.h"
#include "platform/ui/grid/TipLabel.h"
#include "ShownWindow.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QSignalSpy>
#include <QTest>
#include <cmath>
#include <gtest/gtest.h>

namespace {

using ui::CellFormat;
using ui::SpreadGrid;

// Grid columns count from 1 because column 0 holds the row headings, and row 0 likewise holds the
// column headings. The view counts from 0 without them, so grid column Name is view column Name -
// 1.
enum Col { Code = 1, Name, Qty, Price, Amount, Done, Kind, Unit };

// One leavingCell signal. The target is -1, -1 when the focus goes to another control and there is
// no next cell. The text is read while the signal is being handled, so it shows whether the edit
// was already committed at that moment.
struct Leave {
    int row, col, newRow, newCol;
    QString textAtLeave;
    bool operator==(const Leave&) const = default;
};

// A bill-like grid: code (lookup with picker), name, quantity (>= 0), price, amount = E#*F#
// written as C#*D# here, a check column, a plain list and an editable list.
class SpreadGridTest : public ::testing::Test {
protected:
    // Formats are set before the window is shown, and the focus is given last, because a widget
    // takes the keyboard focus only in an active window. The grid hands its focus on to its view,
    // which is why the view is the one checked.
    void SetUp() override
    {
        grid = window.add(new SpreadGrid);
        other = window.add(new QLineEdit);
        // Both counts include the headings: 9 columns leave 1 to 8 for data, which is exactly Code
        // to Unit, and 21 rows leave 1 to 20. Tests that speak of the last cell mean 20/Unit.
        grid->setColumnCount(9);
        grid->setRowCount(21);
        grid->setColumnFormat(Code, CellFormat::editableList({"A01", "A02", "A03"}, true));
        grid->setColumnFormat(Qty, CellFormat::number(2, 0.0));
        grid->setColumnFormat(Price, CellFormat::number(2));
        grid->setColumnFormat(Amount, CellFormat::money(2));
        // Letters count from the first data column, so A is column 1, C is Qty (3) and D is Price
        // (4). The # stands for the row being computed. Moving a column in the enum means changing
        // this text too.
        grid->setColumnFormula(Amount, QStringLiteral("C#*D#"));
        grid->setColumnFormat(Done, CellFormat::check(QStringLiteral("是")));
        grid->setColumnFormat(Kind, CellFormat::list({"入库", "出库"}));
        grid->setColumnFormat(Unit, CellFormat::editableList({"个", "箱", "件"}));
        for (int c = 1; c < grid->columnCount(); ++c)
            grid->setColumnWidth(c, 8);
        // The slot runs inside the emit, since both ends live in one thread, so the grid can read
        // the answer in cancel as soon as the emit returns. Recording comes before the answer, so
        // refused moves are counted as well.
        QObject::connect(grid, &SpreadGrid::leavingCell, grid, [this](int r, int c, int nr, int nc, bool* cancel) {
            leaves << Leave{r, c, nr, nc, grid->text(r, c)};
            *cancel = refuseLeave;
        });
        ASSERT_TRUE(window.showActive());
        grid->setFocus();
        ASSERT_TRUE(grid->view()->hasFocus());
    }

    // Mouse events have to go to the viewport, the child that shows the cells in a Qt scroll area.
    // The view's cell rectangles are used in its coordinates without conversion.
    QWidget* viewport() const { return grid->view()->viewport(); }
    void click(int row, int col)
    {
        QTest::mouseClick(viewport(), Qt::LeftButton, {}, grid->view()->gridCellRect(row, col).center());
    }
    // Aims 4 pixels inside the cell's right edge, at mid height, where a drop-down button is
    // drawn. A plain click() hits the centre and so tests the cell itself.
    void clickButton(int row, int col)
    {
        const QRect r = grid->view()->gridCellRect(row, col);
        QTest::mouseClick(viewport(), Qt::LeftButton, {}, QPoint(r.right() - 4, r.center().y()));
    }
    // Keys are sent to the view even while an edit is open, so these tests also rely on the view
    // to bring them into its editor. A test that needs the widget really holding the focus asks
    // QApplication for it.
    void key(Qt::Key k, Qt::KeyboardModifiers m = {}) { QTest::keyClick(grid->view(), k, m); }
    // QTest only spells out ASCII; other characters go as the text of an unnamed key.
    void type(const QString& text)
    {
        // Goes through the text by UTF-16 unit, one key for each. A character outside the basic
        // plane would be split into two halves here, so it has to be sent as a single event
        // instead.
        for (QChar ch : text) {
            if (ch.unicode() < 128)
                QTest::keyClick(grid->view(), char(ch.unicode()));
            else
                QTest::sendKeyEvent(QTest::Click, grid->view(), Qt::Key_unknown, QString(ch), Qt::NoModifier);
        }
    }
    // Moves without asking, so the move adds nothing to leaves and ignores refuseLeave. A failed
    // assertion here returns from this helper only; the test itself goes on.
    void goTo(int row, int col)
    {
        ASSERT_TRUE(grid->setActiveCell(row, col, ui::Notify::No));
    }

    QList<Leave> leaves;   // before the window, which reports to it while closing
    // Has to stay ahead of the window like the list above: members are destroyed in reverse order,
    // and the leavingCell slot reads this flag too.
    bool refuseLeave = false;
    ShownWindow window;
    SpreadGrid* grid = nullptr;
    QLineEdit* other = nullptr;
};

TEST_F(SpreadGridTest, moveCommitsTheEditBeforeTheLeaveCheck)
{
    QSignalSpy edited(grid, &SpreadGrid::edited);
    QSignalSpy editing(grid, &SpreadGrid::editing);
    goTo(1, Name);
    type(QStringLiteral("螺丝"));
    EXPECT_TRUE(grid->isEditing());
    // Two characters typed, two signals: editing is sent for each change of the text, while edited
    // waits for the commit and comes once.
    EXPECT_EQ(editing.count(), 2);
    key(Qt::Key_Tab);

    ASSERT_EQ(leaves.size(), 1);
    // The text in the record is already the typed one, so the commit ran before the question was
    // asked. A window can therefore check the new value in its slot and still refuse the move.
    EXPECT_EQ(leaves[0], (Leave{1, Name, 1, Qty, QStringLiteral("螺丝")}));
    EXPECT_EQ(edited.count(), 1);
    EXPECT_EQ(edited.at(0), (QList<QVariant>{1, int(Name)}));
    EXPECT_EQ(grid->activeCol(), int(Qty));
    EXPECT_FALSE(grid->isEditing());
}

// A character beyond the basic plane arrives as one key with two UTF-16 units.
TEST_F(SpreadGridTest, emojiStartsAnEditLikeAnyCharacter)
{
    const QString smile = QString::fromUcs4(U"\U0001F600");
    goTo(2, Name);
    // Sent directly because type() would break the surrogate pair into two keys.
    QTest::sendKeyEvent(QTest::Click, grid->view(), Qt::Key_unknown, smile, Qt::NoModifier);
    type(QStringLiteral("好"));
    key(Qt::Key_Tab);
    EXPECT_EQ(grid->text(2, Name), smile + QStringLiteral("好"));
}

// Four keys and one click each ask to leave, hence five records. The first attempt commits "xyz"
// and closes the edit; refusing the move does not undo that commit, so the later attempts start
// from a cell that is no longer being edited.
TEST_F(SpreadGridTest, refusedLeaveKeepsTheCellAndTheTypedText)
{
    goTo(2, Name);
    refuseLeave = true;
    type(QStringLiteral("xyz"));
    for (Qt::Key k : {Qt::Key_Down, Qt::Key_Tab, Qt::Key_Return, Qt::Key_Left})
        key(k);
    click(5, Qty);
    EXPECT_EQ(leaves.size(), 5);
    EXPECT_EQ(grid->activeRow(), 2);
    EXPECT_EQ(grid->activeCol(), int(Name));
    EXPECT_EQ(grid->text(2, Name), QStringLiteral("xyz"));
    EXPECT_FALSE(grid->isEditing());
    // A move by the program asks as well by default and is refused in the same way. With
    // Notify::No the question is skipped, so the move succeeds although refuseLeave is still set.
    EXPECT_FALSE(grid->setActiveCell(3, Name));
    EXPECT_TRUE(grid->setActiveCell(3, Name, ui::Notify::No));
    EXPECT_EQ(grid->activeRow(), 3);
}

// Windows fill and rearrange the grid from their own slots. If these calls sent the operator's
// signals, such a slot could set itself off again, so every kind of write is tried here against
// all four signals and the leave record.
TEST_F(SpreadGridTest, programWritesRaiseNoOperatorSignals)
{
    QSignalSpy edited(grid, &SpreadGrid::edited);
    QSignalSpy editing(grid, &SpreadGrid::editing);
    QSignalSpy closed(grid, &SpreadGrid::listClosed);
    QSignalSpy stepped(grid, &SpreadGrid::listIndexChanged);
    grid->setText(1, Qty, QStringLiteral("2"));
    grid->setNumber(1, Price, 3.5);
    grid->setCell(1, Code, {"A01", "A01", "5"});
    grid->setComboIndex(1, Kind, 1);
    grid->setComboIndex(1, Unit, 2);
    grid->insertRow(1);
    grid->swapRows(1, 2);
    grid->clear(1, 1, 3, 8);
    // The counts are added up, so one stray signal from any of the calls above is enough to fail
    // the test.
    EXPECT_EQ(edited.count() + editing.count() + closed.count() + stepped.count(), 0);
    EXPECT_TRUE(leaves.isEmpty());

    EXPECT_TRUE(grid->setActiveCell(4, Price));   // program moves still ask
    EXPECT_EQ(leaves.size(), 1);
}

// 4 times 1234.5 gives 4938. The cell's text keeps two places and no grouping, so it can be read
// back as a number; the thousands comma appears only in what the model gives the view to display.
TEST_F(SpreadGridTest, formulaFollowsQuantityAndPriceAsTyped)
{
    QSignalSpy edited(grid, &SpreadGrid::edited);
    goTo(1, Qty);
    type(QStringLiteral("4"));
    key(Qt::Key_Tab);
    type(QStringLiteral("1234.5"));
    key(Qt::Key_Return);
    EXPECT_EQ(grid->text(1, Amount), QStringLiteral("4938.00"));
    EXPECT_DOUBLE_EQ(grid->number(1, Amount), 4938.0);
    EXPECT_EQ(grid->model()->data(grid->model()->indexAt(1, Amount)).toString(), QStringLiteral("4,938.00"));
    EXPECT_EQ(grid->text(1, Price), QStringLiteral("1234.50"));
    EXPECT_EQ(edited.count(), 2);   // quantity and price, never the recomputed amount
    EXPECT_EQ(grid->activeCol(), int(Amount));
}

// Qty has a minimum of 0, so its minus sign is dropped and "-5" leaves 5.00, while Price has no
// minimum and keeps it. In the percent column the last 0 of "150" is not taken, which leaves 15.
// The letter in "1a2" is dropped, giving 12.00.
TEST_F(SpreadGridTest, numberEditorsRefuseWhatTheRangeForbids)
{
    struct Case { Col col; const char* typed; const char* text; };
    grid->setColumnFormat(Kind, CellFormat::percent());
    for (const Case& c : {Case{Qty, "-5", "5.00"}, Case{Price, "-5", "-5.00"}, Case{Qty, "1.234", "1.23"},
                          Case{Kind, "150", "15"}, Case{Qty, "1a2", "12.00"}, Case{Price, "", ""}}) {
        goTo(3, c.col);
        // The same row serves every case, so the cell is emptied first. Without this the last
        // case, which types nothing into Price, would find the -5.00 of an earlier one.
        grid->setText(3, c.col, QString());
        type(QString::fromLatin1(c.typed));
        grid->commitEdit();
        EXPECT_EQ(grid->text(3, c.col), QString::fromLatin1(c.text)) << c.typed;
    }
}

// Going to another control counts as leaving the cell only while an edit is open. focusLeft is
// sent both times and names the widget that takes the focus. The spies are made after SetUp has
// given the focus, so its first arrival is not counted.
TEST_F(SpreadGridTest, focusLeavingAnOpenEditCommitsAndReportsNoTarget)
{
    QSignalSpy left(grid, &SpreadGrid::focusLeft);
    QSignalSpy entered(grid, &SpreadGrid::focusEntered);
    goTo(1, Name);
    type(QStringLiteral("ab"));
    other->setFocus();
    ASSERT_EQ(leaves.size(), 1);
    EXPECT_EQ(leaves[0], (Leave{1, Name, -1, -1, QStringLiteral("ab")}));
    ASSERT_EQ(left.count(), 1);
    EXPECT_EQ(left.at(0).at(0).value<QWidget*>(), other);

    grid->setFocus();
    EXPECT_EQ(entered.count(), 1);
    other->setFocus();   // nothing being edited: no leave
    EXPECT_EQ(leaves.size(), 1);
    EXPECT_EQ(left.count(), 2);
}

// The cell starts empty, so the first Down chooses item 0. The steps are then 1, 2, nothing, and
// back to 1, which makes four signals for five keys and ends on the second item.
TEST_F(SpreadGridTest, editableListStepsThroughItemsWithUpAndDown)
{
    QSignalSpy stepped(grid, &SpreadGrid::listIndexChanged);
    QSignalSpy editing(grid, &SpreadGrid::editing);
    goTo(1, Unit);
    key(Qt::Key_F2);
    ASSERT_TRUE(grid->isEditing());
    for (Qt::Key k : {Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Up})
        key(k);
    ASSERT_EQ(stepped.count(), 4);   // the last Down stops at the last item
    EXPECT_EQ(stepped.at(0), (QList<QVariant>{1, int(Unit), 0}));
    EXPECT_EQ(stepped.at(2).at(2).toInt(), 2);
    EXPECT_EQ(stepped.at(3).at(2).toInt(), 1);
    // Stepping through the list is reported by listIndexChanged and is not counted as typing.
    EXPECT_EQ(editing.count(), 0);
    EXPECT_EQ(grid->activeRow(), 1);   // the keys stayed in the cell
    grid->commitEdit();
    EXPECT_EQ(grid->text(1, Unit), QStringLiteral("箱"));
    EXPECT_EQ(grid->comboIndex(1, Unit), 1);
}

// The second argument of the Code column's format makes its button a request to the window: the
// grid reports the press and opens no list of its own. A press on the button in row 2 reports row
// 2, although row 1 was active before it.
TEST_F(SpreadGridTest, pickerButtonOnlyAsksTheWindow)
{
    QSignalSpy pressed(grid, &SpreadGrid::dropDownPressed);
    QSignalSpy closed(grid, &SpreadGrid::listClosed);
    goTo(1, Code);
    key(Qt::Key_F4);
    clickButton(2, Code);
    ASSERT_EQ(pressed.count(), 2);
    EXPECT_EQ(pressed.at(1), (QList<QVariant>{2, int(Code)}));
    EXPECT_EQ(closed.count(), 0);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
}

TEST_F(SpreadGridTest, listCellOpensItsListAndReportsTheChoice)
{
    QSignalSpy pressed(grid, &SpreadGrid::dropDownPressed);
    QSignalSpy closed(grid, &SpreadGrid::listClosed);
    QSignalSpy edited(grid, &SpreadGrid::edited);
    goTo(1, Kind);
    key(Qt::Key_F4);
    // The list is found as the active popup right after the key, so opening it must not block
    // until a choice is made. A list that ran its own event loop would hang the test at the key
    // above.
    auto* list = qobject_cast<QListWidget*>(QApplication::activePopupWidget());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(pressed.count(), 1);
    EXPECT_EQ(list->currentRow(), 0);   // an empty cell offers the first item
    // From item 0, Down goes to item 1 and Return takes it, so listClosed carries index 1 and the
    // cell gets the second text. The choice is one edit.
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Return);
    ASSERT_EQ(closed.count(), 1);
    EXPECT_EQ(closed.at(0), (QList<QVariant>{1, int(Kind), 1}));
    EXPECT_EQ(grid->text(1, Kind), QStringLiteral("出库"));
    EXPECT_EQ(edited.count(), 1);

    key(Qt::Key_F4);
    list = qobject_cast<QListWidget*>(QApplication::activePopupWidget());
    ASSERT_NE(list, nullptr);
    QTest::keyClick(list, Qt::Key_Escape);
    // Closing without a choice is reported with index -1, so a window can tell it from taking the
    // first item, which is 0. The cell and the count of edits stay as they were.
    EXPECT_EQ(closed.at(1), (QList<QVariant>{1, int(Kind), -1}));
    EXPECT_EQ(edited.count(), 1);
}

TEST_F(SpreadGridTest, checksToggleBySpaceAndClickUnlessLocked)
{
    QSignalSpy edited(grid, &SpreadGrid::edited);
    // One click both enters the cell and toggles it, from empty to "1". Toggling back stores "0"
    // and not an empty text, so a cell once checked stays different from an untouched one.
    click(1, Done);
    EXPECT_EQ(grid->text(1, Done), QStringLiteral("1"));
    key(Qt::Key_Space);
    EXPECT_EQ(grid->text(1, Done), QStringLiteral("0"));
    EXPECT_EQ(edited.count(), 2);

    grid->setCellLocked(2, Done, true);
    click(2, Done);
    key(Qt::Key_Space);
    EXPECT_EQ(grid->activeRow(), 2);   // entered, not changed
    EXPECT_EQ(grid->text(2, Done), QString());
    EXPECT_EQ(edited.count(), 2);
}

// A locked cell can be active, but typing and Delete do nothing there. Delete works in an unlocked
// cell without opening an edit and counts as one edit. Making the whole grid read-only stops
// typing but not moving.
TEST_F(SpreadGridTest, lockedAndReadOnlyCellsAreEnteredButNotEdited)
{
    QSignalSpy edited(grid, &SpreadGrid::edited);
    grid->setColumnLocked(Name, true);
    grid->setText(1, Name, QStringLiteral("keep"));
    goTo(1, Name);
    type(QStringLiteral("x"));
    key(Qt::Key_Delete);
    EXPECT_FALSE(grid->isEditing());
    EXPECT_EQ(grid->text(1, Name), QStringLiteral("keep"));

    grid->setText(1, Price, QStringLiteral("5"));
    key(Qt::Key_Right);
    key(Qt::Key_Right);
    key(Qt::Key_Delete);
    EXPECT_EQ(grid->text(1, Price), QString());
    EXPECT_EQ(edited.count(), 1);

    grid->setReadOnly(true);
    type(QStringLiteral("7"));
    key(Qt::Key_Down);
    EXPECT_FALSE(grid->isEditing());
    EXPECT_EQ(grid->text(1, Price), QString());
    EXPECT_EQ(grid->activeRow(), 2);
    // Two Rights and one Down. The goTo at the start is silent, and the ignored keys ask nothing.
    EXPECT_EQ(leaves.size(), 3);
}

// From Amount, Tab lands on Unit, because the two columns between are hidden. Return at the end of
// row 1 goes on to the first cell of row 2, and Backtab comes back the same way. Home keeps to the
// row, while Ctrl+End goes to the last shown cell of the grid.
TEST_F(SpreadGridTest, enterAndTabWrapOverHiddenColumns)
{
    grid->setColumnHidden(Done, true);
    grid->setColumnHidden(Kind, true);
    goTo(1, Amount);
    key(Qt::Key_Tab);
    EXPECT_EQ(grid->activeCol(), int(Unit));
    key(Qt::Key_Return);
    EXPECT_EQ(grid->activeRow(), 2);
    EXPECT_EQ(grid->activeCol(), int(Code));
    key(Qt::Key_Backtab);
    EXPECT_EQ(grid->activeRow(), 1);
    EXPECT_EQ(grid->activeCol(), int(Unit));
    key(Qt::Key_Home);
    EXPECT_EQ(grid->activeCol(), int(Code));
    key(Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(grid->activeRow(), 20);
    EXPECT_EQ(grid->activeCol(), int(Unit));
}

// Tab past the last cell and Shift+Tab before the first go on to the window's other controls;
// Enter keeps to the grid, and a typed value is taken on the way out.
TEST_F(SpreadGridTest, tabAtEitherEndLeavesTheGrid)
{
    goTo(20, Unit);
    key(Qt::Key_Return);
    EXPECT_TRUE(grid->view()->hasFocus()) << "Enter stays";
    // Placed again so that the Tab test does not depend on where Return left the active cell.
    goTo(20, Unit);
    key(Qt::Key_Tab);
    EXPECT_TRUE(other->hasFocus());
    EXPECT_EQ(grid->activeRow(), 20);

    grid->setFocus();
    goTo(1, Code);
    type(QStringLiteral("A02"));
    key(Qt::Key_Backtab);
    EXPECT_TRUE(other->hasFocus());
    EXPECT_EQ(grid->text(1, Code), QStringLiteral("A02"));
    EXPECT_EQ(grid->activeRow(), 1);
    EXPECT_EQ(grid->activeCol(), int(Code));
}

// Past the last cell he can type into, Tab leaves, whatever locked cells follow; coming back
// in by Tab or Shift+Tab, or with the focus given from elsewhere, the grid opens in a cell he
// can type into, not on a locked one. A click still enters the locked cell it hits.
TEST_F(SpreadGridTest, tabLeavesAfterTheLastEntryCellAndComesBackOnOne)
{
    grid->setColumnLocked(Kind, true);
    grid->setColumnLocked(Unit, true);
    // Row 20 is locked cell by cell except for Qty, which makes 20/Qty the last cell that can be
    // typed into. Kind and Unit are locked in every row, so rows 1 to 19 end their entry cells at
    // Done.
    for (int c = Code; c <= Unit; ++c)
        grid->setCellLocked(20, c, c != Qty);
    goTo(19, Unit);
    key(Qt::Key_Tab);
    EXPECT_EQ(std::pair(grid->activeRow(), grid->activeCol()), std::pair(20, int(Qty)));
    key(Qt::Key_Tab);
    EXPECT_TRUE(other->hasFocus()) << "left after 20/Qty";

    // The active cell is put on a locked one while the focus is elsewhere. Coming in backwards,
    // the grid has to search towards the start from there, and the nearest entry cell is 20/Qty.
    goTo(20, Unit);
    QTest::keyClick(other, Qt::Key_Backtab);
    ASSERT_TRUE(grid->view()->hasFocus());
    EXPECT_EQ(std::pair(grid->activeRow(), grid->activeCol()), std::pair(20, int(Qty)));

    goTo(1, Kind);
    other->setFocus();
    // Coming in forwards from 1/Kind, the rest of row 1 is locked, so the search goes on into the
    // next row and stops at 2/Code.
    QTest::keyClick(other, Qt::Key_Tab);
    ASSERT_TRUE(grid->view()->hasFocus());
    EXPECT_EQ(std::pair(grid->activeRow(), grid->activeCol()), std::pair(2, int(Code)));

    goTo(20, Unit);
    other->setFocus();
    grid->setFocus();
    EXPECT_EQ(std::pair(grid->activeRow(), grid->activeCol()), std::pair(20, int(Qty))) << "none after it: the one before";

    other->setFocus();
    click(3, Kind);
    EXPECT_EQ(std::pair(grid->activeRow(), grid->activeCol()), std::pair(3, int(Kind)));
}

// The window's own keys go past the grid to the window, from a cell or from its open editor:
// Ctrl+Tab, Ctrl+PgUp and Ctrl+PgDn turn its pages, Alt+letter presses its buttons. The grid
// neither moves nor types them.
TEST_F(SpreadGridTest, theWindowsKeysPassTheGrid)
{
    // Notes each key press that reaches the window and returns false, so the window still handles
    // it as usual.
    struct WindowKeys : QObject {
        QList<QKeyCombination> seen;
        bool eventFilter(QObject*, QEvent* event) override
        {
            const auto* key = static_cast<QKeyEvent*>(event);
            // A key click with modifiers also sends presses of the modifier keys themselves. They
            // are left out, so that one click adds one entry and the list can be compared with the
            // single key sent.
            if (event->type() == QEvent::KeyPress && key->key() != Qt::Key_Control && key->key() != Qt::Key_Shift
                && key->key() != Qt::Key_Alt)
                seen << key->keyCombination();
            return false;
        }
    } keys;
    window.installEventFilter(&keys);
    const QKeyCombination cases[] = {
        Qt::CTRL | Qt::Key_Tab, Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab, Qt::CTRL | Qt::Key_PageUp,
        Qt::CTRL | Qt::Key_PageDown, Qt::ALT | Qt::Key_O,
    };
    for (const bool editing : {false, true}) {
        for (const QKeyCombination k : cases) {
            SCOPED_TRACE(QKeySequence(k).toString().toStdString() + (editing ? " editing" : ""));
            goTo(5, Qty);
            if (editing)
                type(QStringLiteral("7"));
            // Cleared after the typing, so a "7" that reached the window would not be counted with
            // the key under test.
            keys.seen.clear();
            // Goes to whichever widget has the focus, so that with an edit open the key starts out
            // where a real one would.
            QTest::keyClick(QApplication::focusWidget(), k.key(), k.keyboardModifiers());
            EXPECT_EQ(keys.seen, QList<QKeyCombination>{k});
            EXPECT_EQ(std::pair(grid->activeRow(), grid->activeCol()), std::pair(5, int(Qty)));
            EXPECT_EQ(grid->isEditing(), editing);
            grid->view()->cancelEdit();
            // Cancelling must bring back the empty cell. This shows that nothing was committed by
            // the window's key, and it leaves the cell ready for the next round, which uses it
            // again.
            EXPECT_EQ(grid->text(5, Qty), QString());
        }
    }
}

// F7 opens a list cell's list as in every look-up, F4 and Alt+Down as in a combo box; a cell
// without a list opens none.
TEST_F(SpreadGridTest, f7F4AndAltDownOpenAListCellsList)
{
    const QKeyCombination cases[] = {Qt::Key_F7, Qt::Key_F4, Qt::ALT | Qt::Key_Down};
    for (const QKeyCombination k : cases) {
        SCOPED_TRACE(QKeySequence(k).toString().toStdString());
        goTo(1, Kind);
        key(k.key(), k.keyboardModifiers());
        auto* list = qobject_cast<QListWidget*>(QApplication::activePopupWidget());
        ASSERT_NE(list, nullptr);
        // The list has to be closed before the next step; otherwise it would still be the active
        // popup when the Qty cell is checked for having none.
        QTest::keyClick(list, Qt::Key_Escape);
        goTo(1, Qty);
        key(k.key(), k.keyboardModifiers());
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    }
}

// Columns the operator cannot type into (a bill's name, model and unit) cost no key press.
TEST_F(SpreadGridTest, enterAndTabPassLockedCellsArrowsDoNot)
{
    grid->setColumnLocked(Name, true);
    grid->setColumnLocked(Amount, true);
    grid->setColumnLocked(Done, true);
    grid->setColumnLocked(Kind, true);
    goTo(1, Code);
    key(Qt::Key_Return);
    EXPECT_EQ(grid->activeCol(), int(Qty));
    key(Qt::Key_Tab);
    key(Qt::Key_Return);
    EXPECT_EQ(grid->activeCol(), int(Unit)) << "amount, check and list passed";
    key(Qt::Key_Return);
    EXPECT_EQ(grid->activeRow(), 2);
    EXPECT_EQ(grid->activeCol(), int(Code));
    key(Qt::Key_Backtab);
    EXPECT_EQ(grid->activeRow(), 1);
    EXPECT_EQ(grid->activeCol(), int(Unit));
    goTo(1, Code);
    key(Qt::Key_Right);
    EXPECT_EQ(grid->activeCol(), int(Name));

    grid->setReadOnly(true);   // a grid only looked at goes through every cell
    goTo(1, Code);
    key(Qt::Key_Return);
    EXPECT_EQ(grid->activeCol(), int(Name));
}

TEST_F(SpreadGridTest, escapeRevertsAndKeyHookComesFirst)
{
    QSignalSpy edited(grid, &SpreadGrid::edited);
    grid->setText(1, Name, QStringLiteral("old"));
    goTo(1, Name);
    type(QStringLiteral("new"));
    key(Qt::Key_Escape);
    EXPECT_FALSE(grid->isEditing());
    EXPECT_EQ(grid->text(1, Name), QStringLiteral("old"));

    QList<int> hooked;
    // Connected only now, so the keys above are not in the list. The slot sees every key first;
    // setting handled keeps the grid from acting on it.
    QObject::connect(grid, &SpreadGrid::keyPressed, grid, [&](int k, Qt::KeyboardModifiers, bool* handled) {
        hooked << k;
        *handled = k == Qt::Key_F7 || k == Qt::Key_Down;
    });
    key(Qt::Key_F7);
    key(Qt::Key_Down);
    type(QStringLiteral("z"));
    key(Qt::Key_Down);   // consumed while editing too
    // The "z" is seen but not taken, so it goes on to open an edit. The second Down is taken while
    // that edit is open, so it neither moves the cell nor commits, and edited stays at 0.
    EXPECT_EQ(hooked, (QList<int>{Qt::Key_F7, Qt::Key_Down, Qt::Key_Z, Qt::Key_Down}));
    EXPECT_EQ(grid->activeRow(), 1);
    EXPECT_TRUE(grid->isEditing());
    EXPECT_EQ(edited.count(), 0);
}

// The active cell keeps its number while the contents move past it: inserting at 3 moves the old
// row, with its cell data and its id, to row 4, and removing row 3 brings it back. Cutting the
// grid to 3 rows leaves 0 to 2, so the active row drops from 3 to 2.
TEST_F(SpreadGridTest, rowCommandsKeepTheActiveRowNumber)
{
    grid->setCell(3, Code, {"A02", "A02", "2"});
    grid->setId(3, 0, QStringLiteral("entry"));
    goTo(3, Name);
    grid->insertRow(3);
    EXPECT_EQ(grid->activeRow(), 3);
    EXPECT_EQ(grid->rowCount(), 22);
    EXPECT_EQ(grid->cell(4, Code), (ui::CellData{"A02", "A02", "2"}));
    EXPECT_EQ(grid->id(4, 0), QStringLiteral("entry"));
    grid->removeRow(3);
    EXPECT_EQ(grid->activeRow(), 3);
    EXPECT_EQ(grid->code(3, Code), QStringLiteral("A02"));
    grid->setRowCount(3);
    EXPECT_EQ(grid->activeRow(), 2);
}

TEST_F(SpreadGridTest, doubleClickReportsTheCellAndEdits)
{
    QSignalSpy doubled(grid, &SpreadGrid::doubleClicked);
    click(2, Name);
    QTest::mouseDClick(viewport(), Qt::LeftButton, {}, grid->view()->gridCellRect(2, Name).center());
    ASSERT_EQ(doubled.count(), 1);
    EXPECT_EQ(doubled.at(0), (QList<QVariant>{2, int(Name)}));
    EXPECT_TRUE(grid->isEditing());
}

TEST_F(SpreadGridTest, tipIsAskedForTheCellUnderThePointer)
{
    ui::TipStyle style;
    // With no delay, a single pass of the event loop after the mouse move is enough to show the
    // tip, so the test needs no waiting.
    style.delayMs = 0;
    grid->setTipStyle(style);
    grid->setTipsEnabled(true);
    QList<QPair<int, int>> asked;
    // The slot supplies the text and says through show whether a tip appears at all. Both pointers
    // belong to the caller and are written before the signal returns.
    QObject::connect(grid, &SpreadGrid::tipRequested, grid, [&](int r, int c, QString* text, bool* show) {
        asked << qMakePair(r, c);
        *text = QStringLiteral("请按下拉按钮");
        *show = true;
    });
    QTest::mouseMove(viewport(), grid->view()->gridCellRect(2, Code).center());
    QCoreApplication::processEvents();   // the zero delay fires on the next pass
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0], qMakePair(2, int(Code)));

    // Shown above the cell, where a look-up list under the cell never meets it; gone when the
    // operator types or the active cell moves.
    auto* tip = grid->view()->findChild<ui::TipLabel*>();
    ASSERT_TRUE(tip && tip->isVisible());
    const QRect cell = grid->view()->gridCellRect(2, Code);
    EXPECT_LE(tip->geometry().bottom(), viewport()->mapToGlobal(cell.topLeft()).y());
    goTo(2, Code);
    type(QStringLiteral("A"));
    EXPECT_FALSE(tip->isVisible());
    grid->view()->cancelEdit();
    // The pointer goes to another cell so that the tip is asked for again. It is then hidden by
    // the second cause, a move of the active cell with no typing.
    QTest::mouseMove(viewport(), grid->view()->gridCellRect(3, Code).center());
    QCoreApplication::processEvents();
    ASSERT_TRUE(tip->isVisible());
    ASSERT_TRUE(grid->setActiveCell(3, Name));
    EXPECT_FALSE(tip->isVisible());
}

// A reason of a few hundred characters wraps at a readable width and stays on the screen, even
// from a cell at the screen's right edge.
TEST_F(SpreadGridTest, aLongTipWrapsAndStaysOnTheScreen)
{
    ui::TipStyle style;
    style.delayMs = 0;
    grid->setTipStyle(style);
    grid->setTipsEnabled(true);
    QString reason;
    // The sentence has 23 characters, so twelve of them make 276, far too long for one line in
    // half the screen's width.
    for (int i = 0; i < 12; ++i)
        reason += QStringLiteral("期初结存小于零，单据出库时没有足够的入库批次，");
    QObject::connect(grid, &SpreadGrid::tipRequested, grid, [&](int, int, QString* text, bool* show) {
        *text = reason;
        *show = true;
    });
    const QRect room = window.screen()->availableGeometry();
    // Leaves half the window beyond the right edge of the screen, so a tip placed plainly at its
    // cell could run off it.
    window.move(room.right() - window.width() / 2, room.top() + 40);
    QCoreApplication::processEvents();
    // The pointer may already rest on the cell (a run before this one left it there): it comes
    // from another cell, as an operator's would.
    QTest::mouseMove(viewport(), grid->view()->gridCellRect(1, Code).center());
    QCoreApplication::processEvents();
    QTest::mouseMove(viewport(), grid->view()->gridCellRect(2, Name).center());
    QCoreApplication::processEvents();
    auto* tip = grid->view()->findChild<ui::TipLabel*>();
    ASSERT_TRUE(tip && tip->isVisible());
    EXPECT_LE(tip->width(), room.width() / 2) << "the tip wraps";
    const QRect shown = tip->frameGeometry();
    EXPECT_TRUE(room.contains(shown)) << "tip at " << shown.x() << "," << shown.y() << " " << shown.width() << "x" << shown.height();
    EXPECT_EQ(tip->text(), reason) << "wrapped, not cut";
}

// The rectangle has the cell's size and is given in the coordinates of the widget passed in, here
// the window. A popup placed with it therefore lines up with the cell although the view lies
// deeper in the window.
TEST_F(SpreadGridTest, cellRectPlacesPopupsUnderTheCell)
{
    const QRect inWindow = grid->cellRect(2, Qty, &window);
    const QRect inViewport = grid->view()->gridCellRect(2, Qty);
    EXPECT_EQ(inWindow.size(), inViewport.size());
    EXPECT_EQ(inWindow.topLeft(), viewport()->mapTo(&window, inViewport.topLeft()));
}

TEST(SpreadGridModelTest, modelStaysConsistentThroughGridChanges)
{
    SpreadGrid grid;
    // The tester checks the model against Qt's rules each time it signals a change, and Fatal
    // stops the program at the first breach. It is attached before any rows exist, so the growing
    // is checked as well as the shrinking.
    QAbstractItemModelTester tester(grid.model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    grid.setColumnCount(6);
    grid.setRowCount(50);
    for (int r = 1; r < 50; ++r)
        grid.setText(r, 1, QString::number(r));
    grid.insertRow(5);
    grid.removeRow(2);
    grid.swapRows(3, 40);
    grid.swapColumns(1, 4);
    grid.setColumnCount(3);
    grid.setRowCount(2);
    // Two rows and three columns are left, so this range covers the whole grid, headings included.
    // With nothing left in it, lastDataRow gives 0, the heading row.
    grid.clear(0, 0, 1, 2);
    EXPECT_EQ(grid.rowCount(), 2);
    EXPECT_EQ(grid.lastDataRow(), 0);
}

} // namespace

namespace {

// Only this one cell is multi-line; the column keeps its format. Ctrl+Return puts a line feed into
// the text, while a plain Return still ends the edit and moves on to Qty.
TEST_F(SpreadGridTest, multiLineTextBreaksOnCtrlEnterOnly)
{
    grid->setCellFormat(2, Name, CellFormat::text(true));
    goTo(2, Name);
    type(QStringLiteral("ab"));
    key(Qt::Key_Return, Qt::ControlModifier);
    type(QStringLiteral("c"));
    key(Qt::Key_Return);
    EXPECT_EQ(grid->text(2, Name), QStringLiteral("ab\nc"));
    EXPECT_EQ(grid->activeCol(), int(Qty));
}

TEST_F(SpreadGridTest, dateCellsEditAsIsoDates)
{
    QSignalSpy edited(grid, &SpreadGrid::edited);
    grid->setColumnFormat(Name, CellFormat::date());
    goTo(1, Name);
    key(Qt::Key_F2);
    grid->commitEdit();   // opened and left alone: an empty date stays empty
    EXPECT_EQ(grid->text(1, Name), QString());
    grid->setText(1, Name, QStringLiteral("2024-02-28"));
    key(Qt::Key_F2);
    // After F2 the cursor is in the year, so Up turns 2024 into 2025. The 28th exists in both
    // years, so the day does not change.
    key(Qt::Key_Up);   // steps the section under the cursor, stays in the cell
    key(Qt::Key_Tab);
    EXPECT_EQ(grid->text(1, Name), QStringLiteral("2025-02-28"));
    // Only the stepped date counts. Opening the empty date and committing it unchanged sent no
    // signal.
    EXPECT_EQ(edited.count(), 1);
}

// A date typed over a date cell is taken whole, its year included; one that does not exist is
// refused as the date boxes refuse it and the cell keeps what it had.
TEST_F(SpreadGridTest, dateTypedIntoACellIsTakenWholeOrRefused)
{
    ui::ScriptedPrompts prompts;
    ui::installPrompts(&prompts);
    grid->setColumnFormat(Name, CellFormat::date());
    const QList<std::pair<QString, QString>> typed = {
        {QStringLiteral("2024-01-01"), QStringLiteral("2024-01-01")},
        {QStringLiteral("2024-06-30"), QStringLiteral("2024-06-30")},
        {QStringLiteral("20211120"), QStringLiteral("2021-11-20")},
    };
    for (int row = 1; row <= typed.size(); ++row) {
        goTo(row, Name);
        type(typed.at(row - 1).first);
        key(Qt::Key_Return);
        EXPECT_EQ(grid->text(row, Name), typed.at(row - 1).second);
        EXPECT_EQ(grid->activeCol(), int(Qty));
    }
    EXPECT_TRUE(prompts.messages().isEmpty());

    grid->setText(5, Name, QStringLiteral("2024-02-10"));
    // February 2024 has 29 days and February 2023 has 28, and April ends on the 30th. Both ways of
    // typing, with and without hyphens, are refused.
    for (const QString& impossible : {QStringLiteral("2024-02-30"), QStringLiteral("2023-02-29"), QStringLiteral("20240431")}) {
        prompts.clear();
        goTo(5, Name);
        type(impossible);
        key(Qt::Key_Return);
        ASSERT_EQ(prompts.messages().size(), 1) << impossible.toStdString();
        EXPECT_TRUE(prompts.lastMessage().contains(QStringLiteral("不存在"))) << prompts.lastMessage().toStdString();
        EXPECT_EQ(grid->activeCol(), int(Name)) << "the move is refused";
        // A refused entry stays open, so it is dropped here. This shows that the stored date was
        // not touched, and it lets the next date start on a closed cell.
        grid->view()->cancelEdit();
        EXPECT_EQ(grid->text(5, Name), QStringLiteral("2024-02-10"));
    }
    // Takes the prompts object out of use before it is destroyed at the end of the test.
    ui::installPrompts(nullptr);
}

// The date in a cell is judged when the entry ends, never on a key in between: no message
// halfway through 20241345, and the cell never holds a date nobody typed.
TEST_F(SpreadGridTest, aDateTypedIntoACellIsJudgedWhenTheEntryEnds)
{
    ui::ScriptedPrompts prompts;
    ui::installPrompts(&prompts);
    grid->setColumnFormat(Name, CellFormat::date());
    const QString today = QDate::currentDate().toString(Qt::ISODate);
    struct Case {
        QString before;
        bool f2;                  // F2 first (the year is selected), else typed over the cell
        QStringList keys;
        Qt::Key end;
        QString after;            // empty: refused, the cell keeps `before`
        QString refusal;
    };
    // The F2 cases type year, month and day one after another without separators, so each full
    // section must pass the cursor on. Full-width digits are read like plain ones. The last case
    // types today's date into an empty cell, where it must be stored like any other entry.
    const QList<Case> cases = {
        {QStringLiteral("2024-02-10"), false, {QStringLiteral("20241345")}, Qt::Key_Return, QString(), QStringLiteral("2024-13-45")},
        {QStringLiteral("2024-02-10"), true, {QStringLiteral("2024"), QStringLiteral("02"), QStringLiteral("30")}, Qt::Key_Tab,
         QString(), QStringLiteral("2024-02-30")},
        {QStringLiteral("2024-02-10"), true, {QStringLiteral("2024"), QStringLiteral("03"), QStringLiteral("31")}, Qt::Key_Return,
         QStringLiteral("2024-03-31"), QString()},
        {QStringLiteral("2024-02-10"), false, {QStringLiteral("２０２３１１０５")}, Qt::Key_Tab, QStringLiteral("2023-11-05"), QString()},
        {QString(), false, {today}, Qt::Key_Return, today, QString()},
    };
    for (const Case& c : cases) {
        const std::string what = c.keys.join(QLatin1Char(' ')).toStdString();
        prompts.clear();
        grid->setText(6, Name, c.before);
        goTo(6, Name);
        if (c.f2)
            key(Qt::Key_F2);
        for (const QString& keys : c.keys)
            type(keys);
        // Checked before the ending key: so far the entry may be wrong without a message, and the
        // stored text is still the old one.
        EXPECT_TRUE(prompts.messages().isEmpty()) << what << ": judged halfway";
        EXPECT_EQ(grid->text(6, Name), c.before) << what;
        key(c.end);
        if (c.after.isEmpty()) {
            // The whole message is compared. It quotes the date as entered, put into
            // year-month-day form, so 20241345 is shown as 2024-13-45 and not moved on to some
            // real date.
            EXPECT_EQ(prompts.messages(), QStringList{QStringLiteral("日期“%1”不存在，请重新输入。").arg(c.refusal)}) << what;
            EXPECT_EQ(grid->activeCol(), int(Name)) << what << ": the move is refused";
            grid->view()->cancelEdit();
            EXPECT_EQ(grid->text(6, Name), c.before) << what;
        } else {
            EXPECT_TRUE(prompts.messages().isEmpty()) << what;
            EXPECT_EQ(grid->text(6, Name), c.after) << what;
            EXPECT_EQ(grid->activeCol(), int(Qty)) << what;
        }
    }
    ui::installPrompts(nullptr);
}

TEST_F(SpreadGridTest, carelessNumbersAreReadOrRefusedWithTheColumnsMessage)
{
    ui::ScriptedPrompts prompts;
    ui::installPrompts(&prompts);
    // Row 0 holds the headings, and the refusal message for this column begins with the text set
    // here, as checked at the end.
    grid->setText(0, Qty, QStringLiteral("数量"));
    struct Case {
        QString typed;
        QString stored;   // empty: refused, the cell keeps "7.00"
        const char* reason;
    };
    // The halves are chosen to catch rounding done on the binary value. As doubles 2.675 and 1.005
    // lie just below the half and would come out as 2.67 and 1.00, and 166.125 is exact but would
    // go to 166.12 if halves were rounded to even. 0.1249999 must not be rounded twice, first to
    // 0.125 and then up.
    const QList<Case> cases{
        {QStringLiteral("1e308"), QString(), "不是数字"},
        {QStringLiteral("１２"), QStringLiteral("12"), nullptr},
        {QStringLiteral("３．５"), QStringLiteral("3.5"), nullptr},
        {QStringLiteral("12345678901234567890"), QString(), "位数太多"},
        // past the two places: rounded half away from zero on the digits typed
        {QStringLiteral("2.675"), QStringLiteral("2.68"), nullptr},
        {QStringLiteral("1.005"), QStringLiteral("1.01"), nullptr},
        {QStringLiteral("166.125"), QStringLiteral("166.13"), nullptr},
        {QStringLiteral("0.1249999"), QStringLiteral("0.12"), nullptr},
        {QStringLiteral("-0"), QString(), nullptr},
    };
    for (const Case& c : cases) {
        prompts.clear();
        leaves.clear();
        goTo(3, Price);
        grid->setText(3, Price, QStringLiteral("7.00"));
        type(c.typed);
        key(Qt::Key_Tab);
        if (c.reason) {
            ASSERT_EQ(prompts.messages().size(), 1) << c.typed.toStdString();
            EXPECT_TRUE(prompts.lastMessage().contains(QString::fromUtf8(c.reason))) << prompts.lastMessage().toStdString();
            EXPECT_EQ(grid->activeCol(), int(Price)) << "the move is refused";
            // Unlike a move the window refuses, a number that cannot be read keeps the edit open
            // with its text. The window is not even asked, because there is no value to commit.
            EXPECT_TRUE(grid->isEditing());
            EXPECT_TRUE(leaves.isEmpty());
            grid->view()->cancelEdit();
            EXPECT_EQ(grid->text(3, Price), QStringLiteral("7.00"));
        } else {
            EXPECT_TRUE(prompts.messages().isEmpty()) << c.typed.toStdString();
            EXPECT_EQ(grid->activeCol(), int(Amount));
        }
        // "-0" also has an empty stored text although it is accepted, so it is skipped here and
        // checked after the loop. It has to stay the last case, since that check reads what the
        // loop left in the cell.
        if (!c.stored.isEmpty())
            EXPECT_DOUBLE_EQ(grid->number(3, Price), c.stored.toDouble()) << c.typed.toStdString();
    }
    EXPECT_EQ(grid->text(3, Price), QStringLiteral("0.00"));   // "-0" stored as 0, no minus shown

    prompts.clear();
    goTo(4, Qty);
    type(QStringLiteral("1e5"));
    // A move by the program is held back by unreadable text too, with one message that starts with
    // the column's heading.
    EXPECT_FALSE(grid->setActiveCell(5, Qty));
    ASSERT_EQ(prompts.messages().size(), 1);
    EXPECT_TRUE(prompts.lastMessage().startsWith(QStringLiteral("数量录入错误!"))) << prompts.lastMessage().toStdString();
    EXPECT_FALSE(grid->commitEdit());   // a commit by the program drops the bad text
    EXPECT_EQ(grid->text(4, Qty), QString());
    ui::installPrompts(nullptr);
}

// Spaces around the number and full-width digits, signs and points are accepted; exponents,
// thousands commas and words such as "inf" are not. Fifteen digits are read and sixteen refused,
// in line with the 15 decimal digits a double is sure to keep.
TEST(NumberTextTest, readsWhatAnOperatorTypes)
{
    using ui::numbertext::read;
    struct Case { QString text; std::optional<double> value; };
    const QList<Case> cases{
        {QStringLiteral("12"), 12.0},          {QStringLiteral(" -3.25 "), -3.25},
        {QStringLiteral("１２３"), 123.0},     {QStringLiteral("－１．５"), -1.5},
        {QStringLiteral("-0"), 0.0},           {QStringLiteral(".5"), 0.5},
        {QStringLiteral("1e308"), {}},         {QStringLiteral("1,000"), {}},
        {QStringLiteral("abc"), {}},           {QStringLiteral(""), {}},
        {QStringLiteral("-"), {}},             {QStringLiteral("inf"), {}},
        {QStringLiteral("123456789012345"), 123456789012345.0},
        {QStringLiteral("1234567890123456"), {}},
        {QStringLiteral("0.000000000000001"), 1e-15},
    };
    for (const Case& c : cases) {
        const ui::numbertext::Reading r = read(c.text);
        EXPECT_EQ(r.value, c.value) << c.text.toStdString();
        // A reading has either a value or a problem, never both and never neither, so a caller may
        // test whichever suits it.
        EXPECT_EQ(r.problem.isEmpty(), bool(c.value)) << c.text.toStdString();
    }
    // -0.0 and 0.0 compare equal, so the table above cannot tell them apart. The sign bit is
    // looked at directly, because a negative zero would be shown with a minus.
    EXPECT_FALSE(std::signbit(*read(QStringLiteral("-0")).value));
    EXPECT_EQ(ui::numbertext::normalized(QStringLiteral("-0.00")), QStringLiteral("0.00"));
    EXPECT_EQ(ui::numbertext::normalized(QStringLiteral("－２")), QStringLiteral("-2"));
}

// Heights are set in points and drawn in pixels, so both are compared. Rows are added in the
// middle, at the top and at the end, and each must match its neighbours in both. A height belongs
// to its row: after row 2 is removed, the 30 set on row 5 is found on row 4.
TEST_F(SpreadGridTest, addedRowsTakeTheHeightOfTheRowsAround)
{
    for (int row = 1; row < grid->rowCount(); ++row)
        grid->setRowHeight(row, 18);
    const int px = grid->view()->rowHeight(0);
    grid->insertRow(3);
    grid->insertRow(1);
    grid->setRowCount(grid->rowCount() + 2);
    for (int row = 1; row < grid->rowCount(); ++row) {
        EXPECT_EQ(grid->view()->rowHeight(row - 1), px) << row;
        EXPECT_DOUBLE_EQ(grid->rowHeight(row), 18.0) << row;
    }
    grid->setRowHeight(5, 30);
    grid->removeRow(2);
    EXPECT_DOUBLE_EQ(grid->rowHeight(4), 30.0);
    EXPECT_DOUBLE_EQ(grid->rowHeight(5), 18.0);
}

// A height smaller than the text asks for is kept as asked but drawn as tall as the text
// needs, also when the font grows after the height was set; rows added later and rows never
// sized grow with the font too.
TEST_F(SpreadGridTest, rowsAreNeverDrawnLowerThanTheirText)
{
    // Worked out anew at each call, so after the font change it gives the height the larger text
    // needs.
    const auto needs = [&] { return QFontMetrics(grid->view()->font()).height(); };
    for (int row = 0; row <= 10; ++row)
        grid->setRowHeight(row, 6);
    QFont big = grid->font();
    big.setPointSize(20);
    grid->setFont(big);
    grid->insertRow(2);
    grid->setRowCount(grid->rowCount() + 1);
    EXPECT_GE(grid->view()->horizontalHeader()->height(), needs());
    for (int row = 1; row < grid->rowCount(); ++row) {
        EXPECT_GT(grid->view()->rowHeight(row - 1), needs()) << row;
        // Rows 0 to 10 were set to 6, and the row inserted at 2 takes the same height, so the old
        // row 10 is now 11 and rows 1 to 11 report 6. The rows after it were never sized and are
        // checked only for their drawn height.
        if (row <= 11)
            EXPECT_DOUBLE_EQ(grid->rowHeight(row), 6.0) << row;
    }
    grid->setRowHeight(3, 60);   // taller than the text: drawn as asked
    EXPECT_EQ(grid->view()->rowHeight(2), ui::GridUnits::pointsToPixels(60, ui::GridUnits::screenDpi()));
}

// Fitting widens a column whose text is cut; a kept column stays as set though its text is
// cut too, and still takes its part of the room.
TEST_F(SpreadGridTest, fittingWidensCutColumnsButNotTheKeptOnes)
{
    // Gives room for the long text, and the event pass lets the new size reach the grid before the
    // columns are fitted to it.
    window.resize(1000, 320);
    QCoreApplication::processEvents();
    const QString model = QStringLiteral("STC89C52 DIP-40 单片机");
    grid->setText(1, Name, model);
    grid->setText(2, Unit, model);
    // Both columns hold the same text, so the kept Unit column differs from Name only in being
    // named here. Its width stays at the 8 given in SetUp.
    grid->fitColumnsToContents({Unit});
    const int text = QFontMetrics(grid->view()->font()).horizontalAdvance(model);
    EXPECT_GE(grid->view()->columnWidth(Name - 1), text);
    EXPECT_DOUBLE_EQ(grid->columnWidth(Unit), 8.0);
    EXPECT_LT(grid->view()->columnWidth(Unit - 1), text);
    int shown = 0;
    for (int col = 1; col < grid->columnCount(); ++col)
        shown += grid->view()->columnWidth(col - 1);
    // The widened columns and the kept one together must still fit the viewport, so that fitting
    // does not bring in sideways scrolling.
    EXPECT_LE(shown, grid->view()->viewport()->width());
}

} // namespace

namespace {

// Ctrl+V on a cell that is not being edited pastes into it as in spreadsheets, replacing what it
// held; lines copied with their ends come in as one line, and a list or check cell takes nothing.
TEST_F(SpreadGridTest, ctrlVPastesIntoTheCellAsOneLine)
{
    // Installed on the application object and not on the grid. Both paste tests do it themselves,
    // so either can run alone or first.
    ui::SingleLinePaste::install(*QCoreApplication::instance());
    grid->setText(3, Name, QStringLiteral("旧的"));
    grid->setText(3, Kind, QStringLiteral("入库"));
    const struct {
        int col;
        QString copied;
        QString stored;
    } cases[] = {
        {Name, QStringLiteral("STC89C52 DIP-40\n"), QStringLiteral("STC89C52 DIP-40")},
        {Name, QStringLiteral("第一行\r\n第二行\r\n"), QStringLiteral("第一行 第二行")},
        {Qty, QStringLiteral("12.5\n"), QStringLiteral("12.50")},
        {Kind, QStringLiteral("出库"), QStringLiteral("入库")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.copied.toStdString());
        QGuiApplication::clipboard()->setText(c.copied);
        goTo(3, c.col);
        key(Qt::Key_V, Qt::ControlModifier);
        // The paste is stored at once and leaves no edit open. It still passes through the
        // column's format: "12.5" with its line end becomes 12.50 in Qty, and the list cell keeps
        // its old text.
        EXPECT_FALSE(grid->view()->isEditing());
        EXPECT_EQ(grid->text(3, c.col), c.stored);
    }
}

// A one-line box keeps pasted lines as one, however they are pasted.
TEST(SingleLinePasteTest, linesPastedIntoALineEditBecomeOneLine)
{
    ui::SingleLinePaste::install(*QCoreApplication::instance());
    ShownWindow window;
    auto* box = window.add(new QLineEdit);
    ASSERT_TRUE(window.showActive());
    QGuiApplication::clipboard()->setText(QStringLiteral("城南路 12 号\n二楼\n"));
    box->setText(QStringLiteral("地址："));
    box->setFocus();
    QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(box->text(), QStringLiteral("地址：城南路 12 号 二楼"));
    box->clear();
    // Called directly, with no key event, so joining the lines must not depend on catching Ctrl+V.
    box->paste();   // as the context menu's 粘贴 does
    EXPECT_EQ(box->text(), QStringLiteral("城南路 12 号 二楼"));
    EXPECT_EQ(box->cursorPosition(), box->text().size());
}

} // namespace
