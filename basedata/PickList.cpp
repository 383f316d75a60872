/*
 * Replaces a user's pick list, prepared in two forms: a delete followed by inserts, and one server
 * function call that takes the whole list as arrays. SetWrites gets both.
 */
#include "basedata/PickList.h"

#include "common/FunctionCall.h"
#include "common/SetWrites.h"

#include <QStringList>

namespace basedata {

void PickList::replace(db::Connection& connection, int userId, const QList<PickedGood>& goods)
{
    QStringList items, quantities;
    for (const PickedGood& good : goods) {
        items << QString::number(good.itemId);
        // 17 significant digits bring a double back unchanged; the default of 6 would turn
        // 1234567.5 into 1.23457e+06. Ids and quantities are paired by position, so both lists
        // must grow together.
        quantities << QString::number(good.qty, 'g', 17);
    }
    const auto programSql = [&] {
        connection.execute(QStringLiteral("DELETE FROM tblItemInput WHERE fuserid = ?"), {userId});
        for (const PickedGood& good : goods) {
            // ?1 is used twice, for the item and for finding its unit; a good missing from icitem
            // gets unit 0.
            connection.execute(QStringLiteral("INSERT INTO tblItemInput (fitemid, fstockid, funitid, fqty, fuserid) "
                                              "VALUES (?1, 0, ifnull((SELECT funitid FROM icitem WHERE fitemid = ?1), 0), ?2, ?3)"),
                               {good.itemId, good.qty, userId});
        }
    };
    // The set's function keeps the list of the operator it knows.
    const db::Connection::Statement call{QStringLiteral("SELECT api.replace_pick_list(CAST(? AS bigint[]), CAST(? AS double precision[]))"),
                                         {FunctionCall::arrayOf(items), FunctionCall::arrayOf(quantities)}};
    SetWrites::of(connection).send(connection, {programSql, {call}});
}

} // namespace basedata
