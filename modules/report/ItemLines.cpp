#include "modules/report/ItemLines.h"

namespace itemlines {

QString numberCondition(const QString& alias, const QString& code, QVariantList& params)
{
    QString sql = QStringLiteral(" AND %1.fitemidNumber = ?").arg(alias);
    params << code;
    if (code.isEmpty())
        return sql;   // also the lines whose item is gone
    sql += QStringLiteral(" AND %1.fitemid IN (SELECT fitemid FROM icitem WHERE fnumber = ?)").arg(alias);
    params << code;
    return sql;
}

} // namespace itemlines
