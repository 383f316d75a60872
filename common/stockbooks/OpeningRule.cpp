#include "common/stockbooks/OpeningRule.h"

#include "common/BillKinds.h"

#include <QStringList>
#include <algorithm>
#include <optional>

namespace OpeningRule {

namespace {

// The sources of one date range, read in one pass over the lines: each kind takes the sign of
// its source (a kind named by two sources of the range needs a pass of its own for each).
struct Pass {
    QList<int> kinds;
    QList<int> negated;
    QDate from;
    QDate to;

    bool takes(const LineSource& source) const
    {
        return source.from == from && source.to == to
            && std::none_of(source.kinds.begin(), source.kinds.end(), [this](int kind) { return kinds.contains(kind); });
    }
    QString signedColumn(const QString& column) const
    {
        if (negated.isEmpty())
            return column;
        if (negated.size() == kinds.size())
            return QLatin1Char('-') + column;
        return QStringLiteral("iif(h.ftrantype IN (%1), -%2, %2)").arg(kindList(negated), column);
    }
};

QList<Pass> passesOf(const QList<LineSource>& sources)
{
    QList<Pass> passes;
    for (const LineSource& source : sources) {
        if (source.kinds.isEmpty())
            continue;
        auto pass = std::find_if(passes.begin(), passes.end(), [&source](const Pass& p) { return p.takes(source); });
        if (pass == passes.end())
            pass = passes.insert(passes.end(), Pass{{}, {}, source.from, source.to});
        pass->kinds << source.kinds;
        if (source.sign < 0)
            pass->negated << source.kinds;
    }
    return passes;
}

// With an item, the lines are read from the item's index first (CROSS JOIN keeps that order,
// which the planner would otherwise give up for the bills of a kind).
QString linesSql(const Pass& pass, std::optional<qint64> item, QVariantList& params)
{
    const QString columns = QStringLiteral("SELECT e.fitemid, %1, %2 ")
                                .arg(pass.signedColumn(QStringLiteral("e.fqty")), pass.signedColumn(QStringLiteral("e.famount")));
    QString sql;
    if (item) {
        sql = columns + QStringLiteral("FROM icstockbillentry AS e CROSS JOIN icstockbill AS h "
                                       "WHERE h.finterid = e.finterid AND e.fitemid = ? AND h.fcancellation = 0 "
                                       "AND h.ftrantype IN (%1)").arg(kindList(pass.kinds));
        params << *item;
    } else {
        sql = columns + QStringLiteral("FROM icstockbill AS h JOIN icstockbillentry AS e ON e.finterid = h.finterid "
                                       "WHERE h.fcancellation = 0 AND h.ftrantype IN (%1)").arg(kindList(pass.kinds));
    }
    if (pass.from.isValid()) {
        sql += QStringLiteral(" AND h.fdate >= ?");
        params << pass.from.toString(Qt::ISODate);
    }
    // Dates may carry a time of day: everything before the next day is on or before `to`.
    if (pass.to.isValid()) {
        sql += QStringLiteral(" AND h.fdate < ?");
        params << pass.to.addDays(1).toString(Qt::ISODate);
    }
    return sql;
}

QString sourcesSql(const QList<LineSource>& sources, std::optional<qint64> item, QVariantList& params)
{
    QString sql = QStringLiteral("SELECT bal.fitemid, bal.fqty, bal.famount FROM tblStockBal AS bal WHERE ");
    if (item) {
        sql += QStringLiteral("bal.fitemid = ? AND ");
        params << *item;
    }
    sql += countedBalance(QStringLiteral("bal"));
    for (const Pass& pass : passesOf(sources))
        sql += QStringLiteral(" UNION ALL ") + linesSql(pass, item, params);
    return sql;
}

} // namespace

QString kindList(const QList<int>& kinds)
{
    QStringList texts;
    for (int kind : kinds)
        texts << QString::number(kind);
    return texts.join(QLatin1Char(','));
}

QString countedBalance(const QString& alias)
{
    // The periods that follow a closed one are read once, not once a row, which also lets a
    // server share out the query that counts them among its workers.
    return QStringLiteral(
        "((%1.fyear IS NULL AND coalesce(%1.ftypeid, 0) = 0) OR "
        "(%1.ftypeid = 1 AND (coalesce(%1.fyear, -1), coalesce(%1.fperiod, -1)) NOT IN "
        "(SELECT iif(closed.fperiod = 12, closed.fyear + 1, closed.fyear), iif(closed.fperiod = 12, 1, closed.fperiod + 1) "
        "FROM tblStockBal AS closed WHERE closed.ftypeid = 2 AND closed.fyear IS NOT NULL AND closed.fperiod IS NOT NULL)))")
        .arg(alias);
}

QString movementsSql(const QList<LineSource>& sources, QVariantList& params)
{
    return sourcesSql(sources, std::nullopt, params);
}

QString itemMovementsSql(const QList<LineSource>& sources, qint64 itemId, QVariantList& params)
{
    return sourcesSql(sources, itemId, params);
}

QList<LineSource> currentStockSources(bool allKinds)
{
    return {LineSource{billkinds::countedKinds(1, allKinds), 1, {}, {}},
            LineSource{billkinds::countedKinds(-1, allKinds), -1, {}, {}}};
}

} // namespace OpeningRule
