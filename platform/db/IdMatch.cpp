#include "platform/db/IdMatch.h"

#include "platform/db/Connection.h"
#include "platform/db/IdArray.h"

namespace db {

IdMatch matchAny(const Connection& connection, const QList<qint64>& ids)
{
    if (!connection.isServer())
        return {QStringLiteral("IN (SELECT value FROM json_each(?))"), idArray(ids)};
    QStringList texts;
    for (qint64 id : ids)
        texts << QString::number(id);
    return {QStringLiteral("= ANY (CAST(? AS bigint[]))"), QString(QLatin1Char('{') + texts.join(QLatin1Char(',')) + QLatin1Char('}'))};
}

} // namespace db
