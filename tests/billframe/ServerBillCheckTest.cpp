// Checking and unchecking bills of a server set through its functions, as a clerk's program
// does once logged in: the server tests the operator's right for the bill's kind, the bill's
// state and the closed period, and sets the checker itself, whatever the program says.
#include "billframe/store/BillActions.h"
#include "common/PasswordHash.h"
#include "platform/db/server/OperatorProof.h"
#include "tests/billframe/BillFixture.h"
#include "tests/support/SetClerks.h"

namespace {

class ServerBillCheckTest : public BillFixture {
protected:
    void SetUp() override
    {
        BillFixture::SetUp();
        if (!onServer())
            GTEST_SKIP() << "a server set's functions";
        clerks = std::make_unique<testing_support::SetClerks>(setPath());
        QString error;
        asClerk = db::Connection::open(clerks->set(), &error);
        ASSERT_TRUE(asClerk) << error.toStdString();
        m_stored = password::hash(kPassword);
        db().execute(QStringLiteral("INSERT INTO tblUser (fuserid, fusername, fpassword, fusertype) VALUES (?, '仓管员', ?, 0)"),
                     {kStoreman, m_stored});
    }

    // The storeman logs in on the clerk's connection with the rights numbered `rights` (the
    // template's ids: 11 A01, 12 A02).
    void logInWith(const QList<int>& rights)
    {
        for (int right : rights)
            db().execute(QStringLiteral("INSERT INTO tblUserPrivillenge (fuserid, fPrivillengeid) VALUES (?, ?)"), {kStoreman, right});
        const QByteArray key = password::key(kPassword, password::saltOf(m_stored));
        const db::Connection::Statement logIn = db::OperatorProof::logIn(kStoreman, key);
        ASSERT_TRUE(db::OperatorProof::passed(asClerk->query(logIn.sql, logIn.params)));
        db::OperatorProof::remember(*asClerk, kStoreman, key);
    }

    // The program passes the administrator as the one logged in: the server takes its own.
    ActionResult run(BillAction action, qint64 bill)
    {
        return BillActions(*asClerk, inboundProfile().billKind(), 1).run(action, {bill});
    }

    QVariantList flags(qint64 bill)
    {
        return db().query(QStringLiteral("SELECT fstatus, fcancellation, fchecker FROM icstockbill WHERE finterid = ?"), {bill}).row(0);
    }

    static constexpr int kStoreman = 70;
    const QString kPassword = QStringLiteral("仓库2024");
    QString m_stored;
    std::unique_ptr<testing_support::SetClerks> clerks;
    db::ConnectionPtr asClerk;
};

const QString kBill4 = QStringLiteral("编号为:RK2405070003");

TEST_F(ServerBillCheckTest, AnOperatorWithoutTheCheckingRightIsRefusedByTheServer)
{
    logInWith({11});
    const ActionResult result = run(BillAction::Check, 4);
    EXPECT_FALSE(result.done);
    EXPECT_EQ(result.message, QStringLiteral("服务器拒绝了这项操作：操作员“仓管员”没有这项工作的权限（A02）。请管理员在“权限设置”中授予后再做。"));
    EXPECT_EQ(flags(4), QVariantList({0, 0, 0}));
}

TEST_F(ServerBillCheckTest, TheCheckerIsTheOperatorTheServerKnowsAndEachStateIsTested)
{
    logInWith({11, 12});
    struct Case {
        BillAction action;
        const char* refusal;   // empty where done
        QVariantList after;
    };
    const QList<Case> cases = {
        {BillAction::Check, "", {1, 0, kStoreman}},
        {BillAction::Check, "的单据已经审核!操作不成功", {1, 0, kStoreman}},
        {BillAction::Uncheck, "", {0, 0, 0}},
        {BillAction::Uncheck, "的单据未审核!操作不成功", {0, 0, 0}},
    };
    for (const Case& k : cases) {
        const ActionResult result = run(k.action, 4);
        EXPECT_EQ(result.done, !*k.refusal) << k.refusal;
        if (*k.refusal)
            EXPECT_EQ(result.message, kBill4 + QString::fromUtf8(k.refusal));
        EXPECT_EQ(flags(4), k.after) << k.refusal;
    }
    db().execute(QStringLiteral("UPDATE icstockbill SET fcancellation = 1 WHERE finterid = 4"));
    EXPECT_EQ(run(BillAction::Check, 4).message, kBill4 + QStringLiteral("的单据已经作废!操作不成功"));
    EXPECT_EQ(flags(4), QVariantList({0, 1, 0}));
}

// May 2024 closed: the set's current period is June. Only a set that keeps all its kinds
// guards its closed periods so; checking changes no figure and is let through.
TEST_F(ServerBillCheckTest, ABillOfAClosedPeriodIsNotUnchecked)
{
    logInWith({12});
    for (const auto& [row, value] : {std::pair{1, "2024"}, {2, "1"}, {4, "2024"}, {5, "6"}})
        db().execute(QStringLiteral("UPDATE tblSystemInfo SET fvalue = ? WHERE ftypeid = ?"), {QString::fromLatin1(value), row});
    ASSERT_TRUE(run(BillAction::Check, 4).done);
    ASSERT_TRUE(run(BillAction::Uncheck, 4).done) << "a set without all its kinds";
    ASSERT_TRUE(run(BillAction::Check, 4).done);
    db().execute(QStringLiteral("INSERT INTO tblSystemInfo (ftypeid, fvalue) VALUES (47, '52')"));
    const ActionResult result = run(BillAction::Uncheck, 4);
    EXPECT_EQ(result.message, kBill4 + QStringLiteral("的单据：2024年第5期已经结账，该期间的单据不能反审核、作废、恢复或删除！\n如确需改动，请先反结账。"));
    EXPECT_EQ(flags(4), QVariantList({1, 0, kStoreman}));
}

} // namespace
