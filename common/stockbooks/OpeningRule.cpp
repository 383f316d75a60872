#include "common/stockbooks/OpeningRule.h"

#include "common/BillKinds.h"

#include <QStringList>
#include <optional>

namespace OpeningRule {

namespace {

// With an item, the lines are read from the item's index first (CROSS JOIN keeps that order,
// which the planner would otherwise give up for the bills of a kind).
QString linesSql(const LineSource& source, std::optional<qint64> item, QVariantList& params)
{
    const QString sign = source.sign < 0 ? QStringLiteral("-") : QString();
    QString sql;
    if (item) {
        sql = QStringLiteral("SELECT e.fitemid, %1e.fqty, %1e.famount "
                             "FROM icstockbillentry AS e CROSS JOIN icstockbill AS h ON h.finterid = e.finterid "
                             "WHERE e.fitemid = ? AND h.fcancellation = 0 AND h.ftrantype IN (%2)").arg(sign, kindList(source.kinds));
        params << *item;
    } else {
        sql = QStringLiteral("SELECT e.fitemid, %1e.fqty, %1e.famount "
                             "FROM icstockbill AS h JOIN icstockbillentry AS e ON e.finterid = h.finterid "
                             "WHERE h.fcancellation = 0 AND h.ftrantype IN (%2)").arg(sign, kindList(source.kinds));
    }
    if (source.from.isValid()) {
        sql += QStringLiteral(" AND h.fdate >= ?");
        params << source.from.toString(Qt::ISODate);
    }
    // Dates may carry a time of day: everything before the next day is on or before `to`.
    if (source.to.isValid()) {
        sql += QStringLiteral(" AND h.fdate < ?");
        params << source.to.addDays(1).toString(Qt::ISODate);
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
    for (const LineSource& source : sources) {
        if (!source.kinds.isEmpty())
            sql += QStringLiteral(" UNION ALL ") + linesSql(source, item, params);
    }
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
    return QStringLiteral(
        "((%1.fyear IS NULL AND coalesce(%1.ftypeid, 0) = 0) OR "
        "(%1.ftypeid = 1 AND NOT EXISTS (SELECT 1 FROM tblStockBal AS closed "
        "WHERE closed.fyear = iif(%1.fperiod = 1, %1.fyear - 1, %1.fyear) "
        "AND closed.fperiod = iif(%1.fperiod = 1, 12, %1.fperiod - 1) AND closed.ftypeid = 2)))").arg(alias);
}

QString movementsSql(const QList<LineSource>& sources, QVariantList& params)
{
    return sourcesSql(sources, std::nullopt, params);
}

QString itemMovementsSql(const QList<LineSource>& sources, qint64 itemId, QVariantList& params)
{
    return sourcesSql(sources, itemId, params);
}

QList<LineSource> currentStockSources()
{
    return {LineSource{billkinds::issuedKinds(1), 1, {}, {}}, LineSource{billkinds::issuedKinds(-1), -1, {}, {}}};
}

} // namespace OpeningRule
