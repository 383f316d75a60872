/*
 * Plays a random run of bill operations against each connection the twins hold, while keeping a
 * model of the resulting bills in memory. A step draws its choices once, applies them to the
 * connections in turn, and checks that they give the same outcome. Only then is the model updated,
 * and later steps pick their bills from it. Stock is compared before the first step and again
 * after each one. The draws share one generator seeded by the test parameter, so adding or
 * reordering a draw changes the rest of the run.
 */
#include "billframe/store/BillActions.h"
#include "billframe/store/BillSaver.h"
#include "billframe/store/StockPosting.h"
#include "tests/billframe/BillFixture.h"

#include <cmath>
#include <random>

namespace {

// Random runs of inbound, outbound and stock-count saves, changed saves, deletes, cancels and
// uncancels; after every step the current stock must equal a rebuild from the bills that are not
// cancelled (outbound lines subtract, stock-count lines count with their own sign). On a server
// the program works as a clerk logged in through the set's functions, and does the same work on a
// twin kept in a file: after every step the two hold the same books.
class StockInvariantTest : public BillFixture, public ::testing::WithParamInterface<unsigned> {
protected:
    void SetUp() override
    {
        BillFixture::SetUp();
        twins = bookTwins();
    }

    static constexpr int Kinds[] = {1, 3, 5};
    static constexpr int StockCount = 5;

    // The model of one bill. The same id serves on every connection, and the lines carry the entry
    // ids the store gave them, so a changed save can tell which line is which.
    struct Saved {
        qint64 id;
        int kind;
        bool red;
        QList<Line> lines;
        bool cancelled = false;
    };

    Line randomLine()
    {
        // Both bounds are inclusive. Quantities run from 0.25 to 100 in quarters, which a double
        // holds exactly: a draw of 7 gives 1.75.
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
    // Needs a bill in the model, since the range would otherwise end at -1. The reference holds
    // only until the list grows or shrinks.
    Saved& anySaved() { return saved[std::uniform_int_distribution<int>(0, int(saved.size()) - 1)(rng)]; }

    // Builds a saver at the first use of a connection and kind, then reuses it, so the layout is
    // read once per pair.
    BillSaver& saverOf(db::Connection& c, int kind)
    {
        auto it = savers.find({&c, kind});
        if (it == savers.end())
            it = savers.emplace(std::pair{&c, kind}, std::make_unique<BillSaver>(c, BillLayout::read(c, kind))).first;
        return *it->second;
    }
    const QList<db::Connection*>& sets() const { return twins->sets(); }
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
        SaveResult first;
        QList<int> entryIds;
        for (db::Connection* c : sets()) {
            const SaveResult r = saverOf(*c, s.kind).insertBill(bill(s.lines, s.red), contextOf(s.kind));
            ASSERT_TRUE(r.saved()) << outcomeOf(r).toStdString();
            if (c == sets().first()) {
                first = r;
                s.id = r.billId;
                entryIds = r.entryIds;
            }
            ASSERT_EQ(outcomeOf(r), outcomeOf(first)) << "the twins give a new bill the same id and numbers";
            ASSERT_EQ(r.entryIds, entryIds);
            // Absolute values keep a gain and a loss from hiding each other: lines of 5 and -5
            // count as 10, not 0.
            double typed = 0;
            for (const Line& line : s.lines)
                typed += std::abs(line.qty);
            EXPECT_DOUBLE_EQ(c->scalar(QStringLiteral("SELECT total(abs(fqty)) FROM icstockbillentry WHERE finterid = ?"), {s.id}).toDouble(),
                             typed) << "kind " << s.kind << ": every line's quantity is stored";
        }
        for (int i = 0; i < s.lines.size(); ++i)
            s.lines[i].entryId = entryIds[i];
        saved << s;
    }

    void changedSave()
    {
        Saved& s = anySaved();
        // A cancelled bill must be refused on every connection with the same outcome, and the
        // model stays as it was.
        if (s.cancelled) {
            QStringList outcomes;
            for (db::Connection* c : sets())
                outcomes << outcomeOf(saverOf(*c, s.kind).updateBill(s.id, bill(s.lines, s.red), contextOf(s.kind)));
            ASSERT_TRUE(outcomes.first().startsWith(QStringLiteral("refused"))) << "a cancelled bill is not changed";
            ASSERT_EQ(outcomes.count(outcomes.first()), outcomes.size()) << outcomes.join(QStringLiteral(" / ")).toStdString();
            return;
        }
        // Edits a copy, so the model keeps the old lines until every connection has accepted the
        // new ones.
        QList<Line> lines = s.lines;
        // The last remaining line is never removed, because the steps below use the first and last
        // line.
        if (lines.size() > 1 && chance(0.4))
            lines.removeAt(std::uniform_int_distribution<int>(0, int(lines.size()) - 1)(rng));
        if (chance(0.6))
            lines.first().itemId = randomLine().itemId;   // item A becomes item B
        // On a stock-count line this can turn a loss into a gain: -1.25 becomes 0.75.
        if (chance(0.5))
            lines.last().qty += 2;
        if (chance(0.3))
            lines << randomLine();
        QList<int> entryIds;
        for (db::Connection* c : sets()) {
            const SaveResult r = saverOf(*c, s.kind).updateBill(s.id, bill(lines, s.red), contextOf(s.kind));
            ASSERT_TRUE(r.saved()) << outcomeOf(r).toStdString();
            if (c == sets().first())
                entryIds = r.entryIds;
            ASSERT_EQ(r.entryIds, entryIds) << "the twins number a changed bill's lines alike";
        }
        for (int i = 0; i < lines.size(); ++i)
            lines[i].entryId = entryIds[i];
        s.lines = lines;
    }

    // A red inbound bill taking back exactly what an item holds leaves no row behind.
    void emptyAnItem()
    {
        const QMap<qint64, StockPosting::Level> stock = StockPosting::current(program());
        const qint64 item = stock.firstKey();
        const StockPosting::Level level = stock.first();
        if (level.qty <= 0 || level.amount <= 0)
            return;
        // The price is given as 0 and the amount set outright from the stock level, so no quotient
        // has to be multiplied back. Fifteen digits keep 12345.75 whole, where six would give
        // 12345.8. This bill never enters the model, so no later step changes or cancels it.
        BillData b = bill({{item, level.qty, 0}}, true);
        b.lines[0].cells[8] = LineCell{QString::number(level.amount, 'f', 2), QString(), level.amount};
        b.lines[0].cells[6].text = QString::number(level.qty, 'g', 15);
        for (db::Connection* c : sets()) {
            const SaveResult r = saverOf(*c, 1).insertBill(b, contextOf(1));
            ASSERT_TRUE(r.saved()) << outcomeOf(r).toStdString();
            EXPECT_FALSE(StockPosting::current(*c).contains(item));
        }
    }

    void act()
    {
        const BillAction actions[] = {BillAction::Cancel, BillAction::Uncancel, BillAction::Delete};
        const BillAction action = actions[std::uniform_int_distribution<int>(0, 2)(rng)];
        const qsizetype at = std::uniform_int_distribution<qsizetype>(0, saved.size() - 1)(rng);
        Saved& s = saved[at];
        // Uncancel succeeds only on a cancelled bill; cancel and delete only on one that is not.
        const bool expected = action == BillAction::Uncancel ? s.cancelled : !s.cancelled;
        for (db::Connection* c : sets())
            ASSERT_EQ(BillActions(*c, billkinds::of(s.kind), 1).run(action, {s.id}).done, expected);
        if (!expected)
            return;
        // Removing the bill ends the life of the reference to it, hence the index.
        if (action == BillAction::Delete)
            saved.removeAt(at);
        else
            s.cancelled = action == BillAction::Cancel;
    }

    std::unique_ptr<testing_support::BookTwins> twins;
    std::mt19937 rng{GetParam()};
    QList<Saved> saved;
    // Declared after the twins, so the savers are destroyed before them.
    std::map<std::pair<db::Connection*, int>, std::unique_ptr<BillSaver>> savers;
};

TEST_P(StockInvariantTest, StockEqualsARebuildThroughoutRandomSavingAndActions)
{
    ASSERT_NO_FATAL_FAILURE(expectStockAndTwinsAgree(*twins, -1));
    QMap<int, int> kindsSaved;
    for (int step = 0; step < 80; ++step) {
        // An empty model forces a new bill, as the other steps need one. Otherwise about 40% of
        // steps are new bills, 30% changed saves, 25.5% actions and 4.5% emptied items. The
        // wrapper matters because a fatal failure inside a helper only leaves that helper.
        if (saved.isEmpty() || chance(0.4))
            ASSERT_NO_FATAL_FAILURE(newSave()) << "step " << step;
        else if (chance(0.5))
            ASSERT_NO_FATAL_FAILURE(changedSave()) << "step " << step;
        else if (chance(0.85))
            ASSERT_NO_FATAL_FAILURE(act()) << "step " << step;
        else
            ASSERT_NO_FATAL_FAILURE(emptyAnItem()) << "step " << step;
        ASSERT_NO_FATAL_FAILURE(expectStockAndTwinsAgree(*twins, step));
    }
    // Counts the bills left at the end, not those ever saved, so a seed must leave at least one of
    // each kind undeleted.
    for (const Saved& s : saved)
        ++kindsSaved[s.kind];
    for (int kind : Kinds)
        EXPECT_GT(kindsSaved.value(kind), 0) << "kind " << kind;
}

INSTANTIATE_TEST_SUITE_P(Seeds, StockInvariantTest, ::testing::Values(1u, 7u, 2024u));

} // namespace
