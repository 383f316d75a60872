/*
 * Runs journal actions on stock bills and checks four things after each: the bill's flags, the
 * message returned, the numbers freed for reuse and the current stock. The stock has its own
 * yardstick, since the kept figures are compared with a rebuild from the bills themselves. Fixed
 * cases come first, covering single states, whole lists, a second connection, a failing write and
 * the rule on negative stock. Random runs of saves and actions then repeat the stock comparison
 * after every step, on two sets of books at once.
 */
#include "billframe/store/BillActions.h"
#include "billframe/store/BillSaver.h"
#include "tests/billframe/BillFixture.h"
#include "tests/support/InjectedFault.h"

#include <random>

namespace {

using Stock = QMap<qint64, StockPosting::Level>;

class BillActionsTest : public BillFixture {
protected:
    static BillProfile outboundProfile()
    {
        return BillProfile{.kind = 3};
    }
    // Works on inbound bills only; tests of outbound bills build BillActions themselves. Without a
    // connection the action runs on the fixture's own.
    ActionResult run(BillAction action, const QList<qint64>& ids, db::Connection* connection = nullptr)
    {
        const BillProfile profile = inboundProfile();
        return BillActions(connection ? *connection : db(), profile.billKind(), 1).run(action, ids);
    }
    // Writes the flags straight into the table, so a bill can be put into a state whatever actions
    // would lead there, such as checked and cancelled together. Cancelled bills do not count
    // towards stock, so the kept stock has to be brought into line afterwards, or later
    // comparisons would fail because of the set-up. Any status but 0, -1 included, gets a checker.
    void setFlags(qint64 bill, int status, int cancelled)
    {
        db().execute(QStringLiteral("UPDATE icstockbill SET fstatus = ?, fcancellation = ?, fchecker = ? WHERE finterid = ?"),
                     {status, cancelled, status ? 1 : 0, bill});
        startFromRebuiltStock();
    }
    // Gives status, cancellation and checker in that order, or an empty list once the bill's row
    // is gone. Tests use a size of 3 as proof that the bill still exists.
    QVariantList flags(qint64 bill)
    {
        const db::Recordset rs = db().query(QStringLiteral("SELECT fstatus, fcancellation, fchecker FROM icstockbill WHERE finterid = ?"), {bill});
        return rs.recordCount() ? rs.row(0) : QVariantList();
    }
    Stock stock() { return StockPosting::current(db()); }
    void expectStockAgreesWithBills() { EXPECT_EQ(stock(), StockPosting::rebuild(db())); }
    // The finterid column here holds the running number, not the id of the deleted bill: deleting
    // bill 4, numbered RK2405070003, leaves the row 1, 3, RK2405070003.
    QList<QVariantList> freedNumbers()
    {
        return db().query(QStringLiteral("SELECT ftypeid, finterid, fbillnumber FROM tblBillNoAdd ORDER BY ftypeid, finterid")).rows();
    }
};

const QString Bill4 = QStringLiteral("编号为:RK2405070003");

TEST_F(BillActionsTest, EachTransitionOfTheStateTableAndEachRefusal)
{
    struct Case {
        int status, cancelled;
        BillAction action;
        const char* refusal;          // empty when the action is carried out
        // Refusal rows leave these out, and they are not read for them. A statusAfter of -1 means
        // the bill's row must be gone, so flags() has to return an empty list.
        int statusAfter, cancelledAfter, checkerAfter;
    };
    // Both 1 and -1 count as set, for the status and for the cancellation. When a bill is checked
    // and cancelled at once, the action decides which is reported: Uncheck names the cancellation,
    // Uncancel and Delete name the check. All rows reuse bill 4, so the successful Delete must
    // stay last; setFlags() updates a row and cannot bring a deleted one back.
    const Case cases[] = {
        {0, 0, BillAction::Check, "", 1, 0, 1},
        {1, 0, BillAction::Check, "的单据已经审核!操作不成功"},
        {-1, 0, BillAction::Check, "的单据已经审核!操作不成功"},
        {0, 1, BillAction::Check, "的单据已经作废!操作不成功"},
        {1, 0, BillAction::Uncheck, "", 0, 0, 0},
        {-1, 0, BillAction::Uncheck, "", 0, 0, 0},
        {0, 0, BillAction::Uncheck, "的单据未审核!操作不成功"},
        {1, 1, BillAction::Uncheck, "的单据已经作废!操作不成功"},
        {0, 0, BillAction::Cancel, "", 0, 1, 0},
        {1, 0, BillAction::Cancel, "的单据已经审核!操作不成功"},
        {0, 1, BillAction::Cancel, "的单据已经作废!操作不成功"},
        {0, -1, BillAction::Cancel, "的单据已经作废!操作不成功"},
        {0, 1, BillAction::Uncancel, "", 0, 0, 0},
        {0, -1, BillAction::Uncancel, "", 0, 0, 0},
        {0, 0, BillAction::Uncancel, "的单据未作废!操作不成功"},
        {1, 1, BillAction::Uncancel, "的单据已经审核!操作不成功"},
        {1, 0, BillAction::Delete, "的单据已经审核!操作不成功"},
        {0, 1, BillAction::Delete, "的单据作废!操作不成功"},
        {1, 1, BillAction::Delete, "的单据已经审核!操作不成功"},
        {0, 0, BillAction::Delete, "", -1, -1, -1},
    };
    for (const Case& k : cases) {
        setFlags(4, k.status, k.cancelled);
        // Taken after setFlags(), which may itself move the stock, so that a difference can only
        // come from the action.
        const Stock before = stock();
        const ActionResult result = run(k.action, {4});
        const std::string label = std::to_string(k.status) + "," + std::to_string(k.cancelled) + " action "
                                  + std::to_string(int(k.action));
        if (*k.refusal) {
            EXPECT_FALSE(result.done) << label;
            EXPECT_EQ(result.message, Bill4 + QString::fromUtf8(k.refusal)) << label;
            EXPECT_EQ(result.kind, MessageKind::Warning) << label;
            EXPECT_EQ(flags(4), QVariantList({k.status, k.cancelled, k.status ? 1 : 0})) << label;
            EXPECT_EQ(stock(), before) << label;
        } else {
            EXPECT_TRUE(result.done) << label << " " << result.message.toStdString();
            const QVariantList expected = k.statusAfter < 0 ? QVariantList() : QVariantList({k.statusAfter, k.cancelledAfter, k.checkerAfter});
            EXPECT_EQ(flags(4), expected) << label;
            expectStockAgreesWithBills();
        }
    }
}

TEST_F(BillActionsTest, OneBillInAWrongStateRefusesTheWholeList)
{
    // The checked bill stands between two that could be cancelled. An action that wrote bill by
    // bill without undoing would already have cancelled bill 4 when it met bill 5.
    setFlags(5, 1, 0);
    const Stock before = stock();
    const ActionResult result = run(BillAction::Cancel, {4, 5, 7});
    EXPECT_FALSE(result.done);
    EXPECT_EQ(result.message, QStringLiteral("编号为:RK2405080004的单据已经审核!操作不成功"));
    for (qint64 bill : {4, 7})
        EXPECT_EQ(flags(bill).at(1).toInt(), 0);
    EXPECT_EQ(stock(), before);
}

TEST_F(BillActionsTest, NoBillFoundIsRefusedWithTheActionsIcon)
{
    const std::pair<BillAction, MessageKind> cases[] = {
        {BillAction::Check, MessageKind::Warning}, {BillAction::Uncheck, MessageKind::Critical},
        {BillAction::Cancel, MessageKind::Warning}, {BillAction::Uncancel, MessageKind::Critical},
        {BillAction::Delete, MessageKind::Warning},
    };
    for (const auto& [action, icon] : cases) {
        const ActionResult result = run(action, {777, 778});
        EXPECT_FALSE(result.done);
        EXPECT_EQ(result.message, QStringLiteral("数据读取错误！"));
        EXPECT_EQ(result.kind, icon);
    }
    // Only a list in which no id is found is refused; here bill 4 is still checked.
    EXPECT_TRUE(run(BillAction::Check, {777, 4}).done) << "ids of bills that are gone are passed over";
}

TEST_F(BillActionsTest, CancelThenUncancelRestoresTheStock)
{
    const Stock before = stock();
    ASSERT_TRUE(run(BillAction::Cancel, {4, 5, 8}).done);
    // Without this, a Cancel that moved no stock at all would pass the round trip below.
    EXPECT_NE(stock(), before);
    expectStockAgreesWithBills();
    ASSERT_TRUE(run(BillAction::Uncancel, {4, 5, 8}).done);
    EXPECT_EQ(stock(), before);
}

TEST_F(BillActionsTest, DeleteRemovesTheBillAndFreesItsNumberOnce)
{
    // With no bill number there is nothing to free, so only bill 4 may leave a row.
    db().execute(QStringLiteral("UPDATE icstockbill SET fBillNumber = NULL WHERE finterid = 5"));
    ASSERT_TRUE(run(BillAction::Delete, {4, 5}).done);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM icstockbill WHERE finterid IN (4, 5)")).toInt(), 0);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM icstockbillentry WHERE finterid IN (4, 5)")).toInt(), 0);
    const QList<QVariantList> freed = {{1, 3, QStringLiteral("RK2405070003")}};
    EXPECT_EQ(freedNumbers(), freed) << "bill 5 had no running number";
    expectStockAgreesWithBills();

    EXPECT_EQ(run(BillAction::Delete, {4}).message, QStringLiteral("数据读取错误！"));
    // The text differs but ends in the same running number, 3, for the same bill type. The list
    // must keep its one row with the text first stored.
    db().execute(QStringLiteral("UPDATE icstockbill SET fBillNumber = '0003' WHERE finterid = 7"));
    ASSERT_TRUE(run(BillAction::Delete, {7}).done) << "a number freed before stays freed once";
    EXPECT_EQ(freedNumbers(), freed);
}

TEST_F(BillActionsTest, TwoOperatorsCancellingOneBillMoveItsStockOnce)
{
    const db::ConnectionPtr other = openAnother();
    const Stock before = stock();
    ASSERT_TRUE(run(BillAction::Cancel, {4}).done);
    const Stock once = stock();
    // The first cancel has finished by now, so the second connection must find the flag in the
    // database and refuse. Posting again would take the bill's stock off twice.
    const ActionResult second = run(BillAction::Cancel, {4}, other.get());
    EXPECT_FALSE(second.done);
    EXPECT_EQ(second.message, Bill4 + QStringLiteral("的单据已经作废!操作不成功"));
    EXPECT_EQ(stock(), once);
    EXPECT_NE(once, before);
    expectStockAgreesWithBills();
}

TEST_F(BillActionsTest, AFailedWriteLeavesEverythingAsItWas)
{
    // Makes deleting bill lines fail for as long as this object lives, so the action breaks off
    // partway and has to undo whatever it had written.
    const testing_support::InjectedFault refused(db(), QStringLiteral("icstockbillentry"), QStringLiteral("DELETE"), QString(),
                                                 QStringLiteral("disk full"));
    const Stock before = stock();
    const ActionResult result = run(BillAction::Delete, {4});
    EXPECT_FALSE(result.done);
    EXPECT_TRUE(result.message.contains(QStringLiteral("disk full"))) << result.message.toStdString();
    EXPECT_EQ(result.kind, MessageKind::Critical);
    EXPECT_EQ(stock(), before);
    EXPECT_TRUE(freedNumbers().isEmpty());
    EXPECT_EQ(flags(4).size(), 3);
    // A transaction left open would swallow the next work done on this connection.
    EXPECT_EQ(db().transactionDepth(), 0);
}

TEST_F(BillActionsTest, OutboundBillsGiveTheirStockBack)
{
    const BillProfile outbound = outboundProfile();
    const Stock before = stock();
    ASSERT_TRUE(BillActions(db(), outbound.billKind(), 1).run(BillAction::Cancel, {6, 9}).done);
    expectStockAgreesWithBills();
    ASSERT_TRUE(BillActions(db(), outbound.billKind(), 1).run(BillAction::Uncancel, {6, 9}).done);
    EXPECT_EQ(stock(), before);
    ASSERT_TRUE(BillActions(db(), outbound.billKind(), 1).run(BillAction::Delete, {10}).done);
    expectStockAgreesWithBills();
    EXPECT_EQ(freedNumbers(), QList<QVariantList>({{3, 4, QStringLiteral("LL2405150004")}}));
}

// Where the account set forbids negative stock, an action that takes an item below zero is
// refused with the item and nothing moves; one that gives stock back is not.
TEST_F(BillActionsTest, ForbiddenNegativeStockRefusesActionsThatTakeStockBelowZero)
{
    // A new item has no other bills, so its stock follows from the two saved below: 5 in and 3 out
    // at price 2 leave quantity 2 and amount 4.
    db().execute(QStringLiteral("INSERT INTO tblItem (fitemid, fnumber, fname, fitemclassid, fisdetail) VALUES (70, '0901', '新货品', 3, 1)"));
    db().execute(QStringLiteral("INSERT INTO icitem (fitemid, fnumber, fname) VALUES (70, '0901', '新货品')"));
    const BillKind& outbound = outboundProfile().billKind();
    SaveContext outContext = context();
    outContext.kind = 3;
    outContext.stockSign = -1;
    BillSaver inSaver(db(), layout());
    BillSaver outSaver(db(), BillLayout::read(db(), 3));
    const qint64 in = inSaver.insertBill(bill({{70, 5, 2}}), context()).billId;
    const qint64 out = outSaver.insertBill(bill({{70, 3, 2}}), outContext).billId;
    ASSERT_EQ(stock().value(70), (StockPosting::Level{2, 4}));
    const auto act = [&](const BillKind& kind, BillAction action, qint64 bill, BillActions::NegativeStock rule) {
        return BillActions(db(), kind, 1, rule).run(action, {bill});
    };
    // Expects the quantity the action would take away and the stock that would remain. The ASSERT
    // on the size leaves the lambda before an empty list is indexed.
    const auto expectShortage = [](const ActionResult& r, double taken, double after) {
        EXPECT_FALSE(r.done);
        ASSERT_EQ(r.shortages.size(), 1);
        EXPECT_EQ(r.shortages[0].itemId, 70);
        EXPECT_EQ(r.shortages[0].number, QStringLiteral("0901"));
        EXPECT_DOUBLE_EQ(r.shortages[0].billQty, taken);
        EXPECT_DOUBLE_EQ(r.shortages[0].stockAfter, after);
    };
    const BillActions::NegativeStock refused = BillActions::NegativeStock::Refused;
    const BillKind& inbound = inboundProfile().billKind();

    // Taking back the receipt of 5 from a stock of 2 would leave -3. Both actions can use the same
    // bill because each is refused and changes nothing.
    for (BillAction action : {BillAction::Delete, BillAction::Cancel}) {
        const Stock before = stock();
        expectShortage(act(inbound, action, in, refused), 5, -3);
        EXPECT_EQ(stock(), before);
        ASSERT_EQ(flags(in).size(), 3);   // not deleted
        EXPECT_EQ(flags(in).at(1).toInt(), 0);
        EXPECT_TRUE(freedNumbers().isEmpty());
    }
    ASSERT_TRUE(act(outbound, BillAction::Cancel, out, refused).done);   // gives stock back
    // Cancelling the issue of 3 raised the stock from 2 to 5, and this issue of 4 brings it down
    // to 1. Uncancelling the first would then give 1 - 3 = -2.
    ASSERT_TRUE(outSaver.insertBill(bill({{70, 4, 2}}), outContext).saved());
    ASSERT_EQ(stock().value(70).qty, 1);
    expectShortage(act(outbound, BillAction::Uncancel, out, refused), 3, -2);
    EXPECT_EQ(stock().value(70).qty, 1);
    EXPECT_EQ(flags(out).value(1).toInt(), 1);

    // The same action on the same bill goes through once the rule allows it, so the refusal above
    // came from the rule alone.
    ASSERT_TRUE(act(outbound, BillAction::Uncancel, out, BillActions::NegativeStock::Allowed).done);
    EXPECT_EQ(stock().value(70).qty, -2);
    expectStockAgreesWithBills();
}

// Random runs of saves and journal actions on inbound and outbound bills; after every step
// the current stock must equal a rebuild from the bills that are not cancelled.
class BillActionsPropertyTest : public BillActionsTest, public ::testing::WithParamInterface<unsigned> {
protected:
    void SetUp() override
    {
        BillActionsTest::SetUp();
        twins = bookTwins();
    }

    // Takes each bill of the kind with a chance of 0.3, so the list may be empty. The fixed order
    // matters: one random draw is spent per row, and a seed can only repeat its choice if the rows
    // come in the same sequence.
    QList<qint64> someBills(int kind)
    {
        const db::Recordset rs = program().query(QStringLiteral("SELECT finterid FROM icstockbill WHERE ftrantype = ? ORDER BY finterid"), {kind});
        QList<qint64> chosen;
        for (const QVariantList& row : rs.rows())
            if (std::bernoulli_distribution(0.3)(rng))
                chosen << row.at(0).toLongLong();
        return chosen;
    }
    // Every random choice of a run comes from this one generator, so a failing seed can be run
    // again.
    std::mt19937 rng{GetParam()};
    std::unique_ptr<testing_support::BookTwins> twins;
};

// On a server the program works as a clerk logged in through the set's functions, and does the
// same on a twin kept in a file: after every step the two hold the same books.
TEST_P(BillActionsPropertyTest, StockEqualsARebuildThroughoutSavesAndActions)
{
    // One saver for each set of books, all with the inbound layout; the random saves therefore add
    // inbound bills only, while the actions work on both kinds.
    std::vector<std::unique_ptr<BillSaver>> savers;
    for (db::Connection* c : twins->sets())
        savers.push_back(std::make_unique<BillSaver>(*c, BillLayout::read(*c, 1)));
    const BillProfile profiles[] = {inboundProfile(), outboundProfile()};
    const BillAction actions[] = {BillAction::Check, BillAction::Uncheck, BillAction::Cancel, BillAction::Uncancel, BillAction::Delete};
    // Both ends are included. The first line's quantity becomes qty / 4 + 0.25, so it runs from
    // -9.75 to 100.25 in quarters, and a draw of -1 gives exactly 0.
    std::uniform_int_distribution<int> item(13, 42), qty(-40, 400), pick(0, 4);
    int done = 0;
    // Checks the starting state, reported as step -1, so that a difference present from the outset
    // is not blamed on the first step. The wrapper is needed because a fatal failure inside a
    // helper ends only that helper.
    ASSERT_NO_FATAL_FAILURE(expectStockAndTwinsAgree(*twins, -1));
    for (int step = 0; step < 60; ++step) {
        if (std::bernoulli_distribution(0.25)(rng)) {
            const qint64 first = item(rng);
            const double firstQty = qty(rng) / 4.0 + 0.25;
            // Built once, before the loop, so that all sets receive the same lines; drawing inside
            // the loop would give each its own bill. The two items are drawn separately and may be
            // the same.
            const BillData saved = bill({{first, firstQty, 1.5}, {item(rng), 3, 2.25}});
            for (const std::unique_ptr<BillSaver>& saver : savers) {
                const SaveResult r = saver->insertBill(saved, context());
                ASSERT_TRUE(r.saved()) << "step " << step << ": " << outcomeOf(r).toStdString();
            }
        } else {
            const BillProfile& profile = profiles[std::bernoulli_distribution(0.5)(rng)];
            // Ids are read from one set and used in all, which works only while the sets give
            // their bills the same ids.
            const QList<qint64> bills = someBills(profile.kind);
            const BillAction action = actions[pick(rng)];
            QList<bool> carriedOut;
            for (db::Connection* c : twins->sets())
                carriedOut << BillActions(*c, profile.billKind(), 1).run(action, bills).done;
            // Holds when every set gave the same answer as the first, be it done or refused.
            ASSERT_EQ(carriedOut.count(carriedOut.first()), carriedOut.size()) << "step " << step << ": the twins act alike";
            if (carriedOut.first())
                ++done;
        }
        ASSERT_NO_FATAL_FAILURE(expectStockAndTwinsAgree(*twins, step));
    }
    // The stock comparison would also hold if every action were refused, so a run must carry out
    // at least six. About 45 of the 60 steps try one, and a step counts once however many sets it
    // ran on.
    EXPECT_GT(done, 5) << "the run should carry out actions, not only refuse them";
}

INSTANTIATE_TEST_SUITE_P(Seeds, BillActionsPropertyTest, ::testing::Values(3u, 11u, 2025u));

} // namespace
