/*
 * Reads and writes the number formats of three bill kinds, and lists, reorders and deletes the
 * freed numbers. Formats are saved as a whole list in one transaction. Reordering changes only the
 * stored places, while the running number stays the key of its row.
 */
#include "app/admin/NumberingAdmin.h"

#include "billframe/store/BillNumbering.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"

#include <algorithm>

namespace NumberingAdmin {

QList<Format> formats(db::Connection& c)
{
    const db::Recordset rs = c.query(QStringLiteral(
        "SELECT fTypeId, ifnull(fDefaultBillName, ''), ifnull(fPreLetter, ''), fbillno, flength, "
        "ifnull(fNewBillName, '') FROM tblMaxBillNo WHERE fTypeId IN (1, 3, 5) ORDER BY fTypeId"));
    QList<Format> rows;
    for (const QVariantList& r : rs.rows())
        rows << Format{r.at(0).toInt(), r.at(1).toString(), r.at(2).toString(), r.at(3).toDouble(), r.at(4).toInt(),
                       r.at(5).toString()};
    return rows;
}

void saveFormats(db::Connection& c, const QList<Format>& rows)
{
    db::Transaction tx(c);
    // Rows are updated by kind and not inserted, so a kind missing from the table stays missing.
    // The last number loses its fraction on the way: 12.7 is stored as 12.
    for (const Format& f : rows)
        c.execute(QStringLiteral("UPDATE tblMaxBillNo SET fPreLetter = ?, fbillno = ?, flength = ?, fNewBillName = ? "
                                 "WHERE fTypeId = ?"),
                  {f.pattern.trimmed(), qint64(f.lastNumber), f.length, f.name, f.kind});
    tx.commit();
}

QList<Gap> gaps(db::Connection& c)
{
    // A freed number without a place of its own takes its running number as the place.
    const db::Recordset rs = c.query(QStringLiteral(
        "SELECT a.ftypeid, a.finterid, ifnull(b.fBillName, ''), ifnull(a.fbillnumber, ''), ifnull(a.fposition, a.finterid) "
        "FROM tblBillNoAdd AS a LEFT JOIN tblFindInfo AS b ON a.ftypeid = b.ftypeid ORDER BY a.ftypeid, %1")
                                         .arg(QLatin1String(billnumbering::FreedOrder)));
    QList<Gap> list;
    for (const QVariantList& r : rs.rows())
        list << Gap{r.at(0).toInt(), r.at(1).toLongLong(), r.at(2).toString(), r.at(3).toString(), r.at(4).toLongLong()};
    return list;
}

// The kind's numbers are written back in their new order onto the kind's own numbers, smallest
// place first, so every place is distinct again and a number freed later slots in by its size.
void swapGaps(db::Connection& c, int kind, qint64 key1, qint64 key2)
{
    db::Transaction tx(c);
    QList<qint64> order = billnumbering::freedNumbers(c, kind);
    // The list on screen may be out of date, so both keys are looked up again inside the
    // transaction, before anything is written.
    const qsizetype i1 = order.indexOf(key1);
    const qsizetype i2 = order.indexOf(key2);
    if (i1 < 0 || i2 < 0)
        throw db::DbError(QStringLiteral("断号已被其他程序使用或删除，请重新打开断号设置"));
    order.swapItemsAt(i1, i2);
    // With numbers 5, 8, 12 in that order, swapping 5 and 12 gives the order 12, 8, 5. The sorted
    // places 5, 8, 12 are then dealt out, so 12 gets place 5, 8 keeps 8 and 5 gets 12.
    QList<qint64> places = order;
    std::sort(places.begin(), places.end());
    for (qsizetype i = 0; i < order.size(); ++i)
        c.execute(QStringLiteral("UPDATE tblBillNoAdd SET fposition = ? WHERE ftypeid = ? AND finterid = ?"),
                  {places.at(i), kind, order.at(i)});
    tx.commit();
}

void deleteGap(db::Connection& c, int kind, qint64 key)
{
    // The key is unique only together with its kind, so both are matched; if the row is already
    // gone, nothing changes.
    c.execute(QStringLiteral("DELETE FROM tblBillNoAdd WHERE ftypeid = ? AND finterid = ?"), {kind, key});
}

} // namespace NumberingAdmin
