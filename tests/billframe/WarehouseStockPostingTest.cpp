#include "billframe/store/BillActions.h"
#include "billframe/store/BillSaver.h"
#include "common/stockbooks/StockRebuild.h"
#include "common/stockbooks/WarehouseStock.h"
#include "tests/billframe/BillFixture.h"

#include <random>

namespace {

// With all kinds kept, random saves, changed saves, cancels, uncancels and deletes of receipts,
// issues and counts into random warehouses (or none, the default): after every step the
// quantities per warehouse equal their own rebuild, and add up to the current stock's.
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
        StockRebuild::rebuild(db(), {}, session().gDefaultStockId);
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

    BillSaver& saverOf(int kind)
    {
        auto it = savers.find(kind);
        if (it == savers.end())
            it = savers.emplace(kind, std::make_unique<BillSaver>(db(), BillLayout::read(db(), kind))).first;
        return *it->second;
    }

    double sum(const char* table)
    {
        return db().scalar(QStringLiteral("SELECT round(total(fqty), 6) FROM %1").arg(QLatin1String(table))).toDouble();
    }

    // 0 (no warehouse: the default), the default warehouse and another.
    const QList<qint64> m_warehouses = {0, 4001, 4002};
    std::mt19937 rng{GetParam()};
    std::map<int, std::unique_ptr<BillSaver>> savers;
};

TEST_P(WarehouseStockPostingTest, QuantitiesPerWarehouseEqualTheirRebuildThroughout)
{
    db().execute(QStringLiteral("DELETE FROM tblStock"));
    db().execute(QStringLiteral("INSERT INTO tblStock (fitemid, fnumber, fname) VALUES (4001, 'A', '甲仓'), (4002, 'B', '乙仓')"));
    ASSERT_EQ(WarehouseStock::current(db()), WarehouseStock::rebuilt(db(), 4001));
    struct Saved { qint64 id; int kind; };
    QList<Saved> saved;
    QSet<qint64> warehousesMoved;
    for (int step = 0; step < 60; ++step) {
        const int kind = std::array{1, 3, 5}[std::uniform_int_distribution<int>(0, 2)(rng)];
        const int what = std::uniform_int_distribution<int>(0, 9)(rng);
        if (saved.isEmpty() || what < 4) {
            const SaveResult r = saverOf(kind).insertBill(randomBill(kind), contextOf(kind));
            ASSERT_TRUE(r.saved());
            saved << Saved{r.billId, kind};
        } else if (what < 7) {
            const Saved& s = saved.at(std::uniform_int_distribution<qsizetype>(0, saved.size() - 1)(rng));
            saverOf(s.kind).updateBill(s.id, randomBill(s.kind), contextOf(s.kind));   // a cancelled bill is refused
        } else {
            const qsizetype at = std::uniform_int_distribution<qsizetype>(0, saved.size() - 1)(rng);
            const BillAction action = std::array{BillAction::Cancel, BillAction::Uncancel, BillAction::Delete}[what - 7];
            if (BillActions(db(), billkinds::of(saved.at(at).kind), 1).run(action, {saved.at(at).id}).done && action == BillAction::Delete)
                saved.removeAt(at);
        }
        const WarehouseStock::Quantities now = WarehouseStock::current(db());
        ASSERT_EQ(now, WarehouseStock::rebuilt(db(), 4001)) << "step " << step;
        ASSERT_NEAR(sum("tblWarehouseStock"), sum("tblTimeStock"), 1e-6) << "step " << step;
        for (auto it = now.cbegin(); it != now.cend(); ++it)
            warehousesMoved << it.key().second;
    }
    EXPECT_TRUE(warehousesMoved.contains(4001) && warehousesMoved.contains(4002));
}

INSTANTIATE_TEST_SUITE_P(Seeds, WarehouseStockPostingTest, ::testing::Values(3u, 17u));

} // namespace
