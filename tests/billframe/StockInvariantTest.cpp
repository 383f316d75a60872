#include "billframe/store/BillActions.h"
#include "billframe/store/BillSaver.h"
#include "billframe/store/StockPosting.h"
#include "tests/billframe/BillFixture.h"

#include <cmath>
#include <random>

namespace {

// Random runs of inbound, outbound and stock-count saves, changed saves, deletes, cancels and
// uncancels; after every step the current stock must equal a rebuild from the bills that are not
// cancelled (outbound lines subtract, stock-count lines count with their own sign).
class StockInvariantTest : public BillFixture, public ::testing::WithParamInterface<unsigned> {
protected:
    static constexpr int Kinds[] = {1, 3, 5};
    static constexpr int StockCount = 5;

    struct Saved {
        qint64 id;
        int kind;
        bool red;
        QList<Line> lines;
        bool cancelled = false;
    };

    Line randomLine()
    {
        std::uniform_int_distribution<int> item(13, 42), qty(1, 400), cents(1, 5000);
        return Line{item(rng), qty(rng) / 4.0, cents(rng) / 100.0};
    }

    // A stock-count line is a gain or a loss.
    QList<Line> randomLines(int kind)
    {
        std::uniform_int_distribution<int> count(1, 5);
        QList<Line> lines;
        for (int i = count(rng); i > 0; --i) {
            lines << randomLine();
            if (kind == StockCount && chance(0.5))
                lines.last().qty = -lines.last().qty;
        }
        if (chance(0.3))
            lines << Line{lines.first().itemId, 1.25, 3.3};   // two lines of one item
        return lines;
    }

    bool chance(double p) { return std::bernoulli_distribution(p)(rng); }
    int anyKind() { return Kinds[std::uniform_int_distribution<int>(0, std::size(Kinds) - 1)(rng)]; }
    Saved& anySaved() { return saved[std::uniform_int_distribution<int>(0, int(saved.size()) - 1)(rng)]; }

    BillSaver& saverOf(int kind)
    {
        auto it = savers.find(kind);
        if (it == savers.end())
            it = savers.emplace(kind, std::make_unique<BillSaver>(db(), BillLayout::read(db(), kind))).first;
        return *it->second;
    }
    SaveContext contextOf(int kind) const
    {
        SaveContext c = context();
        c.kind = kind;
        c.stockSign = billkinds::of(kind).stockSign;
        return c;
    }

    void newSave()
    {
        const int kind = anyKind();
        Saved s{0, kind, chance(0.25), randomLines(kind)};
        const SaveResult r = saverOf(s.kind).insertBill(bill(s.lines, s.red), contextOf(s.kind));
        ASSERT_TRUE(r.saved());
        s.id = r.billId;
        double typed = 0;
        for (int i = 0; i < s.lines.size(); ++i) {
            s.lines[i].entryId = r.entryIds[i];
            typed += std::abs(s.lines[i].qty);
        }
        EXPECT_DOUBLE_EQ(db().scalar(QStringLiteral("SELECT total(abs(fqty)) FROM icstockbillentry WHERE finterid = ?"), {s.id}).toDouble(),
                         typed) << "kind " << s.kind << ": every line's quantity is stored";
        saved << s;
    }

    void changedSave()
    {
        Saved& s = anySaved();
        if (s.cancelled)
            return;
        QList<Line> lines = s.lines;
        if (lines.size() > 1 && chance(0.4))
            lines.removeAt(std::uniform_int_distribution<int>(0, int(lines.size()) - 1)(rng));
        if (chance(0.6))
            lines.first().itemId = randomLine().itemId;   // item A becomes item B
        if (chance(0.5))
            lines.last().qty += 2;
        if (chance(0.3))
            lines << randomLine();
        const SaveResult r = saverOf(s.kind).updateBill(s.id, bill(lines, s.red), contextOf(s.kind));
        ASSERT_TRUE(r.saved());
        for (int i = 0; i < lines.size(); ++i)
            lines[i].entryId = r.entryIds[i];
        s.lines = lines;
    }

    // A red inbound bill taking back exactly what an item holds leaves no row behind.
    void emptyAnItem()
    {
        const QMap<qint64, StockPosting::Level> stock = StockPosting::current(db());
        const qint64 item = stock.firstKey();
        const StockPosting::Level level = stock.first();
        if (level.qty <= 0 || level.amount <= 0)
            return;
        BillData b = bill({{item, level.qty, 0}}, true);
        b.lines[0].cells[8] = LineCell{QString::number(level.amount, 'f', 2), QString(), level.amount};
        b.lines[0].cells[6].text = QString::number(level.qty, 'g', 15);
        ASSERT_TRUE(saverOf(1).insertBill(b, contextOf(1)).saved());
        EXPECT_FALSE(StockPosting::current(db()).contains(item));
    }

    void act()
    {
        const BillAction actions[] = {BillAction::Cancel, BillAction::Uncancel, BillAction::Delete};
        const BillAction action = actions[std::uniform_int_distribution<int>(0, 2)(rng)];
        const qsizetype at = std::uniform_int_distribution<qsizetype>(0, saved.size() - 1)(rng);
        Saved& s = saved[at];
        const bool done = BillActions(db(), billkinds::of(s.kind), 1).run(action, {s.id}).done;
        EXPECT_EQ(done, action == BillAction::Uncancel ? s.cancelled : !s.cancelled);
        if (!done)
            return;
        if (action == BillAction::Delete)
            saved.removeAt(at);
        else
            s.cancelled = action == BillAction::Cancel;
    }

    std::mt19937 rng{GetParam()};
    QList<Saved> saved;
    std::map<int, std::unique_ptr<BillSaver>> savers;
};

TEST_P(StockInvariantTest, StockEqualsARebuildThroughoutRandomSavingAndActions)
{
    ASSERT_EQ(StockPosting::current(db()), StockPosting::rebuild(db()));
    QMap<int, int> kindsSaved;
    for (int step = 0; step < 80; ++step) {
        if (saved.isEmpty() || chance(0.4))
            newSave();
        else if (chance(0.5))
            changedSave();
        else if (chance(0.85))
            act();
        else
            emptyAnItem();
        ASSERT_EQ(StockPosting::current(db()), StockPosting::rebuild(db())) << "step " << step;
    }
    for (const Saved& s : saved)
        ++kindsSaved[s.kind];
    for (int kind : Kinds)
        EXPECT_GT(kindsSaved.value(kind), 0) << "kind " << kind;
}

INSTANTIATE_TEST_SUITE_P(Seeds, StockInvariantTest, ::testing::Values(1u, 7u, 2024u));

} // namespace
