/*
 * Reads one user's picked goods with a single query and copies each row into a PickedGood. The
 * joins add the goods' master values, their stock and the number and name of the linked item, so
 * that the caller needs no further lookups.
 */
#include "billframe/editor/PickedGoods.h"

#include "platform/db/Connection.h"

namespace pickedgoods {

QList<PickedGood> read(db::Connection& connection, const QString& userId)
{
    // Left joins keep a picked item even when its master, stock or linked row is absent. The
    // ifnull defaults then supply empty text, 0 or 1900-01-01 in place of null.
    db::Recordset rs = connection.query(QStringLiteral(
        "SELECT a.fitemid, ifnull(b.fnumber, '') AS fnumber, ifnull(b.fname, '') AS fname, ifnull(b.fmodel, '') AS fmodel, "
        "ifnull(b.funit, '') AS funit, ifnull(a.fqty, 0) AS fqty, ifnull(b.fInPrice, 0) AS fInPrice, "
        "ifnull(b.fA, '') AS fA, ifnull(b.fB, '') AS fB, ifnull(b.fC, '') AS fC, ifnull(b.fD, 0) AS fD, "
        "ifnull(b.fE, 0) AS fE, ifnull(b.fF, '1900-01-01') AS fF, ifnull(b.fG, '1900-01-01') AS fG, "
        "ifnull(b.fH, 0) AS fH, ifnull(e.fnumber, '') AS fHNumber, ifnull(e.fname, '') AS fHName, "
        "ifnull(c.fqty, 0) AS fTimeQty, ifnull(c.famount, 0) AS fTimeAmount "
        "FROM tblItemInput AS a LEFT JOIN icitem AS b ON a.fitemid = b.fitemid "
        "LEFT JOIN tblTimeStock AS c ON c.fitemid = a.fitemid "
        "LEFT JOIN tblItem AS e ON e.fitemid = b.fH WHERE a.fuserid = ? ORDER BY a.fEntryId"),
        {userId.toLongLong()});
    QList<PickedGood> goods;
    for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
        PickedGood g;
        g.itemId = rs.text(QStringLiteral("fitemid"));
        g.number = rs.text(QStringLiteral("fnumber"));
        g.name = rs.text(QStringLiteral("fname"));
        g.model = rs.text(QStringLiteral("fmodel"));
        g.unit = rs.text(QStringLiteral("funit"));
        g.qty = rs.number(QStringLiteral("fqty"));
        g.inPrice = rs.number(QStringLiteral("fInPrice"));
        g.stockQty = rs.number(QStringLiteral("fTimeQty"));
        g.stockAmount = rs.number(QStringLiteral("fTimeAmount"));
        // The order fixes which index of fields holds which column: index 0 is fA and index 6 is
        // fG. The loop below runs to the array's size, so enlarging the array needs as many names
        // here.
        const char* names[] = {"fA", "fB", "fC", "fD", "fE", "fF", "fG"};
        for (size_t i = 0; i < g.fields.size(); ++i)
            g.fields[i] = rs.text(QLatin1String(names[i]));
        g.hId = rs.text(QStringLiteral("fH"));
        g.hNumber = rs.text(QStringLiteral("fHNumber"));
        g.hName = rs.text(QStringLiteral("fHName"));
        goods << g;
    }
    return goods;
}

} // namespace pickedgoods
