// Stock per warehouse, with all kinds kept: a save that takes an item below zero in a warehouse
// is refused with the item and the warehouse where negative stock is forbidden, and asked about
// where it is allowed, even though the company's stock of the item stays above zero. A transfer
// moves quantities between two warehouses and nothing of the company's stock. The saves are a
// clerk's; on a server, an operator's logged in through the set's functions on the set's clerks'
// role, and a new bill still goes in one exchange.
#include "bench/LatencyRelay.h"
#include "billframe/editor/frmTip.h"
#include "billframe/store/BillSaver.h"
#include "platform/ui/grid/FlexGrid.h"
#include "common/stockbooks/StockRebuild.h"
#include "common/stockbooks/WarehouseStock.h"
#include "tests/billframe/BillFixture.h"
#include "tests/billframe/TwoWarehouses.h"
#include "tests/support/ClerkOperator.h"

#include <memory>

namespace {

constexpr qint64 X = 70, A = 4001, B = 4002;
constexpr int Sale = 4, OtherIssue = 8, Transfer = 9;

class WarehouseShortageTest : public BillFixture {
protected:
    void adjustSession(Session& s) override
    {
        BillFixture::adjustSession(s);
        s.gDefaultStockId = A;
    }

    void SetUp() override
    {
        BillFixture::SetUp();
        openTwoWarehouses(db(), X, A, B);
        setParameter(47, A);
        if (onServer()) {
            // The storeman may write sales, other issues and transfers.
            storeman = std::make_unique<testing_support::ClerkOperator>(db(), setPath());
            storeman->logInWith({181, 201, 251});
            clerkConnection = storeman->connection();
        }
        // 10 @ 2 in A to start with, then a sale of 4 from A at the unit cost: 6 / 12, all in A.
        ASSERT_TRUE(save(Sale, A, 0, 4, allowed()).saved());
        ASSERT_EQ(company(), (StockPosting::Level{6, 12}));
        ASSERT_EQ(places(), (WarehouseStock::Quantities{{{X, A}, 6}}));
    }

    void TearDown() override
    {
        clerkConnection.reset();
        storeman.reset();
        BillFixture::TearDown();
    }

    // The clerk's connection: the set's clerks' role on a server, the set itself in a file.
    db::Connection& clerk() { return clerkConnection ? *clerkConnection : db(); }

    SaveContext contextOf(int kind, bool forbidden) const
    {
        SaveContext c = context();
        c.kind = kind;
        c.stockSign = billkinds::of(kind).stockSign;
        c.defaultStock = A;
        c.forbidsNegativeStock = forbidden;
        return c;
    }
    void setParameter(int row, qint64 value)
    {
        db().execute(QStringLiteral("DELETE FROM tblSystemInfo WHERE ftypeid = ?"), {row});
        db().execute(QStringLiteral("INSERT INTO tblSystemInfo (ftypeid, fname, fvalue) VALUES (?, '', ?)"), {row, QString::number(value)});
    }
    // The set's own rule on negative stock made the one `c` saves under, as a server's functions
    // go by the set's.
    void ruleOf(const SaveContext& c) { setParameter(42, c.forbidsNegativeStock ? 1 : 0); }
    SaveContext forbidden(int kind = OtherIssue) const { return contextOf(kind, true); }
    SaveContext allowed(int kind = OtherIssue) const { return contextOf(kind, false); }

    // A bill of `kind` of one line of X at 2, from warehouse `from` (to `to` for a transfer).
    BillData billOf(int kind, qint64 from, qint64 to, double qty, bool red)
    {
        BillData b = bill({{X, qty, 2}}, red);
        b.lookupIds.clear();
        b.lookupTexts.clear();
        for (const HeaderField& field : BillLayout::read(clerk(), kind).lookupFields) {
            const QString name = field.fieldName.toLower();
            const qint64 id = name == QLatin1String("fstockid1") ? from : name == QLatin1String("fstockid2") ? to : 0;
            b.lookupIds << (id ? QString::number(id) : QString());
            b.lookupTexts << (id ? QStringLiteral("仓库") : QString());
        }
        return b;
    }
    SaveResult save(int kind, qint64 from, qint64 to, double qty, const SaveContext& c, bool red = false)
    {
        SaveContext withKind = c;
        withKind.kind = kind;
        withKind.stockSign = billkinds::of(kind).stockSign;
        ruleOf(withKind);
        return BillSaver(clerk(), BillLayout::read(clerk(), kind)).insertBill(billOf(kind, from, to, qty, red), withKind);
    }
    // Saves as the editor does where negative stock is allowed: what the check lists in the
    // warehouses is kept, and the operator's answer taken.
    SaveResult saveAsked(int kind, qint64 from, qint64 to, double qty, bool answer)
    {
        SaveContext c = allowed(kind);
        ruleOf(c);
        c.check = [this, answer](db::Connection&, qint64, const QList<StockShortage>& inWarehouses) -> SaveQuestion {
            if (inWarehouses.isEmpty())
                return {};
            asked = inWarehouses;
            return [answer] { return answer; };
        };
        BillSaver saver(clerk(), BillLayout::read(clerk(), kind));
        const BillData b = billOf(kind, from, to, qty, false);
        return BillSaver::confirmed([&](const SaveContext& with) { return saver.insertBill(b, with); }, c);
    }

    StockPosting::Level company() { return StockPosting::current(db()).value(X); }
    // X's quantities per warehouse; the set's own goods are elsewhere.
    WarehouseStock::Quantities places()
    {
        WarehouseStock::Quantities x;
        const WarehouseStock::Quantities all = WarehouseStock::current(db());
        for (auto it = all.cbegin(); it != all.cend(); ++it)
            if (it.key().first == X)
                x.insert(it.key(), it.value());
        return x;
    }
    qint64 bills() { return db().scalar(QStringLiteral("SELECT count(*) FROM icstockbill")).toLongLong(); }

    // The table per warehouse equals its own rebuild and adds up to the current stock.
    void expectInvariant()
    {
        EXPECT_EQ(WarehouseStock::current(db()), WarehouseStock::rebuilt(db(), A));
        EXPECT_NEAR(db().scalar(QStringLiteral("SELECT total(fqty) FROM tblWarehouseStock")).toDouble(),
                    db().scalar(QStringLiteral("SELECT total(fqty) FROM tblTimeStock")).toDouble(), 1e-9);
    }

    static void expectShortage(const StockShortage& s, const QString& warehouse, double billQty, double after)
    {
        EXPECT_EQ(s.itemId, X);
        EXPECT_EQ(s.number, QStringLiteral("0901"));
        EXPECT_EQ(s.warehouse, warehouse);
        EXPECT_DOUBLE_EQ(s.billQty, billQty);
        EXPECT_DOUBLE_EQ(s.stockAfter, after);
        EXPECT_DOUBLE_EQ(s.stockBefore(), after + billQty);
    }

    std::unique_ptr<testing_support::ClerkOperator> storeman;
    db::ConnectionPtr clerkConnection;
    QList<StockShortage> asked;
};

// An issue of 1 from B, which never received X, while the company holds 6: refused where negative
// stock is forbidden, listing X in B (0 before, -1 after); where it is allowed, asked, and 继续
// leaves B at -1 and the company at 5 / 10.
TEST_F(WarehouseShortageTest, AnIssueFromAWarehouseWithoutTheItemIsRefusedOrAsked)
{
    const qint64 before = bills();
    const SaveResult refused = save(OtherIssue, B, 0, 1, forbidden());
    EXPECT_FALSE(refused.saved());
    ASSERT_EQ(refused.shortages.size(), 1);
    expectShortage(refused.shortages.first(), QStringLiteral("乙仓"), 1, -1);
    EXPECT_EQ(bills(), before);
    EXPECT_EQ(company(), (StockPosting::Level{6, 12}));
    EXPECT_EQ(places(), (WarehouseStock::Quantities{{{X, A}, 6}}));

    const SaveResult kept = saveAsked(OtherIssue, B, 0, 1, true);
    EXPECT_TRUE(kept.saved());
    ASSERT_EQ(asked.size(), 1);
    expectShortage(asked.first(), QStringLiteral("乙仓"), 1, -1);
    EXPECT_EQ(bills(), before + 1);
    EXPECT_EQ(company(), (StockPosting::Level{5, 10}));
    EXPECT_EQ(places(), (WarehouseStock::Quantities{{{X, A}, 6}, {{X, B}, -1}}));
    expectInvariant();
}

// A transfer of 3 from A to B keeps the company at 6 / 12 with 3 in each; from A to A is refused;
// taking 4 out of B is refused, or asked and dropped on 关闭; a red transfer gives the 3 back.
TEST_F(WarehouseShortageTest, ATransferMovesQuantitiesBetweenWarehousesOnly)
{
    ASSERT_TRUE(save(Transfer, A, B, 3, forbidden(Transfer)).saved());
    EXPECT_EQ(company(), (StockPosting::Level{6, 12}));
    EXPECT_EQ(places(), (WarehouseStock::Quantities{{{X, A}, 3}, {{X, B}, 3}}));

    const qint64 before = bills();
    const SaveResult same = save(Transfer, A, A, 1, forbidden(Transfer));
    ASSERT_TRUE(same.refusal);
    EXPECT_EQ(same.refusal->text, QStringLiteral("调出仓库与调入仓库不能是同一个仓库，请另选调入仓库。"));

    const SaveResult refused = save(Transfer, B, A, 4, forbidden(Transfer));
    EXPECT_FALSE(refused.saved());
    ASSERT_EQ(refused.shortages.size(), 1);
    expectShortage(refused.shortages.first(), QStringLiteral("乙仓"), 4, -1);

    const SaveResult dropped = saveAsked(Transfer, B, A, 4, false);
    EXPECT_FALSE(dropped.saved());
    ASSERT_EQ(asked.size(), 1);
    expectShortage(asked.first(), QStringLiteral("乙仓"), 4, -1);
    EXPECT_EQ(bills(), before);
    EXPECT_EQ(places(), (WarehouseStock::Quantities{{{X, A}, 3}, {{X, B}, 3}}));

    ASSERT_TRUE(save(Transfer, A, B, 3, forbidden(Transfer), true).saved());
    EXPECT_EQ(company(), (StockPosting::Level{6, 12}));
    EXPECT_EQ(places(), (WarehouseStock::Quantities{{{X, A}, 6}}));
    expectInvariant();
}

// A changed issue answers for what it takes beyond its old lines: 5 from A where 6 stood, changed
// to 7, takes A to -1; changed to 6, to 0.
TEST_F(WarehouseShortageTest, AChangedIssueAnswersForWhatItTakesBeyondItsOldLines)
{
    const SaveResult first = save(OtherIssue, A, 0, 5, forbidden());
    ASSERT_TRUE(first.saved());
    BillSaver saver(clerk(), BillLayout::read(clerk(), OtherIssue));
    ruleOf(forbidden());
    const SaveResult more = saver.updateBill(first.billId, billOf(OtherIssue, A, 0, 7, false), forbidden());
    EXPECT_FALSE(more.saved());
    ASSERT_EQ(more.shortages.size(), 2);   // the company's 6 and A's 6 go to -1 alike
    expectShortage(more.shortages.at(0), QString(), 2, -1);
    expectShortage(more.shortages.at(1), QStringLiteral("甲仓"), 2, -1);
    EXPECT_EQ(places(), (WarehouseStock::Quantities{{{X, A}, 1}}));
    EXPECT_TRUE(saver.updateBill(first.billId, billOf(OtherIssue, A, 0, 6, false), forbidden()).saved());
    EXPECT_EQ(places(), WarehouseStock::Quantities());
    expectInvariant();
}

// On a server a new issue with the warehouses checked still goes in one exchange, the call of the
// set's functions and the commit together.
TEST_F(WarehouseShortageTest, ACheckedIssueOnAServerTakesOneRoundTrip)
{
    if (!onServer())
        GTEST_SKIP() << "counts the exchanges with a server";
    const LatencyRelay far(setPath());
    const db::ConnectionPtr c = db::Connection::open(far.route(storeman->set()));
    ASSERT_TRUE(c);
    storeman->logInOn(*c);
    ruleOf(forbidden());
    BillSaver saver(*c, BillLayout::read(*c, OtherIssue));
    // The first save prepares its statements and proves the operator to the session.
    ASSERT_TRUE(saver.insertBill(billOf(OtherIssue, A, 0, 1, false), forbidden()).saved());
    const long before = far.roundTrips();
    ASSERT_TRUE(saver.insertBill(billOf(OtherIssue, A, 0, 1, false), forbidden()).saved());
    EXPECT_EQ(far.roundTrips() - before, 1);
    EXPECT_EQ(places(), (WarehouseStock::Quantities{{{X, A}, 4}}));
}

// An issue of 7 from A, which holds all 6 of the company's, takes X below zero in the company and
// in A alike: 负库存提示 lists X once, with its warehouse, 6 before and -1 after.
TEST_F(WarehouseShortageTest, TheListNamesAShortItemOnceWithItsWarehouse)
{
    const auto listed = [](const QList<StockShortage>& items) {
        frmTip tip(items, QString(), 2);
        QStringList rows;
        for (int row = 1; row < tip.fps1->rowCount(); ++row)
            rows << QStringList{tip.fps1->text(row, 1), tip.fps1->text(row, 6), tip.fps1->text(row, 7), tip.fps1->text(row, 8)}.join(u'|');
        return rows;
    };
    const QStringList once{QStringLiteral("0901|-1.00|6.00|甲仓")};
    const SaveResult refused = save(OtherIssue, A, 0, 7, forbidden());
    EXPECT_FALSE(refused.saved());
    EXPECT_EQ(listed(refused.shortages), once);
}

// With the option off, bills of the new kinds written into the set directly move no stock.
TEST_F(WarehouseShortageTest, WithTheOptionOffBillsOfTheNewKindsAreIgnored)
{
    Session s = session();
    s.gDefaultStockId = 0;
    publishSession(s);
    const qint64 id = db().scalar(QStringLiteral("SELECT max(finterid) + 1 FROM icstockbill")).toLongLong();
    for (const int kind : {2, 4, 7, 8, 9}) {
        db().execute(QStringLiteral("INSERT INTO icstockbill (finterid, fbillno, fdate, ftrantype, fOperator, fstockid1, fstockid2)"
                                    " VALUES (?, ?, '2024-05-20', ?, 1, ?, ?)"),
                     {id + kind, QStringLiteral("D%1").arg(kind), kind, B, A});
        db().execute(QStringLiteral("INSERT INTO icstockbillentry (finterid, fentryid, forderid, fitemid, fqty, fPrice, famount)"
                                    " VALUES (?, 1, 1, ?, 3, 2, 6)"),
                     {id + kind, X});
    }
    StockRebuild::rebuild(db(), {}, 0);
    EXPECT_EQ(company(), (StockPosting::Level{10, 20}));   // the initial 10 @ 2 alone: the sale is of kind 4 too
}

} // namespace
