#include "MainWindowFixture.h"

#include "app/accountset/frmBackupRestore.h"
#include "app/accountset/frmCarryForwardPlace.h"
#include "app/admin/StockParams.h"
#include "app/admin/frmStockInfo.h"
#include "app/admin/frmBillNoManage.h"
#include "app/login/frmLogin.h"
#include "app/users/frmInsertUser.h"
#include "app/users/frmPrivillenge.h"
#include "app/users/frmUser.h"
#include "app/widgets/FilePathRow.h"
#include "platform/ui/grid/FlexGrid.h"
#include "platform/ui/grid/SpreadGrid.h"
#include "platform/ui/grid/SpreadView.h"
#include "platform/ui/widgets/KeyedToolBar.h"
#include "platform/ui/widgets/KeyedTree.h"
#include "tests/support/PressAltKey.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <algorithm>

namespace {

// The administration windows as a keyboard operator works them: Enter on a focused button
// presses it, and every command of a window is reachable without the mouse.
class AdminKeyboardTest : public MainWindowFixture {
protected:
    QString path(const QString& name) const { return QDir(folder()).filePath(name); }

    static void showActive(QWidget& w)
    {
        w.show();
        w.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    }

    static void enterOn(QWidget* w)
    {
        w->setFocus();
        QTest::keyClick(w, Qt::Key_Return);
    }
};

// A name typed without its extension gets it, so that the open dialogs list the file later;
// an existing backup is refused by the backup, not first offered for replacement.
TEST_F(AdminKeyboardTest, BackupIsChosenAndMadeWithEnterAlone)
{
    PELVAN_FILE_SET_ONLY();
    frmBackupRestore dialog(&mainWindow());
    showActive(dialog);
    prompts.answerFile(path(QStringLiteral("keyboard")));
    enterOn(dialog.txt0()->findChild<QToolButton*>(QStringLiteral("ImgSeek")));
    EXPECT_EQ(dialog.txt0()->path(), QDir::toNativeSeparators(path(QStringLiteral("keyboard.qvb"))));
    ASSERT_FALSE(prompts.log().isEmpty());
    EXPECT_FALSE(prompts.log().last().file.confirmOverwrite);

    enterOn(dialog.findChild<QPushButton*>(QStringLiteral("cmdXPClose")));
    EXPECT_EQ(prompts.lastMessage(), QStringLiteral("数据备份成功！"));
    EXPECT_TRUE(QFileInfo(path(QStringLiteral("keyboard.qvb"))).isFile());
    prompts.answerFile(path(QStringLiteral("named.bak")));
    dialog.txt0()->browse();
    EXPECT_EQ(dialog.txt0()->path(), QDir::toNativeSeparators(path(QStringLiteral("named.bak"))));

    enterOn(dialog.findChild<QPushButton*>(QStringLiteral("FlatButton1")));
    EXPECT_FALSE(dialog.isVisible());
}

// The backup's name can be typed: without an extension it gets .qvb, without a folder it goes
// where the browse dialog would have opened, and an existing file is still refused.
TEST_F(AdminKeyboardTest, ABackupNameIsTypedIntoTheBox)
{
    PELVAN_FILE_SET_ONLY();
    frmBackupRestore dialog(&mainWindow());
    showActive(dialog);
    QLineEdit* box = dialog.txt0()->box();
    auto* backup = dialog.findChild<QPushButton*>(QStringLiteral("cmdXPClose"));
    const struct {
        QString typed;
        QString file;
        QString message;
    } cases[] = {
        {path(QStringLiteral("typed")), path(QStringLiteral("typed.qvb")), QStringLiteral("数据备份成功！")},
        {path(QStringLiteral("typed.qvb")), path(QStringLiteral("typed.qvb")), QStringLiteral("备份文件已经存在，备份不成功！")},
        {QStringLiteral("nearby"), path(QStringLiteral("nearby.qvb")), QStringLiteral("数据备份成功！")},
    };
    prompts.answerFile(path(QStringLiteral("first")));
    dialog.txt0()->browse();   // the folder a name without one goes to
    for (const auto& c : cases) {
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box, c.typed);
        EXPECT_EQ(box->text(), c.typed);
        enterOn(backup);
        EXPECT_EQ(prompts.lastMessage(), c.message) << c.typed.toStdString();
        EXPECT_TRUE(QFileInfo(c.file).isFile()) << c.file.toStdString();
        EXPECT_EQ(box->text(), QDir::toNativeSeparators(c.file));
    }
}

// Where the carry-forward keeps its copy is chosen from the keyboard: Tab walks the places and
// the buttons in the order they stand, typing into a place chooses it, Enter takes the choice
// and Esc leaves. Without the right to make databases only the file's controls take the focus.
TEST_F(AdminKeyboardTest, TheCarryForwardCopysPlaceIsChosenWithTheKeyboard)
{
    const auto tabChain = [] {
        QStringList seen{QApplication::focusWidget()->objectName()};
        for (int i = 0; i < 7; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            seen << QApplication::focusWidget()->objectName();
        }
        return seen;
    };
    {
        frmCarryForwardPlace place(QStringLiteral("shop_2024backup"), QString(), 2024, &mainWindow());
        showActive(place);
        EXPECT_EQ(tabChain(), (QStringList{"txtDatabase", "txtFile", "cmdBrowse", "cmdOK", "cmdCancel", "txtDatabase", "txtFile",
                                           "cmdBrowse"}));
        EXPECT_TRUE(place.toDatabase());
        pressAltKey(Qt::Key_F);
        EXPECT_FALSE(place.toDatabase());
        EXPECT_EQ(QApplication::focusWidget(), place.fileRow()->box());
        pressAltKey(Qt::Key_D);
        EXPECT_TRUE(place.toDatabase());
        EXPECT_EQ(QApplication::focusWidget(), place.databaseBox());
        QTest::keyClicks(place.fileRow()->box(), QStringLiteral("year"));
        EXPECT_FALSE(place.toDatabase());
        EXPECT_EQ(place.file(), QDir(prompts.exportFolder()).absoluteFilePath(QStringLiteral("year.qvb")));
        EXPECT_EQ(place.useLabel()->text(),
                  QStringLiteral("将把结转前的完整账套保存为账套文件“%1”。").arg(QDir::toNativeSeparators(place.file())));
        QTest::keyClick(place.databaseBox(), Qt::Key_Backspace);
        EXPECT_TRUE(place.toDatabase());
        EXPECT_EQ(place.useLabel()->text(), QStringLiteral("将在服务器上建立新数据库“shop_2024backu”，保存结转前的完整账套。"));
        QTest::keyClick(place.databaseBox(), Qt::Key_Escape);
        EXPECT_EQ(place.result(), QDialog::Rejected);
        EXPECT_FALSE(place.isVisible());
    }
    frmCarryForwardPlace place(QStringLiteral("shop_2024backup"), QStringLiteral("没有权限。"), 2024, &mainWindow());
    showActive(place);
    EXPECT_EQ(tabChain(), (QStringList{"txtFile", "cmdBrowse", "cmdOK", "cmdCancel", "txtFile", "cmdBrowse", "cmdOK", "cmdCancel"}));
    EXPECT_FALSE(place.databaseChoice()->isEnabled());
    EXPECT_FALSE(place.toDatabase());
    prompts.answerFile(path(QStringLiteral("chosen")));
    enterOn(place.findChild<QToolButton*>(QStringLiteral("cmdBrowse")));
    EXPECT_EQ(prompts.log().last().file.suggestedName, QStringLiteral("2024backup.qvb"));
    QTest::keyClick(place.fileRow()->box(), Qt::Key_Return);
    EXPECT_EQ(place.result(), QDialog::Accepted);
    EXPECT_EQ(place.file(), path(QStringLiteral("chosen.qvb")));
}

TEST_F(AdminKeyboardTest, ANewAccountSetNamedWithoutExtensionIsAQvFile)
{
    PELVAN_FILE_SET_ONLY();
    QFile::copy(setPath(), path(QStringLiteral("演示账套.qv")));
    frmLogin login;
    prompts.answerFile(path(QStringLiteral("新公司")));
    login.cmdNewStock_Click();
    EXPECT_EQ(prompts.lastMessage(), QStringLiteral("账套新建成功！"));
    EXPECT_EQ(prompts.log().first().file.startDir, ui::documentsFolder()) << "the operator's folder, not the program's";
    EXPECT_TRUE(QFileInfo(path(QStringLiteral("新公司.qv"))).isFile());
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("新公司"))));
    EXPECT_EQ(login.txt(0)->text(), QDir::toNativeSeparators(path(QStringLiteral("新公司.qv"))));
}

// Enter from the repeated password reaches the user group, so a normal user is added without
// the mouse; before, the group list came first in the Tab order and Enter skipped it. There,
// Enter confirms as the last box's Enter does, and so does Enter on 确定.
TEST_F(AdminKeyboardTest, ANormalUserIsAddedFromTheKeyboard)
{
    const struct {
        const char* name;
        bool tabToOk;
    } ways[] = {{"Li", true}, {"Zhao", false}};
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        prompts.clear();
        frmInsertUser dialog(nullptr);
        showActive(dialog);
        dialog.txt(0)->setFocus();
        for (const char* text : {way.name, "pw", "pw"}) {
            QTest::keyClicks(QApplication::focusWidget(), QString::fromLatin1(text));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        }
        ASSERT_EQ(QApplication::focusWidget(), dialog.Combo1());
        QTest::keyClick(dialog.Combo1(), Qt::Key_Down);
        if (way.tabToOk) {
            QTest::keyClick(dialog.Combo1(), Qt::Key_Tab);
            ASSERT_EQ(QApplication::focusWidget(), dialog.findChild<QPushButton*>(QStringLiteral("cmdXPOK")));
        }
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        EXPECT_EQ(prompts.lastMessage(), QStringLiteral("数据保存成功！"));
        EXPECT_EQ(db().scalar(QStringLiteral("SELECT fusertype FROM tblUser WHERE fusername = ?"), {QString::fromLatin1(way.name)}),
                  QVariant(0));
    }
}

// The user list's tool bar takes no focus; its two commands have keys.
TEST_F(AdminKeyboardTest, UsersAreAddedAndDeletedWithKeys)
{
    db().execute(QStringLiteral("INSERT INTO tblUser (fuserid, fusername, fpassword, fusertype) VALUES (7, 'clerk', '', 0)"));
    frmUser window(&mainWindow());
    showActive(window);
    bool opened = false;
    prompts.onDialog(QStringLiteral("frmInsertUser"), [&](QDialog&) {
        opened = true;
        return int(QDialog::Rejected);
    });
    QTest::keyClick(&window, Qt::Key_N, Qt::ControlModifier);
    EXPECT_TRUE(opened);

    window.vsf1()->setCurrentRow(window.vsf1()->rowCount() - 1);
    ASSERT_EQ(window.vsf1()->text(window.vsf1()->rowCount() - 1, 1), QStringLiteral("clerk"));
    prompts.answer(ui::Answer::Yes);
    QTest::keyClick(&window, Qt::Key_D, Qt::ControlModifier);
    EXPECT_EQ(prompts.lastMessage(), QStringLiteral("删除用户成功！"));
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM tblUser WHERE fuserid = 7")), QVariant(0));
}

// Tab stays inside a grid, so these windows save with a key.
TEST_F(AdminKeyboardTest, GridWindowsSaveWithCtrlS)
{
    frmBillNoManage numbering(&mainWindow());
    showActive(numbering);
    numbering.fps1()->setText(1, 5, QStringLiteral("进货单"));
    numbering.fps1()->setFocus();
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(prompts.lastMessage(), QStringLiteral("数据保存成功!"));
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT fNewBillName FROM tblMaxBillNo WHERE fTypeId = 1")).toString(),
              QStringLiteral("进货单"));
    numbering.close();

    db().execute(QStringLiteral("INSERT INTO tblUser (fuserid, fusername, fpassword, fusertype) VALUES (7, 'clerk', '', 0)"));
    frmPrivillenge rights(7, &mainWindow());
    showActive(rights);
    ui::SpreadGrid* grid = rights.findChild<ui::SpreadGrid*>(QStringLiteral("fps1"));
    ASSERT_NE(grid, nullptr);
    ASSERT_GT(grid->rowCount(), 1);
    grid->setText(1, 2, QStringLiteral("1"));
    grid->setFocus();
    prompts.clear();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(prompts.lastMessage(), QStringLiteral("权限保存成功！"));
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM tblUserPrivillenge WHERE fuserid = 7")), QVariant(1));
}

// A new operator is given three rights without the mouse: in the list of rights the arrows go
// from right to right and Space ticks the right of the row, whichever cell is active; Ctrl+S
// grants them. Space on a group in the tree ticks the whole group, and again clears it.
TEST_F(AdminKeyboardTest, ANewOperatorIsGivenThreeRightsByKeys)
{
    db().execute(QStringLiteral("INSERT INTO tblUser (fuserid, fusername, fpassword, fusertype) VALUES (7, 'clerk', '', 0)"));
    frmPrivillenge rights(7, &mainWindow());
    showActive(rights);
    ui::SpreadGrid* grid = rights.fps1();
    ASSERT_GT(grid->rowCount(), 4);
    grid->setFocus();
    ASSERT_TRUE(grid->setActiveCell(1, 3));
    for (int row = 1; row <= 3; ++row) {
        QTest::keyClick(grid->view(), Qt::Key_Space);
        QTest::keyClick(grid->view(), Qt::Key_Down);
    }
    QTest::keyClick(grid->view(), Qt::Key_Up);
    QTest::keyClick(grid->view(), Qt::Key_Space);
    QTest::keyClick(grid->view(), Qt::Key_Space);
    QStringList ticks;
    for (int row = 1; row <= 4; ++row)
        ticks << grid->text(row, 2);
    EXPECT_EQ(ticks, (QStringList{"1", "1", "1", "0"}));
    QList<int> granted{grid->text(1, 1).toInt(), grid->text(2, 1).toInt(), grid->text(3, 1).toInt()};
    std::sort(granted.begin(), granted.end());
    QTest::keyClick(grid->view(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(prompts.lastMessage(), QStringLiteral("权限保存成功！"));
    QList<int> stored;
    for (const QVariantList& r : db().query(QStringLiteral("SELECT fprivillengeid FROM tblUserPrivillenge WHERE fuserid = 7 "
                                                           "ORDER BY fprivillengeid")).rows())
        stored << r.value(0).toInt();
    EXPECT_EQ(stored, granted);

    rights.tv1()->setFocus();
    QTest::keyClick(rights.tv1(), Qt::Key_Down);
    const int shown = grid->rowCount() - 1;
    ASSERT_GT(shown, 0);
    const auto ticked = [&] {
        int n = 0;
        for (int row = 1; row < grid->rowCount(); ++row)
            n += grid->text(row, 2) == QLatin1String("1");
        return n;
    };
    QTest::keyClick(rights.tv1(), Qt::Key_Space);
    EXPECT_EQ(ticked(), shown) << "the whole group";
    QTest::keyClick(rights.tv1(), Qt::Key_Space);
    EXPECT_EQ(ticked(), 0);
}

// From the list of users by keys: Ctrl+R on the clerk opens 权限设置, whose title names him
// and whose first right is the active cell; in the list Space ticks it, 授权 grants it, and Esc
// then closes without a question.
TEST_F(AdminKeyboardTest, RightsAreGrantedFromTheListOfUsersByKeys)
{
    db().execute(QStringLiteral("INSERT INTO tblUser (fuserid, fusername, fpassword, fusertype) VALUES (7, '王小明', '', 0)"));
    frmUser users(&mainWindow());
    showActive(users);
    ui::FlexGrid* list = users.vsf1();
    for (int row = list->fixedRows(); row < list->rowCount(); ++row)
        if (list->text(row, 1) == QLatin1String("王小明"))
            list->setCurrentRow(row);
    list->setFocus();
    QString title;
    std::pair<int, int> active;
    prompts.onDialog(QStringLiteral("frmPrivillenge"), [&](QDialog& d) {
        auto& rights = static_cast<frmPrivillenge&>(d);
        showActive(rights);
        title = rights.windowTitle();
        active = {rights.fps1()->activeRow(), rights.fps1()->activeCol()};
        QWidget* list = rights.fps1()->view();
        list->setFocus();
        QTest::keyClick(list, Qt::Key_Space);
        // 授权's Ctrl+S, pressed from inside Ctrl+R's own handling here, is not dispatched a
        // second time; GridWindowsSaveWithCtrlS presses it in the window opened on its own.
        rights.Toolbar1()->byKey(QStringLiteral("Save"))->trigger();
        QTest::keyClick(list, Qt::Key_Escape);
        return rights.result();
    });
    QTest::keyClick(list, Qt::Key_R, Qt::ControlModifier);
    EXPECT_EQ(title, QStringLiteral("权限设置 - 王小明"));
    EXPECT_EQ(active, std::make_pair(1, 2));
    EXPECT_EQ(prompts.messages(), QStringList{QStringLiteral("权限保存成功！")});
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM tblUserPrivillenge WHERE fuserid = 7")), QVariant(1));
}

// 账套信息设置 takes Alt+O for 确定 while its grid of parameters has the keyboard.
TEST_F(AdminKeyboardTest, TheParametersTakeAltOFromTheirGrid)
{
    frmStockInfo info(&mainWindow());
    showActive(info);
    auto* sheet = info.findChild<ui::SpreadGrid*>(QStringLiteral("fps1"));
    ASSERT_NE(sheet, nullptr);
    sheet->setFocus();
    ASSERT_TRUE(sheet->setActiveCell(1, 2));
    QTest::keyClick(sheet->view(), Qt::Key_O, Qt::AltModifier);
    EXPECT_EQ(info.result(), int(QDialog::Accepted)) << prompts.messages().join(u'|').toStdString();
    EXPECT_FALSE(info.isVisible());
}

// The arrows in 账套信息设置's grid go from value to value and pass over the captions between;
// with no value that way they stay where they are.
TEST_F(AdminKeyboardTest, TheParameterArrowsPassOverCaptions)
{
    frmStockInfo info(&mainWindow());
    showActive(info);
    ui::SpreadGrid* sheet = info.fps1();
    sheet->setFocus();
    const struct {
        std::pair<int, int> from;
        Qt::Key key;
        std::pair<int, int> to;
    } cases[] = {
        {{1, 2}, Qt::Key_Right, {1, 4}},   // 数量小数位 on to 材料名称, over the caption
        {{1, 4}, Qt::Key_Left, {1, 2}},
        {{1, 4}, Qt::Key_Right, {1, 4}},   // the last value of its row
        {{1, 2}, Qt::Key_Left, {1, 2}},    // only the caption to its left
        {{5, 2}, Qt::Key_Right, {5, 2}},   // nothing to type into right of 入库单取采购价
        {{1, 2}, Qt::Key_Down, {2, 2}},
        {{3, 4}, Qt::Key_Down, {3, 4}},    // below 默认仓库 nothing is typed into
        {{3, 4}, Qt::Key_Up, {2, 4}},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(sheet->setActiveCell(c.from.first, c.from.second));
        QTest::keyClick(sheet->view(), c.key);
        EXPECT_EQ(std::pair(sheet->activeRow(), sheet->activeCol()), c.to)
            << c.from.first << "," << c.from.second << " " << QKeySequence(c.key).toString().toStdString();
    }
}

// 账套信息设置 is worked by keys alone: Ctrl+Tab, Ctrl+PgDn and Ctrl+PgUp turn its pages from
// a box and from the grid of parameters, which comes in on a value, never on a caption; F7
// opens the default warehouse's list; Tab after the last value goes on to the buttons; Alt+O
// confirms from a value being typed.
TEST_F(AdminKeyboardTest, TheParameterGridGivesWayToTheWindowsKeys)
{
    frmStockInfo info(&mainWindow());
    showActive(info);
    ui::SpreadGrid* sheet = info.fps1();
    const auto press = [](QKeyCombination k) { QTest::keyClick(QApplication::focusWidget(), k.key(), k.keyboardModifiers()); };
    const auto onPage = [&](int page) {
        EXPECT_EQ(info.SSTab1()->currentIndex(), page);
        EXPECT_EQ(sheet->view()->hasFocus(), page == 1);
    };
    ASSERT_EQ(QApplication::focusWidget(), info.txt(0));
    press(Qt::CTRL | Qt::Key_Tab);
    onPage(1);
    EXPECT_EQ(std::pair(sheet->activeRow(), sheet->activeCol()), std::pair(1, 2)) << "数量小数位's value";
    press(Qt::CTRL | Qt::Key_PageUp);
    onPage(0);
    press(Qt::CTRL | Qt::Key_PageDown);
    onPage(1);
    press(Qt::CTRL | Qt::Key_Tab);
    onPage(0);
    press(Qt::CTRL | Qt::Key_Tab);
    onPage(1);

    QSignalSpy listed(sheet, &ui::SpreadGrid::dropDownPressed);
    ASSERT_TRUE(sheet->setActiveCell(3, 4));
    press(Qt::Key_F7);
    EXPECT_EQ(listed.count(), 1) << "默认仓库's list";
    if (QWidget* popup = QApplication::activePopupWidget())
        QTest::keyClick(popup, Qt::Key_Escape);

    ASSERT_TRUE(sheet->setActiveCell(10, 2));
    press(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), info.cmdXPOK());

    press(Qt::SHIFT | Qt::Key_Backtab);
    ASSERT_TRUE(sheet->view()->hasFocus());
    ASSERT_TRUE(sheet->setActiveCell(1, 2));
    press(Qt::Key_3);
    ASSERT_TRUE(sheet->isEditing());
    press(Qt::ALT | Qt::Key_O);
    EXPECT_EQ(info.result(), int(QDialog::Accepted)) << prompts.messages().join(u'|').toStdString();
    EXPECT_EQ(StockParams::load(db()).qtyDecimals, 3);
}

} // namespace
