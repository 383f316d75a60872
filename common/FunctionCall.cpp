#include "common/FunctionCall.h"

#include "platform/db/server/OperatorProof.h"

namespace FunctionCall {

db::Recordset run(db::Connection& c, const db::Connection::Statement& call)
{
    // Where the call opens the transaction, the commit goes with it.
    db::Transaction transaction(c);
    return db::OperatorProof::callAll(c, {call}, [&transaction](const QList<db::Connection::Statement>& calls) {
               return transaction.commitAfter(calls);
           }).value(0);
}

QString arrayOf(const QStringList& values)
{
    return QLatin1Char('{') + values.join(QLatin1Char(',')) + QLatin1Char('}');
}

QString arrayOf(const QList<qint64>& ids)
{
    QStringList texts;
    for (qint64 id : ids)
        texts << QString::number(id);
    return arrayOf(texts);
}

} // namespace FunctionCall
