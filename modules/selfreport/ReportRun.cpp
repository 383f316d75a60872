#include "modules/selfreport/ReportRun.h"

#include "platform/db/DbError.h"
#include "platform/db/SqlFunctions.h"

namespace reportrun {

db::Recordset run(db::Connection& c, const QString& sql)
{
    db::Recordset rows = c.query(db::quoteIsNullCalls(sql));
    if (rows.fieldCount() == 0)
        throw db::DbError(QStringLiteral("SQL语句没有返回记录"));
    return rows;
}

} // namespace reportrun
