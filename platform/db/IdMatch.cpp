#include "platform/db/IdMatch.h"

#include "platform/db/Connection.h"
#include "platform/db/IdArray.h"

#include <algorithm>
#include <limits>

namespace db {

IdMatch matchAny(const Connection& connection, const QList<qint64>& ids)
{
    if (!connection.isServer())
        return {QStringLiteral("IN (SELECT value FROM json_each(?))"), idArray(ids)};
    QStringList texts;
    for (qint64 id : ids)
        texts << QString::number(id);
    // The set's ids are integer columns: an array of their own type is looked up through a hash
    // of its values, one of another through a search of the array for each row the column has.
    const bool fit = std::all_of(ids.begin(), ids.end(), [](qint64 id) {
        return id >= std::numeric_limits<qint32>::min() && id <= std::numeric_limits<qint32>::max();
    });
    return {QStringLiteral("= ANY (CAST(? AS %1[]))").arg(fit ? QStringLiteral("integer") : QStringLiteral("bigint")),
            QString(QLatin1Char('{') + texts.join(QLatin1Char(',')) + QLatin1Char('}'))};
}

} // namespace db
