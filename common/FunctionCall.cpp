#include "common/FunctionCall.h"

#include "platform/db/server/OperatorProof.h"

namespace FunctionCall {

db::Recordset run(db::Connection& c, const db::Connection::Statement& call)
{
    db::Transaction transaction(c);
    db::Recordset answer = db::OperatorProof::callAll(c, {call}).value(0);
    transaction.commit();
    return answer;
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
