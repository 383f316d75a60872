#include "common/FunctionCall.h"

#include "common/owed/OwedReasons.h"
#include "platform/db/DbError.h"
#include "platform/db/server/OperatorProof.h"

namespace FunctionCall {

QList<db::Recordset> runAll(db::Connection& c, const QList<db::Connection::Statement>& calls, db::Connection::Writing writing)
{
    // Where the calls open the transaction, the commit goes with them.
    db::Transaction transaction(c, writing);
    return runCommitting(c, transaction, calls);
}

QList<db::Recordset> runCommitting(db::Connection& c, db::Transaction& transaction, const QList<db::Connection::Statement>& calls)
{
    try {
        return db::OperatorProof::callAll(c, calls, [&transaction](const QList<db::Connection::Statement>& sent) {
            return transaction.commitAfter(sent);
        });
    } catch (const db::DbError& e) {
        // The functions of money owed answer with a reason, which the program words.
        if (e.kind() == db::DbError::Kind::Denied)
            throw owed::OwedReasons::worded(e);
        throw;
    }
}

const QList<db::Recordset>& needed(const QList<db::Recordset>& answers)
{
    // The server kept the work and its answer was lost on the way: what the work answers (an id,
    // the rows it refused) is not known here, and no answer may stand in for it.
    if (answers.isEmpty())
        throw db::DbError(QStringLiteral("数据库服务器已经保存了这项操作，但它的回答在网络上丢失了，程序无法显示操作的结果。"
                                         "请不要再做一次：关闭窗口后重新打开，查看保存的内容。"));
    return answers;
}

db::Recordset run(db::Connection& c, const db::Connection::Statement& call)
{
    return needed(runAll(c, {call})).first();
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
