// A save the program reported saved that the server which took over the set lacks: the clerk is
// told of it, and the editor that still holds the bill as it saved it offers to save it again,
// as a new bill; an editor holding another bill asks nothing.
#include "billframe/editor/LostSavesNotice.h"
#include "platform/db/LostSaves.h"
#include "tests/billframe/BillFixture.h"

#include <QLineEdit>

namespace {

class LostSaveOfferTest : public BillFixture {
protected:
    qint64 bills() { return db().scalar(QStringLiteral("SELECT count(*) FROM icstockbill")).toLongLong(); }

    // Types a bill in `editor` and saves it; returns the save as the program remembers it.
    db::SavedBill typeAndSave(frmMainBill& editor)
    {
        typeBill(editor);
        editor.MenuSave_Click();
        EXPECT_TRUE(editor.saveSucceeded()) << prompts.messages().join(QLatin1Char('\n')).toStdString();
        const QString key = db().scalar(QStringLiteral("SELECT fkey FROM tblWriteKey WHERE fbill = ?"), {editor.billId()}).toString();
        return {key, state.gBillName, editor.txtBillNo->text(), QDate(), editor.billId()};
    }
    // The bill is gone, as on a standby that never received it.
    void lose(qint64 billId)
    {
        db().execute(QStringLiteral("DELETE FROM icstockbillentry WHERE finterid = ?"), {billId});
        db().execute(QStringLiteral("DELETE FROM icstockbill WHERE finterid = ?"), {billId});
    }
};

TEST_F(LostSaveOfferTest, TheEditorStillHoldingALostBillSavesItAgainAsANewBill)
{
    if (!onServer())
        GTEST_SKIP() << "a set kept in a file has no server to take over from another";
    frmMainBill other(state);
    const db::SavedBill kept = typeAndSave(other);
    frmMainBill editor(state);
    const db::SavedBill lost = typeAndSave(editor);
    ASSERT_FALSE(lost.key.isEmpty());
    ASSERT_NE(lost.key, kept.key);
    lose(lost.billId);
    const qint64 before = bills();

    prompts.clear();
    prompts.answer(ui::Answer::Yes);
    LostSavesNotice::show({lost});
    const QStringList told = prompts.messages();
    ASSERT_EQ(told.size(), 3) << told.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(told.at(0), db::LostSaves::text({lost}));
    EXPECT_TRUE(told.at(1).contains(lost.number)) << told.at(1).toStdString();
    EXPECT_EQ(told.at(2), QStringLiteral("数据保存成功！"));
    EXPECT_TRUE(prompts.unexpected().isEmpty()) << prompts.unexpected().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(bills(), before + 1);
    EXPECT_NE(editor.billId(), lost.billId);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM icstockbillentry WHERE finterid = ?"), {editor.billId()}).toInt(), 1);
    EXPECT_EQ(other.billId(), kept.billId);

    // Told again, the editor no longer holds the bill as it was lost: nothing is asked.
    prompts.clear();
    LostSavesNotice::show({lost});
    EXPECT_EQ(prompts.messages().size(), 1);
    EXPECT_TRUE(prompts.unexpected().isEmpty());
}

} // namespace
