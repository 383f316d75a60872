/*
 * Turns a code range into a caption and an SQL condition; an empty bound is left out of both.
 */
#include "modules/report/CodeRange.h"

QString CodeRange::description() const
{
    if (from.isEmpty() && to.isEmpty())
        return QStringLiteral(" 全部");
    if (from.isEmpty())
        return QStringLiteral(" 小于等于") + to;
    if (to.isEmpty())
        return QStringLiteral(" 大于等于") + from;
    return from + QStringLiteral("--") + to;
}

QString CodeRange::condition(const QString& column, QVariantList& params, Upper upper) const
{
    QString sql;
    if (!from.isEmpty()) {
        sql += QStringLiteral(" AND %1 >= ?").arg(column);
        params << from;
    }
    if (!to.isEmpty() && upper == Upper::Plain) {
        sql += QStringLiteral(" AND %1 <= ?").arg(column);
        params << to;
    } else if (!to.isEmpty()) {
        // With "02" as the bound, "0215" sorts after it but is kept, as its first two characters
        // equal the bound. The text has three placeholders, hence three parameters.
        sql += QStringLiteral(" AND (%1 <= ? OR substr(%1, 1, length(CAST(? AS TEXT))) = ?)").arg(column);
        params << to << to << to;
    }
    return sql;
}
