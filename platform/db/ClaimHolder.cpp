/*
 * Writes the record naming a claim's holder and words it in Chinese for the programs kept out, by
 * computer alone when no operator can be named.
 */
#include "platform/db/ClaimHolder.h"

#include "platform/db/Connection.h"
#include "platform/db/DbError.h"

#include <QRegularExpression>
#include <QSysInfo>

namespace db::ClaimHolder {

// Operator 7 on computer PC1 gives "Pelvan:7@PC1"; an id of 0 or below gives "Pelvan@PC1".
QString record(int operatorId)
{
    const QString who = operatorId > 0 ? QStringLiteral("Pelvan:%1@").arg(operatorId) : QStringLiteral("Pelvan@");
    return who + QSysInfo::machineHostName();
}

QString described(const QString& record, const QString& address, const std::function<QString(int)>& operatorName)
{
    static const QRegularExpression pattern(QStringLiteral("^Pelvan(?::(\\d+))?@(.*)$"));
    const QRegularExpressionMatch match = pattern.match(record);
    // A record of another form is shown whole as the computer's name. Both values go into one
    // arg() call, so a "%2" inside the first is not filled in.
    const QString where = QStringLiteral("计算机“%1”%2")
                              .arg(match.hasMatch() ? match.captured(2) : record,
                                   address.isEmpty() ? QString() : QStringLiteral("，地址 %1").arg(address));
    const QString name = match.captured(1).isEmpty() ? QString() : operatorName(match.captured(1).toInt());
    return name.isEmpty() ? QStringLiteral("%1上的程序").arg(where) : QStringLiteral("操作员“%1”（%2）").arg(name, where);
}

QString operatorName(Connection& connection, int operatorId)
{
    try {
        return connection.scalar(QStringLiteral("SELECT fusername FROM tblUser WHERE fuserid = ?"), {operatorId}).toString();
    } catch (const DbError&) {
        // Any failed read counts as no name, so described() falls back to naming the computer.
        return QString();
    }
}

QString costingRefusal(const QStringList& holders)
{
    return QStringLiteral("%1正在核算此账套的出库成本，两个核算不能同时进行。请等它核算完成后再试。")
        .arg(holders.isEmpty() ? QStringLiteral("另一个程序") : holders.join(QStringLiteral("；")));
}

} // namespace db::ClaimHolder
