#include "basedata/PickList.h"

#include "platform/db/server/OperatorProof.h"

#include <QStringList>

namespace basedata {

void PickList::replace(db::Connection& connection, int userId, const QList<PickedGood>& goods)
{
    // A server set the program logged in to keeps the list of the operator it knows.
    if (db::OperatorProof::throughFunctions(connection)) {
        QStringList items, quantities;
        for (const PickedGood& good : goods) {
            items << QString::number(good.itemId);
            quantities << QString::number(good.qty, 'g', 17);
        }
        const auto array = [](const QStringList& values) { return QString(QLatin1Char('{') + values.join(QLatin1Char(',')) + QLatin1Char('}')); };
        const db::Connection::Statement call{
            QStringLiteral("SELECT api.replace_pick_list(CAST(? AS bigint[]), CAST(? AS double precision[]))"), {array(items), array(quantities)}};
        db::Transaction transaction(connection);
        db::OperatorProof::callAll(connection, {call});
        transaction.commit();
        return;
    }
    db::Transaction transaction(connection);
    connection.execute(QStringLiteral("DELETE FROM tblItemInput WHERE fuserid = ?"), {userId});
    for (const PickedGood& good : goods) {
        connection.execute(QStringLiteral("INSERT INTO tblItemInput (fitemid, fstockid, funitid, fqty, fuserid) "
                                          "VALUES (?1, 0, ifnull((SELECT funitid FROM icitem WHERE fitemid = ?1), 0), ?2, ?3)"),
                           {good.itemId, good.qty, userId});
    }
    transaction.commit();
}

} // namespace basedata
