/*
 * Drives the lookup and class set-up windows as a user would, by toolbar buttons, text fields and
 * keys, and checks the lists on screen, the values handed back to the caller and the rows in the
 * database. The entry objects open a dialog and return once it closes, so what happens inside is
 * registered beforehand with prompts under the dialog's name. Handlers nest: one acting on a
 * window registers the next before it presses the button that opens a further dialog. The keyboard
 * test for lookup entries builds its window directly instead.
 */
#include "basedata/clsBaseSetup.h"
#include "basedata/clsOtherBase.h"
#include "basedata/frmBaseSetup.h"
#include "basedata/frmOtherBase.h"
#include "basedata/ItemClass.h"
#include "common/Session.h"
#include "platform/ui/grid/FlexGrid.h"
#include "platform/ui/widgets/KeyedToolBar.h"
#include "platform/ui/widgets/KeyedTree.h"
#include "tests/support/LoggedInFixture.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using basedata::frmBaseSetup;
using basedata::frmOtherBase;

namespace {

// The administrator logged in: on a server, as a clerk's program logs in.
class basedataWindows : public testing_support::LoggedInFixture {
protected:
    // Must be called before the window is opened. The cast is unchecked, so the name has to belong
    // to a dialog of type Window. The dialog's own result is passed on, so act has to close it by
    // a button or by reject.
    template <class Window>
    void onWindow(const char* name, std::function<void(Window&)> act)
    {
        prompts.onDialog(QLatin1String(name), [act](QDialog& dialog) {
            act(static_cast<Window&>(dialog));
            return dialog.result();
        });
    }

    // Fills the line edits by object name and saves. The texts are captured by value because the
    // handler runs after this function has returned. A name that is not in the dialog gives a null
    // pointer and a crash.
    void onEditor(const char* name, QMap<QString, QString> texts)
    {
        prompts.onDialog(QLatin1String(name), [texts](QDialog& dialog) {
            for (auto it = texts.begin(); it != texts.end(); ++it)
                dialog.findChild<QLineEdit*>(it.key())->setText(it.value());
            dialog.findChild<QPushButton*>(QStringLiteral("save"))->click();
            return dialog.result();
        });
    }

    // Triggers the toolbar action itself, so no mouse position is needed and the window need not
    // be visible.
    static void press(QWidget& window, const char* key)
    {
        window.findChild<ui::KeyedToolBar*>()->byKey(QLatin1String(key))->trigger();
    }

    // The folder lies beside the program's own: a program in /work/bin writes to
    // /work/screenshots. It is created if missing, because saving a picture does not create
    // folders.
    static QString screenshotFolder()
    {
        const QString folder = QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/../screenshots")).absolutePath();
        QDir().mkpath(folder);
        return folder;
    }
};

// The classes and their fields are the owner's work.
class basedataSetupWindows : public basedataWindows {
protected:
    bool ownersWork() const override { return true; }
};

TEST_F(basedataWindows, LookupEntriesAreMaintainedAndPicked)
{
    clsOtherBase others;
    onWindow<frmOtherBase>("frmOtherBase", [this](frmOtherBase& window) {
        // Registered anew before each press, since adding opens the editor at once and the two
        // entries need different texts.
        onEditor("frmCodeNameEdit", {{QStringLiteral("fnumber"), QStringLiteral("01")}, {QStringLiteral("fname"), QStringLiteral("加急")}});
        press(window, "add");
        onEditor("frmCodeNameEdit", {{QStringLiteral("fnumber"), QStringLiteral("02")}, {QStringLiteral("fname"), QStringLiteral("普通")}});
        press(window, "add");
        // Row 0 of the grid is the heading, so two entries make three rows.
        EXPECT_EQ(window.list()->rowCount(), 3);
        window.show();
        EXPECT_TRUE(window.grab().save(screenshotFolder() + QStringLiteral("/basedata_lookup_lists.png")));
        press(window, "close");
    });
    EXPECT_TRUE(others.ManageItems(session().connection, QLatin1String(clsOtherBase::ManageCallerCode)));

    // The search leaves the heading and one entry, so ok can only mean that entry. It was the
    // second one added, which is why its id comes back as "2".
    onWindow<frmOtherBase>("frmOtherBase", [](frmOtherBase& window) {
        window.findChild<QLineEdit*>(QStringLiteral("searchText"))->setText(QStringLiteral("普通"));
        EXPECT_EQ(window.list()->rowCount(), 2);
        press(window, "ok");
    });
    EXPECT_TRUE(others.PickItem(1, 100, session().connection, QLatin1String(clsOtherBase::PickCallerCode)));
    EXPECT_EQ(others.ItemNumber, QStringLiteral("02"));
    EXPECT_EQ(others.ItemName, QStringLiteral("普通"));
    EXPECT_EQ(others.ItemId, QStringLiteral("2"));

    // The same object still holds the entry picked above. A cancelled pick has to empty all three
    // values, or the caller would take the old entry for a new choice; joining them checks all
    // three at once.
    onWindow<frmOtherBase>("frmOtherBase", [](frmOtherBase& window) { press(window, "cancel"); });
    others.PickItem(1, 100, session().connection, QLatin1String(clsOtherBase::PickCallerCode));
    EXPECT_EQ(others.ItemId + others.ItemNumber + others.ItemName, QString()) << "a cancelled pick leaves nothing";

    EXPECT_FALSE(others.PickItem(1, 100, session().connection, QLatin1String(clsOtherBase::ManageCallerCode)))
        << "each member answers its own caller code only";
}

// The entries follow the class the tree marks, moved there by the arrow keys as by a click.
TEST_F(basedataWindows, LookupEntriesFollowTheClassTreeByKeyboard)
{
    // Two more lookup classes are added so that there are at least three. With fewer, the Down and
    // End keys would lead to the same class and could not be told apart.
    db().execute(QStringLiteral("INSERT INTO tblItemClass (fitemclassid, fitemname, fitemtype) VALUES (901, '运输方式', '1'), "
                                "(902, '付款方式', '1')"));
    const QList<basedata::ItemClass> classes = basedata::ItemClass::ofType(db(), QStringLiteral("1"));
    ASSERT_GE(classes.size(), 3);
    // Each class gets one entry whose name begins with the class's name, so the list shows which
    // class it belongs to. The ids are built from the class id, 900901 for class 901, and so
    // differ from one another.
    for (const basedata::ItemClass& c : classes)
        db().execute(QStringLiteral("INSERT INTO tblSubType (fitemid, fitemclassid, fnumber, fname) VALUES (?, ?, 'T1', ?)"),
                     {900000 + c.id, c.id, QString(c.name + QStringLiteral("之一"))});
    frmOtherBase window(program(), frmOtherBase::Use::Manage);
    window.show();
    window.activateWindow();
    // Key presses need an active window with the focus on the tree. The test stops here if the
    // window does not become active, as the steps below would then prove nothing.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    window.classTree()->setFocus(Qt::TabFocusReason);
    // Reads the names from column 2, starting at row 1 to pass over the heading.
    const auto listed = [&window] {
        QStringList names;
        for (int row = 1; row < window.list()->rowCount(); ++row)
            names << window.list()->text(row, 2);
        return names;
    };
    // Each step starts where the one before ended. With three classes the marked one goes from 0
    // to 1, back to 0, on to 2 and back to 0. The numbers are positions in classes, so the tree
    // must list the classes in that same order.
    const struct {
        Qt::Key key;
        int shown;   // the class whose entries are listed
    } steps[] = {{Qt::Key_Down, 1}, {Qt::Key_Up, 0}, {Qt::Key_End, int(classes.size()) - 1}, {Qt::Key_Home, 0}};
    ASSERT_TRUE(listed().contains(classes.at(0).name + QStringLiteral("之一")));
    for (const auto& step : steps) {
        QTest::keyClick(window.classTree(), step.key);
        const QStringList names = listed();
        // Looks for the entries of all classes, not just the expected one, so entries left over
        // from the class marked before would be found.
        for (int i = 0; i < classes.size(); ++i)
            EXPECT_EQ(names.contains(classes.at(i).name + QStringLiteral("之一")), i == step.shown) << step.key << " " << i;
    }
}

TEST_F(basedataSetupWindows, SetupAddsAUserClassWithAFieldAndKeepsBuiltInClasses)
{
    clsBaseSetup setup;
    // Must be set before ShowSetup, which is not given a connection of its own.
    setup.ConnectionString = session().connection;
    onWindow<frmBaseSetup>("frmBaseSetup", [this](frmBaseSetup& window) {
        // The answer is ready in case the window asks before deleting. Even after a Yes the
        // built-in class must be refused.
        prompts.answer(ui::Answer::Yes);
        window.selectClass(2);
        press(window, "deleteClass");
        EXPECT_EQ(prompts.lastMessage(), QStringLiteral("“供应商”是系统预设的类别，不能修改或删除！"));

        // The name is set before the button is pressed, because the window asks for it during the
        // press. The field added afterwards goes to the new class without selecting it, so the
        // window must have moved to that class by itself.
        prompts.answerInput(QStringLiteral("工程项目"));
        press(window, "addClass");
        prompts.onDialog(QStringLiteral("frmFieldEdit"), [](QDialog& dialog) {
            dialog.findChild<QLineEdit*>(QStringLiteral("caption"))->setText(QStringLiteral("负责部门"));
            auto* kind = dialog.findChild<QComboBox*>(QStringLiteral("kind"));
            // Entries are chosen by their text, not by position. A text that is missing gives -1,
            // which clears the choice in the box.
            kind->setCurrentIndex(kind->findText(QStringLiteral("核算项目")));
            auto* linked = dialog.findChild<QComboBox*>(QStringLiteral("linkedClass"));
            linked->setCurrentIndex(linked->findText(QStringLiteral("部门")));
            dialog.findChild<QPushButton*>(QStringLiteral("save"))->click();
            return dialog.result();
        });
        press(window, "addField");
        // The heading, code, name and the new field make four rows, which puts the new field in
        // row 3. Column 1 shows its caption and column 4 the name of the linked class.
        EXPECT_EQ(window.fieldList()->rowCount(), 4);
        EXPECT_EQ(window.fieldList()->text(3, 1), QStringLiteral("负责部门"));
        EXPECT_EQ(window.fieldList()->text(3, 4), QStringLiteral("部门"));
        window.show();
        EXPECT_TRUE(window.grab().save(screenshotFolder() + QStringLiteral("/basedata_setup.png")));
        press(window, "close");
    });
    EXPECT_TRUE(setup.ShowSetup(QLatin1String(clsBaseSetup::CallerCode)));
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM tblItemClass WHERE fitemname = '工程项目' AND fitemtype = '0'")).toInt(), 1);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM tblItemClass WHERE fitemclassid = 2")).toInt(), 1);
    EXPECT_FALSE(setup.ShowSetup(QStringLiteral("wrong")));
}

TEST_F(basedataSetupWindows, SetupFieldListFollowsTheClassTreeByKeyboard)
{
    clsBaseSetup setup;
    setup.ConnectionString = session().connection;
    onWindow<frmBaseSetup>("frmBaseSetup", [](frmBaseSetup& window) {
        auto* tree = window.findChild<ui::KeyedTree*>();
        // Reads column 2 of each field, leaving out the heading row. These lists stand for the
        // class shown.
        auto fieldNames = [&window] {
            QStringList names;
            for (int row = 1; row < window.fieldList()->rowCount(); ++row)
                names << window.fieldList()->text(row, 2);
            return names;
        };
        window.show();
        tree->setFocus();
        const QString first = tree->selectedKey();
        const QStringList firstFields = fieldNames();
        QTest::keyClick(tree, Qt::Key_Down);
        const QString second = tree->selectedKey();
        ASSERT_NE(second, first);
        const QStringList shown = fieldNames();
        // A key in the tree is one character followed by the class id, so the first character is
        // cut off. Selecting the same class directly must leave the list as the arrow key had it,
        // which shows that the key press had already loaded the right fields.
        window.selectClass(second.mid(1).toInt());
        EXPECT_EQ(fieldNames(), shown);
        QTest::keyClick(tree, Qt::Key_Up);
        EXPECT_EQ(tree->selectedKey(), first);
        EXPECT_EQ(fieldNames(), firstFields);
        window.reject();
    });
    setup.ShowSetup(QLatin1String(clsBaseSetup::CallerCode));
}

} // namespace
