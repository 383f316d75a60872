#include "billframe/store/BillSaver.h"
#include "billframe/store/StockPosting.h"
#include "tests/billframe/BillFixture.h"

#include <random>

namespace {

// Random runs of saves; after every step the current stock must equal a rebuild from the
// bills that are not cancelled. Later operations (deleting, cancelling, outbound and count
// bills) join the same run.
class StockInvariantTest : public BillFixture, public ::testing::WithParamInterface<unsigned> {
protected:
    struct Saved {
        qint64 id;
        bool red;
        QList<Line> lines;
    };

    Line randomLine()
    {
        std::uniform_int_distribution<int> item(13, 42), qty(1, 400), cents(1, 5000);
        return Line{item(rng), qty(rng) / 4.0, cents(rng) / 100.0};
    }

    QList<Line> randomLines()
    {
        std::uniform_int_distribution<int> count(1, 5);
        QList<Line> lines;
        for (int i = count(rng); i > 0; --i)
            lines << randomLine();
        if (chance(0.3))
            lines << Line{lines.first().itemId, 1.25, 3.3};   // two lines of one item
        return lines;
    }

    bool chance(double p) { return std::bernoulli_distribution(p)(rng); }

    void newSave(BillSaver& saver)
    {
        Saved s{0, chance(0.25), randomLines()};
        const SaveResult r = saver.insertBill(bill(s.lines, s.red), context());
        ASSERT_TRUE(r.saved());
        s.id = r.billId;
        for (int i = 0; i < s.lines.size(); ++i)
            s.lines[i].entryId = r.entryIds[i];
        saved << s;
    }

    void changedSave(BillSaver& saver)
    {
        Saved& s = saved[std::uniform_int_distribution<int>(0, int(saved.size()) - 1)(rng)];
        QList<Line> lines = s.lines;
        if (lines.size() > 1 && chance(0.4))
            lines.removeAt(std::uniform_int_distribution<int>(0, int(lines.size()) - 1)(rng));
        if (chance(0.6))
            lines.first().itemId = randomLine().itemId;   // item A becomes item B
        if (chance(0.5))
            lines.last().qty += 2;
        if (chance(0.3))
            lines << randomLine();
        const SaveResult r = saver.updateBill(s.id, bill(lines, s.red), context());
        ASSERT_TRUE(r.saved());
        for (int i = 0; i < lines.size(); ++i)
            lines[i].entryId = r.entryIds[i];
        s.lines = lines;
    }

    // A red bill taking back exactly what an item holds leaves no row behind.
    void emptyAnItem(BillSaver& saver)
    {
        const QMap<qint64, StockPosting::Level> stock = StockPosting::current(db());
        const qint64 item = stock.firstKey();
        const StockPosting::Level level = stock.first();
        if (level.qty <= 0 || level.amount <= 0)
            return;
        BillData b = bill({{item, level.qty, 0}}, true);
        b.lines[0].cells[8] = LineCell{QString::number(level.amount, 'f', 2), QString(), level.amount};
        b.lines[0].cells[6].text = QString::number(level.qty, 'g', 15);
        ASSERT_TRUE(saver.insertBill(b, context()).saved());
        EXPECT_FALSE(StockPosting::current(db()).contains(item));
    }

    std::mt19937 rng{GetParam()};
    QList<Saved> saved;
};

TEST_P(StockInvariantTest, StockEqualsARebuildThroughoutRandomSaving)
{
    BillSaver saver(db(), layout());
    ASSERT_EQ(StockPosting::current(db()), StockPosting::rebuild(db()));
    for (int step = 0; step < 40; ++step) {
        if (saved.isEmpty() || chance(0.5))
            newSave(saver);
        else if (chance(0.9))
            changedSave(saver);
        else
            emptyAnItem(saver);
        ASSERT_EQ(StockPosting::current(db()), StockPosting::rebuild(db())) << "step " << step;
    }
}

INSTANTIATE_TEST_SUITE_P(Seeds, StockInvariantTest, ::testing::Values(1u, 7u, 2024u));

} // namespace
