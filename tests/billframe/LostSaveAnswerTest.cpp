// The editor's save on a server whose connection is cut while the save's last exchange, the one
// holding COMMIT, is on its way: the clerk is told what the program knows, once, and the next
// 保存 never stores the bill a second time; with the program's SQL, and through the set's
// functions once an operator logged in with them.
#include "common/mdlMain.h"
#include "tests/billframe/RelayedBillFixture.h"
#include "tests/support/ClerkOperator.h"

namespace {

using AtCommit = LatencyRelay::AtCommit;

class LostSaveAnswerTest : public RelayedBillFixture {
protected:
    qint64 bills() { return db().scalar(QStringLiteral("SELECT count(*) FROM icstockbill")).toLongLong(); }
    qint64 billsNumbered(const QString& number)
    {
        return db().scalar(QStringLiteral("SELECT count(*) FROM icstockbill WHERE fbillno = ?"), {number}).toLongLong();
    }
};

TEST_F(LostSaveAnswerTest, ASaveCutOffAroundItsCommitIsToldTheTruthAndStoredOnce)
{
    struct Case {
        const char* name;
        AtCommit cut;
        bool saved;   // the server kept the bill
    };
    const Case cases[] = {
        {"cut after the commit reached the server", AtCommit::Cut, true},
        {"cut before it reached the server", AtCommit::Drop, false},
    };
    std::optional<testing_support::ClerkOperator> storeman;
    for (const bool throughFunctions : {false, true})
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SCOPED_TRACE(throughFunctions ? "through the functions" : "the program's SQL");
        if (throughFunctions && !storeman) {
            storeman.emplace(db(), setPath());
            storeman->logInWith({11});
            const mdlMain::DbScope scope(false);
            ASSERT_TRUE(scope);
            storeman->logInOn(*scope);
        }
        frmMainBill editor(state);
        typeBill(editor);
        const qint64 before = bills();
        prompts.clear();
        clerk->relay().atNextCommit(c.cut);
        editor.MenuSave_Click();
        EXPECT_TRUE(clerk->relay().commitMet());
        EXPECT_EQ(editor.saveSucceeded(), c.saved);
        EXPECT_EQ(bills(), before + (c.saved ? 1 : 0));
        if (c.saved) {
            // Said saved, once.
            EXPECT_EQ(prompts.messages(), QStringList{QStringLiteral("数据保存成功！")});
            EXPECT_EQ(billsNumbered(editor.txtBillNo->text()), 1);
        } else {
            // One thing, the thing the program knows.
            ASSERT_EQ(prompts.messages().size(), 1);
            EXPECT_TRUE(prompts.messages().first().contains(QStringLiteral("没有保存任何内容"))) << prompts.messages().first().toStdString();
            EXPECT_FALSE(prompts.messages().first().contains(QStringLiteral("无法得知"))) << prompts.messages().first().toStdString();
        }

        // The clerk saves again: the bill is in the set once.
        prompts.clear();
        editor.MenuSave_Click();
        ASSERT_TRUE(editor.saveSucceeded()) << prompts.messages().join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(bills(), before + 1);
        EXPECT_EQ(billsNumbered(editor.txtBillNo->text()), 1);
    }
}

} // namespace
