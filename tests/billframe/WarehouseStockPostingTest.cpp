#include "app/admin/AllKindsSwitch.h"
#include "billframe/store/BillActions.h"
#include "billframe/store/BillSaver.h"
#include "common/stockbooks/WarehouseStock.h"
#include "tests/billframe/BillFixture.h"

#include <random>

namespace {

// With all kinds kept, random saves, changed saves, cancels, uncancels and deletes of receipts,
// issues and counts into random warehouses (or none, the default): after every step the
// quantities per warehouse equal their own rebuild, and add up to the current stock's. On a
// server the program works as a clerk logged in through the set's functions, and does the same on
// a twin kept in a file: after every step the two hold the same books.
class WarehouseStockPostingTest : public BillFixture, public ::testing::WithParamInterface<unsigned> {
protected:
    void adjustSession(Session& s) override
    {
        BillFixture::adjustSession(s);
        s.gDefaultStockId = m_warehouses.at(1);
    }

    void SetUp() override
    {
        BillFixture::SetUp();
        twins = bookTwins();
        keepAllKinds(db());
        for (db::Connection* c : twins->sets().mid(1))
            keepAllKinds(*c);
    }

    // The set keeps all its kinds, in two warehouses, the session's default one of them.
    void keepAllKinds(db::Connection& c)
    {
        db::Transaction tx(c);
        AllKindsSwitch::turn(c, session().gDefaultStockId);
        tx.commit();
        c.execute(QStringLiteral("DELETE FROM tblStock"));
        c.execute(QStringLiteral("INSERT INTO tblStock (fitemid, fnumber, fname) VALUES (4001, 'A', '甲仓'), (4002, 'B', '乙仓')"));
    }

    // Where each kind's layout keeps its warehouse among the lookups of the head.
    static int warehouseLookup(int kind) { return kind == 1 ? 1 : kind == 3 ? 2 : 0; }

    BillData randomBill(int kind)
    {
        std::uniform_int_distribution<int> item(13, 42), qty(1, 400), pick(0, 2);
        QList<Line> lines;
        for (int i = std::uniform_int_distribution<int>(1, 4)(rng); i > 0; --i)
            lines << Line{item(rng), (kind == 5 && pick(rng) == 0 ? -1 : 1) * qty(rng) / 4.0, 2.5};
        BillData b = bill(lines, kind != 5 && pick(rng) == 0);
        b.lookupIds = {QString(), QString(), QString()};
        b.lookupTexts = {QString(), QString(), QString()};
        const qint64 warehouse = m_warehouses.at(pick(rng));
        b.lookupIds[warehouseLookup(kind)] = QString::number(warehouse);
        b.lookupTexts[warehouseLookup(kind)] = warehouse == 0 ? QString() : QStringLiteral("仓库");
        return b;
    }

    SaveContext contextOf(int kind) const
    {
        SaveContext c = context();
        c.kind = kind;
        c.stockSign = billkinds::of(kind).stockSign;
        c.defaultStock = session().gDefaultStockId;
        return c;
    }

    BillSaver& saverOf(db::Connection& c, int kind)
    {
        auto it = savers.find({&c, kind});
        if (it == savers.end())
            it = savers.emplace(std::pair{&c, kind}, std::make_unique<BillSaver>(c, BillLayout::read(c, kind))).first;
        return *it->second;
    }

    static double sum(db::Connection& c, const char* table)
    {
        return c.scalar(QStringLiteral("SELECT round(total(fqty), 6) FROM %1").arg(QLatin1String(table))).toDouble();
    }

    // 0 (no warehouse: the default), the default warehouse and another.
    const QList<qint64> m_warehouses = {0, 4001, 4002};
    std::mt19937 rng{GetParam()};
    std::unique_ptr<testing_support::BookTwins> twins;
    std::map<std::pair<db::Connection*, int>, std::unique_ptr<BillSaver>> savers;
};

TEST_P(WarehouseStockPostingTest, QuantitiesPerWarehouseEqualTheirRebuildThroughout)
{
    ASSERT_EQ(WarehouseStock::current(db()), WarehouseStock::rebuilt(db(), 4001));
    ASSERT_NO_FATAL_FAILURE(expectStockAndTwinsAgree(*twins, -1));
    struct Saved { qint64 id; int kind; };
    QList<Saved> saved;
    QSet<qint64> warehousesMoved;
    for (int step = 0; step < 60; ++step) {
        const int kind = std::array{1, 3, 5}[std::uniform_int_distribution<int>(0, 2)(rng)];
        const int what = std::uniform_int_distribution<int>(0, 9)(rng);
        if (saved.isEmpty() || what < 4) {
            const BillData b = randomBill(kind);
            QStringList outcomes;
            qint64 id = 0;
            for (db::Connection* c : twins->sets()) {
                const SaveResult r = saverOf(*c, kind).insertBill(b, contextOf(kind));
                ASSERT_TRUE(r.saved()) << "step " << step << ": " << outcomeOf(r).toStdString();
                outcomes << outcomeOf(r);
                id = r.billId;
            }
            ASSERT_EQ(outcomes.count(outcomes.first()), outcomes.size()) << "step " << step << ": " << outcomes.join(QStringLiteral(" / ")).toStdString();
            saved << Saved{id, kind};
        } else if (what < 7) {
            const Saved& s = saved.at(std::uniform_int_distribution<qsizetype>(0, saved.size() - 1)(rng));
            const BillData b = randomBill(s.kind);
            QStringList outcomes;   // a cancelled bill is refused
            for (db::Connection* c : twins->sets())
                outcomes << outcomeOf(saverOf(*c, s.kind).updateBill(s.id, b, contextOf(s.kind)));
            ASSERT_EQ(outcomes.count(outcomes.first()), outcomes.size()) << "step " << step << ": " << outcomes.join(QStringLiteral(" / ")).toStdString();
        } else {
            const qsizetype at = std::uniform_int_distribution<qsizetype>(0, saved.size() - 1)(rng);
            const BillAction action = std::array{BillAction::Cancel, BillAction::Uncancel, BillAction::Delete}[what - 7];
            QList<bool> carriedOut;
            for (db::Connection* c : twins->sets())
                carriedOut << BillActions(*c, billkinds::of(saved.at(at).kind), 1).run(action, {saved.at(at).id}).done;
            ASSERT_EQ(carriedOut.count(carriedOut.first()), carriedOut.size()) << "step " << step << ": the twins act alike";
            if (carriedOut.first() && action == BillAction::Delete)
                saved.removeAt(at);
        }
        for (db::Connection* c : twins->sets()) {
            const WarehouseStock::Quantities now = WarehouseStock::current(*c);
            ASSERT_EQ(now, WarehouseStock::rebuilt(*c, 4001)) << "step " << step;
            ASSERT_NEAR(sum(*c, "tblWarehouseStock"), sum(*c, "tblTimeStock"), 1e-6) << "step " << step;
            for (auto it = now.cbegin(); it != now.cend(); ++it)
                warehousesMoved << it.key().second;
        }
        ASSERT_NO_FATAL_FAILURE(expectStockAndTwinsAgree(*twins, step));
    }
    EXPECT_TRUE(warehousesMoved.contains(4001) && warehousesMoved.contains(4002));
}

INSTANTIATE_TEST_SUITE_P(Seeds, WarehouseStockPostingTest, ::testing::Values(3u, 17u));

} // namespace
