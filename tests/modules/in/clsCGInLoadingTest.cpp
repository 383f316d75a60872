/*
 * Exercises `clsCGIn` both through the component factory and by direct construction. Its results
 * are read mostly from the one `BillModuleState` that `inmodule::state()` hands out: constructing
 * the object resets that state, and its members then write to it. Dialogs are answered by handlers
 * queued on `prompts`, so a handler must be registered before the call that opens its dialog.
 */
#include "billframe/BillModuleState.h"
#include "billframe/editor/frmMainBill.h"
#include "common/Session.h"
#include "modules/in/InModule.h"
#include "modules/in/clsCGIn.h"
#include "platform/component/ComponentFactory.h"
#include "tests/support/LoggedInFixture.h"

#include <QCoreApplication>
#include <QDialog>

namespace {

class clsCGInLoadingTest : public testing_support::LoggedInFixture {
protected:
    // Counts only the log entries of kind Dialog, so a message shown on the way does not pass for
    // an editor.
    int editorsShown() const
    {
        int count = 0;
        for (const auto& entry : prompts.log())
            count += entry.kind == ui::ScriptedPrompts::Kind::Dialog ? 1 : 0;
        return count;
    }
};

TEST_F(clsCGInLoadingTest, TheMainWindowCreatesItThroughTheModuleLibrary)
{
    QString error;
    std::unique_ptr<IclsCGIn> object =
        component::createAs<IclsCGIn>(QLatin1String(IclsCGIn::ClassId), QCoreApplication::applicationDirPath(), &error);
    ASSERT_TRUE(object) << error.toStdString();
    object->setUserRight(QStringLiteral(",A01,"));
    EXPECT_EQ(object->UserRight(), QStringLiteral(",A01,"));
}

TEST_F(clsCGInLoadingTest, StartRoutineTakesTheKindsNameAndResetsTheIdentity)
{
    // The kind is renamed before the object exists because construction is what reads the name.
    db().execute(QStringLiteral("UPDATE tblMaxBillNo SET fNewBillName = '进货单' WHERE fTypeId = 1"));
    BillModuleState& s = inmodule::state();
    // Stale values, planted so that the checks below prove the constructor overwrites them.
    s.gBillView = QStringLiteral("vPrint");
    s.gSelecting = 1;
    clsCGIn object;
    EXPECT_EQ(s.gBillName, QStringLiteral("进货单"));
    EXPECT_EQ(s.gBillView, QStringLiteral("vGIn"));
    EXPECT_EQ(s.gRightLetter, QStringLiteral("A"));
    EXPECT_EQ(s.gBillKind, 1);
    EXPECT_EQ(s.gSelecting, 0);

    // With no row for the kind, the next construction falls back to the name 采购入库单 and shows no
    // message.
    db().execute(QStringLiteral("DELETE FROM tblMaxBillNo WHERE fTypeId = 1"));
    clsCGIn second;
    EXPECT_EQ(s.gBillName, QStringLiteral("采购入库单"));
    EXPECT_TRUE(prompts.messages().isEmpty());
}

TEST_F(clsCGInLoadingTest, NewInfoOpensTheEditorOnlyForItsExactCallerCode)
{
    clsCGIn object;
    object.setUserRight(QStringLiteral(",A01,"));
    // The code is matched by case too: its lowercase form is refused.
    EXPECT_FALSE(object.newInfo(QString::fromLatin1(IclsCGIn::NewInfoCode).toLower()));
    EXPECT_FALSE(object.newInfo(QString::fromLatin1(IclsCGIn::FindInfoCode)));
    EXPECT_EQ(editorsShown(), 0);

    QString caption;
    int mode = -1;
    // Title and mode are copied out while the dialog is up; had no editor opened, `caption` would
    // stay empty and fail below.
    prompts.onDialog(QStringLiteral("frmMainBill"), [&](QDialog& dialog) {
        caption = dialog.windowTitle();
        mode = static_cast<frmMainBill&>(dialog).mode();
        return int(QDialog::Rejected);
    });
    EXPECT_FALSE(object.newInfo(QString::fromLatin1(IclsCGIn::NewInfoCode)));
    EXPECT_EQ(caption, QStringLiteral("新增采购入库单"));
    EXPECT_EQ(mode, EditorOpening::New);
    EXPECT_EQ(inmodule::state().gUserRight, QStringLiteral(",A01,"));
}

TEST_F(clsCGInLoadingTest, SelectionMembersStartFromEmptyLists)
{
    // Both members open the query dialog; the operator cancels it each time.
    for (int i = 0; i < 2; ++i)
        prompts.onDialog(QStringLiteral("frmMainBillFind"), [](QDialog&) { return int(QDialog::Rejected); });
    clsCGIn object;
    BillModuleState& s = inmodule::state();
    // Leftovers of an earlier selection, which `findInfo2` must not return.
    s.gSelectedIds = QStringLiteral("3,3");
    s.gSelectedEntryIds = QStringLiteral("1,2");
    EXPECT_EQ(object.findInfo2(QString()), QString());
    EXPECT_EQ(object.ReturnString(), QString());
    EXPECT_EQ(object.ReturnString1(), QString());
    EXPECT_EQ(s.SelectionMode, 2);
    EXPECT_EQ(s.gSelecting, 1);

    // A refused code leaves the mode at 2; the accepted call below turns it to 1.
    EXPECT_FALSE(object.findInfo1(QStringLiteral("wrong"), QStringLiteral(" and 1=1")));
    EXPECT_EQ(s.SelectionMode, 2);
    object.findInfo1(QString::fromLatin1(IclsCGIn::FindInfoCode), QStringLiteral(" and fstatus=1"));
    EXPECT_EQ(s.SelectionMode, 1);
    EXPECT_EQ(s.gExtraWhere, QStringLiteral(" and fstatus=1"));
}

} // namespace
