#include "basedata/PickList.h"

namespace basedata {

void PickList::replace(db::Connection& connection, int userId, const QList<PickedGood>& goods)
{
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
