/*
 * Reads the rights catalogue as groups and single rights, and rewrites a user's grants. Both lists
 * leave out what offered() refuses for the present session. saveGrants() touches only the ids it
 * is given as shown, so a grant left out of the list survives a save when the caller passes just
 * the rights it displayed.
 */
#include "app/users/RightsStore.h"

#include "common/BillKinds.h"
#include "common/Session.h"
#include "common/owed/OwedKinds.h"
#include "platform/db/Connection.h"

namespace RightsStore {

namespace {

// The rights of the kinds and of money owed kept only with all kinds are offered only then.
bool offered(const QString& number)
{
    const bool allKinds = session().allKinds();
    return billkinds::rightOffered(number, allKinds) && (allKinds || !owed::isOwedRight(number));
}

QString label(const QVariant& code, const QVariant& name)
{
    return QLatin1Char('(') + code.toString() + QLatin1Char(')') + name.toString();
}

} // namespace

QList<Group> groups(db::Connection& c)
{
    QList<Group> list;
    const db::Recordset rs =
        c.query(QStringLiteral("SELECT fitemid, fnumber, fname FROM tblSystemPrivillenge WHERE fisdetail = 0 ORDER BY fnumber"));
    for (const QVariantList& row : rs.rows())
        if (offered(row.at(1).toString()))
            list << Group{row.at(0).toInt(), label(row.at(1), row.at(2))};
    return list;
}

QList<Right> rights(db::Connection& c, int groupId, int userId)
{
    // The user is matched in the join, not in WHERE, so rights he does not hold stay in the result
    // with a null fuserid and come out as not granted. A groupId of 0 makes the parent test true
    // for every row.
    const db::Recordset rs = c.query(
        QStringLiteral("SELECT a.fitemid, b.fuserid IS NOT NULL, a.fnumber, a.fname FROM tblSystemPrivillenge AS a "
                       "LEFT JOIN tblUserPrivillenge AS b ON b.fprivillengeid = a.fitemid AND b.fuserid = ? "
                       "WHERE a.fisdetail = 1 AND (? = 0 OR a.fparentid = ?) ORDER BY a.fnumber"),
        {userId, groupId, groupId});
    QList<Right> list;
    for (const QVariantList& row : rs.rows())
        if (offered(row.at(2).toString()))
            list << Right{row.at(0).toInt(), row.at(1).toInt() != 0, label(row.at(2), row.at(3))};
    return list;
}

void saveGrants(db::Connection& c, int userId, const QList<int>& shown, const QList<int>& granted)
{
    db::Transaction tx(c);
    // Deleting first means a right already held is not inserted twice. With shown 3, 4, 5 and
    // granted 4, 9, the rows of 3, 4 and 5 go, 4 is inserted again, and 9 is passed over.
    for (int id : shown)
        c.execute(QStringLiteral("DELETE FROM tblUserPrivillenge WHERE fuserid = ? AND fprivillengeid = ?"), {userId, id});
    for (int id : granted)
        if (shown.contains(id))
            c.execute(QStringLiteral("INSERT INTO tblUserPrivillenge (fuserid, fPrivillengeid) VALUES (?, ?)"), {userId, id});
    tx.commit();
}

} // namespace RightsStore
