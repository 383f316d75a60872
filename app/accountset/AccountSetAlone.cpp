#include "app/accountset/AccountSetAlone.h"

#include "platform/db/DbError.h"
#include "platform/db/file/StaleLog.h"
#include "platform/db/server/SharedConnections.h"

#include <QFileInfo>

AccountSetAlone::AccountSetAlone(const QString& path)
{
    m_claim = db::StaleLog::claimName(path);
    if (!QFileInfo::exists(path))
        return;
    // The connections this program keeps to the set would hold it too: they open again when next
    // borrowed, onto whatever file then has the set's name.
    db::SharedConnections::closeAll();
    QString refusal;
    m_hold = db::Connection::open(path, &refusal);
    if (!m_hold)
        throw db::DbError(refusal);
    const QString mode = m_hold->scalar(QStringLiteral("PRAGMA journal_mode=DELETE")).toString();
    if (mode.compare(QLatin1String("delete"), Qt::CaseInsensitive) != 0)
        throw db::DbError(QStringLiteral("数据库正在使用，请关闭所有使用该账套的程序后重试"));
    m_hold->query(QStringLiteral("PRAGMA locking_mode=EXCLUSIVE"));
    m_hold->execute(QStringLiteral("BEGIN EXCLUSIVE"));
    m_hold->execute(QStringLiteral("COMMIT"));
}
