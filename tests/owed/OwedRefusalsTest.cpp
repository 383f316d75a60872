// What a 收款单 / 付款单, an opening balance and a credit limit refuse, on a file set and on a
// server set as a clerk through its functions: each refusal leaves the books as they were and
// tells the operator why.
#include "basedata/ItemClass.h"
#include "basedata/ItemUsage.h"
#include "billframe/store/BillActions.h"
#include "common/BillKinds.h"
#include "common/FunctionCall.h"
#include "common/owed/CreditCheck.h"
#include "common/owed/OwedOpenings.h"
#include "common/owed/PaymentStore.h"
#include "platform/db/DbError.h"
#include "tests/owed/OwedFixture.h"

#include <functional>
#include <limits>

using namespace owed;

namespace {

// Gives each test one customer, C1, with an opening and a sale in every state a settlement can
// meet, besides another customer's sale and a purchase. The tests try work on these and compare
// the refusal's words, then look at the tables through db() to see what was kept.
class OwedRefusalsTest : public OwedFixture {
protected:
    void SetUp() override
    {
        OwedFixture::SetUp();
        OwedOpenings::save(work(), Side::Receivable, {{C1, {}, {}, 100.00, {}}});
        // The order of these six calls fixes the numbers that the expected messages quote: the ids
        // run from 1, so they are XS0001 to XS0005 and then RK0006. A bill added between them
        // would shift the later ones.
        sale = addBill({4, QDate(2025, 1, 5), C1, {300.00}});
        cancelled = addBill({4, QDate(2025, 1, 6), C1, {50.00}, 0, 1});
        unchecked = addBill({4, QDate(2025, 1, 7), C1, {60.00}, 0});
        red = addBill({4, QDate(2025, 1, 8), C1, {20.00}, 1, 0, true});
        others = addBill({4, QDate(2025, 1, 9), C2, {70.00}});
        purchase = addBill({1, QDate(2025, 1, 9), S1, {90.00}});
    }

    // Builds a new receipt of C1 (id 0) without saving it. Its date shows in the numbers drawn for
    // it, which begin with SK250120.
    PaymentStore::Payment receipt(double amount, const QList<PaymentStore::Settlement>& rows) const
    {
        return {0, ReceiptKind, {}, QDate(2025, 1, 20), C1, amount, 1, QStringLiteral("转账"), 0, 0, 0, rows};
    }

    // The refusal's words, without the words a server's refusal begins with.
    QString refusalOf(const PaymentStore::Payment& p)
    {
        // Only a DbError is taken as a refusal. When the save passes, the result is empty and the
        // payment stays in the books, so it counts for whatever the test does next.
        try {
            PaymentStore::save(work(), p);
        } catch (const db::DbError& e) {
            return e.message().remove(QStringLiteral("服务器拒绝了这项操作："));
        }
        return {};
    }

    int payments() { return db().scalar(QStringLiteral("SELECT count(*) FROM tblPayment")).toInt(); }

    qint64 sale = 0, cancelled = 0, unchecked = 0, red = 0, others = 0, purchase = 0;
};

// The cases run one after another on the same books. The refused ones change nothing, so each
// still finds 300.00 open on the sale and 100.00 on the opening until a case passes that takes
// them.
TEST_F(OwedRefusalsTest, ASettlementMustFitAnOpenCheckedBillOfTheParty)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* what;
        PaymentStore::Payment payment;
        QString refusal;   // "" where the save must pass
    };
    // In a row, id 0 stands for the party's opening and -1 for money on account. Each refused case
    // is built to break one rule only: rows of -20.01 and 40.01 add up to the receipt's 20.00, so
    // just the return's row is at fault, and rows of 200 and 100 each fit what is open but pass
    // the amount of 250. The case "in whole" uses up the sale and the opening, so it has to follow
    // those that need them open.
    const QList<Case> cases{
        {"larger than open", receipt(400, {{sale, 300.01}}), QStringLiteral("单据XS0001还未结清的金额是300.00，核销金额300.01超过了它。请改正后再保存。")},
        {"cancelled bill", receipt(50, {{cancelled, 50}}), QStringLiteral("单据XS0002已经作废，不能核销。请从核销表中删去这一行后再保存。")},
        {"unchecked bill", receipt(60, {{unchecked, 60}}), QStringLiteral("单据XS0003尚未审核，还不算欠款，不能核销。请先审核该单据。")},
        {"a return's row above zero", receipt(20, {{red, 20}}),
         QStringLiteral("核销表第1行（XS0004）可核销-20.00，本次核销20.00：两者应同为正数或同为负数。请改正后再保存。")},
        {"a bill's row below zero", receipt(20, {{sale, -20}}),
         QStringLiteral("核销表第1行（XS0001）可核销300.00，本次核销-20.00：两者应同为正数或同为负数。请改正后再保存。")},
        {"more of a return than it returned", receipt(20, {{red, -20.01}, {sale, 40.01}}),
         QStringLiteral("单据XS0004还未结清的金额是-20.00，核销金额-20.01超过了它。请改正后再保存。")},
        {"no money on account", receipt(20, {{-1, -5}}), QStringLiteral("这个客户没有预收款可以核销。请从核销表中删去这一行后再保存。")},
        {"another customer's", receipt(70, {{others, 70}}), QStringLiteral("单据XS0005不是这个客户的单据，不能核销。请从核销表中删去这一行后再保存。")},
        {"a purchase", receipt(90, {{purchase, 90}}), QStringLiteral("单据RK0006不是销售出库单，收款单不能核销它。")},
        {"no such bill", receipt(10, {{999, 10}}), QStringLiteral("找不到要核销的单据（999），它可能已被删除。请从核销表中删去这一行后再保存。")},
        {"rows over the amount", receipt(250, {{sale, 200}, {0, 100}}),
         QStringLiteral("核销金额合计300.00超过了收款单的金额250.00。请减少核销金额，或改正收款单的金额后再保存。")},
        {"twice one bill", receipt(300, {{sale, 100}, {sale, 100}}), QStringLiteral("核销表中同一张单据出现了两次（第2行）。请合并成一行后再保存。")},
        {"a row of nothing", receipt(300, {{sale, 0}}), QStringLiteral("核销表第1行的核销金额不能为零，也不能超出允许的范围。请改正后再保存。")},
        {"a row of less than a cent", receipt(300, {{sale, 0.004}}), QStringLiteral("核销表第1行的核销金额不能为零，也不能超出允许的范围。请改正后再保存。")},
        {"a NaN row", receipt(300, {{sale, nan}}), {}},
        {"no amount", receipt(0, {}), QStringLiteral("收款单的金额必须大于零，也不能超出允许的范围。请改正后再保存。")},
        {"less than a cent", receipt(0.004, {}), QStringLiteral("收款单的金额必须大于零，也不能超出允许的范围。请改正后再保存。")},
        {"NaN", receipt(nan, {}), {}},
        {"infinity", receipt(inf, {}), {}},
        {"huge", receipt(1e16, {}), {}},
        {"in whole", receipt(400, {{sale, 300.00}, {0, 100.00}}), {}},
        {"left on account", receipt(1e6, {}), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int before = payments();
        const QString refusal = refusalOf(c.payment);
        // NaN, the infinities and huge figures each engine words its own way: each refuses them.
        const bool unfit = !std::isfinite(c.payment.amount) || c.payment.amount >= 1e15
                           || (!c.payment.rows.isEmpty() && !std::isfinite(c.payment.rows.first().amount));
        // This branch must come first: the unfit cases carry an empty expected refusal, which the
        // next branch would read as a save that must pass. The finite check is needed beside the
        // bound because a NaN compares false with 1e15.
        if (unfit) {
            EXPECT_FALSE(refusal.isEmpty());
            EXPECT_EQ(payments(), before);
        } else if (c.refusal.isEmpty()) {
            EXPECT_EQ(refusal, QString());
            EXPECT_EQ(payments(), before + 1);
        } else {
            EXPECT_EQ(refusal, c.refusal);
            EXPECT_EQ(payments(), before);
        }
    }
    // What the first save set against the bill is no longer open to the next.
    EXPECT_EQ(refusalOf(receipt(10, {{sale, 0.01}})), QStringLiteral("单据XS0001还未结清的金额是0.00，核销金额0.01超过了它。请改正后再保存。"));
}

// Takes one payment through saving, changing, checking, unchecking and deleting, and tries the
// forbidden steps while it is checked.
TEST_F(OwedRefusalsTest, AChangedPaymentIsMeasuredWithoutItsOwnRowsAndACheckedOneStays)
{
    PaymentStore::Payment p = receipt(300, {{sale, 300}});
    const PaymentStore::Saved saved = PaymentStore::save(work(), p);
    EXPECT_EQ(saved.billNo, QStringLiteral("SK2501200001"));
    p.id = saved.id;
    p.amount = 350;
    // The stored payment already holds all 300 of the sale. The 250 fits only because the
    // payment's own old rows are left out of the sum when it is saved again under its id; the rows
    // now add up to the new amount, 250 + 100 = 350.
    p.rows = {{sale, 250}, {0, 100}};
    EXPECT_EQ(PaymentStore::save(work(), p).billNo, saved.billNo);
    const std::optional<PaymentStore::Payment> stored = PaymentStore::load(work(), saved.id);
    ASSERT_TRUE(stored);
    EXPECT_DOUBLE_EQ(stored->amount, 350);
    ASSERT_EQ(stored->rows.size(), 2);
    EXPECT_DOUBLE_EQ(stored->rows.at(0).amount, 250);

    PaymentStore::check(work(), saved.id, true);
    // The checker is whoever did the work: the clerk on a server, on a file user 1, whom the
    // fixture's session names.
    EXPECT_EQ(PaymentStore::load(work(), saved.id)->checker, onServer() ? testing_support::ClerkOperator::kId : 1);
    // p still carries the saved id, so this is a change to the checked payment and not a second
    // receipt.
    EXPECT_EQ(refusalOf(p), QStringLiteral("收款单SK2501200001已经审核，不能修改或删除。请先反审核。"));
    EXPECT_THROW(PaymentStore::remove(work(), saved.id), db::DbError);
    // Deleting is refused while the payment is checked, as the line above shows, so the check is
    // taken back first.
    PaymentStore::check(work(), saved.id, false);
    PaymentStore::remove(work(), saved.id);
    EXPECT_EQ(payments(), 0);
    // A deleted payment's number is not taken again.
    EXPECT_EQ(PaymentStore::save(work(), receipt(5, {})).billNo, QStringLiteral("SK2501200002"));
}

TEST_F(OwedRefusalsTest, AnOpeningSetAgainstStaysAtLeastWhatWasSetAgainstIt)
{
    // Sets 80 of the 100 opening against a receipt, which makes 80 the lowest opening that can
    // still be saved: 79.99 is refused and leaves 100.00 standing, and 80.00 itself passes.
    PaymentStore::save(work(), receipt(80, {{0, 80}}));
    EXPECT_THROW(OwedOpenings::save(work(), Side::Receivable, {{C1, QStringLiteral("01"), {}, 79.99, {}}}), db::DbError);
    EXPECT_DOUBLE_EQ(OwedOpenings::of(work(), Side::Receivable, C1), 100.00);
    OwedOpenings::save(work(), Side::Receivable, {{C1, QStringLiteral("01"), {}, 80.00, {}}});
    EXPECT_DOUBLE_EQ(OwedOpenings::of(work(), Side::Receivable, C1), 80.00);
    // 1e15 is finite but already too large, so the bound itself is refused. C2 has no opening
    // before this, and the zero read for it at the end shows that none of the three got in.
    for (double unfit : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(), 1e15})
        EXPECT_THROW(OwedOpenings::save(work(), Side::Receivable, {{C2, {}, {}, unfit, {}}}), db::DbError);
    // No customer has this id, as the fixture adds only 901 to 903.
    EXPECT_THROW(OwedOpenings::save(work(), Side::Receivable, {{12345, {}, {}, 1, {}}}), db::DbError);
    // Paid ahead: an opening owed the other way, with nothing set against it.
    OwedOpenings::save(work(), Side::Payable, {{S2, {}, {}, -20.50, QStringLiteral("预付")}});
    EXPECT_DOUBLE_EQ(OwedOpenings::of(work(), Side::Payable, S2), -20.50);
    // The list has a row for each of the fixture's three customers, with zero for one that has no
    // opening, and the supplier's -20.50 stays out of it.
    const QList<OwedOpenings::OpeningRow> rows = OwedOpenings::load(work(), Side::Receivable);
    ASSERT_EQ(rows.size(), 3);
    EXPECT_DOUBLE_EQ(rows.at(0).amount, 80.00);
    EXPECT_DOUBLE_EQ(rows.at(1).amount, 0);
}

TEST_F(OwedRefusalsTest, ACreditLimitWarnsOrRefusesAsTheSetSays)
{
    // C1 owes 100 opening + 300 - 20 checked, and 60 on the unchecked sale: 440.
    CreditCheck::saveLimits(work(), {{C1, {}, {}, 500.00}});
    // The limit itself may be reached: 440 + 60.00 = 500.00 is within it, and one cent more is
    // not. The cancelled sale of 50 is no part of the 440.
    EXPECT_EQ(CreditCheck::check(work(), C1, 60.00).kind, CreditCheck::Verdict::Within);
    const CreditCheck::Verdict warned = CreditCheck::check(work(), C1, 60.01);
    EXPECT_EQ(warned.kind, CreditCheck::Verdict::Warn);
    EXPECT_DOUBLE_EQ(warned.owed, 440.00);
    EXPECT_DOUBLE_EQ(warned.after, 500.01);
    EXPECT_EQ(warned.message, QStringLiteral("客户“甲商店”的信用额度是500.00，现欠440.00，加上这张单据的60.01后将欠500.01，超出信用额度0.01。\n仍要保存吗？"));
    // The sale being changed does not count twice.
    EXPECT_EQ(CreditCheck::check(work(), C1, 120.00, unchecked).kind, CreditCheck::Verdict::Within);
    // Turns the warning into a refusal for the same figures. An update changes nothing where the
    // row is absent, so this relies on the set having a row of type 60, which the fixture's
    // prepare leaves alone.
    db().execute(QStringLiteral("UPDATE tblSystemInfo SET fvalue = '1' WHERE ftypeid = 60"));
    EXPECT_EQ(CreditCheck::check(work(), C1, 60.01).kind, CreditCheck::Verdict::Refuse);
    EXPECT_EQ(CreditCheck::check(work(), C2, 1e9).kind, CreditCheck::Verdict::Within);   // no limit
    EXPECT_THROW(CreditCheck::saveLimits(work(), {{C1, {}, {}, -1}}), db::DbError);
    EXPECT_THROW(CreditCheck::saveLimits(work(), {{C1, {}, {}, std::numeric_limits<double>::quiet_NaN()}}), db::DbError);
    // A limit of zero means no limit, not that nothing may be owed: the 1e9 checked next is within
    // it. Below zero and NaN were refused just above.
    CreditCheck::saveLimits(work(), {{C1, {}, {}, 0}});
    EXPECT_EQ(CreditCheck::check(work(), C1, 1e9).kind, CreditCheck::Verdict::Within);
    EXPECT_DOUBLE_EQ(CreditCheck::limits(work()).first().limit, 0);
}

} // namespace

namespace {

// Does for any piece of work what refusalOf does for saving a payment: empty when it ran through,
// otherwise the refusal without the server's opening words. An exception of another type is not
// caught.
QString messageOf(const std::function<void()>& work)
{
    try {
        work();
    } catch (const db::DbError& e) {
        return e.message().remove(QStringLiteral("服务器拒绝了这项操作："));
    }
    return {};
}

TEST_F(OwedRefusalsTest, ABillSetAgainstStaysCheckedUntilThePaymentLetsGo)
{
    // The receipt is saved but never checked, and that is enough to hold the bill.
    const PaymentStore::Saved saved = PaymentStore::save(work(), receipt(100, {{sale, 100}}));
    BillActions actions(work(), billkinds::of(4), onServer() ? testing_support::ClerkOperator::kId : 1);
    // The one arg call fills both places marked %1 with the receipt's number.
    const QString refusal = QStringLiteral("编号为:XS0001的单据已被收款单%1核销，不能反审核!请先删去收款单%1中核销它的一行。").arg(saved.billNo);
    QString told;
    // The refusal may come back in the action's result or as a thrown error, so both are kept and
    // whichever has words is compared.
    const QString thrown = messageOf([&] { told = actions.run(BillAction::Uncheck, {sale}).message; });
    EXPECT_EQ(QString(told.isEmpty() ? thrown : told).remove(QStringLiteral("服务器拒绝了这项操作：")), refusal);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT fstatus FROM icstockbill WHERE finterid = ?"), {sale}).toInt(), 1);
    // With the receipt gone nothing holds the sale, and the same uncheck goes through.
    PaymentStore::remove(work(), saved.id);
    EXPECT_TRUE(actions.run(BillAction::Uncheck, {sale}).done);
}

} // namespace

namespace {

// A server set refuses a sale past the limit itself where the set says to refuse, whatever the
// program asked before saving; on a file the sales editor's own check is all there is.
TEST_F(OwedRefusalsTest, AServerRefusesASalePastTheLimitWhereTheSetSaysSo)
{
    if (!onServer())
        GTEST_SKIP() << "a server set's functions";
    db().execute(QStringLiteral("UPDATE tblSystemInfo SET fvalue = CASE ftypeid WHEN 60 THEN '1' ELSE '0' END WHERE ftypeid IN (42, 60)"));
    CreditCheck::saveLimits(work(), {{C1, {}, {}, 500.00}});
    // Calls the server's function directly, so the program's own credit check has no part in the
    // result. The customer's debt grows by famounttax; the cost in famount stays 1 whatever the
    // amount.
    const auto sell = [&](double amount) {
        return messageOf([&] {
            FunctionCall::run(work(), {QStringLiteral("SELECT reason FROM api.save_bill(4, '2025-01-21', false, '', CAST(? AS jsonb), "
                                                      "CAST(? AS jsonb), '', 0)"),
                                       {QStringLiteral("{\"fcustomerid\": %1, \"fstockid1\": %2}").arg(C1).arg(Warehouse),
                                        QStringLiteral("[{\"fitemid\": %1, \"fqty\": 1, \"famount\": 1, \"famounttax\": %2}]")
                                            .arg(Goods)
                                            .arg(amount, 0, 'f', 2)}});
        });
    };
    // Counted before both sales, so that the refused one can be seen to leave no bill and the
    // second, which brings the debt to exactly 500.00, to add one.
    const int bills = db().scalar(QStringLiteral("SELECT count(*) FROM icstockbill")).toInt();
    EXPECT_EQ(sell(60.01), QStringLiteral("客户“甲商店”的信用额度是500.00，现欠440.00，加上这张单据的60.01后将欠500.01，超出信用额度0.01。"
                                          "账套设置为超出信用额度时禁止保存，请先收款，或请管理员调整信用额度。"));
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM icstockbill")).toInt(), bills);
    EXPECT_EQ(sell(60.00), QString());
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM icstockbill")).toInt(), bills + 1);
}

} // namespace

namespace {

// On a server each work takes its right, which the functions check whatever the program's
// windows offered: the clerk loses 收款单's J01, then 期初's W03.
TEST_F(OwedRefusalsTest, AServerRefusesAClerkWithoutTheRight)
{
    if (!onServer())
        GTEST_SKIP() << "a server set's functions";
    // Takes the right away through db() while the clerk stays logged in. The next call is refused
    // without a new login, so the right is looked up when the work is done.
    const auto without = [&](int right) {
        db().execute(QStringLiteral("DELETE FROM tblUserPrivillenge WHERE fuserid = ? AND fPrivillengeid = ?"),
                     {testing_support::ClerkOperator::kId, right});
    };
    const QString refused = QStringLiteral("操作员“仓管员”没有这项工作的权限（%1）。请管理员在“权限设置”中授予后再做。");
    without(261);
    EXPECT_EQ(refusalOf(receipt(10, {})), refused.arg(QStringLiteral("J01")));
    // The same clerk pays a supplier instead. The partner has to change with the kind, as C1 is a
    // customer.
    PaymentStore::Payment paid = receipt(10, {});
    paid.kind = PaymentKind;
    paid.partnerId = S1;
    EXPECT_EQ(refusalOf(paid), QString());   // K01 is still held
    without(53);
    EXPECT_EQ(messageOf([&] { OwedOpenings::save(work(), Side::Receivable, {{C2, {}, {}, 5, {}}}); }), refused.arg(QStringLiteral("W03")));
    // Only the payment to the supplier was saved; the refused receipt left nothing.
    EXPECT_EQ(payments(), 1);
}

} // namespace

namespace {

// A customer with a 收款单, or a supplier with an opening balance, is in use: deleting it is
// refused, by the program and by a server's function alike.
TEST_F(OwedRefusalsTest, APartyMoneyOwedNamesIsNotDeleted)
{
    // The fixture fills only tblOrganization and tblSupply. These two items, C3 and S2, are added
    // so that the count at the end can show that neither was deleted.
    db().execute(QStringLiteral("INSERT INTO tblItem (fitemid, fnumber, fname, fitemclassid, fisdetail) "
                                "VALUES (903, '03', '丙公司', 1, 1), (912, '02', '西山厂', 2, 1)"));
    // C3 and S2 have no stock bill in this class's SetUp, so the receipt and the opening saved
    // here are all that can make them in use.
    PaymentStore::Payment p = receipt(10, {});
    p.partnerId = C3;
    PaymentStore::save(work(), p);
    OwedOpenings::save(work(), Side::Payable, {{S2, {}, {}, 15, {}}});
    basedata::ItemUsage usage(work());
    EXPECT_EQ(usage.usedBy(*basedata::ItemClass::load(work(), 1), C3), QStringLiteral("单据"));
    EXPECT_EQ(usage.usedBy(*basedata::ItemClass::load(work(), 2), S2), QStringLiteral("期初或结存数据"));
    EXPECT_EQ(usage.usedBy(*basedata::ItemClass::load(work(), 2), S1), QStringLiteral("单据"));   // its purchase
    if (onServer()) {
        // Any refusal will do here: the words are not compared, only that there are some.
        EXPECT_NE(messageOf([&] { FunctionCall::run(work(), {QStringLiteral("SELECT api.remove_item(1, ?)"), {C3}}); }), QString());
        EXPECT_NE(messageOf([&] { FunctionCall::run(work(), {QStringLiteral("SELECT api.remove_item(2, ?)"), {S2}}); }), QString());
        EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM tblItem WHERE fitemid IN (903, 912)")).toInt(), 2);
    }
}

} // namespace

namespace {

// Where the set lets numbers be typed, a payment keeps the number typed, unless another payment
// of its kind carries it whatever its case; left empty, it is drawn.
TEST_F(OwedRefusalsTest, ATypedNumberIsKeptOnceAKind)
{
    // Only ASCII letters are one whatever their case, as for bills: full-width ones are as typed.
    db().execute(QStringLiteral("UPDATE tblSystemInfo SET fvalue = '1' WHERE ftypeid = 7"));
    PaymentStore::Payment wide = receipt(10, {});
    wide.billNo = QStringLiteral("ＡＢ-1");
    EXPECT_EQ(PaymentStore::save(work(), wide).billNo, QStringLiteral("ＡＢ-1"));
    // The id is still 0, so this is a second payment. It passes because the full-width letters
    // differ from those of the first.
    wide.billNo = QStringLiteral("ａｂ-1");
    EXPECT_EQ(refusalOf(wide), QString());

    db().execute(QStringLiteral("UPDATE tblSystemInfo SET fvalue = '1' WHERE ftypeid = 7"));
    PaymentStore::Payment typed = receipt(10, {});
    // The blanks around a typed number are dropped before it is kept, and the next number, the
    // same but for the case of its ASCII letters, is taken as a duplicate.
    typed.billNo = QStringLiteral(" SK-A1 ");
    EXPECT_EQ(PaymentStore::save(work(), typed).billNo, QStringLiteral("SK-A1"));
    typed.billNo = QStringLiteral("sk-a1");
    EXPECT_EQ(refusalOf(typed), QStringLiteral("单据编号sk-a1已经被另一张收款单使用。请换一个编号后再保存。"));
    // Three payments with typed numbers stand by now, yet the number drawn ends in 0001: typed
    // ones do not use up the run.
    typed.billNo.clear();
    EXPECT_EQ(PaymentStore::save(work(), typed).billNo, QStringLiteral("SK2501200001"));
    PaymentStore::Payment paid = receipt(10, {});
    paid.kind = PaymentKind;
    paid.partnerId = S1;
    paid.billNo = QStringLiteral("SK-A1");   // another kind's number
    EXPECT_EQ(PaymentStore::save(work(), paid).billNo, QStringLiteral("SK-A1"));
}

} // namespace
