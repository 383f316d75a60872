/*
 * Recomputes the stored stock per item, either for the whole table from the movements OpeningRule
 * selects or for chosen items from sums the caller supplies. For the whole table, sumsSql wraps
 * those movements in a grouping select that rebuild puts straight into its INSERT, so the rows
 * don't pass through the program. Both writers delete first and insert second within one
 * transaction, which takes effect at the final commit.
 */
#include "common/stockbooks/StockRebuild.h"

#include "common/stockbooks/OpeningRule.h"
#include "common/stockbooks/WarehouseStock.h"
#include "platform/db/Connection.h"
#include "platform/db/IdMatch.h"
#include "platform/db/PragmaScope.h"

namespace StockRebuild {

namespace {

// Calls the window's tick now and then while the statement of the current step runs.
class Ticker {
public:
    Ticker(db::Connection& connection, const std::function<void(int)>& tick) : m_db(connection), m_tick(tick)
    {
        // The handler reads m_step when it is called, so it reports the step then running. An
        // empty `tick` installs nothing, since calling an empty std::function throws.
        if (m_tick)
            m_db.setWorkTicker([this] { m_tick(m_step); });
    }
    ~Ticker()
    {
        // The handler holds `this`, so it must be gone before the object is.
        if (m_tick)
            m_db.setWorkTicker({});
    }
    Ticker(const Ticker&) = delete;
    Ticker& operator=(const Ticker&) = delete;

    void setStep(int step)
    {
        m_step = step;
        if (m_tick)
            m_tick(step);
    }

private:
    db::Connection& m_db;
    const std::function<void(int)>& m_tick;
    int m_step = 0;
};

QString sumsOver(const QString& movements, const QVariantList& movementParams, QVariantList& params)
{
    // Bound in the order of the placeholders in the text: the two round() calls come before the
    // subquery. Rounding turns a remainder such as 0.1 + 0.2 - 0.3, about 5.6e-17, into 0.
    params << Places << Places << movementParams;
    return QStringLiteral("SELECT fitemid, round(total(fqty), ?) AS fqty, round(total(famount), ?) AS famount "
                          "FROM (%1) AS moves GROUP BY fitemid").arg(movements);
}

} // namespace

QString sumsSql(QVariantList& params, bool allKinds)
{
    QVariantList movementParams;
    const QString movements = OpeningRule::movementsSql(OpeningRule::currentStockSources(allKinds), movementParams);
    return sumsOver(movements, movementParams, params);
}

void rebuild(db::Connection& connection, const std::function<void(int)>& tick, qint64 defaultStock)
{
    const db::LongWork rebuilding(connection);
    QVariantList params;
    const QString sums = sumsSql(params, defaultStock != 0);
    // The lines are sorted in short runs (kSortCacheSize), the engine's default cache, while the
    // sums are written.
    const db::PragmaScope shortSortRuns(connection, QStringLiteral("cache_size"), kSortCacheSize);
    Ticker ticker(connection, tick);
    db::Transaction tx(connection);
    ticker.setStep(0);
    connection.execute(QStringLiteral("DELETE FROM tblTimeStock"));
    ticker.setStep(1);
    connection.execute(QStringLiteral("INSERT INTO tblTimeStock (fitemid, fqty, famount) ") + sums, params);
    // Runs inside the open transaction, so both tables change together; the ticks still report
    // step 1 here.
    if (defaultStock != 0)
        WarehouseStock::rebuild(connection, defaultStock);
    tx.commit();
}

// Each item should be listed once: the DELETE clears its old row, but every list entry inserts a
// row of its own.
void writeItems(db::Connection& connection, const QList<ItemSums>& sums)
{
    QList<qint64> items;
    QList<QVariantList> rows;
    for (const ItemSums& item : sums) {
        items << item.item;
        rows << QVariantList{item.item, item.qty, item.amount};
    }
    const db::IdMatch match = db::matchAny(connection, items);
    db::Transaction tx(connection);
    connection.execute(QStringLiteral("DELETE FROM tblTimeStock WHERE fitemid ") + match.condition, {match.value});
    connection.executeOverRows(QStringLiteral("INSERT INTO tblTimeStock (fitemid, fqty, famount) SELECT item, qty, amount FROM %1 AS v"),
                               {{QStringLiteral("item"), QStringLiteral("INTEGER")},
                                {QStringLiteral("qty"), QStringLiteral("REAL")},
                                {QStringLiteral("amount"), QStringLiteral("REAL")}},
                               rows);
    tx.commit();
}

} // namespace StockRebuild
