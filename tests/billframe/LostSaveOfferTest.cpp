// A save the program reported saved that the server which took over the set lacks: the clerk is
// told of it, and the editor that still holds the bill as it saved it offers to save it again,
// a new bill as a new bill and a change as the same bill's change; an editor holding another
// bill asks nothing.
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
    // What the clerk is told of `lost`, answering yes to saving it again.
    QStringList toldAndSavedAgain(const db::SavedBill& lost)
    {
        prompts.clear();
        prompts.answer(ui::Answer::Yes);
        LostSavesNotice::show({lost});
        return prompts.messages();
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

    const QStringList told = toldAndSavedAgain(lost);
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

// A lost change leaves the bill as it was before it: saved again, the bill is changed, not doubled.
TEST_F(LostSaveOfferTest, TheEditorStillHoldingALostChangeSavesItAgainAsTheSameBillsChange)
{
    if (!onServer())
        GTEST_SKIP() << "a set kept in a file has no server to take over from another";
    frmMainBill editor(state);
    const db::SavedBill saved = typeAndSave(editor);
    const QString keys = QStringLiteral("SELECT fkey FROM tblWriteKey");
    const QList<QVariantList> keysBefore = db().query(keys).rows();
    editortyping::typeInCell(editor, 1, 6, QStringLiteral("160"));
    editor.MenuSave_Click();
    ASSERT_TRUE(editor.saveSucceeded()) << prompts.messages().join(QLatin1Char('\n')).toStdString();
    db::SavedBill lost = saved;
    // The change's key: the one its save stored.
    for (const QVariantList& row : db().query(keys).rows())
        if (!keysBefore.contains(row))
            lost.key = row.value(0).toString();
    lost.changed = true;
    ASSERT_FALSE(lost.key.isEmpty());
    ASSERT_NE(lost.key, saved.key);
    // The change is gone, as on a standby that never received it: 100 again.
    const QString quantity = QStringLiteral("SELECT fqty FROM icstockbillentry WHERE finterid = ?");
    db().execute(QStringLiteral("UPDATE icstockbillentry SET fqty = 100 WHERE finterid = ?"), {saved.billId});
    const qint64 before = bills();

    const QStringList told = toldAndSavedAgain(lost);
    ASSERT_EQ(told.size(), 3) << told.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(told.at(0).contains(QStringLiteral("%1 %2（日期 ").arg(lost.kindName, lost.number))) << told.at(0).toStdString();
    EXPECT_TRUE(told.at(0).contains(QStringLiteral("）的修改"))) << told.at(0).toStdString();
    EXPECT_TRUE(told.at(1).contains(QStringLiteral("重新保存为此单据的修改"))) << told.at(1).toStdString();
    EXPECT_EQ(told.at(2), QStringLiteral("数据修改成功！"));
    EXPECT_EQ(bills(), before);
    EXPECT_EQ(editor.billId(), saved.billId);
    EXPECT_EQ(db().scalar(quantity, {saved.billId}).toDouble(), 160.0);
}

} // namespace
