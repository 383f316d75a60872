/*
 * Opens a range of dialogs one after another and checks that each starts with the keyboard in its
 * first field and any text there selected. A table pairs each dialog with a function that builds
 * it and picks out the field; nothing is constructed until the test calls that function. The test
 * then shows the dialog, waits for its window to become active, since focus means nothing before
 * that, and compares the application's focus widget with the field. The prompts recorder, shared
 * through the fixture, is cleared before each opening so that a message counts against the dialog
 * that raised it.
 */
#include "MainWindowFixture.h"

#include "app/accountset/frmBackupRestore.h"
#include "app/accountset/frmBackupRestore1.h"
#include "app/accountset/frmCarryForwardPlace.h"
#include "app/admin/frmBillNoManage.h"
#include "app/admin/frmLossBillNo.h"
#include "app/admin/frmStockInfo.h"
#include "app/stockbooks/frmHSDate.h"
#include "app/stockbooks/frmHSOutPrice.h"
#include "app/stockbooks/frmInit.h"
#include "app/users/frmChangePassword.h"
#include "app/users/frmFirstPassword.h"
#include "app/users/frmInsertUser.h"
#include "app/users/frmPrivillenge.h"
#include "app/widgets/FilePathRow.h"
#include "platform/ui/input/DatePicker.h"
#include "platform/ui/widgets/KeyedTree.h"
#include "platform/ui/grid/SpreadGrid.h"

#include <QApplication>
#include <QFileInfo>
#include <QLineEdit>
#include <QTest>
#include <functional>
#include <memory>

namespace {

using FirstFieldTest = MainWindowFixture;

// A dialog of the administration and stock-book menus, and the field it opens in.
struct Opened {
    std::unique_ptr<QDialog> dialog;
    // Points into the dialog and is not owned, so it is good only while `dialog` lives.
    QWidget* first = nullptr;
};

// The dialog type is named by the caller and the constructor's arguments are deduced from whatever
// follows `first`.
template <typename Dialog, typename... Args>
std::function<Opened()> opening(std::function<QWidget*(Dialog&)> first, Args... args)
{
    // Captures by copy: the function outlives this call and is run more than once, so references
    // to the parameters would dangle.
    return [=] {
        auto* dialog = new Dialog(args...);
        // Braces evaluate left to right, so the dialog has its owner before `first` looks into it.
        return Opened{std::unique_ptr<QDialog>(dialog), first(*dialog)};
    };
}

struct DialogCase {
    const char* name;
    std::function<Opened()> open;
    // Empty stands for the whole text, so a case cannot ask for a filled field with nothing
    // selected.
    QString selected = {};   // of the text the dialog opens with; all of it when empty
};

QList<DialogCase> dialogs()
{
    return {
        {"frmStockInfo", opening<frmStockInfo>([](frmStockInfo& d) -> QWidget* { return d.txt(0); })},
        // A backup's proposed name is selected, not its folder nor its extension.
        {"frmBackupRestore", opening<frmBackupRestore>([](frmBackupRestore& d) -> QWidget* { return d.txt0()->box(); }),
         QFileInfo(frmBackupRestore::proposedName()).completeBaseName()},
        {"frmBackupRestore1", opening<frmBackupRestore1>([](frmBackupRestore1& d) -> QWidget* { return d.txt0()->box(); })},
        {"frmCarryForwardPlace",
         opening<frmCarryForwardPlace>([](frmCarryForwardPlace& d) -> QWidget* { return d.databaseBox(); },
                                       QStringLiteral("shop_2024backup"), QString(), 2024)},
        {"frmChangePassword", opening<frmChangePassword>([](frmChangePassword& d) -> QWidget* { return d.txt(0); })},
        {"frmFirstPassword", opening<frmFirstPassword>([](frmFirstPassword& d) -> QWidget* { return d.txt(0); })},
        {"frmInsertUser", opening<frmInsertUser>([](frmInsertUser& d) -> QWidget* { return d.txt(0); }, std::function<void()>())},
        {"frmPrivillenge", opening<frmPrivillenge>([](frmPrivillenge& d) -> QWidget* { return d.tv1(); }, 1)},
        {"frmBillNoManage", opening<frmBillNoManage>([](frmBillNoManage& d) -> QWidget* { return d.fps1(); })},
        {"frmLossBillNo", opening<frmLossBillNo>([](frmLossBillNo& d) -> QWidget* { return d.fps1(); })},
        {"frmInit", opening<frmInit>([](frmInit& d) -> QWidget* { return d.txt0; })},
        {"frmHSDate", opening<frmHSDate>([](frmHSDate& d) -> QWidget* { return d.dtp1; })},
        {"frmHSOutPrice", opening<frmHSOutPrice>([](frmHSOutPrice& d) -> QWidget* { return d.fps1; })},
    };
}

// Every dialog opens with the keyboard in its first field, its text selected so that what is
// typed replaces it; opened a second time, it does so again.
TEST_F(FirstFieldTest, EveryDialogOpensInItsFirstField)
{
    for (const DialogCase& c : dialogs()) {
        for (int time = 1; time <= 2; ++time) {
            SCOPED_TRACE(std::string(c.name) + " opened " + std::to_string(time) + " time(s)");
            prompts.clear();
            // A new dialog each time, destroyed at the end of the round: the second opening shows
            // whether anything the first left behind changes where the focus goes.
            const Opened opened = c.open();
            ASSERT_TRUE(opened.first);
            opened.dialog->show();
            opened.dialog->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(opened.dialog.get()));
            QWidget* focus = QApplication::focusWidget();
            // A field made of several widgets may hand the focus to one inside it, so a descendant
            // counts as well.
            EXPECT_TRUE(focus && (focus == opened.first || opened.first->isAncestorOf(focus)))
                << "the focus is in " << (focus ? focus->metaObject()->className() : "nothing") << " "
                << (focus ? focus->objectName().toStdString() : std::string());
            // Trees, grids and other fields that are not line edits are checked for focus alone,
            // as is an empty line edit, which has nothing to select.
            if (const auto* box = qobject_cast<QLineEdit*>(opened.first); box && !box->text().isEmpty())
                EXPECT_EQ(box->selectedText(), c.selected.isEmpty() ? box->text() : c.selected);
            EXPECT_TRUE(prompts.messages().isEmpty()) << prompts.messages().join(QLatin1Char('\n')).toStdString();
            opened.dialog->hide();
        }
    }
}

} // namespace
