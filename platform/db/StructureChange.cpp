#include "platform/db/StructureChange.h"

#include "platform/db/Connection.h"
#include "platform/db/DbError.h"

#include <QStringList>
#include <QThread>

namespace db::StructureChange {

namespace {

// A save waits no longer than this behind a change that itself waits for a report.
constexpr int kLockWaitMs = 800;
// Between two tries the saves that queued meanwhile go through.
constexpr int kPauseMs = 1500;
constexpr int kTries = 4;

// The other sessions in the set, by database user: the server shows anyone that much.
QString othersInTheSet(Connection& c)
{
    QStringList others;
    try {
        const Recordset sessions = c.query(QStringLiteral(
            "SELECT usename, count(*) FROM pg_stat_activity WHERE datname = current_database() "
            "AND pid <> pg_backend_pid() AND backend_type = 'client backend' GROUP BY usename ORDER BY usename"));
        for (const QVariantList& row : sessions.rows())
            others << QStringLiteral("数据库用户“%1”（%2 个连接）").arg(row.at(0).toString(), row.at(1).toString());
    } catch (const DbError&) {
    }
    return others.isEmpty() ? QStringLiteral("（无法列出）") : others.join(QStringLiteral("、"));
}

DbError busy(Connection& c, const QString& command, const DbError& last)
{
    return DbError(DbError::Kind::Busy,
                   QStringLiteral("“%1”要等账套中正在进行的其他工作（例如其他用户正在运行的报表）结束后才能进行，"
                                  "等了%2次仍未等到，账套没有任何更改。\n现在连接此账套的还有：%3。\n"
                                  "请等他们的报表或工作结束后再试，或请他们暂时退出本程序。\n")
                           .arg(command)
                           .arg(kTries)
                           .arg(othersInTheSet(c))
                       + last.message());
}

} // namespace

void run(Connection& c, const QString& command, const std::function<void()>& work)
{
    // Inside another's transaction the change cannot be tried again on its own.
    const bool retry = c.isServer() && c.transactionDepth() == 0;
    for (int tried = 1;; ++tried) {
        try {
            Transaction tx(c);
            if (retry)
                c.executeScript(QStringLiteral("SET LOCAL lock_timeout = '%1ms'").arg(kLockWaitMs));
            work();
            tx.commit();
            return;
        } catch (const DbError& e) {
            if (!retry || e.kind() != DbError::Kind::Busy)
                throw;
            if (tried == kTries)
                throw busy(c, command, e);
        }
        QThread::msleep(kPauseMs);
    }
}

} // namespace db::StructureChange
