#include "basedata/clsBaseItem.h"
#include "basedata/frmItemList.h"
#include "common/Session.h"
#include "platform/ui/grid/FlexGrid.h"
#include "platform/ui/grid/FlexModel.h"
#include "platform/ui/grid/FlexView.h"
#include "platform/ui/widgets/KeyedToolBar.h"
#include "platform/ui/widgets/KeyedTree.h"
#include "tests/support/LoggedInFixture.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using basedata::frmItemList;

namespace {

constexpr int kDemoGoods = 30;
constexpr int kLongList = 3000;

// The demonstration goods and a long run of goods "Z0000" to "Z2999" in category 02 after them.
class basedataLongItemList : public testing_support::LoggedInFixture {
protected:
    void SetUp() override
    {
        LoggedInFixture::SetUp();
        db::Transaction transaction(db());
        for (int i = 0; i < kLongList; ++i) {
            const qint64 id = firstId + i;
            const QString number = code(i);
            db().execute(QStringLiteral("INSERT INTO tblItem (fitemid, fnumber, fname, fitemclassid, fparentid, fisdetail, "
                                        "fdepth, fislock, fNBNumber) VALUES (?, ?, ?, 3, 10, 1, 2, 0, ?)"),
                         {id, number, QString(QStringLiteral("长列表") + number), QStringLiteral(".10.%1.").arg(id)});
            db().execute(QStringLiteral("INSERT INTO icitem (fitemid, fnumber, fname, fmodel) VALUES (?, ?, ?, 'L')"),
                         {id, number, QString(QStringLiteral("长列表") + number)});
        }
        transaction.commit();
    }

    static QString code(int i) { return QStringLiteral("Z%1").arg(i, 4, 10, QLatin1Char('0')); }
    static int codeColumn(const frmItemList& window)
    {
        for (int col = 1; col < window.list()->columnCount(); ++col)
            if (window.list()->text(0, col) == QStringLiteral("代码"))
                return col;
        return -1;
    }
    static void showActive(QWidget& window)
    {
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    static void key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), modifiers);
    }

    const qint64 firstId = 10000;
};

// The whole list is there to scroll through, in code order, though only the rows shown are read.
TEST_F(basedataLongItemList, OpensOnItsFirstRowAndReachesItsLastByKeyboard)
{
    frmItemList window(db(), *basedata::ItemClass::load(db(), 3), frmItemList::Use::Maintain, QStringLiteral("fNumber"),
                       QString());
    showActive(window);
    ui::FlexGrid* list = window.list();
    const int col = codeColumn(window);
    ASSERT_GT(col, 0);
    EXPECT_EQ(list->rowCount(), 1 + kDemoGoods + kLongList);
    EXPECT_EQ(list->currentRow(), 1);
    EXPECT_EQ(list->text(1, col), QStringLiteral("0101"));
    ASSERT_EQ(QApplication::focusWidget(), list->view());

    key(Qt::Key_End, Qt::ControlModifier);
    const int last = kDemoGoods + kLongList;
    EXPECT_EQ(list->currentRow(), last);
    EXPECT_EQ(list->text(last, col), code(kLongList - 1));
    EXPECT_GE(list->topRow(), last - 40) << "the last row is scrolled into view";
    key(Qt::Key_Up);
    EXPECT_EQ(list->text(list->currentRow(), col), code(kLongList - 2));
    EXPECT_EQ(window.rowOf(firstId + kLongList - 2), list->currentRow());

    window.showCategory(10);
    EXPECT_EQ(list->rowCount(), 1 + 7 + kLongList) << "五金配件 and the long run filed under it";
    EXPECT_EQ(list->text(8, col), code(0));
}

// A list kept up opens in the list even when it shows nothing yet (a new set's first goods):
// Ctrl+N adds there, and Alt+F reaches the search text by its label's letter. A pick with
// nothing chosen opens in the search text, so that typing finds.
TEST_F(basedataLongItemList, AListKeptUpOpensInTheListAndReachesItsSearchByAltF)
{
    frmItemList window(db(), *basedata::ItemClass::load(db(), 3), frmItemList::Use::Maintain, QStringLiteral("fNumber"),
                       QStringLiteral("没有这种货品"));
    showActive(window);
    ASSERT_EQ(window.list()->rowCount(), 1);
    EXPECT_EQ(QApplication::focusWidget(), window.list()->view());
    bool added = false;
    prompts.onDialog(QStringLiteral("frmItemEdit"), [&](QDialog&) {
        added = true;
        return int(QDialog::Rejected);
    });
    key(Qt::Key_N, Qt::ControlModifier);
    EXPECT_TRUE(added);
    key(Qt::Key_F, Qt::AltModifier);
    EXPECT_EQ(QApplication::focusWidget(), window.findChild<QLineEdit*>(QStringLiteral("searchText")));

    frmItemList pick(db(), *basedata::ItemClass::load(db(), 3), frmItemList::Use::PickOne, QStringLiteral("fNumber"),
                     QStringLiteral("没有这种货品"));
    showActive(pick);
    EXPECT_EQ(QApplication::focusWidget(), pick.findChild<QLineEdit*>(QStringLiteral("searchText")));
}

// The search runs in the database: every match is listed, not only those read so far, and
// the typed wildcards are taken literally.
TEST_F(basedataLongItemList, SearchFindsEveryMatchAndTakesWildcardsLiterally)
{
    db().execute(QStringLiteral("UPDATE tblItem SET fname = '长列表 100%' WHERE fitemid = ?"), {firstId + 2500});
    frmItemList window(db(), *basedata::ItemClass::load(db(), 3), frmItemList::Use::Maintain, QStringLiteral("fNumber"),
                       QString());
    showActive(window);
    ui::FlexGrid* list = window.list();
    const int col = codeColumn(window);
    auto* text = window.findChild<QLineEdit*>(QStringLiteral("searchText"));
    const struct {
        const char* seek;
        QString typed;
        int rows;
        QString first;
    } cases[] = {
        {"fNumber", QStringLiteral("Z29"), 100, code(2900)},
        {"fNumber", QStringLiteral("z2999"), 1, code(2999)},
        {"fName", QStringLiteral("100%"), 1, code(2500)},
        {"fName", QStringLiteral("%"), 1, code(2500)},
        {"fNumber", QStringLiteral("Z_"), 0, QString()},
        {"fNumber", QString(), kDemoGoods + kLongList, QStringLiteral("0101")},
    };
    for (const auto& c : cases) {
        window.search(QString::fromLatin1(c.seek), c.typed);
        EXPECT_EQ(list->rowCount() - 1, c.rows) << c.typed.toStdString();
        EXPECT_EQ(list->text(1, col), c.first) << c.typed.toStdString();
    }

    text->setFocus();
    text->setText(QStringLiteral("Z2"));
    key(Qt::Key_Return);
    EXPECT_EQ(list->rowCount() - 1, 1000);
    EXPECT_EQ(QApplication::focusWidget(), list->view()) << "Enter in the search text goes on to the list";
}

// Picking, the search box works as a clerk types: Enter searches a changed text and goes to the
// list; once the list shows what the box holds, Enter in the box takes the row it offers.
TEST_F(basedataLongItemList, EnterInTheSearchBoxTakesTheRowOnceListed)
{
    for (const auto use : {frmItemList::Use::PickOne, frmItemList::Use::PickMany}) {
        frmItemList window(db(), *basedata::ItemClass::load(db(), 3), use, QStringLiteral("fNumber"), QString());
        showActive(window);
        auto* text = window.findChild<QLineEdit*>(QStringLiteral("searchText"));
        text->setFocus();
        QTest::keyClicks(text, QStringLiteral("z2999"));
        key(Qt::Key_Return);
        ASSERT_EQ(window.list()->rowCount() - 1, 1);
        EXPECT_TRUE(window.isVisible()) << "a changed text is searched, not taken";
        EXPECT_EQ(QApplication::focusWidget(), window.list()->view());
        key(Qt::Key_Up);
        ASSERT_EQ(QApplication::focusWidget(), text);
        key(Qt::Key_Return);
        if (use == frmItemList::Use::PickOne) {
            EXPECT_EQ(window.result(), int(QDialog::Accepted));
            ASSERT_TRUE(window.picked().has_value());
            EXPECT_EQ(window.picked()->number, code(2999));
        } else {
            ASSERT_EQ(window.chosen().size(), 1);
            EXPECT_EQ(window.chosen().first().itemId, firstId + 2999);
            EXPECT_EQ(QApplication::focusWidget(), text) << "the clerk goes on typing the next";
        }
    }
}

// The category tree worked by keyboard filters the list as a click does: the arrows, Home and
// End, and a typed code move to a category, and its goods are listed at once. Enter goes on to
// the list, where Enter chooses and Ctrl+Enter confirms, as the window's bottom line says.
TEST_F(basedataLongItemList, TheTreeFiltersTheListWhicheverKeyMovesThroughIt)
{
    frmItemList window(db(), *basedata::ItemClass::load(db(), 3), frmItemList::Use::PickMany, QStringLiteral("fNumber"),
                       QString());
    showActive(window);
    ui::FlexGrid* list = window.list();
    ui::KeyedTree* tree = window.tree();
    const int col = codeColumn(window);
    ASSERT_EQ(QApplication::focusWidget(), list->view());
    key(Qt::Key_Tab, Qt::ShiftModifier);
    ASSERT_EQ(QApplication::focusWidget(), tree) << "Shift+Tab from the list reaches the tree";

    const struct {
        QString typed;          // a text typed, or
        Qt::Key key;            // a key pressed
        QString node;
        int rows;
        QString first;
    } steps[] = {
        {{}, Qt::Key_Down, QStringLiteral("01 电子元件"), 8, QStringLiteral("0101")},
        {{}, Qt::Key_Down, QStringLiteral("02 五金配件"), 7 + kLongList, QStringLiteral("0201")},
        {{}, Qt::Key_Down, QStringLiteral("03 包装材料"), 6, QStringLiteral("0301")},
        {{}, Qt::Key_Home, QString(), kDemoGoods + kLongList, QStringLiteral("0101")},
        {QStringLiteral("04"), Qt::Key_unknown, QStringLiteral("04 线材"), 9, QStringLiteral("0401")},
        {{}, Qt::Key_Up, QStringLiteral("03 包装材料"), 6, QStringLiteral("0301")},
        {{}, Qt::Key_End, QStringLiteral("04 线材"), 9, QStringLiteral("0401")},
    };
    for (const auto& step : steps) {
        if (step.typed.isEmpty())
            key(step.key);
        else
            QTest::keyClicks(tree, step.typed);
        const QString node = step.node.isEmpty() ? tree->nodeText(QStringLiteral("D0")) : step.node;
        SCOPED_TRACE(node.toStdString());
        EXPECT_EQ(tree->nodeText(tree->selectedKey()), node);
        EXPECT_EQ(list->rowCount() - 1, step.rows);
        EXPECT_EQ(list->text(1, col), step.first);
        EXPECT_EQ(list->currentRow(), 1);
    }

    key(Qt::Key_Return);
    ASSERT_EQ(QApplication::focusWidget(), list->view()) << "Enter in the tree goes on to its goods";
    key(Qt::Key_Down);
    key(Qt::Key_Return);
    EXPECT_EQ(window.chosen().size(), 1);
    EXPECT_EQ(window.chosen().value(0).itemId, 35) << "0402, the second of 04 线材";
    key(Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(window.result(), QDialog::Accepted);
}

// A click on another category lists its goods once; a click on the category shown lists
// nothing again. A category changed in place keeps its goods listed, read once more after the
// save and not again by the tree rebuilt around it.
TEST_F(basedataLongItemList, AClickFiltersTheListOnce)
{
    frmItemList window(db(), *basedata::ItemClass::load(db(), 3), frmItemList::Use::Maintain, QStringLiteral("fNumber"),
                       QString());
    showActive(window);
    ui::KeyedTree* tree = window.tree();
    QSignalSpy refills(window.list()->model(), &QAbstractItemModel::modelReset);
    const auto click = [tree](const QString& key) {
        QTreeWidgetItem* item = tree->findItems(tree->nodeText(key), Qt::MatchExactly | Qt::MatchRecursive).value(0);
        ASSERT_TRUE(item);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(item).center());
    };
    click(QStringLiteral("D11"));
    EXPECT_EQ(refills.count(), 1);
    EXPECT_EQ(window.list()->rowCount() - 1, 6);
    click(QStringLiteral("D11"));
    EXPECT_EQ(refills.count(), 1);
    click(QStringLiteral("D0"));
    EXPECT_EQ(refills.count(), 2);
    EXPECT_EQ(window.list()->rowCount() - 1, kDemoGoods + kLongList);

    click(QStringLiteral("D11"));
    prompts.onDialog(QStringLiteral("frmItemEdit"), [](QDialog& editor) {
        editor.findChild<QPushButton*>(QStringLiteral("save"))->click();
        return editor.result();
    });
    window.toolBar()->byKey(QStringLiteral("editCategory"))->trigger();
    EXPECT_EQ(refills.count(), 4);
    EXPECT_EQ(tree->selectedKey(), QStringLiteral("D11"));
    EXPECT_EQ(window.list()->rowCount() - 1, 6);
}

// Only the picker of several goods chooses with Enter and confirms with Ctrl+Enter; only it
// says so.
TEST_F(basedataLongItemList, OnlyThePickerOfSeveralGoodsNamesItsKeys)
{
    const struct {
        frmItemList::Use use;
        bool hint;
    } cases[] = {{frmItemList::Use::PickMany, true}, {frmItemList::Use::PickOne, false}, {frmItemList::Use::Maintain, false}};
    for (const auto& c : cases) {
        frmItemList window(db(), *basedata::ItemClass::load(db(), 3), c.use, QStringLiteral("fNumber"), QString());
        const auto* hint = window.findChild<QLabel*>(QStringLiteral("keyHint"));
        EXPECT_EQ(hint != nullptr, c.hint);
        if (hint)
            EXPECT_EQ(hint->text(), QStringLiteral("在列表中按 Enter 选入%1，按 Ctrl+Enter 确定，按 Shift+Tab 转到分类")
                                        .arg(basedata::ItemClass::load(db(), 3)->name));
    }
}

// F7 in a bill opens this picker: goods far down the list are chosen by keyboard and leave the
// pick list in the order chosen.
TEST_F(basedataLongItemList, SeveralGoodsArePickedByKeyboardFromTheEndOfTheList)
{
    prompts.onDialog(QStringLiteral("frmItemList"), [](QDialog& dialog) {
        showActive(dialog);
        key(Qt::Key_End, Qt::ControlModifier);
        key(Qt::Key_I, Qt::ControlModifier);
        key(Qt::Key_Up);
        key(Qt::Key_Up);
        key(Qt::Key_Return);     // Enter chooses too
        key(Qt::Key_Return, Qt::ControlModifier);
        return dialog.result();
    });
    clsBaseItem items;
    EXPECT_TRUE(items.ShowItems(3, QStringLiteral("fNumber"), QString(), session().connection, clsBaseItem::PickMode,
                                QLatin1String(clsBaseItem::CallerCode), 1, QString()));
    EXPECT_EQ(items.ItemId, QStringLiteral("-1"));
    QList<qint64> picked;
    for (const QVariantList& row :
         db().query(QStringLiteral("SELECT fitemid FROM tblItemInput WHERE fuserid = 1 ORDER BY fEntryId")).rows())
        picked << row.at(0).toLongLong();
    EXPECT_EQ(picked, (QList<qint64>{firstId + kLongList - 1, firstId + kLongList - 3}));
}

// 新增 has the keys a clerk knows from other programs: Ctrl+N and Insert, from the list and
// from the search box alike, in the goods list and in the list of another class.
TEST_F(basedataLongItemList, CtrlNAndInsertAddAnEntry)
{
    for (const int classId : {3, 4}) {
        frmItemList window(db(), *basedata::ItemClass::load(db(), classId), frmItemList::Use::Maintain, QStringLiteral("fNumber"),
                           QString());
        showActive(window);
        for (QWidget* from : {static_cast<QWidget*>(window.list()), static_cast<QWidget*>(window.findChild<QLineEdit*>(QStringLiteral("searchText")))}) {
            for (const QKeyCombination combination : {QKeyCombination(Qt::ControlModifier, Qt::Key_N), QKeyCombination(Qt::Key_Insert)}) {
                int opened = 0;
                prompts.onDialog(QString(), [&](QDialog&) {
                    ++opened;
                    return int(QDialog::Rejected);
                });
                from->setFocus();
                QTest::keyClick(from, combination.key(), combination.keyboardModifiers());
                EXPECT_EQ(opened, 1) << "class " << classId << " " << QKeySequence(combination).toString().toStdString() << " from "
                                     << from->metaObject()->className();
                prompts.clear();
            }
        }
    }
}

} // namespace
