#include "common/windows/WriteOutcome.h"

#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/ui/prompts/WaitDialog.h"

#include <QDeadlineTimer>
#include <QThread>

#include <atomic>

namespace WriteOutcome {

namespace {

// A server that crashed is back, its recovery done, within seconds to a minute or two.
constexpr int kWaitSeconds = 120;
constexpr int kRetryMs = 500;

} // namespace

Found learn(QWidget* parent, db::Connection& connection, const QString& key, const QString& what)
{
    if (key.isEmpty())
        return Found::Unknown;
    std::atomic_bool cancelled{false};
    Found found = Found::Unknown;
    if (!connection.isServer()) {
        try {
            found = connection.holdsWrite(key) ? Found::Stored : Found::NotStored;
        } catch (const db::DbError&) {
            // Not back where it was: looked at again the next time.
        }
        return found;
    }
    const auto work = [&] {
        const QDeadlineTimer deadline(kWaitSeconds * 1000);
        while (!cancelled) {
            try {
                found = connection.holdsWrite(key) ? Found::Stored : Found::NotStored;
                return;
            } catch (const db::DbError& e) {
                // Only a server not reachable yet, or a transaction still ending that holds the
                // writers' turn, is worth waiting for.
                if ((e.kind() != db::DbError::Kind::Disconnected && !e.isBusy()) || deadline.hasExpired())
                    return;
            }
            QThread::msleep(kRetryMs);
        }
    };
    ui::WaitDialog::run(parent,
                        QStringLiteral("与数据库服务器的连接断开了，正在等待服务器恢复，以查明刚才的%1是否已经完成……\n"
                                       "最多等待 %2 分钟；也可以按“取消”，以后再查。")
                            .arg(what)
                            .arg(kWaitSeconds / 60),
                        work, [&] { cancelled = true; });
    return found;
}

QString unknownText(const QString& what, db::Connection& connection)
{
    QString why = QStringLiteral("%1时账套文件被移动、改名或删除了").arg(what);
    QString mend = QStringLiteral("请把账套文件放回原处、改回原来的名字后");
    if (connection.isServer()) {
        if (connection.closed()) {
            why = QStringLiteral("与数据库服务器的连接断开了，数据库服务器还没有恢复");
            mend = QStringLiteral("请等数据库服务器恢复后");
        } else {
            // The server answers, but a transaction that has not ended yet holds the writers' turn.
            why = QStringLiteral("数据库服务器上还有一个没有结束的写入占着此账套（可能是另一个停住了的程序）");
            mend = QStringLiteral("请稍后");
        }
    }
    return QStringLiteral("%1，还无法查明刚才的%2是否已经完成。\n%3再按一次“%2”：程序会先查明，已经完成的不会再做一次。")
        .arg(why, what, mend);
}

QString afterFailure(QWidget* parent, db::Connection& connection, const db::DbError& failure, const QString& what,
                     const QString& notDone)
{
    if (failure.kind() != db::DbError::Kind::OutcomeUnknown)
        return notDone + QLatin1Char('\n') + failure.message();
    switch (learn(parent, connection, connection.writeKey(), what)) {
    case Found::Stored:
        return QString();
    case Found::NotStored:
        return notDone + QLatin1Char('\n') + db::DbError::advice(db::DbError::Kind::Disconnected);
    case Found::Unknown:
        break;
    }
    return unknownText(what, connection);
}

} // namespace WriteOutcome
