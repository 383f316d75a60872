#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// Ids bound as one JSON array and read back in SQL with json_each, so that any number of them
// takes a single parameter: SQLite limits both the parameters and the depth of an OR chain.
namespace db {

inline QString idArray(const QList<qint64>& ids)
{
    QStringList texts;
    for (qint64 id : ids)
        texts << QString::number(id);
    return QLatin1Char('[') + texts.join(QLatin1Char(',')) + QLatin1Char(']');
}

} // namespace db
