/*
 * Builds the SQL tail from whichever parts are set, binding each value as its placeholder is
 * written, because the two must keep the same order.
 */
#include "modules/report/detail/BillFilter.h"

QString BillFilter::condition(const QString& billIdColumn, const QString& statusColumn, QVariantList& params) const
{
    QString sql;
    if (status) {
        sql += QStringLiteral(" AND %1 = ?").arg(statusColumn);
        params << *status;
    }
    if (partner) {
        sql += QStringLiteral(" AND %1 IN (SELECT finterid FROM %2 WHERE 1 = 1").arg(billIdColumn, partner->view);
        if (partner->number) {
            // coalesce makes a NULL number compare as '', so an empty number matches it too.
            sql += QStringLiteral(" AND coalesce(%1, '') = ?").arg(partner->numberColumn);
            params << *partner->number;
        }
        sql += partner->range.condition(partner->numberColumn, params, CodeRange::Upper::Plain) + QLatin1Char(')');
    }
    return sql;
}
