/*
 * Drives small input and display widgets as an operator would, with simulated keys, focus changes
 * and clicks, and compares what they show, hold and signal. A scripted prompt object stands in for
 * message boxes, so a refusal becomes an entry in a list the test can count, and the same object
 * collects status and progress reports. The date tests follow one path: focus enters the box, keys
 * are typed, the entry ends by Enter, Tab or loss of focus, and only then is the date judged. The
 * later dialogs add the rules for where Enter goes next and when it confirms.
 */
#include "platform/ui/input/DatePicker.h"
#include "platform/ui/input/DialogKeys.h"
#include "platform/ui/input/EnterMovesFocus.h"
#include "platform/ui/input/FocusChain.h"
#include "platform/ui/widgets/KeyedToolBar.h"
#include "platform/ui/widgets/KeyedTree.h"
#include "platform/ui/widgets/ProgressBar.h"
#include "platform/ui/widgets/QtTranslation.h"
#include "platform/ui/prompts/ScriptedPrompts.h"
#include "platform/ui/grid/SpreadGrid.h"
#include "platform/ui/grid/SpreadView.h"
#include "platform/ui/widgets/StatusPanels.h"
#include "ShownWindow.h"
#include "tests/support/TypeText.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolButton>
#include <QTranslator>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// Puts a fresh prompt object in place for each test, so messages and logs start empty and counts
// belong to that test alone.
class SmallControlsTest : public ::testing::Test {
protected:
    void SetUp() override { ui::installPrompts(&prompts); }
    void TearDown() override
    {
        // Whatever the prompts recorded as unexpected fails the test, even when its own checks
        // passed. The pointer is then withdrawn while the member still exists, since the fixture
        // is destroyed after TearDown and the installed pointer would otherwise dangle.
        EXPECT_TRUE(prompts.unexpected().isEmpty());
        ui::installPrompts(nullptr);
    }

    ui::ScriptedPrompts prompts;
};

TEST_F(SmallControlsTest, toolbarButtonsByKeyAndByPosition)
{
    ui::KeyedToolBar bar;
    bar.addButton(QStringLiteral("New"), QStringLiteral("新增"));
    bar.addButton(QStringLiteral("Update"), QStringLiteral("修改"));
    bar.addSeparatorItem();
    QAction* check = bar.addButton(QStringLiteral("Check"), QStringLiteral("审核"), {}, true);
    // The separator takes a position like a button does, so three buttons and one separator make
    // four, and the button added last is at 4.
    EXPECT_EQ(bar.count(), 4);
    EXPECT_EQ(bar.at(4), check);
    EXPECT_TRUE(bar.at(3)->isSeparator());
    // Positions run from 1 to count(); one step outside either end gives null instead of a
    // neighbouring action.
    EXPECT_EQ(bar.at(0), nullptr);
    EXPECT_EQ(bar.at(5), nullptr);
    EXPECT_EQ(bar.byKey(QStringLiteral("Update"))->text(), QStringLiteral("修改"));
    EXPECT_EQ(bar.byKey(QStringLiteral("None")), nullptr);
    EXPECT_EQ(bar.keyOf(bar.at(1)), QStringLiteral("New"));
    EXPECT_TRUE(check->isCheckable());

    // The signal's first argument is the button's key, not its caption or position. Position 2
    // therefore reports "Update", and triggering the checkable button both reports a click and
    // turns it on.
    QSignalSpy clicked(&bar, &ui::KeyedToolBar::clicked);
    bar.at(2)->trigger();
    check->trigger();
    ASSERT_EQ(clicked.count(), 2);
    EXPECT_EQ(clicked.at(0).at(0).toString(), QStringLiteral("Update"));
    EXPECT_TRUE(check->isChecked());
}

TEST_F(SmallControlsTest, statusPanelsReportTheirTexts)
{
    QWidget window;
    window.setObjectName(QStringLiteral("frmMainBill"));
    auto* status = new ui::StatusPanels(&window);
    status->setPanelCount(3);
    status->setPanelText(2, QStringLiteral("正在保存单据信息，请稍候..."));
    status->setPanelText(2, QStringLiteral("就绪："));
    // Panels are numbered from 1, so with three of them a write to 4 is dropped: it is not stored,
    // reads back as an empty string and leaves no entry in the status log.
    status->setPanelText(4, QStringLiteral("no such panel"));
    EXPECT_EQ(status->panelText(2), QStringLiteral("就绪："));
    EXPECT_EQ(status->panelText(4), QString());
    // The log keeps each text in the order it was set, including the first one, which the panel
    // itself no longer shows.
    EXPECT_EQ(prompts.statusLog(), (QStringList{"正在保存单据信息，请稍候...", "就绪："}));
    status->setPanelCount(1);
    EXPECT_EQ(status->panelCount(), 1);
}

TEST_F(SmallControlsTest, treeNodesByKey)
{
    ui::KeyedTree tree;
    // An empty parent key makes a top-level node; the following two calls hang each node below the
    // one before, giving D0, D12, D15.
    EXPECT_TRUE(tree.addNode(QString(), QStringLiteral("D0"), QStringLiteral("全部")));
    EXPECT_TRUE(tree.addNode(QStringLiteral("D0"), QStringLiteral("D12"), QStringLiteral("五金")));
    EXPECT_TRUE(tree.addNode(QStringLiteral("D12"), QStringLiteral("D15"), QStringLiteral("螺丝")));
    // Keys are unique in the whole tree. A repeated key is refused and the existing node keeps its
    // text, which is why D12 still reads 五金 below.
    EXPECT_FALSE(tree.addNode(QStringLiteral("D0"), QStringLiteral("D12"), QStringLiteral("again")));
    EXPECT_EQ(tree.parentKey(QStringLiteral("D15")), QStringLiteral("D12"));
    EXPECT_EQ(tree.nodeText(QStringLiteral("D12")), QStringLiteral("五金"));
    tree.ensureKeyVisible(QStringLiteral("D15"));
    tree.selectKey(QStringLiteral("D15"));
    EXPECT_EQ(tree.selectedKey(), QStringLiteral("D15"));
    // D15 lies two levels down, so it can only be visible once its ancestors are open, the top
    // node among them.
    EXPECT_TRUE(tree.topLevelItem(0)->isExpanded());

    // The operator's moves are told; the program's own are not, nor the tree emptied.
    QSignalSpy moved(&tree, &ui::KeyedTree::currentKeyChanged);
    // selectKey moves the selection silently, whereas setCurrentItem takes the route an operator's
    // move takes. Of these two moves only the second is counted, and it carries the key D0.
    tree.selectKey(QStringLiteral("D12"));
    tree.setCurrentItem(tree.topLevelItem(0));
    ASSERT_EQ(moved.count(), 1);
    EXPECT_EQ(moved.at(0).at(0).toString(), QStringLiteral("D0"));
    tree.clearNodes();
    EXPECT_FALSE(tree.contains(QStringLiteral("D0")));
    EXPECT_EQ(moved.count(), 1);
}

TEST_F(SmallControlsTest, progressReportsEveryValue)
{
    QWidget window;
    auto* bar = new ui::ProgressBar(&window);
    bar->setMaximumValue(3);
    bar->advance();
    bar->advance();
    // Values stop at the maximum: 9 in a bar of 3 is set and reported as 3, the last pair in the
    // log.
    bar->setCurrentValue(9);
    bar->setBusy(true);
    // In Qt a progress bar whose minimum and maximum are both 0 shows a busy indicator. The real
    // maximum has to be remembered meanwhile, because switching busy off brings back 3, and
    // neither switch adds a progress entry.
    EXPECT_EQ(bar->maximum(), 0);
    bar->setBusy(false);
    EXPECT_EQ(bar->maximum(), 3);
    EXPECT_EQ(prompts.progressLog(), (QList<QPair<int, int>>{{1, 3}, {2, 3}, {3, 3}}));
}

TEST_F(SmallControlsTest, datePickerValueIsAWholeDate)
{
    ui::DatePicker picker;
    picker.setDisplayFormat(QStringLiteral("yyyy-MM"));
    // The time part is dropped. The display format hides the day but does not lose it: the box
    // shows 2024-03 while isoText still gives the 17th. Text that is no date returns false and
    // leaves the value untouched.
    EXPECT_TRUE(picker.setIsoText(QStringLiteral("2024-03-17 08:00:00")));
    EXPECT_EQ(picker.isoText(), QStringLiteral("2024-03-17"));
    EXPECT_EQ(picker.text(), QStringLiteral("2024-03"));
    EXPECT_FALSE(picker.setIsoText(QStringLiteral("March")));
    EXPECT_EQ(picker.isoText(), QStringLiteral("2024-03-17"));
    EXPECT_TRUE(picker.calendarPopup());
}

TEST_F(SmallControlsTest, focusMovesOnAsTabDoes)
{
    ShownWindow window;
    auto* a = window.add(new QLineEdit);
    auto* hidden = window.add(new QLineEdit);
    auto* b = window.add(new QLineEdit);
    hidden->hide();
    ASSERT_TRUE(window.showActive());
    a->setFocus();
    // The hidden box lies between the two in the layout and must be passed over in both
    // directions, as Qt's own Tab handling does.
    ui::FocusChain::next(a);
    EXPECT_EQ(QApplication::focusWidget(), b);
    ui::FocusChain::previous(b);
    EXPECT_EQ(QApplication::focusWidget(), a);
}

TEST_F(SmallControlsTest, qtOwnDialogTextsAreChinese)
{
    QTranslator* translator = ui::installQtTranslation(*QCoreApplication::instance());
    ASSERT_NE(translator, nullptr) << "Qt's translations (qt6-translations-l10n) are not installed";
    // These are texts from Qt's own translation contexts, used in its standard dialogs, not texts
    // of the program.
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("取消"));
    EXPECT_EQ(QCoreApplication::translate("QFileDialog", "File &name:"), QStringLiteral("文件名称(&N)："));
    // The translator acts on the whole application, so it is taken out again; otherwise tests that
    // run later in the same process would see translated texts.
    QCoreApplication::removeTranslator(translator);
    delete translator;
}

TEST_F(SmallControlsTest, impossibleTypedDateIsRefusedAndNeverRolledOn)
{
    ShownWindow window;
    auto* picker = window.add(new ui::DatePicker);
    auto* other = window.add(new QLineEdit);
    ASSERT_TRUE(window.showActive());
    // The 13th of January lets day 30 be typed first, giving 2024-01-30. Changing the month to 02
    // afterwards is what makes the shown date impossible.
    picker->setDate(QDate(2024, 1, 13));
    QSignalSpy changed(picker, &QDateEdit::dateChanged);
    picker->setFocus();
    picker->setSelectedSection(QDateTimeEdit::DaySection);
    QTest::keyClicks(picker, QStringLiteral("30"));
    QTest::keyClick(picker, Qt::Key_Left);   // back to the month while typing
    QTest::keyClicks(picker, QStringLiteral("02"));
    EXPECT_EQ(picker->text(), QStringLiteral("2024-02-30"));
    QTest::keyClick(picker, Qt::Key_Return);
    ASSERT_EQ(prompts.messages().size(), 1);
    EXPECT_EQ(prompts.lastMessage(), QStringLiteral("日期“2024-02-30”不存在，请重新输入。"));
    // The refusal has already been told, so leaving the box must not tell it a second time.
    other->setFocus();
    EXPECT_EQ(prompts.messages().size(), 1);
    // The two ways an impossible date could be bent into a real one are both excluded: cut back to
    // 29 February, or carried over into March. The text must also agree with the date held, so
    // 2024-02-30 does not stay on display.
    EXPECT_NE(picker->date(), QDate(2024, 2, 29));
    EXPECT_NE(picker->date().month(), 3);
    EXPECT_EQ(picker->text(), picker->date().toString(QStringLiteral("yyyy-MM-dd")));
    // The final date alone would not reveal a brief stop at 29 February, so every signalled change
    // is looked at as well.
    for (const QList<QVariant>& signal : changed)
        EXPECT_NE(signal.at(0).toDate(), QDate(2024, 2, 29));
}

// Qt would complete "2024-02-3" to 2024-02-03 and drop the 0; the date typed is judged whole.
TEST_F(SmallControlsTest, impossibleDateTypedInOneGoIsRefused)
{
    ShownWindow window;
    auto* picker = window.add(new ui::DatePicker);
    auto* other = window.add(new QLineEdit);
    ASSERT_TRUE(window.showActive());
    // Three spellings of days that do not exist: with dashes, with a one-digit month in a year
    // that is no leap year, and as eight bare digits for 31 June.
    for (const QString& typed : {QStringLiteral("2024-02-30"), QStringLiteral("2023-2-29"), QStringLiteral("20240631")}) {
        // Cleared on each pass, so that a count of 1 means this entry was refused once.
        prompts.clear();
        picker->setDate(QDate(2026, 12, 13));
        picker->setFocus();
        picker->selectAll();
        QTest::keyClicks(picker, typed);
        QTest::keyClick(picker, Qt::Key_Return);
        ASSERT_EQ(prompts.messages().size(), 1) << typed.toStdString() << " shows " << picker->text().toStdString();
        EXPECT_TRUE(prompts.lastMessage().startsWith(QStringLiteral("日期“"))) << prompts.lastMessage().toStdString();
        EXPECT_EQ(picker->date(), QDate(2026, 12, 13)) << typed.toStdString();
    }
    prompts.clear();
    picker->selectAll();
    QTest::keyClicks(picker, QStringLiteral("2024-02-30"));
    other->setFocus();   // leaving the box judges it too
    EXPECT_EQ(prompts.messages().size(), 1);
    EXPECT_EQ(picker->date(), QDate(2026, 12, 13));
}

// A clerk who reaches the box by Tab or Shift+Tab and types a whole date gets that date, or
// the refusal; the year never lands in the day.
TEST_F(SmallControlsTest, aDateTypedAfterTabbingInIsTakenWhole)
{
    ShownWindow window;
    auto* before = window.add(new QLineEdit);
    auto* picker = window.add(new ui::DatePicker);
    auto* after = window.add(new QLineEdit);
    ASSERT_TRUE(window.showActive());
    const QList<std::tuple<QWidget*, Qt::Key, QString, QDate>> cases = {
        {before, Qt::Key_Tab, QStringLiteral("2024-03-05"), QDate(2024, 3, 5)},
        {after, Qt::Key_Backtab, QStringLiteral("2023-11-20"), QDate(2023, 11, 20)},
        {after, Qt::Key_Backtab, QStringLiteral("2024-02-30"), QDate(2026, 12, 13)},
    };
    for (const auto& [from, key, typed, expected] : cases) {
        prompts.clear();
        picker->setDate(QDate(2026, 12, 13));
        // Starting from a direct neighbour makes a single Tab or Shift+Tab land in the date box,
        // with the focus reason a real key press gives.
        from->setFocus();
        QTest::keyClick(from, key);
        ASSERT_EQ(QApplication::focusWidget(), picker);
        QTest::keyClicks(picker, typed);
        QTest::keyClick(picker, Qt::Key_Return);
        EXPECT_EQ(picker->date(), expected) << typed.toStdString() << " shows " << picker->text().toStdString();
        // The start date is the only expected date in 2026, so that year marks the refused case,
        // the one that must bring a message.
        EXPECT_EQ(prompts.messages().size(), expected.year() == 2026 ? 1 : 0) << typed.toStdString();
    }
}

// However the focus comes into the box (a window's own Enter handling, a label's Alt key, a
// window that opens in it), the whole date is selected and eight digits read as year, month
// and day; only a click places the cursor where it lands.
TEST_F(SmallControlsTest, aDateTypedInAnyBoxTheFocusMovesIntoIsTakenWhole)
{
    ShownWindow window;
    auto* before = window.add(new QLineEdit);
    auto* picker = window.add(new ui::DatePicker);
    ASSERT_TRUE(window.showActive());
    const QDate from(2026, 12, 13);
    // The typed forms cover bare digits, dashes, slashes with one-digit parts, and full-width
    // digits as a Chinese input method produces them. 20261131 is refused because November has 30
    // days.
    const struct {
        Qt::FocusReason way;
        QString typed;
        QDate expected;   // `from` when refused
    } cases[] = {
        {Qt::OtherFocusReason, QStringLiteral("20261103"), QDate(2026, 11, 3)},
        {Qt::OtherFocusReason, QStringLiteral("2026-11-03"), QDate(2026, 11, 3)},
        {Qt::OtherFocusReason, QStringLiteral("2026/1/5"), QDate(2026, 1, 5)},
        {Qt::OtherFocusReason, QStringLiteral("２０２６１１０３"), QDate(2026, 11, 3)},
        {Qt::OtherFocusReason, QStringLiteral("20261131"), from},
        {Qt::ShortcutFocusReason, QStringLiteral("20240229"), QDate(2024, 2, 29)},
        {Qt::ActiveWindowFocusReason, QStringLiteral("20251231"), QDate(2025, 12, 31)},
        {Qt::TabFocusReason, QStringLiteral("20261103"), QDate(2026, 11, 3)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.toStdString() + " after focus reason " + std::to_string(int(c.way)));
        prompts.clear();
        picker->setDate(from);
        // Setting focus on a widget that already has it delivers no focus event, so the focus is
        // moved away first; otherwise the reason under test would never reach the picker.
        before->setFocus();
        picker->setFocus(c.way);
        ASSERT_EQ(QApplication::focusWidget(), picker);
        // The selection lives in the line edit inside the date box, so it is read from there. With
        // everything selected, the first key typed replaces the old date.
        EXPECT_EQ(picker->findChild<QLineEdit*>()->selectedText(), QStringLiteral("2026-12-13"));
        typeText(picker, c.typed);
        QTest::keyClick(picker, Qt::Key_Return);
        EXPECT_EQ(picker->date(), c.expected) << " shows " << picker->text().toStdString();
        EXPECT_EQ(prompts.messages().size(), c.expected == from ? 1 : 0);
    }
}

// Each section takes what is typed in it, the year included, whole or after select-all.
TEST_F(SmallControlsTest, aTypedDateIsTakenSectionBySection)
{
    ShownWindow window;
    auto* picker = window.add(new ui::DatePicker);
    ASSERT_TRUE(window.showActive());
    picker->setDate(QDate(2026, 12, 13));
    picker->setFocus();
    picker->setSelectedSection(QDateTimeEdit::YearSection);
    QTest::keyClicks(picker, QStringLiteral("2024"));
    QTest::keyClick(picker, Qt::Key_Return);
    // Only the year was typed; month and day stay, so 2026-12-13 becomes 2024-12-13.
    EXPECT_EQ(picker->date(), QDate(2024, 12, 13)) << picker->text().toStdString();
    const QList<std::pair<QString, QDate>> typed = {
        {QStringLiteral("2023-01-05"), QDate(2023, 1, 5)},
        {QStringLiteral("2022-3-7"), QDate(2022, 3, 7)},
        {QStringLiteral("20211120"), QDate(2021, 11, 20)},
    };
    // The date is not reset between passes, so each entry replaces the one taken before it.
    for (const auto& [text, date] : typed) {
        picker->selectAll();
        QTest::keyClicks(picker, text);
        QTest::keyClick(picker, Qt::Key_Return);
        EXPECT_EQ(picker->date(), date) << text.toStdString() << " shows " << picker->text().toStdString();
    }
    EXPECT_TRUE(prompts.messages().isEmpty());
}

// A clerk types year, month and day one after the other into a box that opened with its year
// selected. Nothing is judged while the keys come; the entry's end judges the whole, and a day
// that does not exist leaves the box on the date it had.
TEST_F(SmallControlsTest, aDateTypedSectionBySectionIsJudgedWhenTheEntryEnds)
{
    ShownWindow window;
    auto* picker = window.add(new ui::DatePicker);
    auto* other = window.add(new QLineEdit);
    ASSERT_TRUE(window.showActive());
    enum class End { Enter, Tab, FocusOut };
    struct Case {
        QStringList sections;
        End end;
        QDate date;          // the box's date afterwards
        QString message;     // empty: taken without one
    };
    const QDate before(2026, 12, 13);
    const QString refused = QStringLiteral("日期“%1”不存在，请重新输入。");
    // A refused entry is quoted just as it stood, even 2024-13-45, where month and day are both
    // out of range. In the last two cases a separator, full-width or plain, is typed before a
    // section and must not disturb it: 2024, 6, -7 gives 2024-06-07.
    const QList<Case> cases = {
        {{QStringLiteral("2024"), QStringLiteral("02"), QStringLiteral("30")}, End::Enter, before, refused.arg(QStringLiteral("2024-02-30"))},
        {{QStringLiteral("2024"), QStringLiteral("02"), QStringLiteral("30")}, End::Tab, before, refused.arg(QStringLiteral("2024-02-30"))},
        {{QStringLiteral("2023"), QStringLiteral("02"), QStringLiteral("29")}, End::Enter, before, refused.arg(QStringLiteral("2023-02-29"))},
        {{QStringLiteral("2023"), QStringLiteral("02"), QStringLiteral("29")}, End::FocusOut, before, refused.arg(QStringLiteral("2023-02-29"))},
        {{QStringLiteral("2024"), QStringLiteral("13"), QStringLiteral("45")}, End::Tab, before, refused.arg(QStringLiteral("2024-13-45"))},
        {{QStringLiteral("2024"), QStringLiteral("02"), QStringLiteral("29")}, End::Enter, QDate(2024, 2, 29), QString()},
        {{QStringLiteral("２０２４"), QStringLiteral("－０３"), QStringLiteral("－０５")}, End::Tab, QDate(2024, 3, 5), QString()},
        {{QStringLiteral("2024"), QStringLiteral("6"), QStringLiteral("-7")}, End::FocusOut, QDate(2024, 6, 7), QString()},
    };
    for (const Case& c : cases) {
        const std::string what = c.sections.join(QLatin1Char(' ')).toStdString();
        prompts.clear();
        picker->setDate(before);
        picker->setFocus();
        picker->setSelectedSection(QDateTimeEdit::YearSection);
        // Created after the date is reset, since that reset would otherwise be counted as a
        // change.
        QSignalSpy changed(picker, &QDateEdit::dateChanged);
        for (const QString& section : c.sections)
            typeText(picker, section);
        EXPECT_TRUE(prompts.messages().isEmpty()) << what << ": judged before the entry ended";
        EXPECT_EQ(changed.count(), 0) << what;
        switch (c.end) {
        case End::Enter: QTest::keyClick(picker, Qt::Key_Return); break;
        case End::Tab: QTest::keyClick(picker, Qt::Key_Tab); break;
        case End::FocusOut: other->setFocus(); break;
        }
        EXPECT_EQ(picker->date(), c.date) << what << " shows " << picker->text().toStdString();
        // After a refusal the text has to return to the date held, and after a short entry it is
        // filled out: 6 and 7 show as 06 and 07.
        EXPECT_EQ(picker->text(), c.date.toString(QStringLiteral("yyyy-MM-dd"))) << what;
        EXPECT_EQ(prompts.messages(), c.message.isEmpty() ? QStringList() : QStringList{c.message}) << what;
        // Tab is the end that would itself carry the focus away, so it shows whether a refusal
        // held it back. The two sides must agree: the focus is still in the box exactly when a
        // message was expected.
        if (c.end == End::Tab)
            EXPECT_EQ(QApplication::focusWidget() == picker, !c.message.isEmpty()) << what << ": a refused date keeps the focus";
    }
}

// Enter in a date box ends the typing and, once the date is taken, moves on as Tab does; where
// the box is the last of a window confirmed by Enter, the window is confirmed with the date
// typed. A date refused keeps the focus and confirms nothing.
TEST_F(SmallControlsTest, enterInADateBoxMovesOnOrConfirmsWithTheDateTyped)
{
    const struct {
        const char* what;
        bool lastConfirms;   // the box is the last of an Enter-confirmed window
        QString typed;
        bool taken;
    } cases[] = {
        {"plain box", false, QStringLiteral("20240305"), true},
        {"plain box", false, QStringLiteral("20240230"), false},
        {"last box", true, QStringLiteral("20240305"), true},
        {"last box", true, QStringLiteral("20240230"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.what) + " " + c.typed.toStdString());
        prompts.clear();
        // A new window for each case keeps the Enter handling installed for one from acting in the
        // next.
        ShownWindow window;
        auto* picker = window.add(new ui::DatePicker);
        auto* after = window.add(new QLineEdit);
        auto* confirm = window.add(new QPushButton(QStringLiteral("确定")));
        // Stays a null date until the button is clicked, so comparing it with QDate() proves that
        // nothing was confirmed. The click reads the picker at that moment, which shows that the
        // date was taken before the confirmation.
        QDate confirmedWith;
        QObject::connect(confirm, &QPushButton::clicked, [&] { confirmedWith = picker->date(); });
        if (c.lastConfirms)
            ui::EnterMovesFocus::install(&window, {picker}, confirm);
        picker->setDate(QDate(2026, 12, 13));
        ASSERT_TRUE(window.showActive());
        picker->setFocus(Qt::TabFocusReason);
        typeText(picker, c.typed);
        QTest::keyClick(picker, Qt::Key_Return);
        const QDate expected = c.taken ? QDate(2024, 3, 5) : QDate(2026, 12, 13);
        EXPECT_EQ(picker->date(), expected);
        EXPECT_EQ(prompts.messages().size(), c.taken ? 0 : 1);
        // Only a date taken in the plain window moves the focus on; after a confirmation or a
        // refusal it is still in the picker. The cast gives the conditional a common pointer type,
        // which the two widget classes lack.
        EXPECT_EQ(QApplication::focusWidget(), c.taken && !c.lastConfirms ? static_cast<QWidget*>(after) : picker);
        EXPECT_EQ(confirmedWith, c.taken && c.lastConfirms ? expected : QDate());
    }
}

// A query dialog as the reports lay them out: a check box before the boxes, a date, a code box
// with its "…" button, a second code box, and 确定.
class QueryDialog : public QDialog {
public:
    QueryDialog()
    {
        auto* row = new QHBoxLayout(this);
        // The widgets are created without a parent by the member initialisers, which run before
        // this body. Adding them to the layout makes them children of the dialog, which then
        // deletes them. The order here is also the order on screen.
        for (QWidget* w : std::initializer_list<QWidget*>{option, date, code, seek, last, confirm})
            row->addWidget(w);
        date->setDate(QDate(2026, 12, 1));
        code->setText(QStringLiteral("01"));
        seek->setText(QStringLiteral("…"));
        // The button can take the focus by click as well as by Tab, so Enter skipping it is a
        // choice of the key handling and not a result of the button being unable to hold focus.
        seek->setFocusPolicy(Qt::StrongFocus);
        // Push buttons in a QDialog are auto-default, and QDialog itself would then click one on
        // Enter. Switched off, a counted click comes from the handling installed below.
        confirm->setAutoDefault(false);
        QObject::connect(seek, &QToolButton::clicked, [this] { ++seekClicks; });
        QObject::connect(confirm, &QPushButton::clicked, [this] { ++confirmClicks; });
        ui::DialogKeys::install(this, confirm);
    }

    bool showActive()
    {
        show();
        activateWindow();
        // False when the window does not become active in time; the callers assert on it, as focus
        // and key results mean nothing in an inactive window.
        return QTest::qWaitForWindowActive(this);
    }

    QCheckBox* option = new QCheckBox(QStringLiteral("高级查询"));
    ui::DatePicker* date = new ui::DatePicker;
    QLineEdit* code = new QLineEdit;
    QToolButton* seek = new QToolButton;
    QLineEdit* last = new QLineEdit;
    QPushButton* confirm = new QPushButton(QStringLiteral("确定(&Q)"));
    int seekClicks = 0;
    int confirmClicks = 0;
};

void pressEnter()
{
    // The target is looked up at each press, so consecutive calls follow the focus from box to
    // box.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
}

TEST_F(SmallControlsTest, queryDialogTakesADateTypedAsTheDialogOpensReplacesTheDateAndEnterGoesOnToTheLastBoxThatConfirms)
{
    QueryDialog dialog;
    ASSERT_TRUE(dialog.showActive());
    ASSERT_EQ(QApplication::focusWidget(), dialog.date) << "the dialog opens in its first box that takes text";
    typeText(QApplication::focusWidget(), QStringLiteral("2026-12-05"));
    pressEnter();
    EXPECT_EQ(dialog.date->date(), QDate(2026, 12, 5));
    ASSERT_EQ(QApplication::focusWidget(), dialog.code);
    typeText(QApplication::focusWidget(), QStringLiteral("02"));
    EXPECT_EQ(dialog.code->text(), QStringLiteral("02")) << "entered by Enter, the box's text is replaced";
    pressEnter();
    EXPECT_EQ(QApplication::focusWidget(), dialog.last) << "Enter passes over the … button";
    EXPECT_EQ(dialog.confirmClicks, 0);
    pressEnter();
    EXPECT_EQ(dialog.confirmClicks, 1) << "Enter in the last box confirms";
    EXPECT_EQ(dialog.seekClicks, 0);
}

TEST_F(SmallControlsTest, queryDialogTakesEnterOnAnEllipsisButtonPressesIt)
{
    QueryDialog dialog;
    ASSERT_TRUE(dialog.showActive());
    // The button is focused directly because Enter in the code box would go past it.
    dialog.seek->setFocus(Qt::TabFocusReason);
    pressEnter();
    EXPECT_EQ(dialog.seekClicks, 1);
    EXPECT_EQ(dialog.confirmClicks, 0);
}

TEST_F(SmallControlsTest, queryDialogKeepsADateThatDoesNotExistStaysAndConfirmsNothing)
{
    QueryDialog dialog;
    // With these three hidden, the date is the only box left to type in, so the same Enter that
    // ends its entry would also confirm the dialog.
    dialog.code->hide();
    dialog.seek->hide();
    dialog.last->hide();
    ASSERT_TRUE(dialog.showActive());
    typeText(QApplication::focusWidget(), QStringLiteral("2026-02-30"));
    pressEnter();
    EXPECT_EQ(prompts.messages(), QStringList{QStringLiteral("日期“2026-02-30”不存在，请重新输入。")});
    EXPECT_EQ(dialog.confirmClicks, 0);
    EXPECT_EQ(dialog.date->date(), QDate(2026, 12, 1));
    // Nothing is selected again by the test: after the refusal the box must be ready for a whole
    // new date to replace the old one.
    typeText(QApplication::focusWidget(), QStringLiteral("2026-02-28"));
    pressEnter();
    EXPECT_EQ(dialog.confirmClicks, 1) << "the date box is the last box left";
    EXPECT_EQ(dialog.date->date(), QDate(2026, 2, 28));
}

TEST_F(SmallControlsTest, queryDialogShownAgainTheDialogOpensInItsFirstBoxAgain)
{
    QueryDialog dialog;
    ASSERT_TRUE(dialog.showActive());
    dialog.last->setFocus(Qt::TabFocusReason);
    dialog.hide();
    dialog.show();
    // Asks the dialog for its own focus widget, not the application, because this second showing
    // does not wait for the window to become active.
    EXPECT_EQ(dialog.focusWidget(), dialog.date);
}

// A dialog whose fields are the value cells of a grid, the first of them shown only, as the
// costing and report-parameter dialogs lay theirs out.
class GridDialog : public QDialog {
public:
    GridDialog()
    {
        auto* column = new QVBoxLayout(this);
        column->addWidget(grid);
        column->addWidget(confirm);
        grid->setColumnCount(3);
        grid->setRowCount(4);
        grid->setHeaderVisible(false);
        grid->setRowHeaderVisible(false);
        // Column 1 is locked as a whole and (1, 2) singly, which leaves (2, 2) and (3, 2) as the
        // cells to fill in. The cursor is put on the first of them.
        grid->setColumnLocked(1, true);
        grid->setCellLocked(1, 2, true);
        grid->setText(1, 2, QStringLiteral("shown"));
        grid->setActiveCell(2, 2, ui::Notify::No);
        confirm->setAutoDefault(false);
        QObject::connect(confirm, &QPushButton::clicked, [this] { ++confirmClicks; });
        ui::DialogKeys::install(this, confirm);
    }

    ui::SpreadGrid* grid = new ui::SpreadGrid;
    QPushButton* confirm = new QPushButton(QStringLiteral("确定(&Q)"));
    int confirmClicks = 0;
};

TEST_F(SmallControlsTest, queryDialogOfGridCellsOpensInItsActiveCellAndEnterInItsLastCellConfirms)
{
    GridDialog dialog;
    dialog.show();
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    // isAncestorOf is false for the grid itself, so this requires the focus to be on a widget
    // inside it.
    ASSERT_TRUE(dialog.grid->isAncestorOf(QApplication::focusWidget())) << "the dialog opens in its grid";
    typeText(QApplication::focusWidget(), QStringLiteral("2026-12-05"));
    pressEnter();
    EXPECT_EQ(dialog.grid->text(2, 2), QStringLiteral("2026-12-05"));
    // The first Enter stores the date and goes one cell down, from (2, 2) to (3, 2), without
    // confirming.
    EXPECT_EQ(std::pair(dialog.grid->activeRow(), dialog.grid->activeCol()), std::pair(3, 2));
    EXPECT_EQ(dialog.confirmClicks, 0);
    typeText(QApplication::focusWidget(), QStringLiteral("0101"));
    pressEnter();
    EXPECT_EQ(dialog.grid->text(3, 2), QStringLiteral("0101")) << "what was typed is taken first";
    EXPECT_EQ(dialog.confirmClicks, 1) << "Enter in the last cell confirms";
    pressEnter();
    EXPECT_EQ(dialog.confirmClicks, 2) << "and again, without typing";
}

} // namespace
